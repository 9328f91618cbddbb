#include "console/numeric_field.h"

#include "model/decimal_text.h"
#include "model/text_cursor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace kalm {

namespace {

bool isBlank(int code) {
    return code == ' ' || code == '\t' || code == '\n';
}

void skipBlanks(TextCursor& cursor) {
    while (isBlank(cursor.peek())) {
        cursor.advance();
    }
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
Extended readRadixField(TextCursor& cursor) {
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
Extended readDecimalField(TextCursor& cursor) {
    const DecimalScan scan = scanDecimal(cursor.text.substr(cursor.position));
    cursor.position += scan.length;
    return scan.value;
}

} // namespace

Extended readNumericField(LineBuffer& line) {
    const int end = std::clamp(line.length, 0, lineBufferCapacity);
    if (line.readPosition >= end) {
        return 0;
    }
    // The codes typed, up to the end of the line: a field never reads past them.
    const std::string_view codes(reinterpret_cast<const char*>(line.codes.data()),
                                 static_cast<std::size_t>(end));
    TextCursor cursor{codes, static_cast<std::size_t>(std::max(line.readPosition, 0))};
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
    line.readPosition = static_cast<int>(cursor.position);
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
