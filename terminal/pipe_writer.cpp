#include "terminal/pipe_writer.h"

#include <algorithm>

namespace kalm {

namespace {

void writeRow(PipeWriter& w, const std::array<std::uint8_t, screenColumns>& codes) {
    std::string line;
    std::size_t keep = 0;
    for (const std::uint8_t code : codes) {
        line += w.charset->glyphs[code];
        if (code != ' ' && code != 0) {
            keep = line.size();
        }
    }
    line.resize(keep);
    w.out += line;
    w.out += '\n';
}

std::array<std::uint8_t, screenColumns> rowCodes(const ScreenState& screen, int row) {
    std::array<std::uint8_t, screenColumns> codes{};
    for (int column = 1; column <= screenColumns; ++column) {
        codes[static_cast<std::size_t>(column - 1)] = cellAt(screen, row, column).code;
    }
    return codes;
}

void enterRow(PipeWriter& w, const ScreenState& screen, int row) {
    w.openRow = row;
    w.openRowWritten = false;
    w.openRowCodes = rowCodes(screen, row);
}

} // namespace

void pipeEvent(PipeWriter& w, const ScreenState& screen, const ScreenEvent& event) {
    switch (event.change) {
    case ScreenChange::CellWritten:
        if (event.row == w.openRow) {
            w.openRowWritten = true;
            w.openRowCodes = rowCodes(screen, w.openRow);
        }
        break;
    case ScreenChange::CursorMoved:
        if (event.row != w.openRow) {
            writeRow(w, rowCodes(screen, w.openRow));
            enterRow(w, screen, event.row);
        }
        break;
    case ScreenChange::Scrolled:
        // The cursor's row has just moved up to row 23; the cursor stays on the new row 24.
        writeRow(w, rowCodes(screen, outputRows - 1));
        enterRow(w, screen, outputRows);
        break;
    case ScreenChange::Cleared:
        // The model is blank already; what the row held comes from the copy.
        if (w.openRowWritten) {
            writeRow(w, w.openRowCodes);
        }
        enterRow(w, screen, 1);
        break;
    case ScreenChange::Beep:
    case ScreenChange::CursorShown:
    case ScreenChange::CursorHidden:
    case ScreenChange::OperationDone:
        break;
    }
}

void finishPipeOutput(PipeWriter& w, const ScreenState& screen) {
    const auto codes = rowCodes(screen, w.openRow);
    if (std::any_of(codes.begin(), codes.end(),
                    [](std::uint8_t code) { return code != ' ' && code != 0; })) {
        writeRow(w, codes);
    }
}

} // namespace kalm
