#include "antenna/quantity_text.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace kalm::antenna {

namespace {

constexpr long double millimetresPerInch = 25.4L;

} // namespace

std::string_view symbolOf(LengthUnit unit) {
    return unit == LengthUnit::Inch ? "in" : "mm";
}

namespace {

std::string_view numberSyntax(bool decimalComma) {
    return decimalComma ? "a number such as 4.5, 4,5 or 1.2E-3 (at most 18 digits)"
                        : "a number such as 4.5 or 1.2E-3 (a point, not a comma; at most 18 "
                          "digits)";
}

struct ProblemText {
    NumberProblem problem;
    std::string_view text; // {lead}, {syntax} and {unit} are filled in
};

constexpr std::array<ProblemText, 4> problemTexts{{
    {NumberProblem::NotANumber, "{lead} is not a number (expected {syntax})"},
    {NumberProblem::TooLarge, "{lead} is too large (expected a number below 3.4E+38{unit})"},
    {NumberProblem::Negative, "{lead} must be 0 or more (expected a number of 0 or more)"},
    {NumberProblem::NotPositive, "{lead} must be above 0 (expected a number above 0)"},
}};

static_assert([] {
    for (std::size_t i = 0; i < problemTexts.size(); ++i) {
        if (static_cast<std::size_t>(problemTexts.at(i).problem) != i) {
            return false;
        }
    }
    return true;
}());

Outcome<float, NumberProblem> fromLibrary(const kalm::Result<float>& parsed) {
    if (parsed) {
        return *parsed;
    }
    return failure(parsed.error().status == kalm::Status::Overflow ? NumberProblem::TooLarge
                                                                   : NumberProblem::NotANumber);
}

} // namespace

Outcome<float, NumberProblem> parseNumber(std::string_view text, bool decimalComma) {
    if (decimalComma && std::count(text.begin(), text.end(), ',') == 1) {
        std::string withPoint(text);
        std::replace(withPoint.begin(), withPoint.end(), ',', '.');
        return fromLibrary(kalm::parseQuantity(withPoint));
    }
    return fromLibrary(kalm::parseQuantity(text));
}

std::optional<NumberProblem> refusedSign(float value, bool zeroAllowed) {
    if (zeroAllowed) {
        return value < 0 ? std::optional(NumberProblem::Negative) : std::nullopt;
    }
    return value > 0 ? std::nullopt : std::optional(NumberProblem::NotPositive);
}

std::string numberProblemText(NumberProblem problem, const NumberSource& source) {
    const auto& entry = problemTexts.at(static_cast<std::size_t>(problem));
    return fmt::format(fmt::runtime(entry.text), fmt::arg("lead", source.lead),
                       fmt::arg("syntax", numberSyntax(source.decimalComma)),
                       fmt::arg("unit", source.largestUnit));
}

float toMillimetres(float value, LengthUnit unit) {
    if (unit == LengthUnit::Millimetre) {
        return value;
    }
    return static_cast<float>(static_cast<long double>(value) * millimetresPerInch);
}

float fromMillimetres(float valueMm, LengthUnit unit) {
    if (unit == LengthUnit::Millimetre) {
        return valueMm;
    }
    return static_cast<float>(static_cast<long double>(valueMm) / millimetresPerInch);
}

std::string shortestText(float value) {
    return fmt::format("{}", value);
}

std::string shortestText(double value) {
    return fmt::format("{}", value);
}

std::string printable(std::string_view text) {
    std::string shown(text);
    for (char& c : shown) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 0x20 || code == 0x7f) {
            c = '?';
        }
    }
    return shown;
}

} // namespace kalm::antenna
