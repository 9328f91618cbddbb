#pragma once
// Keyboard input: the prompt and line editor, the numeric field syntax, menu choices, and the
// run-time fault report.

#include "console/console.h"
#include "model/fault.h"

#include <cstdint>
#include <string_view>

namespace kalm {

// Writes the prompt (and "? "), edits one line into console.line, ends the screen line and
// sets readPosition to 0.
void inputLine(Console& console, std::string_view prompt, bool withQuestionMark);

// The next numeric field of the line from readPosition; 0 when none can be read.
long double readNumericField(LineBuffer& line);

// Nearest integer, ties to even; records Overflow outside -32768..32767.
std::int16_t toChoiceInteger(FaultState& faults, long double value);

// "Error", the code, " at pgm-ctr:", the location; then endProgram.
[[noreturn]] void reportRunTimeError(Console& console, RunTimeErrorCode code,
                                     FaultLocation location);

} // namespace kalm
