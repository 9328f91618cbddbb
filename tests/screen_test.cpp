/*
 * Drives the console's output operations against a scripted console and compares cells, cursor and
 * recorded events with what each operation should leave. Rows and columns count from 1; text lives
 * on rows 1 to 24, and scrolling leaves row 25 alone. Much of it turns on one state: output that
 * ends by filling the last cell of row 24 doesn't scroll but sets wrapPending and keeps the cursor
 * at 24,80. The next write or line end pays that scroll first, while clearing the screen cancels
 * it.
 */
#include "console/output.h"
#include "console/program_end.h"
#include "console_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kalm {
namespace {

using testing::rowText;
using testing::ScriptedConsole;
using testing::trimmedRow;

// Every row of the output area labelled with its number, and row 25 written directly into the
// model, which no output operation may touch.
void labelRows(ScreenState& screen) {
    for (int row = 1; row <= screenRows; ++row) {
        // The bottom row gets a text of its own, so a scroll that wrongly took it along would be
        // visible.
        const std::string label = row == screenRows ? "status line" : "row " + std::to_string(row);
        for (std::size_t i = 0; i < label.size(); ++i) {
            // Writes into the cells directly, which moves no cursor and records no event. Rows
            // count from 1 and the array from 0, hence row - 1.
            screen.cells[static_cast<std::size_t>(row - 1)][i].code =
                static_cast<std::uint8_t>(label[i]);
        }
    }
}

// Sets the position without an output operation, so no CursorMoved event is recorded. It leaves
// wrapPending as it is; the tests call it while no scroll is owed.
void placeCursor(Console& console, int row, int column) {
    console.screen.cursorRow = row;
    console.screen.cursorColumn = column;
}

void expectCursor(const ScreenState& screen, int row, int column) {
    EXPECT_EQ(screen.cursorRow, row);
    EXPECT_EQ(screen.cursorColumn, column);
}

// Counts over the whole recording, from the start of the test or the last events.clear(), not just
// over the latest operation.
int count(const std::vector<ScreenEvent>& events, ScreenChange change) {
    int n = 0;
    for (const ScreenEvent& event : events) {
        n += event.change == change ? 1 : 0;
    }
    return n;
}

// Repeats A to Z, so a text that is shifted or cut shows up in the comparison, which a row of
// equal characters would hide. 80 letters end in "AB"; length 0 gives an empty text.
std::string letters(int length) {
    std::string text;
    for (int i = 0; i < length; ++i) {
        text.push_back(static_cast<char>('A' + i % 26));
    }
    return text;
}

// Clearing puts the cursor at 1,1, so the line end that follows leaves row 1 blank and goes to row
// 2. Clearing also blanks row 25, unlike scrolling.
TEST(ScreenLines, ClearThenLineEndLeavesRowOneEmpty) {
    ScriptedConsole scripted;
    Console& console = scripted.console;
    labelRows(console.screen);
    placeCursor(console, 7, 30);
    clearScreen(console);
    endLine(console);
    for (int row = 1; row <= screenRows; ++row) {
        EXPECT_EQ(rowText(console.screen, row), std::string(80, ' ')) << "row " << row;
    }
    expectCursor(console.screen, 2, 1);
}

// Above the bottom row a full line wraps at once: after 80 letters on row 5 the cursor is already
// at 6,1. The line end then moves on from there, which leaves row 6 empty.
TEST(ScreenLines, FullLineThenLineEndLeavesAnEmptyRow) {
    ScriptedConsole scripted;
    Console& console = scripted.console;
    clearScreen(console);
    placeCursor(console, 5, 1);
    writeText(console, letters(80));
    expectCursor(console.screen, 6, 1);
    endLine(console);
    expectCursor(console.screen, 7, 1);
    EXPECT_EQ(rowText(console.screen, 5), letters(80));
    EXPECT_EQ(trimmedRow(console.screen, 6), "");
    EXPECT_FALSE(console.screen.wrapPending);
}

// On row 24 the wrap would need a scroll, so it is put off. This keeps the full line on the bottom
// row until something else is written.
TEST(ScreenLines, FullBottomLineDefersItsScrollUntilTheLineEnd) {
    ScriptedConsole scripted;
    Console& console = scripted.console;
    labelRows(console.screen);
    placeCursor(console, 24, 1);
    writeText(console, letters(80));
    // Not scrolled yet: the whole text stands on row 24, the cursor on its last cell.
    EXPECT_EQ(trimmedRow(console.screen, 1), "row 1");
    EXPECT_EQ(rowText(console.screen, 24), letters(80));
    expectCursor(console.screen, 24, 80);
    EXPECT_TRUE(console.screen.wrapPending);
    EXPECT_EQ(count(scripted.events, ScreenChange::Scrolled), 0);

    endLine(console);
    // One scroll is the owed one, the other belongs to the line end itself. Each row moves up by
    // two: row 3 reaches the top and the letters go from row 24 to row 22.
    EXPECT_EQ(count(scripted.events, ScreenChange::Scrolled), 2);
    EXPECT_EQ(trimmedRow(console.screen, 1), "row 3");
    EXPECT_EQ(trimmedRow(console.screen, 21), "row 23");
    EXPECT_EQ(rowText(console.screen, 22), letters(80));
    EXPECT_EQ(trimmedRow(console.screen, 23), "");
    EXPECT_EQ(trimmedRow(console.screen, 24), "");
    EXPECT_EQ(trimmedRow(console.screen, 25), "status line");
    expectCursor(console.screen, 24, 1);
    EXPECT_FALSE(console.screen.wrapPending);
}

// With nothing owed, a line end on row 24 scrolls exactly once, whatever the column, and the
// cursor returns to column 1 of the same row.
TEST(ScreenLines, LineEndOnTheBottomRowScrollsAndKeepsRowTwentyFive) {
    ScriptedConsole scripted;
    Console& console = scripted.console;
    labelRows(console.screen);
    placeCursor(console, 24, 12);
    endLine(console);
    for (int row = 1; row <= 22; ++row) {
        EXPECT_EQ(trimmedRow(console.screen, row), "row " + std::to_string(row + 1));
    }
    EXPECT_EQ(trimmedRow(console.screen, 23), "row 24");
    EXPECT_EQ(trimmedRow(console.screen, 24), "");
    EXPECT_EQ(trimmedRow(console.screen, 25), "status line");
    expectCursor(console.screen, 24, 1);
}

// Codes 10 and 13 each end a line by themselves, so three texts land on three rows.
TEST(ScreenLines, LineEndCodesTenAndThirteen) {
    ScriptedConsole scripted;
    Console& console = scripted.console;
    clearScreen(console);
    putText(console, "ab\ncd\ref");
    EXPECT_EQ(trimmedRow(console.screen, 1), "ab");
    EXPECT_EQ(trimmedRow(console.screen, 2), "cd");
    EXPECT_EQ(trimmedRow(console.screen, 3), "ef");
    expectCursor(console.screen, 3, 3);
}

// One write that starts on row 3, with the two rows and the cursor it should leave.
struct FitCase {
    const char* name;
    bool fitted; // writeText (line-fit rule) or putText
    int startColumn;
    int length;
    std::string row3; // rows 3 and 4 afterwards, trimmed
    std::string row4;
    int endRow;
    int endColumn;
};

// writeText moves a text to the next row if it doesn't fit in the rest of this one but would fit
// in a full row. From column 75 six cells are left, so 6 characters stay and 7 move. Texts over 80
// can't fit anywhere and are split in place: from column 10, 71 of 100 characters stay and 29 go
// to row 4, ending at column 30. putText splits without this test.
TEST(ScreenLines, LineFitRule) {
    // Text preceded by the blanks that put it at the given column, since trimmedRow keeps the
    // leading ones.
    const auto at = [](int column, const std::string& text) {
        return std::string(static_cast<std::size_t>(column - 1), ' ') + text;
    };
    const std::string hundred = letters(100);
    const FitCase cases[] = {
        {"7 characters from column 75 move", true, 75, 7, "", "ABCDEFG", 4, 8},
        {"6 characters from column 75 fit", true, 75, 6, at(75, "ABCDEF"), "", 4, 1},
        {"putText does not move", false, 75, 7, at(75, "ABCDEF"), "G", 4, 2},
        {"longer than 80 is never moved", true, 10, 100, at(10, hundred.substr(0, 71)),
         hundred.substr(71), 4, 30},
        {"80 from column 2 move", true, 2, 80, "", letters(80), 5, 1},
        {"an empty text", true, 80, 0, "", "", 3, 80},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new console for each case, so rows 3 and 4 start blank and nothing carries over.
        ScriptedConsole scripted;
        Console& console = scripted.console;
        placeCursor(console, 3, c.startColumn);
        const std::string text = letters(c.length);
        if (c.fitted) {
            writeText(console, text);
        } else {
            putText(console, text);
        }
        EXPECT_EQ(trimmedRow(console.screen, 3), c.row3);
        EXPECT_EQ(trimmedRow(console.screen, 4), c.row4);
        expectCursor(console.screen, c.endRow, c.endColumn);
    }
}

// With a scroll owed the cursor shows column 80, yet the next text will start at column 1. The fit
// test has to use that column, or an 80 character text would cause an extra line end.
TEST(ScreenLines, WrappedOrDeferredCursorCountsAsColumnOne) {
    ScriptedConsole scripted;
    Console& console = scripted.console;
    labelRows(console.screen);
    placeCursor(console, 24, 75);
    writeText(console, "vwxyz!");
    ASSERT_TRUE(console.screen.wrapPending);
    // 80 characters fit after a deferred scroll: one scroll, no line end.
    writeText(console, letters(80));
    EXPECT_EQ(count(scripted.events, ScreenChange::Scrolled), 1);
    // "row 24" takes 6 cells and 68 blanks fill up to column 74, so the six characters stand in
    // columns 75 to 80.
    EXPECT_EQ(trimmedRow(console.screen, 23), "row 24" + std::string(68, ' ') + "vwxyz!");
    EXPECT_EQ(rowText(console.screen, 24), letters(80));
    EXPECT_TRUE(console.screen.wrapPending);
    // A number fits there too.
    writeNumber(console, 2);
    EXPECT_EQ(trimmedRow(console.screen, 23), letters(80));
    EXPECT_EQ(trimmedRow(console.screen, 24), " 2");
    // Column 4 after " 2" means that three cells were used: a blank before the digit and one after
    // it.
    expectCursor(console.screen, 24, 4);
}

// Whether the scroll waits depends on what follows in the same text. In "abc" from column 79 the c
// still needs a cell, so the screen scrolls in the middle of the write; "de" ends exactly at
// column 80 and leaves the scroll owed.
TEST(ScreenEdge, ScrollAtOnceInsideAWriteDeferredAtItsEnd) {
    ScriptedConsole scripted;
    Console& console = scripted.console;
    labelRows(console.screen);
    placeCursor(console, 24, 79);
    putText(console, "abc");
    EXPECT_EQ(trimmedRow(console.screen, 23), "row 24" + std::string(72, ' ') + "ab");
    EXPECT_EQ(trimmedRow(console.screen, 24), "c");
    EXPECT_FALSE(console.screen.wrapPending);

    placeCursor(console, 24, 79);
    putText(console, "de");
    EXPECT_TRUE(console.screen.wrapPending);
    expectCursor(console.screen, 24, 80);
    // Any later write, a beep included, first performs the scroll it owes.
    putText(console, "\a");
    EXPECT_FALSE(console.screen.wrapPending);
    // The earlier c sat in column 1 of this row; 77 blanks take it to column 78, and "de" fills
    // the last two cells.
    EXPECT_EQ(trimmedRow(console.screen, 23), "c" + std::string(77, ' ') + "de");
    EXPECT_EQ(trimmedRow(console.screen, 24), "");
    expectCursor(console.screen, 24, 1);
    EXPECT_EQ(trimmedRow(console.screen, 25), "status line");
}

// Clearing removes the text that the scroll would have moved, so the debt goes with it. This holds
// for clearScreen and for code 12 at the start of a text, which must be handled before any owed
// scroll is paid.
TEST(ScreenEdge, ClearingDropsADeferredScroll) {
    ScriptedConsole scripted;
    Console& console = scripted.console;
    placeCursor(console, 24, 80);
    putText(console, "x");
    ASSERT_TRUE(console.screen.wrapPending);
    clearScreen(console);
    EXPECT_FALSE(console.screen.wrapPending);
    expectCursor(console.screen, 1, 1);

    placeCursor(console, 24, 80);
    putText(console, "x");
    ASSERT_TRUE(console.screen.wrapPending);
    putText(console, "\fy"); // code 12 is clearScreen
    // Covers both halves of the test, as the events were not cleared between them.
    EXPECT_EQ(count(scripted.events, ScreenChange::Scrolled), 0);
    EXPECT_EQ(trimmedRow(console.screen, 1), "y");
    EXPECT_EQ(trimmedRow(console.screen, 24), "");
}

// The clear code acts at its place within the text: "abc" is wiped with the rest, including row
// 25, and "de" goes on from 1,1.
TEST(ScreenControl, ClearInTheMiddleOfAText) {
    ScriptedConsole scripted;
    Console& console = scripted.console;
    labelRows(console.screen);
    placeCursor(console, 10, 5);
    writeText(console, "abc\fde");
    EXPECT_EQ(trimmedRow(console.screen, 1), "de");
    for (int row = 2; row <= screenRows; ++row) {
        EXPECT_EQ(trimmedRow(console.screen, row), "") << "row " << row;
    }
    expectCursor(console.screen, 1, 3);
}

TEST(ScreenControl, BeepAndHomeAndGlyphs) {
    ScriptedConsole scripted;
    Console& console = scripted.console;
    clearScreen(console);
    placeCursor(console, 6, 40);
    // Drops the events of clearScreen, so the beep's own two can be checked by index.
    scripted.events.clear();
    putText(console, "\a");
    expectCursor(console.screen, 6, 40);
    ASSERT_EQ(scripted.events.size(), 2u);
    EXPECT_EQ(scripted.events[0].change, ScreenChange::Beep);
    EXPECT_EQ(scripted.events[1].change, ScreenChange::OperationDone);
    EXPECT_EQ(trimmedRow(console.screen, 6), "");

    // Codes below 32 without an action are glyphs; 11 homes the cursor.
    const std::string glyphs{'\0', '\x01', '\x06', '\x08', '\x0e', '\x1b'};
    putText(console, glyphs + "\v*");
    // Column 40 is index 39. The codes for backspace and escape are stored as characters like the
    // others and move or start nothing.
    EXPECT_EQ(rowText(console.screen, 6).substr(39, 6), glyphs);
    EXPECT_EQ(trimmedRow(console.screen, 1), "*");
    expectCursor(console.screen, 1, 2);
}

// Stops are at columns 9, 17 and so on up to 73. From column 73 on there is none left in the row,
// so the tab runs to the end of it and the cursor wraps to the next. A tab on a stop goes to the
// next one, 9 to 17.
TEST(ScreenControl, TabStops) {
    struct TabCase {
        int startColumn;
        int endRow;
        int endColumn;
    };
    const TabCase cases[] = {
        {1, 3, 9},  {2, 3, 9},  {8, 3, 9},  {9, 3, 17}, {72, 3, 73}, {73, 4, 1}, {74, 4, 1},
        {75, 4, 1}, {76, 4, 1}, {77, 4, 1}, {78, 4, 1}, {79, 4, 1},  {80, 4, 1},
    };
    for (const TabCase& c : cases) {
        SCOPED_TRACE("tab from column " + std::to_string(c.startColumn));
        ScriptedConsole scripted;
        Console& console = scripted.console;
        // Index 2 is row 3. Filling it with '#' shows which cells the tab overwrites with blanks.
        for (auto& cell : console.screen.cells[2]) {
            cell.code = '#';
        }
        placeCursor(console, 3, c.startColumn);
        putText(console, "\t");
        expectCursor(console.screen, c.endRow, c.endColumn);
        // The last cell the tab blanks: column 80 if it wrapped, otherwise the one before the
        // stop. From column 9 that is 16, so the row should read 8 '#', 8 blanks, 64 '#'.
        const int lastBlank = c.endRow == 4 ? 80 : c.endColumn - 1;
        const std::string expected =
            std::string(static_cast<std::size_t>(c.startColumn - 1), '#') +
            std::string(static_cast<std::size_t>(lastBlank - c.startColumn + 1), ' ') +
            std::string(static_cast<std::size_t>(80 - lastBlank), '#');
        EXPECT_EQ(rowText(console.screen, 3), expected);
    }
}

// A tab that reaches the end of row 24 follows the same rule as a character in the last cell: as
// the last code it leaves the scroll owed, with more text behind it the scroll happens at once.
TEST(ScreenControl, TabOnTheBottomRowDefersOnlyAsTheLastCode) {
    {
        ScriptedConsole scripted;
        Console& console = scripted.console;
        placeCursor(console, 24, 73);
        putText(console, "\t");
        EXPECT_TRUE(console.screen.wrapPending);
        expectCursor(console.screen, 24, 80);
        EXPECT_EQ(count(scripted.events, ScreenChange::Scrolled), 0);
    }
    ScriptedConsole scripted;
    Console& console = scripted.console;
    placeCursor(console, 24, 1);
    // The 76 dashes leave the cursor at column 77, the tab blanks the remaining 4 cells, and x
    // then needs a new row.
    putText(console, std::string(76, '-') + "\tx");
    EXPECT_EQ(count(scripted.events, ScreenChange::Scrolled), 1);
    EXPECT_EQ(rowText(console.screen, 23), std::string(76, '-') + std::string(4, ' '));
    EXPECT_EQ(trimmedRow(console.screen, 24), "x");
    EXPECT_FALSE(console.screen.wrapPending);
    expectCursor(console.screen, 24, 2);
}

// Codes 28 to 31 move right, left, up and down. Right and left run on across row ends, so 5,80
// goes to 6,1 and 5,1 to 4,80. At 1,1 and 24,80, and when moving up from row 1 or down from row
// 24, the cursor stays put; no move scrolls or enters row 25.
TEST(ScreenControl, CursorMovesAtTheEdges) {
    struct MoveCase {
        char code;
        int row, column;     // before
        int toRow, toColumn; // after
    };
    const MoveCase cases[] = {
        {28, 5, 40, 5, 41}, {28, 5, 80, 6, 1},    {28, 24, 80, 24, 80}, {28, 1, 1, 1, 2},
        {29, 5, 40, 5, 39}, {29, 5, 1, 4, 80},    {29, 1, 1, 1, 1},     {29, 24, 80, 24, 79},
        {29, 1, 80, 1, 79}, {30, 5, 40, 4, 40},   {30, 1, 40, 1, 40},   {30, 24, 80, 23, 80},
        {31, 5, 40, 6, 40}, {31, 24, 40, 24, 40}, {31, 1, 1, 2, 1},     {31, 23, 80, 24, 80},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code) + " from " + std::to_string(c.row) + "," +
                     std::to_string(c.column));
        ScriptedConsole scripted;
        Console& console = scripted.console;
        labelRows(console.screen);
        // Copied before the move, to show that cursor codes change no cell.
        const ScreenState before = console.screen;
        placeCursor(console, c.row, c.column);
        putText(console, std::string(1, c.code));
        expectCursor(console.screen, c.toRow, c.toColumn);
        for (int row = 1; row <= screenRows; ++row) {
            EXPECT_EQ(rowText(console.screen, row), rowText(before, row)) << "row " << row;
        }
        const bool moved = c.row != c.toRow || c.column != c.toColumn;
        // A move blocked at an edge is not reported, so an observer sees an event only for a real
        // change.
        EXPECT_EQ(count(scripted.events, ScreenChange::CursorMoved), moved ? 1 : 0);
    }
}

// An observer that redraws from these events depends on their order: a cell comes before the
// cursor step it causes, and a scroll before the cursor's new place.
TEST(ScreenObserver, EventsInTheOrderOfTheChanges) {
    ScriptedConsole scripted;
    Console& console = scripted.console;
    placeCursor(console, 1, 79);
    putText(console, "ab");
    placeCursor(console, 24, 80);
    putText(console, "cd");
    endLine(console);
    using C = ScreenChange;
    // Events without a place of their own carry 0,0. The d of "cd" shows the scroll inside a
    // write: c fills 24,80, then come Scrolled and the cursor at 24,1, and only then d. The final
    // line end scrolls once more.
    const std::vector<std::vector<int>> expected = {
        {int(C::CellWritten), 1, 79}, {int(C::CursorMoved), 1, 80},  {int(C::CellWritten), 1, 80},
        {int(C::CursorMoved), 2, 1},  {int(C::OperationDone), 0, 0}, {int(C::CellWritten), 24, 80},
        {int(C::Scrolled), 0, 0},     {int(C::CursorMoved), 24, 1},  {int(C::CellWritten), 24, 1},
        {int(C::CursorMoved), 24, 2}, {int(C::OperationDone), 0, 0}, {int(C::Scrolled), 0, 0},
        {int(C::CursorMoved), 24, 1}, {int(C::OperationDone), 0, 0},
    };
    // Plain integers make the comparison a single vector equality, and a mismatch is printed in
    // readable form.
    std::vector<std::vector<int>> seen;
    for (const ScreenEvent& event : scripted.events) {
        seen.push_back({int(event.change), event.row, event.column});
    }
    EXPECT_EQ(seen, expected);
}

// One call may cause a line end, a scroll and several cells, yet it reports completion once, at
// its end. operationDepth must be back at 0 afterwards.
TEST(ScreenObserver, OneOperationDonePerOperation) {
    ScriptedConsole scripted;
    Console& console = scripted.console;
    placeCursor(console, 24, 78);
    writeUsing(console, "###.##", 2.5); // a line end with a scroll first, then six cells
    EXPECT_EQ(trimmedRow(console.screen, 24), "  2.50");
    EXPECT_EQ(count(scripted.events, ScreenChange::OperationDone), 1);
    writeUsing(console, " ###.##", 1000);
    // 1000 needs more than the three places before the point, so it is written in full behind a %
    // sign.
    EXPECT_EQ(trimmedRow(console.screen, 24), "  2.50 %1000");
    writeNumber(console, 3);
    putText(console, "");
    clearScreen(console);
    endLine(console);
    // Two writeUsing calls, writeNumber, putText, clearScreen and endLine make 6. The empty
    // putText counts although it changes nothing.
    EXPECT_EQ(count(scripted.events, ScreenChange::OperationDone), 6);
    EXPECT_EQ(scripted.events.back().change, ScreenChange::OperationDone);
    EXPECT_EQ(console.operationDepth, 0);
}

class BreakRequest : public ::testing::Test {};

// A requested break is tested before anything else, even for an empty text. The write throws
// ProgramEnd, uses up the request and discards the input typed ahead; screen, cursor and events
// stay as they were.
TEST_F(BreakRequest, EndsTheProgramBeforeAnyWrite) {
    enum Write { Text, EmptyText, Number, Using };
    for (const Write write : {Text, EmptyText, Number, Using}) {
        SCOPED_TRACE(write);
        ScriptedConsole scripted(testing::typed("typed ahead"));
        Console& console = scripted.console;
        // From the last column these texts would need a line end and a scroll first, so a test
        // made too late would leave events behind.
        placeCursor(console, 24, 80);
        scripted.breakRequested = true;
        // A lambda, because EXPECT_THROW takes one statement and the call depends on the case.
        const auto run = [&] {
            switch (write) {
            case Text:
                writeText(console, "never");
                break;
            case EmptyText:
                writeText(console, "");
                break;
            case Number:
                writeNumber(console, 1);
                break;
            case Using:
                writeUsing(console, "###.##", 1);
                break;
            }
        };
        EXPECT_THROW(run(), ProgramEnd);
        EXPECT_FALSE(scripted.breakRequested);
        EXPECT_EQ(scripted.discards, 1);
        EXPECT_TRUE(scripted.script.empty());
        EXPECT_TRUE(scripted.events.empty());
        EXPECT_EQ(trimmedRow(console.screen, 24), "");
        expectCursor(console.screen, 24, 80);
        // The exception must not leave the depth raised, or later operations would look nested and
        // not report their end.
        EXPECT_EQ(console.operationDepth, 0);
    }
}

// These operations let the request stand, without discarding input, until the next write that
// tests it. Here that is the writeText at the end.
TEST_F(BreakRequest, LineEndAndPutTextDoNotTestIt) {
    ScriptedConsole scripted;
    Console& console = scripted.console;
    placeCursor(console, 3, 10);
    scripted.breakRequested = true;
    endLine(console);
    putText(console, "ok");
    clearScreen(console);
    putText(console, "still");
    EXPECT_TRUE(scripted.breakRequested);
    EXPECT_EQ(trimmedRow(console.screen, 1), "still");
    EXPECT_EQ(scripted.discards, 0);
    EXPECT_THROW(writeText(console, "x"), ProgramEnd);
    EXPECT_FALSE(scripted.breakRequested);
}

} // namespace
} // namespace kalm
