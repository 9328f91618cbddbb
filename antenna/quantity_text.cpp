#include "antenna/quantity_text.h"

#include <fmt/format.h>

#include <algorithm>

namespace kalm::antenna {

namespace {

constexpr long double millimetresPerInch = 25.4L;

} // namespace

std::string_view symbolOf(LengthUnit unit) {
    return unit == LengthUnit::Inch ? "in" : "mm";
}

std::string_view numberSyntax(bool decimalComma) {
    return decimalComma ? "a number such as 4.5, 4,5 or 1.2E-3 (at most 18 digits)"
                        : "a number such as 4.5 or 1.2E-3 (a point, not a comma; at most 18 "
                          "digits)";
}

kalm::Result<float> parseNumber(std::string_view text, bool decimalComma) {
    if (decimalComma && std::count(text.begin(), text.end(), ',') == 1) {
        std::string withPoint(text);
        std::replace(withPoint.begin(), withPoint.end(), ',', '.');
        return kalm::parseQuantity(withPoint);
    }
    return kalm::parseQuantity(text);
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
