#include "console/input.h"

#include "console/number_format.h"
#include "console/output.h"
#include "console/program_end.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

namespace kalm {

namespace {

// ---------------------------------------------------------------------------------------------
// Numeric fields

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
long double readRadixField(FieldCursor& cursor) {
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
        return 0.0L;
    }
    // The 16-bit pattern read as a signed integer.
    return static_cast<long double>(value >= 0x8000u ? static_cast<int>(value) - 0x10000
                                                     : static_cast<int>(value));
}

constexpr int maxMantissaDigits = 18;
constexpr int maxWrittenExponent = 324;
constexpr int maxEffectiveExponent = 306;

// 10^0 .. 10^27: every one is exact in the 64-bit significand (5^27 < 2^64).
constexpr int exactPowerCount = 28;
constexpr std::array<long double, exactPowerCount> exactPowersOfTen = [] {
    std::array<long double, exactPowerCount> powers{};
    long double power = 1.0L;
    for (long double& p : powers) {
        p = power;
        power *= 10.0L;
    }
    return powers;
}();

// mantissa x 10^exponent. Within the table of exact powers this is a single rounding; beyond
// it powl is within an ulp, so the result is within a few ulps.
long double scaleByPowerOfTen(std::uint64_t mantissa, int exponent) {
    const long double m = static_cast<long double>(mantissa); // exact: at most 18 digits
    const int magnitude = exponent < 0 ? -exponent : exponent;
    const long double power = magnitude < exactPowerCount
                                  ? exactPowersOfTen[static_cast<std::size_t>(magnitude)]
                                  : std::pow(10.0L, static_cast<long double>(magnitude));
    return exponent < 0 ? m / power : m * power;
}

// [+|-] digits [. digits] [(E|e|D|d) [+|-] digits]. 1.44d+2 -> 144, 1E -> 0, -0 -> -0.
long double readDecimalField(FieldCursor& cursor) {
    bool negative = false;
    if (cursor.take('-')) {
        negative = true;
    } else {
        cursor.take('+');
    }

    std::uint64_t mantissa = 0;
    int mantissaDigits = 0;
    int fractionDigits = 0;
    auto readMantissaDigits = [&](bool afterPoint) {
        while (isDecimalDigit(cursor.peek())) {
            if (mantissaDigits < maxMantissaDigits) {
                mantissa = mantissa * 10 + static_cast<std::uint64_t>(cursor.peek() - '0');
            }
            ++mantissaDigits; // counted on past 18 only to reject the field
            if (afterPoint) {
                ++fractionDigits;
            }
            cursor.advance();
        }
    };
    readMantissaDigits(false);
    if (cursor.take('.')) {
        readMantissaDigits(true);
    }

    bool valid = mantissaDigits >= 1 && mantissaDigits <= maxMantissaDigits;
    int writtenExponent = 0;
    const int letter = cursor.peek();
    if (letter == 'E' || letter == 'e' || letter == 'D' || letter == 'd') {
        cursor.advance();
        bool exponentNegative = false;
        if (cursor.take('-')) {
            exponentNegative = true;
        } else {
            cursor.take('+');
        }
        bool anyDigit = false;
        bool tooLarge = false;
        while (isDecimalDigit(cursor.peek())) {
            anyDigit = true;
            if (!tooLarge) {
                writtenExponent = writtenExponent * 10 + (cursor.peek() - '0');
                tooLarge = writtenExponent > maxWrittenExponent;
            }
            cursor.advance();
        }
        valid = valid && anyDigit && !tooLarge;
        if (exponentNegative) {
            writtenExponent = -writtenExponent;
        }
    }
    if (!valid) {
        return 0.0L;
    }
    const int effectiveExponent = writtenExponent - fractionDigits;
    if (effectiveExponent < -maxEffectiveExponent || effectiveExponent > maxEffectiveExponent) {
        return 0.0L;
    }
    const long double magnitude = scaleByPowerOfTen(mantissa, effectiveExponent);
    return negative ? -magnitude : magnitude;
}

// ---------------------------------------------------------------------------------------------
// Line editor

// Cursor left, a space over the removed code, cursor left again: one cell whatever the code
// was shown as, across the row above when the cursor stands in column 1.
constexpr std::string_view eraseSequence = "\x1d \x1d";

// The key wait is where a break request is honoured; a dry pipe ends the program the same
// way. Nothing is written: the typed text stays on the screen.
Key waitForKey(Console& console) {
    const Key key = takeBreakRequest(console.keys) ? keyBreak : console.keys.nextKey();
    if (key == keyBreak || key == keyEndOfInput) {
        if (console.keys.discardWaiting) {
            console.keys.discardWaiting();
        }
        endProgram();
    }
    return key;
}

void eraseLastCode(Console& console) {
    --console.line.length;
    putText(console, eraseSequence);
}

void storeAndEcho(Console& console, std::uint8_t code) {
    LineBuffer& line = console.line;
    if (line.length >= lineBufferCapacity) {
        return; // a full line takes nothing more, and shows nothing
    }
    line.codes[static_cast<std::size_t>(line.length)] = code;
    ++line.length;
    const char echoed = static_cast<char>(code);
    putText(console, std::string_view(&echoed, 1));
}

void applyKey(Console& console, Key key) {
    switch (key) {
    case keyBackspace:
    case keyLeft:
        if (console.line.length > 0) {
            eraseLastCode(console);
        }
        break;
    case keyEsc:
        while (console.line.length > 0) {
            eraseLastCode(console);
        }
        break;
    default:
        // Codes 0..255, control codes included; every key without a code is a code 0.
        storeAndEcho(console, key >= 0 && key <= 255 ? static_cast<std::uint8_t>(key) : 0);
        break;
    }
}

} // namespace

long double readNumericField(LineBuffer& line) {
    const int end = std::clamp(line.length, 0, lineBufferCapacity);
    if (line.readPosition >= end) {
        return 0.0L;
    }
    FieldCursor cursor{line, std::max(line.readPosition, 0), end};
    skipBlanks(cursor);
    long double value = 0.0L;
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

std::int16_t toChoiceInteger(FaultState& faults, long double value) {
    // nearbyintl rounds in the current mode (to nearest, ties to even) and, unlike lrint,
    // raises no invalid-operation flag for a value out of range; NaN is tested before any
    // ordered comparison, which would raise that flag itself.
    if (std::isnan(value)) {
        recordFault(faults, RunTimeErrorCode::Overflow);
        return 0;
    }
    const long double rounded = std::nearbyint(value);
    if (rounded < -32768.0L || rounded > 32767.0L) {
        recordFault(faults, RunTimeErrorCode::Overflow);
        return 0;
    }
    return static_cast<std::int16_t>(rounded);
}

void inputLine(Console& console, std::string_view prompt, bool withQuestionMark) {
    // Each bracket ends with its own OperationDone, so the back end has sent the prompt before
    // the first key wait and each echo before the next one.
    {
        const ConsoleOperation operation(console);
        putText(console, prompt);
        if (withQuestionMark) {
            putText(console, "? ");
        }
        console.line.length = 0;
        console.line.readPosition = 0;
        console.screen.cursorShown = true;
        notify(console, ScreenChange::CursorShown);
    }
    for (Key key = waitForKey(console); key != keyEnter; key = waitForKey(console)) {
        const ConsoleOperation operation(console);
        applyKey(console, key);
    }
    {
        const ConsoleOperation operation(console);
        console.screen.cursorShown = false;
        notify(console, ScreenChange::CursorHidden);
        endLine(console);
    }
    console.line.readPosition = 0;
}

void reportRunTimeError(Console& console, RunTimeErrorCode code, FaultLocation location) {
    {
        // The report stays in the console's one colour; it starts on a row of its own and
        // ends without a line end, so whatever runs next continues after it.
        const ConsoleOperation operation(console);
        endLine(console);
        putText(console, "Error");
        putText(console, formatNumber(static_cast<double>(static_cast<int>(code))));
        putText(console, " at pgm-ctr:");
        putText(console, formatNumber(static_cast<double>(location)));
    }
    endProgram();
}

} // namespace kalm
