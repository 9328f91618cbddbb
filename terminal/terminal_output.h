#pragma once
// Showing the screen model on a real terminal. The renderer follows the Console's observer
// events and collects bytes in `out`; the caller sends `out` with one write at each
// OperationDone.

#include "console/screen.h"
#include "terminal/code_page.h"

#include <array>
#include <cstdint>
#include <string>

namespace kalm {

struct TerminalSize {
    int rows = screenRows;
    int columns = screenColumns;
};

// What the terminal is known to show in the cells of the model's area.
inline constexpr std::uint16_t unknownCell = 0xFFFF;

// The columns of one row that may show differently from the model; empty when first > last.
struct DirtySpan {
    int first = screenColumns + 1;
    int last = 0;
};

struct TerminalRenderer {
    const Charset* charset;
    TerminalSize size;
    std::array<std::array<std::uint16_t, screenColumns>, screenRows> shown;
    // Outside these spans the terminal shows exactly the model, so that the work of an
    // operation follows what it changed, not the size of the screen.
    std::array<DirtySpan, screenRows> dirty;
    int row = 0;    // where the terminal's cursor stands; 0 when we cannot tell
    int column = 0; //
    bool cursorVisible = false;
    std::string out;

    TerminalRenderer(const Charset& table, TerminalSize terminalSize)
        : charset(&table), size(terminalSize) {
        for (auto& cells : shown) {
            cells.fill(unknownCell);
        }
        dirty.fill(DirtySpan{1, screenColumns});
    }
};

// The rows 1..this row scroll on the terminal: 24, or fewer on a smaller terminal. A terminal
// of one row gets no scroll region: its whole screen is that row.
int scrollBottom(const TerminalSize& size);

// The changes that the program makes to the terminal when it starts, and their undoing.
std::string terminalSetupBytes(const TerminalSize& size); // autowrap off, cursor hidden, region
std::string terminalRestoreBytes(const ScreenState& screen, const TerminalSize& size);

void renderEvent(TerminalRenderer& renderer, const ScreenState& screen, const ScreenEvent& event);
// Clears the terminal and draws the whole model again (after a resize or a resume).
void repaintTerminal(TerminalRenderer& renderer, const ScreenState& screen);

} // namespace kalm
