/*
 * Reads a decimal number from the start of a text and converts it to extended precision, or to
 * single precision for a whole field. scanDecimal moves one cursor over sign, mantissa and
 * exponent, gathering the digits as an integer and folding the decimal point into the power of
 * ten. It goes on consuming after a limit is exceeded, so the reported length covers the malformed
 * number too. storedValueOf accepts a scan only if it is valid and spans the entire text.
 */
#include "model/decimal_text.h"

#include "model/text_cursor.h"

#include "model/rounded_power.h"

#include <cstdint>

namespace kalm {

namespace {

// Eighteen nines are below 2^63, so the digits fit both the 64-bit integer and the extended
// significand.
constexpr int maxMantissaDigits = 18;
constexpr int maxWrittenExponent = 324;
// Applies after the fraction digits are subtracted: 1.00e308 passes as 100 x 10^306, while 1e307
// is rejected.
constexpr int maxEffectiveExponent = 306;

// mantissa x 10^exponent, with 10^|exponent| correctly rounded (exact up to 10^27, as
// 5^27 < 2^64): at most two roundings, the same on every platform.
Extended scaleByPowerOfTen(std::uint64_t mantissa, int exponent) {
    static_assert(maxEffectiveExponent <= maxPowerOfTen);
    const Extended m = static_cast<Extended>(mantissa); // exact: at most 18 digits
    const Extended power = roundedPowerOfTen(exponent < 0 ? -exponent : exponent);
    // Negative exponents divide because 10^-n has no exact binary form, while small powers of ten
    // do: 0.25 becomes 25 / 100.
    return exponent < 0 ? m / power : m * power;
}

// Reports only a minus; a plus is consumed and means nothing. At most one sign is taken.
bool takeSign(TextCursor& cursor) {
    if (cursor.take('-')) {
        return true;
    }
    cursor.take('+');
    return false;
}

struct Mantissa {
    std::uint64_t digits = 0;
    int count = 0;          // counted on past 18 only to reject the field
    int fractionDigits = 0; // of them, after the point
};

// Called before and after the point on the same Mantissa, so 12.5 ends as digits 125, count 3 and
// fractionDigits 1. Leading zeros count as digits too.
void readMantissaDigits(TextCursor& cursor, Mantissa& mantissa, bool afterPoint) {
    while (isDecimalDigit(cursor.peek())) {
        // Digits past the limit are counted and skipped but not added, which keeps the integer
        // from overflowing.
        if (mantissa.count < maxMantissaDigits) {
            mantissa.digits =
                mantissa.digits * 10 + static_cast<std::uint64_t>(cursor.peek() - '0');
        }
        ++mantissa.count;
        if (afterPoint) {
            ++mantissa.fractionDigits;
        }
        cursor.advance();
    }
}

// The exponent after its letter; empty when it has no digits or is too large. 1E -> invalid.
std::optional<int> readExponent(TextCursor& cursor) {
    const bool negative = takeSign(cursor);
    bool anyDigit = false;
    bool tooLarge = false;
    int exponent = 0;
    while (isDecimalDigit(cursor.peek())) {
        anyDigit = true;
        // Accumulation stops once the limit is passed, so the value never exceeds 3249 however
        // many digits follow; those are still consumed.
        if (!tooLarge) {
            exponent = exponent * 10 + (cursor.peek() - '0');
            tooLarge = exponent > maxWrittenExponent;
        }
        cursor.advance();
    }
    if (!anyDigit || tooLarge) {
        return std::nullopt;
    }
    return negative ? -exponent : exponent;
}

} // namespace

DecimalScan scanDecimal(std::string_view text) {
    TextCursor cursor{text};
    const bool negative = takeSign(cursor);
    Mantissa mantissa;
    readMantissaDigits(cursor, mantissa, false);
    // Either side of the point may be empty, so "5." and ".5" are valid; a lone "." has no digits
    // and is not.
    if (cursor.take('.')) {
        readMantissaDigits(cursor, mantissa, true);
    }

    bool valid = mantissa.count >= 1 && mantissa.count <= maxMantissaDigits;
    int writtenExponent = 0;
    const int letter = cursor.peek();
    if (letter == 'E' || letter == 'e' || letter == 'D' || letter == 'd') {
        // The letter belongs to the number even when no exponent follows: "1E" is invalid with
        // length 2.
        cursor.advance();
        const std::optional<int> exponent = readExponent(cursor);
        valid = valid && exponent.has_value();
        writtenExponent = exponent.value_or(0);
    }
    // For 1.44d+2 the digits are 144 and the exponent is 2 - 2 = 0, giving 144.
    const int effectiveExponent = writtenExponent - mantissa.fractionDigits;
    // A zero mantissa is no exception: 0e307 is rejected as well.
    if (effectiveExponent < -maxEffectiveExponent || effectiveExponent > maxEffectiveExponent) {
        valid = false;
    }
    DecimalScan scan{cursor.position, valid, 0};
    if (valid) {
        const Extended magnitude = scaleByPowerOfTen(mantissa.digits, effectiveExponent);
        scan.value = negative ? -magnitude : magnitude; // -0 stays -0
    }
    return scan;
}

std::optional<float> storedValueOf(FaultState& faults, std::string_view text) {
    const DecimalScan scan = scanDecimal(text);
    // "12 mm" scans as a valid 12 of length 2, but the text has 5 characters, so it is refused. An
    // empty text fails for want of digits.
    if (!scan.valid || scan.length != text.size()) {
        return std::nullopt;
    }
    // Does not throw: 1e39 returns infinity with Overflow left pending, so the caller must follow
    // with checkFaults.
    return toSingle(faults, scan.value);
}

} // namespace kalm
