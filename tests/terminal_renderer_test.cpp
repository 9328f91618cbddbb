// The terminal repaint, checked against a small emulator of the sequences the renderer sends.

#include "console/line_editor.h"
#include "console/output.h"
#include "console/program_end.h"
#include "console_fixture.h"
#include "terminal/screen_sink.h"
#include "terminal/terminal_output.h"
#include "terminal_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

namespace kalm {
namespace {

using testing::cp866Utf8;
using testing::ScriptedConsole;

// Interprets exactly the sequences of the back end's table on a grid of the given size, with
// autowrap off; any other control byte is a failure.
struct Emulator {
    int rows;
    int columns;
    // A cell holds the whole encoded glyph, so a three-byte UTF-8 character still takes one
    // column.
    std::vector<std::vector<std::string>> cells;
    int row = 1;
    int column = 1;
    // The scroll region, both ends included and counted from 1 like the cursor. It covers the
    // whole grid until an r sequence narrows it.
    int top = 1;
    int bottom;
    bool cursorVisible = true;
    int beeps = 0;
    // Errors are collected here because feed runs inside the console's observer; expectShowsModel
    // fails on the first one.
    std::vector<std::string> problems;

    Emulator(int r, int c)
        : rows(r), columns(c), cells(static_cast<std::size_t>(r),
                                     std::vector<std::string>(static_cast<std::size_t>(c), " ")),
          bottom(r) {}

    // Takes 1-based positions and checks no bounds, so every cursor change below clamps to the
    // grid before a cell is touched.
    std::string& at(int r, int c) {
        return cells[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)];
    }
    // Moves only the rows of the region. With a region of 1 to 24 on 25 rows, row 1 is lost, row
    // 24 becomes blank and row 25 stays.
    void scrollUp() {
        for (int r = top; r < bottom; ++r) {
            cells[static_cast<std::size_t>(r - 1)] = cells[static_cast<std::size_t>(r)];
        }
        cells[static_cast<std::size_t>(bottom - 1)].assign(static_cast<std::size_t>(columns), " ");
    }
    void feed(const std::string& bytes) {
        for (std::size_t i = 0; i < bytes.size();) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            if (b == 0x1B) {
                i = sequence(bytes, i + 1);
                continue;
            }
            ++i;
            if (b == '\r') {
                column = 1;
            } else if (b == '\n') {
                // A line feed on the region's last row scrolls and leaves the cursor there. Below
                // the region it moves down without scrolling, and on the terminal's last row it
                // does nothing.
                if (row == bottom) {
                    scrollUp();
                } else if (row < rows) {
                    ++row;
                }
            } else if (b == '\b') {
                column = std::max(1, column - 1);
            } else if (b == '\a') {
                ++beeps;
            } else if (b < 0x20 || b == 0x7F) {
                problems.push_back("control byte " + std::to_string(b));
            } else {
                // The lead byte gives the length: 0xE2 means three bytes. Since i is already past
                // the lead byte, the glyph starts at i - 1 and only length - 1 bytes remain to be
                // skipped.
                std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
                at(row, column) = bytes.substr(i - 1, length);
                i += length - 1;
                // With autowrap off the cursor stays in the last column, where another character
                // would overwrite the one just written. The renderer must therefore move to the
                // next row itself.
                column = std::min(columns, column + 1);
            }
        }
    }
    // Takes the index just after ESC and returns the index where feed goes on. Without a [ that
    // byte is not consumed, and feed treats it as ordinary output.
    std::size_t sequence(const std::string& bytes, std::size_t i) {
        if (i >= bytes.size() || bytes[i] != '[') {
            problems.push_back("ESC without [");
            return i;
        }
        ++i;
        const bool privateMode = i < bytes.size() && bytes[i] == '?';
        i += privateMode ? 1 : 0;
        // Starts with one zero so that a missing parameter reads like an explicit 0: "12;5" gives
        // {12, 5} and ";5" gives {0, 5}.
        std::vector<int> parameters{0};
        bool any = false;
        for (; i < bytes.size() &&
               (std::isdigit(static_cast<unsigned char>(bytes[i])) || bytes[i] == ';');
             ++i) {
            any = true;
            if (bytes[i] == ';') {
                parameters.push_back(0);
            } else {
                parameters.back() = parameters.back() * 10 + (bytes[i] - '0');
            }
        }
        // If a write ends inside a sequence without ?, this reads the string's terminating null,
        // which is reported below as an unknown sequence. Sequences must not be split between two
        // calls of feed.
        const char final = bytes[i++];
        // Zero and absent both select the default, so a bare H goes to row 1, column 1.
        auto parameter = [&](std::size_t n, int fallback) {
            return n < parameters.size() && parameters[n] != 0 ? parameters[n] : fallback;
        };
        if (privateMode) {
            if (parameters[0] == 25) {
                cursorVisible = final == 'h';
            }
        } else if (final == 'H') {
            // The move is clamped as a terminal would do it, but also recorded: clamping alone
            // could hide a wrong position computed by the renderer.
            if (parameter(0, 1) > rows || parameter(1, 1) > columns) {
                problems.push_back("cursor move outside the terminal");
            }
            row = std::min(rows, parameter(0, 1));
            column = std::min(columns, parameter(1, 1));
        } else if (final == 'C') {
            column = std::min(columns, column + parameter(0, 1));
        } else if (final == 'K') {
            // Erases from the cursor to the end of the row, the cursor's own cell included, and
            // leaves the cursor in place.
            for (int c = column; c <= columns; ++c) {
                at(row, c) = " ";
            }
        } else if (final == 'J' && parameters[0] == 2) {
            // Clearing does not move the cursor. J with another parameter falls through to the
            // unknown sequences.
            for (auto& line : cells) {
                line.assign(static_cast<std::size_t>(columns), " ");
            }
        } else if (final == 'r') {
            // Without parameters the region is the whole terminal again. A region needs at least
            // two rows, so equal ends are a problem too.
            top = any ? parameter(0, 1) : 1;
            bottom = any ? parameter(1, rows) : rows;
            if (any && (top >= bottom || bottom > rows)) {
                problems.push_back("scroll region outside the terminal");
            }
            // Setting the region homes the cursor, so a renderer that relies on its earlier
            // position would write in the wrong place.
            row = 1;
            column = 1;
        } else if (final != 'm') {
            // Attributes (m) are accepted but not stored, so no test here notices a wrong colour.
            problems.push_back(std::string("unknown sequence ") + final);
        }
        return i;
    }
};

// Runs a scripted console and sends each screen event through the renderer into the emulator, then
// compares the emulator with the model. The observer holds this, so an instance must stay where it
// was constructed.
struct RenderedConsole : ScriptedConsole {
    TerminalRenderer renderer;
    Emulator terminal;
    std::vector<std::string> writes; // one per console operation
    bool checkEveryOperation = true;

    explicit RenderedConsole(std::vector<Key> keys = {}, TerminalSize size = {})
        : ScriptedConsole(std::move(keys)), renderer(cp866Utf8(), size),
          terminal(size.rows, size.columns) {
        // Fed directly, so the setup bytes are not counted in writes.
        terminal.feed(terminalSetupBytes(size));
        console.observer = [this](const ScreenState& screen, const ScreenEvent& event) {
            // Every event reaches the renderer, but the terminal is fed and compared only when the
            // operation is done; the states in between are not checked.
            renderEvent(renderer, screen, event);
            if (event.change == ScreenChange::OperationDone) {
                writes.push_back(renderer.out);
                terminal.feed(renderer.out);
                renderer.out.clear();
                if (checkEveryOperation) {
                    expectShowsModel();
                }
            }
        };
    }

    // Compares the part that both the terminal and the model have. A failed ASSERT leaves only
    // this function, so the dialogue goes on after it.
    void expectShowsModel() {
        ASSERT_TRUE(terminal.problems.empty()) << terminal.problems.front();
        for (int row = 1; row <= std::min(terminal.rows, screenRows); ++row) {
            std::string shown;
            std::string model;
            for (int column = 1; column <= std::min(terminal.columns, screenColumns); ++column) {
                shown += terminal.at(row, column);
                // The model's code is turned into the glyph the charset shows for it, because the
                // emulator knows only output bytes.
                model += renderer.charset->glyphs[cellAt(console.screen, row, column).code];
            }
            ASSERT_EQ(shown, model) << "row " << row << " after write " << writes.size();
        }
        // A hidden cursor may lag behind the model, since the renderer can put off a move until
        // text follows. Its position counts only while it is shown.
        if (console.screen.cursorShown) {
            EXPECT_TRUE(terminal.cursorVisible);
            // A terminal smaller than the model shows the cursor at its edge.
            EXPECT_EQ(terminal.row, std::min(terminal.rows, console.screen.cursorRow));
            EXPECT_EQ(terminal.column, std::min(terminal.columns, console.screen.cursorColumn));
        } else {
            EXPECT_FALSE(terminal.cursorVisible);
        }
    }
};

// Lines, scrolling, wraps on the bottom row, the line editor's erasing and control codes.
void busyDialogue(Console& console) {
    clearScreen(console);
    // Two rows more than the 24 that scroll: the line ends after rows 24, 25 and 26 each scroll
    // the region.
    for (int n = 1; n <= 26; ++n) {
        writeText(console, "Row number " + std::to_string(n) + " \x8f\xe0\xa8\xa2\xa5\xe2");
        endLine(console);
    }
    writeText(console, std::string(100, '*'));
    writeText(console, "Value");
    // The three answers take their keys from one script in order; a script that runs out ends the
    // dialogue with ProgramEnd.
    inputLine(console, "", true);
    inputLine(console, "Choice ", false);
    inputLine(console, "", true);
}

std::vector<Key> busyKeys() {
    std::vector<Key> keys = testing::typed("12");
    keys.insert(keys.end(), {keyBackspace, keyLeft, '7', keyWithoutCode, 9, '8', 28, 28, '9'});
    keys.push_back(keyEnter);
    // With the prompt "Choice " this fills 207 columns, so the Esc that follows has to erase back
    // across two wraps.
    const std::vector<Key> longLine = testing::typed(std::string(200, 'w'));
    keys.insert(keys.end(), longLine.begin(), longLine.end());
    keys.insert(keys.end(), {keyEsc, '3', 29, 29, 30, 'u', 31, 7, keyEnter});
    keys.insert(keys.end(), {'1', 13, '2', 12, '4', keyEnter});
    return keys;
}

// The comparisons happen in the observer after each operation; the body adds only the beep count,
// for the single code 7 in the script.
TEST(TerminalRenderer, TerminalShowsTheModelAfterEveryOperation) {
    RenderedConsole rendered(busyKeys());
    busyDialogue(rendered.console);
    EXPECT_EQ(rendered.terminal.beeps, 1);
}

TEST(TerminalRenderer, SmallTerminalShowsTheTopLeftPart) {
    // One row leaves no room for a valid scroll region, two rows are the least that can hold one,
    // and 24 rows cut off only the model's last row.
    for (const TerminalSize size : {TerminalSize{20, 60}, TerminalSize{2, 80}, TerminalSize{1, 80},
                                    TerminalSize{1, 1}, TerminalSize{24, 80}}) {
        // The comparison reports only row and write number, so the size has to be added to a
        // failure.
        SCOPED_TRACE(std::to_string(size.rows) + "x" + std::to_string(size.columns));
        RenderedConsole rendered(busyKeys(), size);
        busyDialogue(rendered.console);
    }
}

TEST(TerminalRenderer, RepaintAfterResizeShowsTheModel) {
    RenderedConsole rendered(testing::typed("12"), TerminalSize{20, 60});
    rendered.checkEveryOperation = false;
    EXPECT_THROW(busyDialogue(rendered.console), ProgramEnd); // the script runs out
    rendered.renderer.size = TerminalSize{30, 100};
    // The new grid is blank and gets no setup bytes, so the text compared below has to come from
    // the repaint. Its size must match the renderer's.
    rendered.terminal = Emulator(30, 100);
    repaintTerminal(rendered.renderer, rendered.console.screen);
    rendered.terminal.feed(rendered.renderer.out);
    rendered.expectShowsModel();
}

TEST(TerminalRenderer, TypedControlCodesNeverReachTheTerminal) {
    RenderedConsole rendered;
    clearScreen(rendered.console);
    rendered.writes.clear();
    // Each byte must be stored as a character and shown as its glyph. The first, code 27, appears
    // as "←", which takes the three bytes compared below.
    putText(rendered.console, "\x1b[2J\x1b]0;title\x1b\x08\x1b[31m\x7f\x9b");
    ASSERT_EQ(rendered.writes.size(), 1U);
    EXPECT_EQ(rendered.writes[0].find('\x1b'), std::string::npos) << rendered.writes[0];
    EXPECT_EQ(rendered.writes[0].find('\x08'), std::string::npos);
    EXPECT_EQ(rendered.writes[0].substr(0, 3), "←");
}

TEST(TerminalRenderer, EchoCostsAboutOneBytePerKey) {
    std::vector<Key> keys = testing::typed("432");
    keys.push_back(keyBackspace);
    const std::vector<Key> more = testing::typed(std::string(250, '5'));
    keys.insert(keys.end(), more.begin(), more.end());
    keys.push_back(keyEsc);
    keys.push_back(keyEnter);
    RenderedConsole rendered(keys);
    clearScreen(rendered.console);
    writeText(rendered.console, "Frequency (MHz)");
    rendered.writes.clear();
    inputLine(rendered.console, "", true);
    // The prompt "? " with the cursor shown, then one write per key.
    const std::vector<std::string>& w = rendered.writes;
    // Write k belongs to key k: 1 to 3 are the digits, 4 is Backspace, 5 to 254 the fives, 255 Esc
    // and 256 Enter.
    ASSERT_EQ(w.size(), 1U + keys.size());
    EXPECT_EQ(w[0], "? \x1b[?25h");
    EXPECT_EQ(w[1], "4");
    EXPECT_EQ(w[3], "2");
    // Step back, blank the character, step back again.
    EXPECT_EQ(w[4], "\b \b");
    std::size_t typedBytes = 0;
    for (std::size_t i = 5; i < 5 + 250; ++i) {
        typedBytes += w[i].size();
    }
    EXPECT_LE(typedBytes, 250U + 2 * 8); // a cursor move at each of the two wraps
    // The 252 are "43" and the 250 fives. Repeating the Backspace bytes for each would take 756
    // bytes, so the limit demands erasing by rows.
    EXPECT_LE(w[255].size(), 40U) << "Esc erasing 252 characters";
    EXPECT_EQ(w.back(), "\x1b[?25l"); // Enter: the line end costs nothing until text follows
}

TEST(TerminalRenderer, BottomRowScrollsTheRegionAndKeepsRow25) {
    RenderedConsole rendered;
    clearScreen(rendered.console);
    // From row 1, 23 line ends bring the cursor to row 24, the last row of the region.
    for (int n = 0; n < 23; ++n) {
        endLine(rendered.console);
    }
    writeText(rendered.console, "bottom");
    rendered.writes.clear();
    endLine(rendered.console);
    writeText(rendered.console, "next");
    ASSERT_EQ(rendered.writes.size(), 2U);
    EXPECT_EQ(rendered.writes[0], "\r\n"); // the region's own scroll
    EXPECT_EQ(rendered.writes[1], "next");
    // The text written on row 24 has moved up one row through the terminal's own scroll, without
    // being sent again.
    EXPECT_EQ(rendered.terminal.at(23, 1), "b");
}

// At the end the shell's prompt gets a row of its own; a suspend, which comes back to the
// same screen, leaves the cursor where it is.
TEST(TerminalScreenSink, EndStartsARowForTheShellOnlyWhenNeeded) {
    TerminalScreenSink sink(cp866Utf8());
    const TerminalSize size{25, 80};
    sink.enter(size);
    // This console is not connected to the sink; it only supplies screen states with the cursor in
    // different columns.
    ScriptedConsole scripted;
    writeText(scripted.console, "abc");
    const std::string restore = terminalRestoreBytes(scripted.console.screen, size);
    EXPECT_EQ(sink.leave(scripted.console.screen), restore);
    // From here on leave treats the exit as the program's end: after "abc" the cursor is inside a
    // row, so a line end is added.
    sink.finish(scripted.console.screen);
    EXPECT_EQ(sink.leave(scripted.console.screen), restore + "\r\n");
    endLine(scripted.console);
    // The cursor is now at the start of a row and no line end is needed. The restore bytes are
    // computed afresh because they depend on the screen, which has changed.
    EXPECT_EQ(sink.leave(scripted.console.screen),
              terminalRestoreBytes(scripted.console.screen, size));
}

} // namespace
} // namespace kalm
