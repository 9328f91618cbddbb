#pragma once
// The one-line report of a run-time fault, after which the program ends.

#include "console/console.h"
#include "model/fault.h"

namespace kalm {

// "Error", the code, " at pgm-ctr:", the location; then endProgram.
[[noreturn]] void reportRunTimeError(Console& console, RunTimeErrorCode code,
                                     FaultLocation location);

} // namespace kalm
