/*
 * Turns typed numbers into floats and floats back into text, and words the messages for numbers
 * that are refused. Parsing goes from parseNumber() to the library's parser, with a second look of
 * its own at exponents which that parser does not take. A refusal travels as a NumberProblem,
 * which numberProblemText() looks up in a table and fills in with the caller's details. The rest
 * converts between inches and millimetres and makes foreign text fit to be shown in a message. The
 * functions share constants but no changing state.
 */
#include "antenna/quantity_text.h"

#include "antenna/translation.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>

namespace kalm::antenna {

namespace {

constexpr long double millimetresPerInch = 25.4L;

} // namespace

const char* symbolOf(LengthUnit unit) {
    // Marked for the texts for people, which translate it; CSV and JSON keep it.
    return unit == LengthUnit::Inch ? trNoop("in") : trNoop("mm");
}

namespace {

const char* numberSyntax(bool decimalComma) {
    return decimalComma ? tr("a number such as 4.5, 4,5 or 1.2E-3 (at most 18 digits)")
                        : tr("a number such as 4.5 or 1.2E-3 (a point, not a comma; at most 18 "
                             "digits)");
}

struct ProblemText {
    NumberProblem problem;
    const char* text; // {lead}, {syntax} and {unit} are filled in; translated where used
};

constexpr std::array<ProblemText, 4> problemTexts{{
    {NumberProblem::NotANumber, trNoop("{lead} is not a number (expected {syntax})")},
    {NumberProblem::TooLarge,
     trNoop("{lead} is too large (expected a number below 3.4E+38{unit})")},
    {NumberProblem::Negative, trNoop("{lead} must be 0 or more (expected a number of 0 or more)")},
    {NumberProblem::NotPositive, trNoop("{lead} must be above 0 (expected a number above 0)")},
}};

// numberProblemText() uses the enum value as an index into the table, so an entry out of order
// would give the wrong message. This stops the build instead.
static_assert([] {
    for (std::size_t i = 0; i < problemTexts.size(); ++i) {
        if (static_cast<std::size_t>(problemTexts.at(i).problem) != i) {
            return false;
        }
    }
    return true;
}());

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A number the library's grammar takes but for the size of its exponent, which it refuses
// ("1e400", "1e-400"): a value beyond the float range, an infinity (too large) or a zero of its
// sign, as a smaller exponent gives. Nothing for any other text.
std::optional<float> beyondTheExponents(std::string_view text) {
    std::size_t at = 0;
    const auto takeSign = [&] {
        const bool minus = at < text.size() && text[at] == '-';
        if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
            ++at;
        }
        return minus;
    };
    const bool negative = takeSign();
    int digits = 0;
    int fractionDigits = 0;
    bool nonZero = false;
    const auto takeDigits = [&](bool afterPoint) {
        for (; at < text.size() && isDigit(text[at]); ++at) {
            ++digits;
            fractionDigits += afterPoint ? 1 : 0;
            // Kept apart from the digit count because zero stays zero whatever its exponent:
            // "0e400" is 0, not an infinity.
            nonZero = nonZero || text[at] != '0';
        }
    };
    takeDigits(false);
    if (at < text.size() && text[at] == '.') {
        ++at;
        takeDigits(true);
    }
    constexpr std::string_view letters = "EeDd";
    if (digits == 0 || digits > 18 || at == text.size() ||
        letters.find(text[at]) == std::string_view::npos) {
        return std::nullopt;
    }
    ++at;
    const bool negativeExponent = takeSign();
    const std::size_t exponentStart = at;
    long exponent = 0;
    for (; at < text.size() && isDigit(text[at]); ++at) {
        // Capped at a million in each step, so a long row of digits cannot overflow the variable;
        // the cap is still far beyond the float range.
        exponent = std::min(exponent * 10 + (text[at] - '0'), 1'000'000L);
    }
    if (at == exponentStart || at != text.size()) {
        return std::nullopt;
    }
    // Digits after the point lower the exponent: "1.5e400" is 15 times ten to the 399. Just the
    // sign of the result matters, above 0 for an infinity and otherwise for zero.
    const long scale = (negativeExponent ? -exponent : exponent) - fractionDigits;
    const float magnitude = nonZero && scale > 0 ? std::numeric_limits<float>::infinity() : 0.0F;
    return negative ? -magnitude : magnitude;
}

Outcome<float, NumberProblem> fromLibrary(std::string_view text) {
    const auto parsed = kalm::parseQuantity(text);
    if (parsed) {
        return *parsed;
    }
    if (parsed.error().status == kalm::Status::Overflow) {
        return failure(NumberProblem::TooLarge);
    }
    const auto beyond = beyondTheExponents(text);
    if (!beyond) {
        return failure(NumberProblem::NotANumber);
    }
    // True for both signs, so "-1e400" is reported as too large and not as negative.
    if (std::isinf(*beyond)) {
        return failure(NumberProblem::TooLarge);
    }
    return *beyond;
}

} // namespace

Outcome<float, NumberProblem> parseNumber(std::string_view text, bool decimalComma) {
    // Replaced just when there is exactly one comma, as in "4,5"; with two or more it cannot be
    // told which is the decimal one, and the text goes on unchanged.
    if (decimalComma && std::count(text.begin(), text.end(), ',') == 1) {
        std::string withPoint(text);
        std::replace(withPoint.begin(), withPoint.end(), ',', '.');
        return fromLibrary(withPoint);
    }
    return fromLibrary(text);
}

std::optional<NumberProblem> refusedSign(float value, bool zeroAllowed) {
    if (zeroAllowed) {
        return value < 0 ? std::optional(NumberProblem::Negative) : std::nullopt;
    }
    return value > 0 ? std::nullopt : std::optional(NumberProblem::NotPositive);
}

std::string numberProblemText(NumberProblem problem, const NumberSource& source) {
    const auto& entry = problemTexts.at(static_cast<std::size_t>(problem));
    // The translated text is not known at compile time, hence fmt::runtime. Texts may leave out
    // arguments they do not need, but the names in braces must survive translation.
    return fmt::format(fmt::runtime(tr(entry.text)), fmt::arg("lead", source.lead),
                       fmt::arg("syntax", numberSyntax(source.decimalComma)),
                       fmt::arg("unit", source.largestUnit));
}

float toMillimetres(float value, LengthUnit unit) {
    if (unit == LengthUnit::Millimetre) {
        return value;
    }
    // Worked out in long double so that the result is rounded to float just once.
    return static_cast<float>(static_cast<long double>(value) * millimetresPerInch);
}

float fromMillimetres(float valueMm, LengthUnit unit) {
    if (unit == LengthUnit::Millimetre) {
        return valueMm;
    }
    return static_cast<float>(static_cast<long double>(valueMm) / millimetresPerInch);
}

// Gives the fewest digits that read back as the same float. Widening to double first would print
// 0.1F as 0.10000000149011612.
std::string shortestText(float value) {
    return fmt::format("{}", value);
}

std::string shortestText(double value) {
    return fmt::format("{}", value);
}

// Rounds to the nearest step and reduces the fraction: 2.375 with denominator 16 is 38 steps, 2
// and 6/16, shown as "2 3/8". The denominator must be above 0.
std::string inchFractionText(double inches, int denominator) {
    const auto steps = std::llround(std::abs(inches) * denominator);
    const long long whole = steps / denominator;
    long long numerator = steps % denominator;
    long long below = denominator;
    const long long common = std::gcd(numerator, below);
    numerator /= common;
    below /= common;
    // No minus when the value rounds to zero steps, which would read "-0".
    std::string text = inches < 0 && steps != 0 ? "-" : "";
    if (whole != 0 || numerator == 0) {
        text += std::to_string(whole);
    }
    if (numerator != 0) {
        text += (whole != 0 ? " " : "") + std::to_string(numerator) + "/" + std::to_string(below);
    }
    return text;
}

std::string printable(std::string_view text) {
    std::string shown(text);
    for (char& c : shown) {
        const auto code = static_cast<unsigned char>(c);
        // Control characters, line breaks among them, would upset a one-line message. Bytes from
        // 0x80 up stay, so UTF-8 letters survive.
        if (code < 0x20 || code == 0x7f) {
            c = '?';
        }
    }
    return shown;
}

std::string shownCell(std::string_view text) {
    constexpr std::size_t longest = 40;
    if (text.size() <= longest) {
        return printable(text);
    }
    std::size_t cut = longest;
    // Steps back while the first byte left out is a continuation byte, so no UTF-8 character is
    // split: if a two-byte one starts at index 39, the cut moves from 40 to 39.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0U) == 0x80U) {
        --cut; // a continuation byte: the character began before
    }
    return printable(text.substr(0, cut)) + "...";
}

} // namespace kalm::antenna
