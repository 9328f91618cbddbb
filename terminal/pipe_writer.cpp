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
    if (!w.glyphsFitSlots) {
        for (auto code = codes.begin(); code != end; ++code) {
            w.out += w.charset->glyphs[*code];
        }
        w.out += '\n';
        return;
    }
    // Room for whole slots; each glyph's slot is copied whole, then the end moves by its size.
    const std::size_t start = w.out.size();
    w.out.resize(start + static_cast<std::size_t>(end - codes.begin() + 1) * PipeWriter::slotSize);
    char* at = w.out.data() + start;
    for (auto code = codes.begin(); code != end; ++code) {
        std::memcpy(at, w.glyphSlots[*code].data(), PipeWriter::slotSize);
        at += w.glyphSizes[*code];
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

PipeWriter::PipeWriter(const Charset& table) : charset(&table) {
    for (std::size_t code = 0; code < glyphSlots.size(); ++code) {
        const std::string& glyph = table.glyphs[code];
        glyphsFitSlots = glyphsFitSlots && glyph.size() <= slotSize;
        glyphSizes[code] = static_cast<std::uint8_t>(std::min(glyph.size(), slotSize));
        std::copy_n(glyph.begin(), glyphSizes[code], glyphSlots[code].begin());
    }
}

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
