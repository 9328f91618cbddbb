#pragma once
// The end of the program. endProgram unwinds to the program's entry point (or a test), which
// restores the terminal and exits with status 0; nothing is written on the way.

namespace kalm {

struct ProgramEnd {};

[[noreturn]] inline void endProgram() {
    throw ProgramEnd{};
}

} // namespace kalm
