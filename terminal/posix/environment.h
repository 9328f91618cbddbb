#pragma once
// What the environment tells the program: its name for messages and the escape delay; the
// locale's code page tables (localCharset, terminal.h) are defined beside them.

#include "terminal/key_decoder.h"

#include <optional>
#include <string>
#include <string_view>

namespace kalm {

const char* programName();

// A value from the environment as a message may show it: no byte of it acts on the terminal.
std::string quotedForMessage(std::string_view text);

// ESCDELAY matters only for keys from a terminal; unset or empty, the default holds. A value
// we cannot use gives a message on stderr and nothing.
std::optional<Milliseconds> escapeDelayFromEnvironment(bool inputIsTerminal);

} // namespace kalm
