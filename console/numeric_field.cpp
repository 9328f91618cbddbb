#include "console/numeric_field.h"

#include "model/decimal_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace kalm {

namespace {

// Reads the codes of a LineBuffer from its read position; never moves back, never past the end.
struct FieldCursor {
    const LineBuffer& line;
    int position;
    int end;

    bool atEnd() const { return position >= end; }
    int peek() const { return atEnd() ? -1 : line.codes[static_cast<std::size_t>(position)]; }
    void advance() { ++position; }
    bool take(int code) {
        if (peek() == code) {
            advance();
            return true;
        }
        return false;
    }
};

bool isBlank(int code) {
    return code == ' ' || code == '\t' || code == '\n';
}

void skipBlanks(FieldCursor& cursor) {
    while (isBlank(cursor.peek())) {
        cursor.advance();
    }
}

bool isDecimalDigit(int code) {
    return code >= '0' && code <= '9';
}

// 0-9 and A-Z (either case) as 0..35; -1 for anything else.
int digitValue(int code) {
    if (isDecimalDigit(code)) {
        return code - '0';
    }
    if (code >= 'A' && code <= 'Z') {
        return code - 'A' + 10;
    }
    if (code >= 'a' && code <= 'z') {
        return code - 'a' + 10;
    }
    return -1;
}

// "&" [B|H|O|Q] digits-of-the-radix, the "&" already taken. &HFFFF -> -1, &H10000 -> 0, &9 -> 0.
Extended readRadixField(FieldCursor& cursor) {
    int radix = 8;
    switch (cursor.peek()) {
    case 'B':
    case 'b':
        radix = 2;
        cursor.advance();
        break;
    case 'H':
    case 'h':
        radix = 16;
        cursor.advance();
        break;
    case 'O':
    case 'o':
    case 'Q':
    case 'q':
        cursor.advance();
        break;
    default: // radix 8, and the code belongs to the digits (or ends the field)
        break;
    }
    std::uint32_t value = 0;
    bool anyDigit = false;
    bool tooLarge = false;
    for (int digit = digitValue(cursor.peek()); digit >= 0 && digit < radix;
         digit = digitValue(cursor.peek())) {
        cursor.advance();
        anyDigit = true;
        if (!tooLarge) {
            value = value * static_cast<std::uint32_t>(radix) + static_cast<std::uint32_t>(digit);
            tooLarge = value > 0xFFFFu;
        }
    }
    if (!anyDigit || tooLarge) {
        return 0;
    }
    // The 16-bit pattern read as a signed integer.
    return Extended(value >= 0x8000u ? static_cast<int>(value) - 0x10000 : static_cast<int>(value));
}

// A decimal number from the cursor on; 0 when its text is not a valid number.
Extended readDecimalField(FieldCursor& cursor) {
    const auto* codes = reinterpret_cast<const char*>(cursor.line.codes.data());
    const std::string_view rest(codes + cursor.position,
                                static_cast<std::size_t>(cursor.end - cursor.position));
    const DecimalScan scan = scanDecimal(rest);
    cursor.position += static_cast<int>(scan.length);
    return scan.value;
}

} // namespace

Extended readNumericField(LineBuffer& line) {
    const int end = std::clamp(line.length, 0, lineBufferCapacity);
    if (line.readPosition >= end) {
        return 0;
    }
    FieldCursor cursor{line, std::max(line.readPosition, 0), end};
    skipBlanks(cursor);
    Extended value = 0;
    if (cursor.take('&')) {
        value = readRadixField(cursor);
    } else {
        value = readDecimalField(cursor);
    }
    skipBlanks(cursor);
    if (cursor.take(',')) {
        skipBlanks(cursor);
    }
    line.readPosition = cursor.position;
    return value;
}

std::int16_t toChoiceInteger(FaultState& faults, Extended value) {
    // nearbyintl rounds in the current mode (to nearest, ties to even) and, unlike lrint,
    // raises no invalid-operation flag for a value out of range; NaN is tested before any
    // ordered comparison, which would raise that flag itself.
    if (isNaN(value)) {
        recordFault(faults, RunTimeErrorCode::Overflow);
        return 0;
    }
    const Extended rounded = nearbyInteger(value);
    if (rounded < Extended(-32768) || rounded > Extended(32767)) {
        recordFault(faults, RunTimeErrorCode::Overflow);
        return 0;
    }
    return static_cast<std::int16_t>(static_cast<double>(rounded)); // exact: an integer in range
}

} // namespace kalm
