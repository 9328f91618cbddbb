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

// What a back end is told, in the order it happens.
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
