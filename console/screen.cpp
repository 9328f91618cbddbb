// The screen operations on the in-memory model: characters and control codes, the right edge
// with its deferred scroll on the bottom row, line ends, clearing and the line-fit rule.

#include "console/number_format.h"
#include "console/output.h"
#include "console/program_end.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace kalm {

namespace {

constexpr std::uint8_t codeBeep = 7;
constexpr std::uint8_t codeTab = 9;
constexpr std::uint8_t codeLineFeed = 10;
constexpr std::uint8_t codeHome = 11;
constexpr std::uint8_t codeClear = 12;
constexpr std::uint8_t codeCarriageReturn = 13;
constexpr std::uint8_t codeRight = 28;
constexpr std::uint8_t codeLeft = 29;
constexpr std::uint8_t codeUp = 30;
constexpr std::uint8_t codeDown = 31;
constexpr int tabWidth = 8;

Cell& cellToWrite(ScreenState& screen, int row, int column) {
    return screen.cells[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
}

void moveCursor(Console& console, int row, int column) {
    ScreenState& screen = console.screen;
    if (screen.cursorRow == row && screen.cursorColumn == column) {
        return;
    }
    screen.cursorRow = row;
    screen.cursorColumn = column;
    notify(console, ScreenChange::CursorMoved, row, column);
}

// Rows 2..24 move up one row, row 24 is blanked, row 25 is left alone.
void scrollOutputArea(Console& console) {
    auto& cells = console.screen.cells;
    for (std::size_t row = 0; row + 1 < outputRows; ++row) {
        cells[row] = cells[row + 1];
    }
    cells[outputRows - 1].fill(Cell{});
    notify(console, ScreenChange::Scrolled);
    moveCursor(console, outputRows, 1);
}

// A write that ended in the bottom-right cell left its scroll for the next write.
void runDeferredScroll(Console& console) {
    if (console.screen.wrapPending) {
        console.screen.wrapPending = false;
        scrollOutputArea(console);
    }
}

void blankScreen(Console& console) {
    ScreenState& screen = console.screen;
    for (auto& row : screen.cells) {
        row.fill(Cell{});
    }
    screen.cursorRow = 1;
    screen.cursorColumn = 1;
    screen.wrapPending = false;
    notify(console, ScreenChange::Cleared);
}

void lineEnd(Console& console) {
    runDeferredScroll(console);
    const int row = console.screen.cursorRow;
    if (row < outputRows) {
        moveCursor(console, row + 1, 1);
    } else {
        scrollOutputArea(console);
    }
}

// Stores one glyph at the cursor and advances. Only the last glyph of a write may leave the
// bottom-right cell with its scroll deferred: the screen then shows the whole write unscrolled.
void storeGlyph(Console& console, std::uint8_t code, bool lastOfWrite) {
    ScreenState& screen = console.screen;
    const int row = screen.cursorRow;
    const int column = screen.cursorColumn;
    cellToWrite(screen, row, column) = Cell{code, textAttribute};
    notify(console, ScreenChange::CellWritten, row, column);
    if (column < screenColumns) {
        moveCursor(console, row, column + 1);
    } else if (row < outputRows) {
        moveCursor(console, row + 1, 1);
    } else if (lastOfWrite) {
        screen.wrapPending = true;
    } else {
        scrollOutputArea(console);
    }
}

void putCode(Console& console, std::uint8_t code, bool lastOfWrite) {
    if (code == codeClear) {
        // Blanking makes the deferred scroll pointless; clearScreen drops it as well.
        blankScreen(console);
        return;
    }
    runDeferredScroll(console);
    ScreenState& screen = console.screen;
    const int row = screen.cursorRow;
    const int column = screen.cursorColumn;
    switch (code) {
    case codeBeep:
        notify(console, ScreenChange::Beep);
        break;
    case codeTab: {
        // The count is fixed before the first space. Since 80 is a multiple of the tab width
        // the spaces never go past column 80: at most the last one lands there.
        const int spaces = tabWidth - (column - 1) % tabWidth;
        for (int i = 1; i <= spaces; ++i) {
            storeGlyph(console, ' ', lastOfWrite && i == spaces);
        }
        break;
    }
    case codeLineFeed:
    case codeCarriageReturn:
        lineEnd(console);
        break;
    case codeHome:
        moveCursor(console, 1, 1);
        break;
    case codeRight:
        if (column < screenColumns) {
            moveCursor(console, row, column + 1);
        } else if (row < outputRows) {
            moveCursor(console, row + 1, 1);
        }
        break;
    case codeLeft:
        if (column > 1) {
            moveCursor(console, row, column - 1);
        } else if (row > 1) {
            moveCursor(console, row - 1, screenColumns);
        }
        break;
    case codeUp:
        if (row > 1) {
            moveCursor(console, row - 1, column);
        }
        break;
    case codeDown:
        if (row < outputRows) {
            moveCursor(console, row + 1, column);
        }
        break;
    default:
        storeGlyph(console, code, lastOfWrite);
        break;
    }
}

void putCodes(Console& console, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        putCode(console, static_cast<std::uint8_t>(text[i]), i + 1 == text.size());
    }
}

// An honoured break request ends the program before anything is written.
void testBreak(Console& console) {
    if (takeBreakRequest(console.keys)) {
        if (console.keys.discardWaiting) {
            console.keys.discardWaiting();
        }
        endProgram();
    }
}

// The line-fit rule: a text that does not fit in the rest of the line starts on the next
// one, unless it could not fit on any line.
void writeFitted(Console& console, std::string_view text) {
    const ScreenState& screen = console.screen;
    const int length = static_cast<int>(text.size());
    // After a wrap, or with the scroll deferred, the next character goes to column 1.
    const int column = screen.wrapPending ? 1 : screen.cursorColumn;
    if (length <= lineWidth && column + length - 1 > lineWidth) {
        lineEnd(console);
    }
    putCodes(console, text);
}

} // namespace

void clearScreen(Console& console) {
    const ConsoleOperation operation(console);
    blankScreen(console);
}

void endLine(Console& console) {
    const ConsoleOperation operation(console);
    lineEnd(console);
}

void putText(Console& console, std::string_view text) {
    const ConsoleOperation operation(console);
    putCodes(console, text);
}

void writeText(Console& console, std::string_view text) {
    testBreak(console);
    const ConsoleOperation operation(console);
    writeFitted(console, text);
}

void writeNumber(Console& console, double number) {
    testBreak(console);
    const ConsoleOperation operation(console);
    writeFitted(console, formatNumber(number));
}

void writeUsing(Console& console, std::string_view pattern, double number) {
    testBreak(console);
    const ConsoleOperation operation(console);
    writeFitted(console, formatUsing(pattern, number));
}

} // namespace kalm
