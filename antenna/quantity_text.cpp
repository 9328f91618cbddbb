#include "antenna/quantity_text.h"

#include "antenna/translation.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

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
    return fmt::format(fmt::runtime(tr(entry.text)), fmt::arg("lead", source.lead),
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
