// Escape sequences sent to the terminal (VT100/ECMA-48, understood by every terminal in use):
//
//   ESC [ ? 7 l        autowrap off: the wrap at column 80 is the model's, never the terminal's
//   ESC [ ? 7 h        autowrap on again (at exit)
//   ESC [ ? 25 l / h   hide / show the cursor (shown only while a line is edited)
//   ESC [ 1 ; b r      scroll region rows 1..b (b = 24, or the last row of a smaller terminal)
//   ESC [ r            scroll region reset to the whole screen (at exit, and in place of the
//                      region on a terminal of one row)
//   ESC [ 0 m          attributes reset (before a repaint and at exit)
//   ESC [ r ; c H      cursor to row r, column c (ESC [ H for row 1 column 1, ESC [ r H for
//                      column 1)
//   ESC [ n C          cursor n columns right
//   ESC [ 2 J          erase the whole screen (with ESC [ H: the model's clearScreen)
//   ESC [ K            erase from the cursor to the end of the row
//   CR LF              at the last row of the scroll region: the terminal's own scroll of the
//                      region; elsewhere: the start of the next row
//   BS                 cursor one column left (never at column 1)
//   BEL                the beep
//   ESC 7 / ESC 8      save / restore the cursor around the region reset (only when a signal
//                      ends the process, from the handler in posix/fatal_signals.cpp)
//   CAN                ends a sequence that output given up on may have cut short: before the
//                      restore after such output (posix/session.cpp) and in that handler
//
// Every other byte sent is a glyph from Charset::glyphs, which holds no control byte: nothing
// typed by the user reaches the terminal as a control.

#include "terminal/terminal_output.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace kalm {
namespace {

std::uint16_t shownCode(std::uint8_t code) {
    return code == 0 ? ' ' : code;
}

bool blank(std::uint16_t shown) {
    return shown == ' ';
}

int visibleRows(const TerminalSize& size) {
    return std::min(size.rows, screenRows);
}
int visibleColumns(const TerminalSize& size) {
    return std::min(size.columns, screenColumns);
}

void appendNumber(std::string& out, int number) {
    out += std::to_string(number);
}

std::string cursorTo(int row, int column) {
    std::string sequence = "\x1b[";
    if (row != 1 || column != 1) {
        appendNumber(sequence, row);
        if (column != 1) {
            sequence += ';';
            appendNumber(sequence, column);
        }
    }
    sequence += 'H';
    return sequence;
}

// The cheapest bytes that take the terminal's cursor to (row, column), a visible cell.
void moveTo(TerminalRenderer& r, int row, int column) {
    if (r.row == row && r.column == column) {
        return;
    }
    if (r.row == row && r.column > 0) {
        if (column < r.column && r.column - column <= 4) {
            r.out.append(static_cast<std::size_t>(r.column - column), '\b');
            r.column = column;
            return;
        }
        if (column > r.column) {
            // Writing again what the cells already show is often shorter than a move.
            std::string rewrite;
            bool known = true;
            for (int c = r.column; c < column && known; ++c) {
                const std::uint16_t shown =
                    r.shown[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(c - 1)];
                known = shown != unknownCell;
                if (known) {
                    rewrite += r.charset->glyphs[shown];
                }
            }
            std::string forward = "\x1b[" + std::to_string(column - r.column) + "C";
            r.out += known && rewrite.size() <= forward.size() ? rewrite : forward;
            r.column = column;
            return;
        }
    }
    if (column == 1 && r.row > 0 && row == r.row + 1 && r.row < scrollBottom(r.size)) {
        r.out += r.column == 1 ? "\n" : "\r\n";
    } else if (column == 1 && r.row == row) {
        r.out += '\r';
    } else {
        r.out += cursorTo(row, column);
    }
    r.row = row;
    r.column = column;
}

void putGlyph(TerminalRenderer& r, int row, int column, std::uint16_t code) {
    moveTo(r, row, column);
    r.out += r.charset->glyphs[code];
    r.shown[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)] = code;
    // With autowrap off the cursor sticks at the last column; where exactly differs between
    // terminals, so it counts as unknown there.
    r.column = column < r.size.columns ? column + 1 : 0;
}

void markDirty(TerminalRenderer& r, int row, int first, int last) {
    DirtySpan& span = r.dirty[static_cast<std::size_t>(row - 1)];
    span.first = std::min(span.first, first);
    span.last = std::max(span.last, last);
}

// The last column up to `lastColumn` where the model's row holds more than a blank; 0 if none.
int lastTextColumn(const ScreenState& screen, int row, int lastColumn) {
    int column = lastColumn;
    while (column > 0 && blank(shownCode(cellAt(screen, row, column).code))) {
        --column;
    }
    return column;
}

std::size_t shownTextFrom(const std::array<std::uint16_t, screenColumns>& shownRow, int column,
                          int lastColumn) {
    return static_cast<std::size_t>(
        std::count_if(shownRow.begin() + (column - 1), shownRow.begin() + lastColumn,
                      [](std::uint16_t shown) { return !blank(shown); }));
}

// Brings the cells first..last of a row in line with the model. Where the model's row is blank
// from a cell to the terminal's edge, erasing to the end of the row is used when it is shorter.
void drawSpan(TerminalRenderer& r, const ScreenState& screen, int row, int first, int last) {
    const int lastColumn = visibleColumns(r.size);
    const std::string_view eraseToEnd = "\x1b[K";
    auto& shownRow = r.shown[static_cast<std::size_t>(row - 1)];
    std::optional<int> lastText; // found when first needed: an echoed glyph never needs it
    for (int column = first; column <= last; ++column) {
        const std::uint16_t wanted = shownCode(cellAt(screen, row, column).code);
        if (shownRow[static_cast<std::size_t>(column - 1)] == wanted) {
            continue;
        }
        if (blank(wanted)) {
            if (!lastText) {
                lastText = lastTextColumn(screen, row, lastColumn);
            }
            // The terminal's cells beyond column 80 are blank since the last clear, so
            // erasing to the end of its row touches nothing of ours.
            if (column > *lastText &&
                shownTextFrom(shownRow, column, lastColumn) > eraseToEnd.size()) {
                moveTo(r, row, column);
                r.out += eraseToEnd;
                std::fill(shownRow.begin() + (column - 1), shownRow.begin() + lastColumn,
                          std::uint16_t{' '});
                return;
            }
        }
        putGlyph(r, row, column, wanted);
    }
}

// Brings the visible cells that may show differently (the dirty spans) in line with the model.
void drawDifferences(TerminalRenderer& r, const ScreenState& screen) {
    const int lastColumn = visibleColumns(r.size);
    for (int row = 1; row <= visibleRows(r.size); ++row) {
        const DirtySpan span = r.dirty[static_cast<std::size_t>(row - 1)];
        if (span.first <= std::min(span.last, lastColumn)) {
            drawSpan(r, screen, row, span.first, std::min(span.last, lastColumn));
        }
    }
    // What lies outside the terminal is drawn by the repaint that follows its growth.
    r.dirty.fill(DirtySpan{});
}

void syncCursor(TerminalRenderer& r, const ScreenState& screen) {
    if (screen.cursorShown) {
        moveTo(r, std::min(screen.cursorRow, visibleRows(r.size)),
               std::min(screen.cursorColumn, visibleColumns(r.size)));
        if (!r.cursorVisible) {
            r.out += "\x1b[?25h";
            r.cursorVisible = true;
        }
    } else if (r.cursorVisible) {
        r.out += "\x1b[?25l";
        r.cursorVisible = false;
    }
}

void scrollRegion(TerminalRenderer& r) {
    const int bottom = scrollBottom(r.size);
    if (r.row != bottom) {
        r.out += cursorTo(bottom, 1);
        r.out += '\n';
    } else {
        r.out += "\r\n";
    }
    r.row = bottom;
    r.column = 1;
    for (int row = 1; row < bottom; ++row) {
        r.shown[static_cast<std::size_t>(row - 1)] = r.shown[static_cast<std::size_t>(row)];
        r.dirty[static_cast<std::size_t>(row - 1)] = r.dirty[static_cast<std::size_t>(row)];
    }
    r.shown[static_cast<std::size_t>(bottom - 1)].fill(' ');
    // On a terminal of fewer than 24 rows the new bottom row holds a model row that was not
    // shown before; on a taller one it is blank in the model as on the terminal.
    r.dirty[static_cast<std::size_t>(bottom - 1)] =
        bottom < outputRows ? DirtySpan{1, screenColumns} : DirtySpan{};
}

// Rows 1..24 (or all a smaller terminal has) as the region that scrolls. A region needs two
// rows at least; a terminal of one row scrolls as a whole.
std::string scrollRegionBytes(const TerminalSize& size) {
    const int bottom = scrollBottom(size);
    return bottom >= 2 ? "\x1b[1;" + std::to_string(bottom) + "r" : std::string("\x1b[r");
}

} // namespace

int scrollBottom(const TerminalSize& size) {
    return std::clamp(size.rows, 1, outputRows);
}

std::string terminalSetupBytes(const TerminalSize& size) {
    return "\x1b[?7l\x1b[?25l" + scrollRegionBytes(size);
}

std::string terminalRestoreBytes(const ScreenState& screen, const TerminalSize& size) {
    // The region reset homes the cursor: put it back after the last output.
    return "\x1b[0m\x1b[r" +
           cursorTo(std::min(screen.cursorRow, std::max(size.rows, 1)),
                    std::min(screen.cursorColumn, std::max(size.columns, 1))) +
           "\x1b[?25h\x1b[?7h";
}

void renderEvent(TerminalRenderer& r, const ScreenState& screen, const ScreenEvent& event) {
    switch (event.change) {
    case ScreenChange::CellWritten:
        if (event.row >= 1 && event.row <= screenRows && event.column >= 1 &&
            event.column <= screenColumns) {
            markDirty(r, event.row, event.column, event.column);
        }
        break;
    case ScreenChange::CursorMoved:
    case ScreenChange::CursorShown:
    case ScreenChange::CursorHidden:
        break; // drawn from the model when the operation is done
    case ScreenChange::Scrolled:
        scrollRegion(r);
        break;
    case ScreenChange::Cleared:
        r.out += "\x1b[H\x1b[2J";
        r.row = 1;
        r.column = 1;
        for (auto& cells : r.shown) {
            cells.fill(' ');
        }
        r.dirty.fill(DirtySpan{});
        break;
    case ScreenChange::Beep:
        r.out += '\a';
        break;
    case ScreenChange::OperationDone:
        drawDifferences(r, screen);
        syncCursor(r, screen);
        break;
    }
}

void repaintTerminal(TerminalRenderer& r, const ScreenState& screen) {
    r.out += scrollRegionBytes(r.size) + "\x1b[0m\x1b[H\x1b[2J";
    r.row = 1;
    r.column = 1;
    for (auto& cells : r.shown) {
        cells.fill(' ');
    }
    r.dirty.fill(DirtySpan{1, screenColumns});
    r.cursorVisible = false;
    r.out += "\x1b[?25l";
    drawDifferences(r, screen);
    syncCursor(r, screen);
}

} // namespace kalm
