#pragma once
// The 80x25 text screen as an in-memory model: cells, cursor and the deferred scroll.
// Nothing here touches a terminal. A back end follows the model through the observer of the
// Console (console.h): every change is reported as it happens, and the end of each console
// operation is reported once, so that the back end can send one write per operation.

#include <array>
#include <cstdint>

namespace kalm {

inline constexpr int screenRows = 25;
inline constexpr int screenColumns = 80;
inline constexpr int outputRows = 24; // rows 1..24 scroll; row 25 lies outside
inline constexpr int lineWidth = 80;  // width used by the line-fit rule

// Light grey on black, the colour of every cell the console writes or blanks.
inline constexpr std::uint8_t textAttribute = 0x07;

struct Cell {
    std::uint8_t code = ' ';
    std::uint8_t attribute = textAttribute;
};

struct ScreenState {
    // cells[row - 1][column - 1]: rows and columns count from 1, as on the screen.
    std::array<std::array<Cell, screenColumns>, screenRows> cells{};
    int cursorRow = 1;
    int cursorColumn = 1;
    // A write filled column 80 of row 24 and the scroll that follows was deferred until the
    // next write; the cursor stays at row 24, column 80 meanwhile.
    bool wrapPending = false;
    // Set while the line editor waits for keys; the back end shows the cursor only then.
    bool cursorShown = false;
};

inline const Cell& cellAt(const ScreenState& screen, int row, int column) {
    return screen.cells[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
}

// What a back end is told, in the order it happens:
// - CellWritten(row, column) right after a glyph is stored, before the cursor advances;
// - CursorMoved(row, column) after every change of the cursor position (never when a move
//   leaves it where it was, and not after Cleared, which puts it at (1, 1));
// - Scrolled after the rows have moved, then CursorMoved(24, 1) if the cursor was elsewhere;
// - a write that ends in the bottom-right cell sets wrapPending and sends nothing more: the
//   cursor stays at (24, 80) until the next write (a glyph or any control code but 12, or a
//   line end) starts with the Scrolled it owes; clearing drops it without a Scrolled;
// - OperationDone once at the end of each outermost console operation, also one that
//   changed nothing. A break request honoured by writeText, writeNumber or writeUsing ends the
//   program before their operation opens, so it sends nothing at all.
enum class ScreenChange : std::uint8_t {
    CellWritten,   // the cell at (row, column) now holds a new glyph
    CursorMoved,   // the cursor is now at (row, column)
    Scrolled,      // rows 2..24 moved up to 1..23, row 24 is blank; row 25 unchanged
    Cleared,       // rows 1..25 blank, cursor at (1, 1)
    Beep,          // code 7
    CursorShown,   // the line editor starts waiting for keys
    CursorHidden,  // the edited line is finished
    OperationDone, // one console operation has had its whole effect: time to send it
};

struct ScreenEvent {
    ScreenChange change;
    int row = 0;
    int column = 0;
};

} // namespace kalm
