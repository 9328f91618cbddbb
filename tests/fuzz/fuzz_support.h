#pragma once
// What the fuzz targets share: keys taken from fuzz bytes, and the screen model's invariants.

#include "console/console.h"
#include "console/screen.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace kalm::fuzz {

// Every key kind from the bytes: 0x00..0xF8 are those codes; 0xF9..0xFF are the seven keys
// without a code (Enter, Backspace, Left, Esc, keyWithoutCode, Break, end of input), and a
// 0xFF followed by another byte is that byte as a code, so that 0xF9..0xFF are codes as well.
inline std::vector<Key> keysFromBytes(const std::uint8_t* data, std::size_t size) {
    std::vector<Key> keys;
    keys.reserve(size);
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t byte = data[i];
        if (byte == 0xFF && i + 1 < size) {
            keys.push_back(data[++i]);
        } else if (byte >= 0xF9) {
            keys.push_back(keyEnter + (byte - 0xF9));
        } else {
            keys.push_back(byte);
        }
    }
    return keys;
}

[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
}

// Checks the screen after every event: the cursor inside rows 1..24 and columns 1..80 (row 25
// is outside what the console writes to), and row 25 as the first clear left it.
struct ScreenWatch {
    bool cleared = false;

    void check(const ScreenState& screen, const ScreenEvent& event) {
        if (screen.cursorRow < 1 || screen.cursorRow > outputRows || screen.cursorColumn < 1 ||
            screen.cursorColumn > screenColumns) {
            fail("cursor outside rows 1..24, columns 1..80");
        }
        if (event.change == ScreenChange::Cleared) {
            cleared = true;
        }
        if ((event.change == ScreenChange::CellWritten ||
             event.change == ScreenChange::CursorMoved) &&
            (event.row < 1 || event.row > outputRows || event.column < 1 ||
             event.column > screenColumns)) {
            fail("event outside rows 1..24, columns 1..80");
        }
        if (cleared) {
            for (const Cell& cell : screen.cells[screenRows - 1]) {
                if (cell.code != ' ' || cell.attribute != textAttribute) {
                    fail("row 25 changed after the first clear");
                }
            }
        }
    }
};

} // namespace kalm::fuzz
