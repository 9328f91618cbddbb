#include "terminal/pipe_writer.h"

#include <algorithm>
#include <cstring>

namespace kalm {

namespace {

using RowCodes = std::array<std::uint8_t, screenColumns>;

bool blankCode(std::uint8_t code) {
    return code == ' ' || code == 0;
}

void writeRow(PipeWriter& w, const RowCodes& codes) {
    const auto last = std::find_if_not(codes.rbegin(), codes.rend(), blankCode);
    const auto end = last.base(); // one past the last code that is not blank
    // Room for every glyph at full size; each is copied whole, then the end moves by its length.
    const std::size_t start = w.out.size();
    w.out.resize(start + static_cast<std::size_t>(end - codes.begin() + 1) * Glyph::capacity);
    char* at = w.out.data() + start;
    for (auto code = codes.begin(); code != end; ++code) {
        const Glyph& glyph = w.charset->glyphs[*code];
        std::memcpy(at, glyph.bytes.data(), Glyph::capacity);
        at += glyph.length;
    }
    *at++ = '\n';
    w.out.resize(static_cast<std::size_t>(at - w.out.data()));
}

const RowCodes& rowCodes(const ScreenState& screen, int row, RowCodes& codes) {
    const auto& cells = screen.cells[static_cast<std::size_t>(row - 1)];
    std::transform(cells.begin(), cells.end(), codes.begin(), [](Cell cell) { return cell.code; });
    return codes;
}

void writeModelRow(PipeWriter& w, const ScreenState& screen, int row) {
    RowCodes codes;
    writeRow(w, rowCodes(screen, row, codes));
}

void enterRow(PipeWriter& w, const ScreenState& screen, int row) {
    w.openRow = row;
    w.openRowWritten = false;
    rowCodes(screen, row, w.openRowCodes);
}

} // namespace

void pipeEvent(PipeWriter& w, const ScreenState& screen, const ScreenEvent& event) {
    switch (event.change) {
    case ScreenChange::CellWritten:
        if (event.row == w.openRow) {
            w.openRowWritten = true;
            w.openRowCodes[static_cast<std::size_t>(event.column - 1)] =
                cellAt(screen, event.row, event.column).code;
        }
        break;
    case ScreenChange::CursorMoved:
        if (event.row != w.openRow) {
            writeModelRow(w, screen, w.openRow);
            enterRow(w, screen, event.row);
        }
        break;
    case ScreenChange::Scrolled:
        // The cursor's row has just moved up to row 23; the cursor stays on the new row 24.
        writeModelRow(w, screen, outputRows - 1);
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
    RowCodes codes;
    rowCodes(screen, w.openRow, codes);
    if (!std::all_of(codes.begin(), codes.end(), blankCode)) {
        writeRow(w, codes);
    }
}

} // namespace kalm
