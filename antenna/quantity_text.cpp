#include "antenna/quantity_text.h"

#include "model/binary_parts.h"

#include <fmt/compile.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace kalm::antenna {

namespace {

constexpr long double millimetresPerInch = 25.4L;

// Below this a float's cents are counted exactly in 64 bits; above it {fmt} writes the digits.
constexpr float largestCountedInCents = 1e9F;

// "00" to "99", for writing digits two at a time.
constexpr std::array<char, 200> digitPairs = [] {
    std::array<char, 200> pairs{};
    for (std::size_t i = 0; i < 100; ++i) {
        pairs.at(2 * i) = static_cast<char>('0' + i / 10);
        pairs.at(2 * i + 1) = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// The last `count` digits of `value`, written backwards to end at `end`; returns the digits
// before them: 2157, 2 -> "57", 21.
std::uint64_t writeDigitsBefore(char* end, std::uint64_t value, int count) {
    for (; count >= 2; count -= 2) {
        end -= 2;
        std::memcpy(end, &digitPairs.at(value % 100 * 2), 2);
        value /= 100;
    }
    if (count == 1) {
        *--end = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return value;
}

constexpr std::array<std::uint64_t, 20> powersOfTen = [] {
    std::array<std::uint64_t, 20> powers{};
    std::uint64_t power = 1;
    for (std::uint64_t& entry : powers) {
        entry = power;
        power *= 10;
    }
    return powers;
}();

// log10(2) ~ 1233 / 4096 gives the count from the bit count, one short at most below a power.
// Zero has one digit, as one does (powers of ten from 10 up are even).
int digitCount(std::uint64_t value) {
    const std::uint64_t odd = value | 1U;
    const auto estimate = static_cast<std::size_t>(std::bit_width(odd) * 1233 >> 12U);
    return static_cast<int>(estimate) + (odd >= powersOfTen.at(estimate) ? 1 : 0);
}

// fmt's "{}": its shortest digits d (count of them) times 10^e in fixed notation when the
// first digit's power, count + e - 1, lies from -4 to 15; otherwise fmt's exponent form.
template <typename T>
char* writeShortestOf(T value, char* out) {
    if (!std::isfinite(value)) {
        return fmt::format_to(out, FMT_COMPILE("{}"), value);
    }
    const auto decimal = fmt::detail::dragonbox::to_decimal(std::fabs(value));
    const std::uint64_t digits = decimal.significand;
    const int exponent = decimal.exponent;
    const int count = digitCount(digits);
    const int whole = count + exponent; // the digits before the point
    if (whole - 1 < -4 || whole - 1 >= 16) {
        return fmt::format_to(out, FMT_COMPILE("{}"), value);
    }
    if (std::signbit(value)) {
        *out++ = '-';
    }
    if (exponent >= 0) { // 1e10 -> 10000000000
        writeDigitsBefore(out + count, digits, count);
        std::memset(out + count, '0', static_cast<std::size_t>(exponent));
        return out + whole;
    }
    if (whole > 0) { // 215e-2 -> 2.15
        char* end = out + count + 1;
        const std::uint64_t before = writeDigitsBefore(end, digits, -exponent);
        out[whole] = '.';
        writeDigitsBefore(out + whole, before, whole);
        return end;
    }
    // 21e-4 -> 0.0021
    *out++ = '0';
    *out++ = '.';
    std::memset(out, '0', static_cast<std::size_t>(-whole));
    out += -whole;
    writeDigitsBefore(out + count, digits, count);
    return out + count;
}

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

char* writeShortest(float value, char* out) {
    return writeShortestOf(value, out);
}

char* writeShortest(double value, char* out) {
    return writeShortestOf(value, out);
}

char* writeTwoDecimals(float value, char* out) {
    const float magnitude = std::fabs(value);
    if (!(magnitude < largestCountedInCents)) {
        return fmt::format_to(out, FMT_COMPILE("{:.2f}"), value);
    }
    if (std::signbit(value)) {
        *out++ = '-';
    }
    // magnitude = mantissa * 2^-shift; 100 * mantissa < 2^31
    const auto [mantissa, exponent] = binaryPartsOf(magnitude);
    const int shift = -exponent;
    const std::uint64_t scaled = mantissa * 100;
    std::uint64_t cents = 0;
    if (shift <= 0) {
        cents = scaled << static_cast<unsigned>(-shift); // a whole number from 2^24 up
    } else if (shift < 40) {
        const std::uint64_t half = std::uint64_t{1} << static_cast<unsigned>(shift - 1);
        const std::uint64_t rest = scaled & ((half << 1U) - 1);
        cents = scaled >> static_cast<unsigned>(shift);
        if (rest > half || (rest == half && cents % 2 == 1)) {
            ++cents;
        }
    } // else below 2^-9 of a cent: 0.00
    out = std::to_chars(out, out + 16, cents / 100).ptr;
    *out++ = '.';
    *out++ = static_cast<char>('0' + cents / 10 % 10);
    *out++ = static_cast<char>('0' + cents % 10);
    return out;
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
