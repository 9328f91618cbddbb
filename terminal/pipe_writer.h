#pragma once
// Writing the screen model to a pipe as lines of text. The writer follows the Console's
// observer events and collects bytes in `out`, with constant work for each cell written; the
// back end sends `out` before it waits for a key and whenever pipeOutputDue says so.

#include "console/screen.h"
#include "terminal/code_page.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace kalm {

// A pipe gets each row as one line of text (trailing blanks dropped) once the cursor leaves
// it, and no escape sequences.
struct PipeWriter {
    const Charset* charset;
    int openRow = 1;             // the cursor's row, not yet written
    bool openRowWritten = false; // something was stored on it since the cursor came
    // The open row as the model holds it, kept cell by cell: a clear blanks the model before
    // the writer hears of it.
    std::array<std::uint8_t, screenColumns> openRowCodes{};
    std::string out;

    explicit PipeWriter(const Charset& table) : charset(&table) {}
};

void pipeEvent(PipeWriter& writer, const ScreenState& screen, const ScreenEvent& event);
// At the end: the cursor's row, unless it is blank.
void finishPipeOutput(PipeWriter& writer, const ScreenState& screen);

// Complete rows wait in `out` until the program waits for a key, or until this many bytes are
// held: a long run of piped keys then costs a write per buffer, not per row.
inline constexpr std::size_t pipeOutputChunk = std::size_t{32} * 1024;
inline bool pipeOutputDue(const PipeWriter& writer) {
    return writer.out.size() >= pipeOutputChunk;
}

} // namespace kalm
