#pragma once
// Writing the screen model to a pipe as lines of text. The writer follows the Console's
// observer events and collects bytes in `out`; the caller sends `out` with one write at each
// OperationDone.

#include "console/screen.h"
#include "terminal/code_page.h"

#include <array>
#include <cstdint>
#include <string>

namespace kalm {

// A pipe gets each row as one line of text (trailing blanks dropped) once the cursor leaves
// it, and no escape sequences.
struct PipeWriter {
    const Charset* charset;
    int openRow = 1;             // the cursor's row, not yet written
    bool openRowWritten = false; // something was stored on it since the cursor came
    std::array<std::uint8_t, screenColumns> openRowCodes{};
    std::string out;

    explicit PipeWriter(const Charset& table) : charset(&table) {}
};

void pipeEvent(PipeWriter& writer, const ScreenState& screen, const ScreenEvent& event);
// At the end: the cursor's row, unless it is blank.
void finishPipeOutput(PipeWriter& writer, const ScreenState& screen);

} // namespace kalm
