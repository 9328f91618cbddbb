/*
 * Checks the path of a typed answer from key to number: reading numeric fields from a line buffer,
 * rounding a value to a menu choice, and editing a line key by key. The field tests build a buffer
 * straight from text and compare the value, its sign and often the place where reading stopped.
 * The choice tests share one fault state, which is set up again around the tests and between
 * overflowing values. The editor tests feed scripted keys to a console and then inspect the
 * screen, the stored line and the recorded events; many let the keys run out, so that the editor
 * stops by throwing ProgramEnd.
 */
#include "console/line_editor.h"
#include "console/numeric_field.h"

#include "console/output.h"
#include "console/program_end.h"
#include "tests/console_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace kalm {
namespace {

// Each test's statements, as one caller's.
FaultState faults;

using testing::rowText;
using testing::ScriptedConsole;
using testing::trimmedRow;
using testing::typed;

// Builds a line as if the text had been typed, without running the editor. The text must fit the
// code array, since the loop does not test for that. readPosition keeps its default, and the
// expected positions below count from 0.
LineBuffer lineOf(std::string_view text) {
    LineBuffer line;
    for (const char c : text) {
        // The length doubles as the write index, so it ends as the number of codes stored.
        line.codes[static_cast<std::size_t>(line.length++)] = static_cast<std::uint8_t>(c);
    }
    return line;
}

// ---------------------------------------------------------------------------------------------
// Numeric fields

constexpr int anyPosition = -1;

// One field read from the start of its own line. With anyPosition a case fixes the value but
// leaves open how much of the text was consumed.
struct FieldCase {
    std::string_view text;
    long double value;
    int positionAfter; // where the next field starts, or anyPosition
};

// Takes a half-open range, so that case arrays of different sizes can share it. Each case reads a
// fresh line, and a failure prints its text.
void expectFields(const FieldCase* begin, const FieldCase* end) {
    for (const FieldCase* c = begin; c != end; ++c) {
        LineBuffer line = lineOf(c->text);
        const long double value = readNumericField(line);
        EXPECT_EQ(value, c->value) << "«" << c->text << "»";
        // 0 and -0 compare equal, so the sign needs a test of its own: without it "-1E" could
        // return -0 unnoticed.
        EXPECT_EQ(std::signbit(value), std::signbit(c->value)) << "«" << c->text << "»";
        if (c->positionAfter != anyPosition) {
            EXPECT_EQ(line.readPosition, c->positionAfter) << "«" << c->text << "»";
        }
    }
}

// The position after a field shows what is skipped: blanks and at most one comma. In "  12 , 7"
// the number ends at 4; the blank, the comma and the blank behind it are passed, so the next field
// starts at 7. In "12,,7" reading stops at 3, on the second comma, which leaves an empty field
// between the two.
TEST(ReadNumericField, DecimalFields) {
    const FieldCase cases[] = {
        {"144", 144, 3},     {"  144.5 MHz", 144.5L, 8},
        {"1.44E2", 144, 6},  {"1.44d+2", 144, 7},
        {"1D3", 1000, 3},    {"+7", 7, 2},
        {".5", 0.5L, 2},     {"5.", 5, 2},
        {"\t\n 7", 7, 4},    {"12abc", 12, 2},
        {"1.2.3", 1.2L, 3}, // a second point ends the field
        {"1E-2", 0.01L, 4},  {"2,5", 2, 2},
        {"  12 , 7", 12, 7}, {"12,7", 12, 3},
        {"12,,7", 12, 3}, // one comma only
    };
    expectFields(std::begin(cases), std::end(cases));
}

// A field that cannot be read gives 0, but may still consume codes: "abc" stays at 0, while "-."
// moves to 2. The digit limit is 18, counted on both sides of the point, so "1234567890.123456789"
// with its 19 digits gives 0 after all 20 codes are consumed.
TEST(ReadNumericField, UnreadableTextGivesAnOrdinaryZero) {
    const FieldCase cases[] = {
        {"", 0, 0},
        {"abc", 0, 0},
        {"-", 0, 1},
        {".", 0, 1},
        {"-.", 0, 2},
        {"1E", 0, anyPosition},
        {"1E+", 0, anyPosition},
        {"1ex", 0, anyPosition},
        {"-1E", 0, anyPosition}, // the sign of an unreadable field is not kept
        {"\r7", 0, 0},           // a carriage return is not a blank
        {"1e400", 0, 5},
        {"-1e400", 0, 6},
        {"1E325", 0, anyPosition},
        {"1E99999999999999999999", 0, 22}, // the exponent digits are all consumed
        {"1234567890123456789", 0, 19},
        {"1234567890.123456789", 0, 20},
        {"0000000000000000001", 0, 19}, // leading zeros count as digits
    };
    expectFields(std::begin(cases), std::end(cases));
}

// Radix values are 16-bit and signed: &HFFFF is 65535 - 65536 = -1, and &H8000 is -32768. A value
// that needs more bits, such as &H10000, gives 0 with its digits consumed. A digit outside the
// radix ends the field: "&B102" reads binary 10, which is 2, and stops at position 4.
TEST(ReadNumericField, RadixFields) {
    const FieldCase cases[] = {
        {"&H10", 16, 4},
        {"&h1f", 31, 4},
        {"&HFFFF", -1, 6},
        {"&H7FFF", 32767, 6},
        {"&H8000", -32768, 6},
        {"&H10000", 0, 7},
        {"&HFFFFF", 0, 7},
        {"&Q17", 15, 4},
        {"&o17", 15, 4},
        {"&17", 15, 3},
        {"&O177777", -1, 8},
        {"&O200000", 0, 8},
        {"&B102", 2, 4},
        {"&b11, 9", 3, 6},
        {"&9", 0, 1}, // radix 8, no digit, and the 9
                      // stays
        {"&", 0, 1},
        {"&H", 0, 2},
        {"&HG", 0, 2},
        {"  &H10 ,", 16, 8},
    };
    expectFields(std::begin(cases), std::end(cases));
}

// Eighteen decimal digits stay below 2^60, so the 64-bit significand of the extended format holds
// them without rounding. A double, with 53 bits, could not, so a detour through one would fail
// here.
TEST(ReadNumericField, EighteenDigitsAreKeptExactly) {
    const FieldCase cases[] = {
        {"123456789012345678", 123456789012345678.0L, 18},
        {"999999999999999999", 999999999999999999.0L, 18},
        {"-999999999999999999", -999999999999999999.0L, 19},
        {"000000000000000001", 1, 18},
        {"12345678901234567.8", 12345678901234567.8L, 19},
    };
    expectFields(std::begin(cases), std::end(cases));
}

// The digits and 10^18 are both exact in extended precision, so a single division or
// multiplication rounds once. "1.5E-17" is the digits 15 with exponent -17 - 1 = -18, hence 15 /
// 10^18. Scaling in several steps could miss these exact comparisons by a unit of the last place.
TEST(ReadNumericField, OneRoundingUpToEighteenPowersOfTen) {
    // Each value is the correctly rounded extended-precision quotient or product.
    const FieldCase cases[] = {
        {"1E-18", 1.0L / 1e18L, anyPosition},
        {"123456789012345678E-18", 123456789012345678.0L / 1e18L, anyPosition},
        {".123456789012345678", 123456789012345678.0L / 1e18L, anyPosition},
        {"0.1", 0.1L, anyPosition},
        {"0.9", 0.9L, anyPosition},
        {"3E-5", 3e-5L, anyPosition},
        {"1.49E-6", 1.49e-6L, anyPosition},
        {"0.0000007", 7e-7L, anyPosition},
        {"144.3", 144.3L, anyPosition},
        {"7E18", 7e18L, anyPosition},
        {"123456789012345678E18", 123456789012345678.0L * 1e18L, anyPosition},
        {"1.5E-17", 15.0L / 1e18L, anyPosition},
    };
    expectFields(std::begin(cases), std::end(cases));
}

// The limit applies to the exponent less the digits after the point, and runs from -306 to 306.
// "0.1E307" gives 307 - 1 = 306 and is read; "1.5E-306" gives -306 - 1 = -307 and is not.
// "10E-307" is refused although it equals "1E-306", which is read.
TEST(ReadNumericField, EffectiveExponentLimits) {
    struct Case {
        std::string_view text;
        bool readable;
    };
    const Case cases[] = {
        {"1E306", true},     {"1E307", false},
        {"0.1E307", true},   {"10E-307", false},
        {"1E-306", true},    {"1E-307", false},
        {"1.5E-306", false}, {"999999999999999999E288", true},
        {"1E324", false},    {"123456789012345678E-306", true},
    };
    for (const Case& c : cases) {
        LineBuffer line = lineOf(c.text);
        const long double value = readNumericField(line);
        ASSERT_TRUE(std::isfinite(value)) << "«" << c.text << "»";
        if (!c.readable) {
            EXPECT_EQ(value, 0.0L) << "«" << c.text << "»";
            // strtold would read a refused text as its real value, so the comparison below does
            // not apply to it.
            continue;
        }
        // Beyond the exact powers a few units of the last place are allowed.
        const std::string text(c.text);
        // strtold needs terminated text, which a string_view does not promise; hence the copy.
        const long double nearest = std::strtold(text.c_str(), nullptr);
        const long double ulp =
            std::nextafter(nearest, std::numeric_limits<long double>::infinity()) - nearest;
        EXPECT_NEAR(value, nearest, 4 * ulp) << "«" << c.text << "»";
    }
}

// A sign in front of readable zero digits is kept, unlike the sign of a field that cannot be read.
TEST(ReadNumericField, MinusZeroIsANegativeZero) {
    const FieldCase cases[] = {
        {"-0", -0.0L, anyPosition},
        {"-0.000", -0.0L, anyPosition},
        {"-0E5", -0.0L, anyPosition},
    };
    expectFields(std::begin(cases), std::end(cases));
}

// The first read also passes the comma and the blank behind it, so the second starts on the 7. At
// the end of the line a further read gives 0 and leaves the position where it is.
TEST(ReadNumericField, ReadsOnFromWhereTheLastFieldEnded) {
    LineBuffer line = lineOf("  12 , 7");
    EXPECT_EQ(readNumericField(line), 12);
    EXPECT_EQ(readNumericField(line), 7);
    EXPECT_EQ(line.readPosition, line.length);
    EXPECT_EQ(readNumericField(line), 0);
    EXPECT_EQ(line.readPosition, line.length);
}

// The codes 3 and 4 are still in the buffer past the shortened length; a reader that looked there
// would return 1234.
TEST(ReadNumericField, ReadsOnlyUpToTheLength) {
    LineBuffer line = lineOf("1234");
    line.length = 2;
    EXPECT_EQ(readNumericField(line), 12);
    EXPECT_EQ(line.readPosition, 2);
}

// ---------------------------------------------------------------------------------------------
// Menu choices

class ToChoiceInteger : public ::testing::Test {
protected:
    void SetUp() override { setArithmeticMode(faults); }
    void TearDown() override { setArithmeticMode(faults); }
};

// The range is tested on the rounded value: -32768.5 lies below the smallest choice, but its tie
// goes to the even -32768 and is accepted without a fault.
TEST_F(ToChoiceInteger, RoundsToNearestTiesToEven) {
    struct Case {
        long double value;
        int choice;
    };
    const Case cases[] = {
        {2.5L, 2},      {3.5L, 4},           {-0.5L, 0},       {0.4L, 0},
        {-0.4L, 0},     {1.5L, 2},           {2.6L, 3},        {-2.5L, -2},
        {32767, 32767}, {-32768.5L, -32768}, {-32768, -32768}, {32766.5L, 32766},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toChoiceInteger(faults, c.value), c.choice) << static_cast<double>(c.value);
        EXPECT_EQ(pendingFault(faults), std::nullopt) << static_cast<double>(c.value);
    }
}

// 32767.5 is a tie that goes to the even 32768, one too many, and -32768.500001 rounds to -32769.
// NaN and the infinities give the same result as any value out of range: 0 with an overflow
// pending.
TEST_F(ToChoiceInteger, OutOfRangeIsAnOverflow) {
    const long double cases[] = {32767.5L,
                                 32768,
                                 40000,
                                 -32769,
                                 -32768.500001L,
                                 1e30L,
                                 std::numeric_limits<long double>::infinity(),
                                 -std::numeric_limits<long double>::infinity(),
                                 std::numeric_limits<long double>::quiet_NaN()};
    for (const long double value : cases) {
        // Starts each value afresh; an overflow left from the one before could otherwise pass for
        // this one's.
        setArithmeticMode(faults);
        EXPECT_EQ(toChoiceInteger(faults, value), 0) << static_cast<double>(value);
        // Overflow, and not an invalid operation raised on the way.
        EXPECT_EQ(pendingFault(faults), RunTimeErrorCode::Overflow) << static_cast<double>(value);
    }
}

// ---------------------------------------------------------------------------------------------
// The line editor

class LineEditor : public ::testing::Test {};

// Goes by the length and not by a terminator, so a stored code 0 stays in the text.
std::string lineText(const LineBuffer& line) {
    return std::string(line.codes.begin(), line.codes.begin() + line.length);
}

// Runs the editor on keys that never press Enter: the script runs dry, which ends the program
// with the screen as the last key left it.
void editUntilDry(ScriptedConsole& scripted, std::string_view prompt, bool withQuestionMark) {
    // The line and the screen belong to the console, so the unfinished answer can still be
    // inspected after the throw.
    EXPECT_THROW(inputLine(scripted.console, prompt, withQuestionMark), ProgramEnd);
}

// Enter ends the line without being stored in it. The read position must be back at 0, or the
// numeric read at the end would not find the 144.5.
TEST_F(LineEditor, EchoesTheLineAndEndsTheScreenLine) {
    ScriptedConsole scripted(typed("144.5 MHz\r"));
    inputLine(scripted.console, "Frequency", true);
    EXPECT_EQ(trimmedRow(scripted.console.screen, 1), "Frequency? 144.5 MHz");
    EXPECT_EQ(lineText(scripted.console.line), "144.5 MHz");
    EXPECT_EQ(scripted.console.line.readPosition, 0);
    EXPECT_EQ(scripted.console.screen.cursorRow, 2);
    EXPECT_EQ(scripted.console.screen.cursorColumn, 1);
    EXPECT_EQ(readNumericField(scripted.console.line), 144.5L);
}

TEST_F(LineEditor, EnterOnAnEmptyLineReadsAsZero) {
    ScriptedConsole scripted(typed("\r"));
    scripted.console.line = lineOf("17"); // the previous answer does not survive
    inputLine(scripted.console, "", true);
    EXPECT_EQ(scripted.console.line.length, 0);
    EXPECT_EQ(readNumericField(scripted.console.line), 0);
    EXPECT_EQ(trimmedRow(scripted.console.screen, 1), "?");
}

// The z tells whether the 256th code was dropped. Had the c been stored, the Backspace would have
// removed it and left the b in front of the z.
TEST_F(LineEditor, TheLineHoldsAtMost255Codes) {
    std::string keys(254, 'a');
    keys += "bc"; // b is the 255th, c the 256th
    ScriptedConsole scripted(typed(keys));
    scripted.script.push_back(keyBackspace);
    scripted.type("z");
    editUntilDry(scripted, "", false);

    const ScreenState& screen = scripted.console.screen;
    // 255 cells: rows 1 to 3 full, 15 on row 4. The c never showed; the Backspace took the b.
    for (int row = 1; row <= 3; ++row) {
        EXPECT_EQ(rowText(screen, row), std::string(80, 'a'));
    }
    EXPECT_EQ(trimmedRow(screen, 4), std::string(14, 'a') + "z");
    EXPECT_EQ(screen.cursorRow, 4);
    EXPECT_EQ(screen.cursorColumn, 16);
    EXPECT_EQ(lineText(scripted.console.line), std::string(254, 'a') + "z");
}

// The keys of a script, in order.
std::vector<Key> keysOf(std::initializer_list<std::vector<Key>> parts) {
    std::vector<Key> keys;
    for (const std::vector<Key>& part : parts) {
        keys.insert(keys.end(), part.begin(), part.end());
    }
    return keys;
}

// Left erases just as Backspace does: in the "Gap" case the 7 goes, the next two keys find nothing
// to erase, then the 5 goes and the 6 takes its place at column 6. The cursor is compared as well,
// because trimmed rows cannot show where it stands among blanks.
TEST_F(LineEditor, ErasingKeys) {
    struct Case {
        const char* name;
        std::string prompt;
        bool withQuestionMark;
        std::vector<Key> keys;
        std::string firstRow; // without trailing blanks
        std::string secondRow;
        int cursorRow;
        int cursorColumn;
        std::string line;
    };
    const Case cases[] = {
        // The second Esc finds the line empty and does nothing; the cursor is where the 1 was.
        {"Esc erases the whole line", "", true, keysOf({typed("123"), {keyEsc, keyEsc}}), "?", "",
         1, 3, ""},
        {"Backspace and Left stop at the start of the line", "Gap", true,
         keysOf({typed("7"),
                 {keyBackspace, keyLeft, keyBackspace},
                 typed("5"),
                 {keyLeft},
                 typed("6")}),
         "Gap? 6", "", 1, 7, "6"},
        {"erasing crosses a wrapped row", std::string(79, 'p'), false,
         keysOf({typed("ab"), {keyBackspace, keyBackspace}}), std::string(79, 'p'), "", 1, 80, ""},
        // The tab had gone on to column 9; erased, it leaves the cursor inside its spaces.
        {"an erased tab", "", true, keysOf({typed("\t"), {keyBackspace}}), "?", "", 1, 8, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedConsole scripted(c.keys);
        editUntilDry(scripted, c.prompt, c.withQuestionMark);
        const ScreenState& screen = scripted.console.screen;
        EXPECT_EQ(trimmedRow(screen, 1), c.firstRow);
        EXPECT_EQ(trimmedRow(screen, 2), c.secondRow);
        EXPECT_EQ(screen.cursorRow, c.cursorRow);
        EXPECT_EQ(screen.cursorColumn, c.cursorColumn);
        EXPECT_EQ(lineText(scripted.console.line), c.line);
    }
}

// The bell is a code of the line but takes no cell, so three codes are stored while two characters
// show.
TEST_F(LineEditor, ControlCodesAreStoredAndActed) {
    ScriptedConsole scripted(typed("1\a2"));
    editUntilDry(scripted, "", true);
    EXPECT_EQ(trimmedRow(scripted.console.screen, 1), "? 12");
    EXPECT_EQ(lineText(scripted.console.line), "1\a2");
    int beeps = 0;
    for (const ScreenEvent& event : scripted.events) {
        beeps += event.change == ScreenChange::Beep ? 1 : 0;
    }
    EXPECT_EQ(beeps, 1);
}

TEST_F(LineEditor, AKeyWithoutACodeIsACodeZero) {
    ScriptedConsole scripted(typed("4"));
    scripted.script.push_back(keyWithoutCode);
    scripted.type("2\r");
    inputLine(scripted.console, "", true);
    const ScreenState& screen = scripted.console.screen;
    EXPECT_EQ(cellAt(screen, 1, 3).code, '4');
    EXPECT_EQ(cellAt(screen, 1, 4).code, 0);
    EXPECT_EQ(cellAt(screen, 1, 5).code, '2');
    // The literal is split because "\02" would be one octal escape, and the length is given
    // because the text would otherwise end at the zero.
    EXPECT_EQ(lineText(scripted.console.line), std::string("4\0"
                                                           "2",
                                                           3));
    EXPECT_EQ(readNumericField(scripted.console.line), 4);
}

// The program ends while the editor waits, and nothing more is written.
void expectEndedWhileWaiting(ScriptedConsole& scripted, std::size_t eventsBeforeEnd) {
    // An equal event count proves that nothing was written after the last wait. The waiting keys
    // must have been discarded exactly once, and a break request must no longer be pending.
    EXPECT_EQ(trimmedRow(scripted.console.screen, 1), "? 12");
    EXPECT_EQ(lineText(scripted.console.line), "12");
    EXPECT_EQ(scripted.events.size(), eventsBeforeEnd);
    EXPECT_EQ(scripted.discards, 1);
    EXPECT_TRUE(scripted.script.empty());
    EXPECT_FALSE(scripted.breakRequested);
}

TEST_F(LineEditor, ABreakRequestEndsTheProgramWhileWaiting) {
    ScriptedConsole scripted(typed("12"));
    // These keys already wait behind the 2; the break must come before them, so just two keys are
    // read.
    scripted.type("34\r");
    // The request arrives while the 2 is echoed; the next wait honours it.
    const auto keys = scripted.console.keys.nextKey;
    std::size_t eventsAtBreak = 0;
    scripted.console.keys.nextKey = [&] {
        const Key key = keys();
        if (key == '2') {
            scripted.breakRequested = true;
        }
        return key;
    };
    // This replaces the console's observer, so it has to record the events itself. The count
    // follows the echo of the 2 for as long as the request is pending.
    scripted.console.observer = [&](const ScreenState&, const ScreenEvent& event) {
        scripted.events.push_back(event);
        if (scripted.breakRequested) {
            eventsAtBreak = scripted.events.size();
        }
    };
    editUntilDry(scripted, "", true);
    EXPECT_EQ(scripted.keysRead, 2);
    expectEndedWhileWaiting(scripted, eventsAtBreak);
}

TEST_F(LineEditor, TheBreakKeyAndTheEndOfInputEndTheProgram) {
    const struct {
        const char* name;
        std::vector<Key> keysAfter12;
    } cases[] = {
        {"the break key", keysOf({{keyBreak}, typed("3\r")})},
        {"the end of input", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedConsole scripted(keysOf({typed("12"), c.keysAfter12}));
        std::size_t eventsBeforeEnd = 0;
        const auto keys = scripted.console.keys.nextKey;
        scripted.console.keys.nextKey = [&] {
            // Overwritten at each wait, so after the end it holds the count at the last one.
            eventsBeforeEnd = scripted.events.size();
            return keys();
        };
        editUntilDry(scripted, "", true);
        expectEndedWhileWaiting(scripted, eventsBeforeEnd);
    }
}

// Each wait notes how many events came before it, so events[count - 1] is the last thing done
// before the editor asked for a key. The four waits are for the 1, the Backspace, the 2 and Enter.
TEST_F(LineEditor, EachWaitFollowsAFinishedOperation) {
    ScriptedConsole scripted(typed("1"));
    scripted.script.push_back(keyBackspace);
    scripted.type("2\r");
    struct Wait {
        std::size_t events;
        bool cursorShown;
    };
    std::vector<Wait> waits;
    const auto keys = scripted.console.keys.nextKey;
    scripted.console.keys.nextKey = [&] {
        waits.push_back({scripted.events.size(), scripted.console.screen.cursorShown});
        return keys();
    };
    inputLine(scripted.console, "Diameter", false);

    const std::vector<ScreenEvent>& events = scripted.events;
    ASSERT_EQ(waits.size(), 4u);
    for (std::size_t i = 0; i < waits.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(waits[i].cursorShown);
        ASSERT_GT(waits[i].events, 0u);
        EXPECT_EQ(events[waits[i].events - 1].change, ScreenChange::OperationDone);
        if (i > 0) { // each key's echo is an operation of its own
            // At least two new events: a change on the screen and the OperationDone that closes
            // it.
            EXPECT_GT(waits[i].events, waits[i - 1].events + 1);
        }
    }
    // The prompt, then the cursor shown, then the operation ends.
    ASSERT_GE(waits[0].events, 2u);
    EXPECT_EQ(events[waits[0].events - 2].change, ScreenChange::CursorShown);
    // Leaves out the last two events, the cursor shown and the end of the operation. Adding 2 on
    // the left avoids an unsigned subtraction.
    for (std::size_t i = 0; i + 2 < waits[0].events; ++i) {
        EXPECT_NE(events[i].change, ScreenChange::OperationDone) << i; // the prompt is one write
    }
    // Enter: the cursor hidden before the line end, all in one last operation.
    EXPECT_FALSE(scripted.console.screen.cursorShown);
    // The last wait was for Enter, so the events from its count onwards are what Enter caused.
    const std::vector<ScreenEvent> tail(events.begin() + static_cast<long>(waits[3].events),
                                        events.end());
    ASSERT_GE(tail.size(), 2u);
    EXPECT_EQ(tail.front().change, ScreenChange::CursorHidden);
    EXPECT_EQ(tail.back().change, ScreenChange::OperationDone);
    int done = 0;
    for (const ScreenEvent& event : tail) {
        done += event.change == ScreenChange::OperationDone ? 1 : 0;
    }
    EXPECT_EQ(done, 1);
}

} // namespace
} // namespace kalm
