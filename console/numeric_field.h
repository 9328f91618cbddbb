#pragma once
// Numbers in an answer: the numeric field syntax and the conversion of a menu answer to a
// choice.

#include "console/console.h"
#include "model/fault.h"

#include <cstdint>

namespace kalm {

// The next numeric field of the line from readPosition; 0 when none can be read.
Extended readNumericField(LineBuffer& line);

// Nearest integer, ties to even; records Overflow outside -32768..32767.
std::int16_t toChoiceInteger(FaultState& faults, Extended value);

} // namespace kalm
