// The free numeric text and the field patterns. The patterns take their digits from the free
// text, so both forms of a number always agree on its 16 significant digits.

#include "console/number_format.h"

#include "model/binary_parts.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <system_error>

namespace kalm {

namespace {

bool isBlank(std::string_view text) {
    return text.find_first_not_of(' ') == std::string_view::npos;
}

// The patterns the editions use, taken apart at compile time.
static_assert(parseFieldPattern("##.##").prefix.empty());
static_assert(parseFieldPattern("##.##").integerPositions == 2);
static_assert(parseFieldPattern("##.##").width() == 5);
static_assert(parseFieldPattern(" ##.##").prefix == " ");
static_assert(parseFieldPattern(" ##.##").width() == 5);
static_assert(parseFieldPattern("###.##").integerPositions == 3);
static_assert(parseFieldPattern("###.##").decimalPositions == 2);
static_assert(parseFieldPattern(" ###.##").prefix == " ");
static_assert(parseFieldPattern(" ###.##").width() == 6);
static_assert(parseFieldPattern("####.##").width() == 7);
static_assert(parseFieldPattern(" ####.##").prefix == " ");
static_assert(parseFieldPattern(" ####.##").integerPositions == 4);
static_assert(parseFieldPattern("#####.##").width() == 8);
static_assert(parseFieldPattern("#####.##").suffix.empty());
static_assert(parseFieldPattern("x.x").width() == 0 && parseFieldPattern("x.x").prefix == "x.x");

constexpr int significantDigits = 16;
// Below this exponent the free text's digits are not moved into place: the number counts as 0.
constexpr int smallestPlacedExponent = -36;

void stripFractionZeros(std::string& digits) {
    if (digits.find('.') == std::string::npos) {
        return;
    }
    digits.erase(digits.find_last_not_of('0') + 1);
    if (digits.back() == '.') {
        digits.pop_back();
    }
}

// The magnitude D x 10^exponent laid out in plain or exponent form, D without leading zeros.
std::string layOut(const std::string& digits, int exponent) {
    const int n = static_cast<int>(digits.size());
    std::string text;
    if (exponent >= 0 && n + exponent <= significantDigits) {
        return digits + std::string(static_cast<std::size_t>(exponent), '0'); // 14400
    }
    if (exponent < 0 && -exponent <= significantDigits) {
        const int fraction = -exponent;
        if (n > fraction) {
            text = digits.substr(0, static_cast<std::size_t>(n - fraction)) + '.' +
                   digits.substr(static_cast<std::size_t>(n - fraction)); // 2.083333253860474
        } else {
            text = '.' + std::string(static_cast<std::size_t>(fraction - n), '0') + digits; // .5
        }
        stripFractionZeros(text);
        return text;
    }
    // 0.05 -> 5E-002, 1e16 -> 1E+016
    text = digits.substr(0, 1);
    if (n > 1) {
        text += '.' + digits.substr(1);
        stripFractionZeros(text);
    }
    const int shown = n - 1 + exponent;
    const int magnitude = shown < 0 ? -shown : shown;
    text += shown < 0 ? "E-" : "E+";
    text += static_cast<char>('0' + magnitude / 100 % 10);
    text += static_cast<char>('0' + magnitude / 10 % 10);
    text += static_cast<char>('0' + magnitude % 10);
    return text;
}

// The plain digits of a free text: "-1.5E-002 " -> negative, "", "015".
struct PlainDigits {
    bool negative = false;
    std::string integer;
    std::string fraction;
};

PlainDigits readFreeText(std::string_view text) {
    PlainDigits plain;
    plain.negative = text.front() == '-';
    std::string_view body = text.substr(1, text.size() - 2); // without sign and trailing space
    int exponent = 0;
    if (const std::size_t e = body.find('E'); e != std::string_view::npos) {
        const std::string_view digitsPart = body.substr(e + 2);
        std::from_chars(digitsPart.data(), digitsPart.data() + digitsPart.size(), exponent);
        if (body[e + 1] == '-') {
            exponent = -exponent;
        }
        body = body.substr(0, e);
        if (exponent < smallestPlacedExponent) {
            return PlainDigits{};
        }
    }
    const std::size_t point = body.find('.');
    const std::string_view integerPart = body.substr(0, point);
    const std::string_view fractionPart =
        point == std::string_view::npos ? std::string_view{} : body.substr(point + 1);
    std::string digits(integerPart);
    digits += fractionPart;
    const long placed = static_cast<long>(integerPart.size()) + exponent;
    const long count = static_cast<long>(digits.size());
    if (placed <= 0) {
        plain.fraction = std::string(static_cast<std::size_t>(-placed), '0') + digits;
    } else if (placed >= count) {
        plain.integer = digits + std::string(static_cast<std::size_t>(placed - count), '0');
    } else {
        plain.integer = digits.substr(0, static_cast<std::size_t>(placed));
        plain.fraction = digits.substr(static_cast<std::size_t>(placed));
    }
    return plain;
}

// Cuts the fraction to `decimals` digits, rounding half up on the digits themselves and
// carrying through nines into the integer digits (99.995 -> 100.00).
void roundFraction(PlainDigits& plain, int decimals) {
    const auto kept = static_cast<std::size_t>(decimals);
    if (plain.fraction.size() <= kept) {
        plain.fraction.append(kept - plain.fraction.size(), '0');
        return;
    }
    const bool roundUp = plain.fraction[kept] >= '5';
    plain.fraction.resize(kept);
    if (!roundUp) {
        return;
    }
    std::string digits = plain.integer + plain.fraction;
    std::size_t at = digits.size();
    while (at > 0 && digits[at - 1] == '9') {
        digits[--at] = '0';
    }
    std::size_t integerLength = plain.integer.size();
    if (at == 0) {
        digits.insert(digits.begin(), '1');
        ++integerLength;
    } else {
        ++digits[at - 1];
    }
    plain.integer = digits.substr(0, integerLength);
    plain.fraction = digits.substr(integerLength);
}

std::string overflowForm(const FieldPattern& field, const std::string& freeText) {
    std::string text(field.prefix);
    text += '%';
    text += freeText.front() == ' ' ? freeText.substr(1) : freeText;
    text += field.suffix;
    return text;
}

// "d.ddddddddddddddde+xx" in `buffer`, correctly rounded. A C++ library without floating-point
// to_chars (WebAssembly's) has printf's conversion, which is the same for this format and, in
// the C locale the programs keep for numbers, uses a point.
std::string_view scientificDigits(char (&buffer)[32], double magnitude) {
#if defined(__cpp_lib_to_chars)
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                      std::chars_format::scientific, significantDigits - 1);
    return {buffer, static_cast<std::size_t>(result.ptr - buffer)};
#else
    const int length =
        std::snprintf(buffer, sizeof buffer, "%.*e", significantDigits - 1, magnitude);
    return {buffer, static_cast<std::size_t>(length)};
#endif
}

// The two-decimal way works with the number's exact binary value, in cents. The 16-digit free
// text moves a number by less than 10^-15 of itself, and only across a rounding boundary
// (x.xx5, which has few digits and is its own free text) from just below it. So the cents of
// the free text are the exact value's, rounded half up, except within that distance below a
// boundary: there 2^-40 of the number is the margin left to formatUsing.
constexpr int boundaryMarginShift = 40;
constexpr double largestTwoDecimalMagnitude = 1e9;
constexpr double smallestTwoDecimalMagnitude = 1e-30; // the free text's zero lies below 1E-36

// The magnitude in cents, rounded half up; false near a boundary.
bool centsOf(double magnitude, std::uint64_t& cents) {
    cents = 0;
    if (magnitude == 0) {
        return true;
    }
    // magnitude = mantissa * 2^-shift; 100 * mantissa < 2^60
    const auto [mantissa, exponent] = binaryPartsOf(magnitude);
    const int shift = -exponent;
    const std::uint64_t scaled = mantissa * 100;
    if (shift >= 64) {
        return true; // below 1/16 of a cent
    }
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    const std::uint64_t rest = scaled & ((half << 1U) - 1);
    cents = scaled >> static_cast<unsigned>(shift);
    if (rest >= half) {
        ++cents;
        return true;
    }
    return half - rest > scaled >> static_cast<unsigned>(boundaryMarginShift);
}

} // namespace

std::string formatNumber(double number) {
    if (std::isnan(number)) {
        return " NaN ";
    }
    if (std::isinf(number)) {
        return number < 0 ? "-Inf " : " Inf ";
    }
    if (number == 0) {
        return " 0 "; // also -0
    }
    std::string text(1, number < 0 ? '-' : ' ');
    const double magnitude = std::fabs(number);
    char buffer[32];
    if (magnitude < 1e16 && magnitude == std::trunc(magnitude)) {
        // Whole numbers keep every digit: 1234567890123456
        const auto result =
            std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::int64_t>(magnitude));
        text.append(buffer, result.ptr);
    } else {
        // Correctly rounded to 16 significant digits: "d.ddddddddddddddde+xx".
        const std::string_view scientific = scientificDigits(buffer, magnitude);
        const std::size_t e = scientific.find('e');
        std::string digits(1, scientific[0]);
        digits += scientific.substr(2, e - 2);
        int exponent = 0;
        std::from_chars(scientific.data() + e + 2, scientific.data() + scientific.size(), exponent);
        if (scientific[e + 1] == '-') {
            exponent = -exponent;
        }
        text += layOut(digits, exponent - (significantDigits - 1));
    }
    text += ' ';
    return text;
}

std::string formatUsing(std::string_view pattern, double number) {
    const FieldPattern field = parseFieldPattern(pattern);
    const std::string freeText = formatNumber(number);
    if (!std::isfinite(number)) {
        return overflowForm(field, freeText);
    }
    PlainDigits plain = readFreeText(freeText);
    roundFraction(plain, field.decimalPositions);
    if (static_cast<int>(plain.integer.size()) > field.integerPositions) {
        return overflowForm(field, freeText);
    }
    std::string fieldText = plain.negative ? "-" : "";
    fieldText += plain.integer.empty() ? "0" : plain.integer;
    if (field.hasPoint) {
        fieldText += '.';
    }
    fieldText += plain.fraction;
    const auto width = static_cast<std::size_t>(field.width());
    if (fieldText.size() > width) {
        return overflowForm(field, freeText);
    }
    std::string text(field.prefix);
    text.append(width - fieldText.size(), ' ');
    text += fieldText;
    text += field.suffix;
    return text;
}

char* writeTwoDecimalField(const FieldPattern& field, double number, char* out) {
    const double magnitude = std::fabs(number);
    const bool smallButNotZero = magnitude != 0 && magnitude < smallestTwoDecimalMagnitude;
    std::uint64_t cents = 0;
    if (!field.hasPoint || field.decimalPositions != 2 ||
        !(magnitude < largestTwoDecimalMagnitude) || smallButNotZero ||
        !centsOf(magnitude, cents)) {
        return nullptr;
    }
    char integer[16];
    const auto end = std::to_chars(integer, integer + sizeof integer, cents / 100).ptr;
    const auto digits = static_cast<int>(end - integer);
    const bool negative = number < 0;
    if ((negative ? 1 : 0) + digits > field.integerPositions) {
        return nullptr; // the overflow form
    }
    if (negative) {
        *out++ = '-'; // -0.004 -> -0.00, as the free text "-4E-003" reads
    }
    for (const char* digit = integer; digit != end; ++digit) {
        *out++ = *digit;
    }
    *out++ = '.';
    *out++ = static_cast<char>('0' + cents / 10 % 10);
    *out++ = static_cast<char>('0' + cents % 10);
    return out;
}

std::string fieldText(std::string_view pattern, double number) {
    const FieldPattern field = parseFieldPattern(pattern);
    if (isBlank(field.prefix) && isBlank(field.suffix)) {
        char text[16];
        if (const char* end = writeTwoDecimalField(field, number, text)) {
            return std::string(static_cast<const char*>(text), end);
        }
    }
    const std::string padded = formatUsing(pattern, number);
    const std::size_t first = padded.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    return padded.substr(first, padded.find_last_not_of(' ') - first + 1);
}

} // namespace kalm
