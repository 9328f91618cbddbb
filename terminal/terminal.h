#pragma once
// The programs' entry, which each native back end (posix/, windows/) defines: sets up the back
// ends for a terminal or a pipe on each side, runs the dialogue on a Console and leaves the
// terminal as it was found.

#include "console/console.h"
#include "terminal/code_page.h"

#include <functional>

namespace kalm {

// Picks the back ends (stdin and stdout, each a terminal or not), installs the signal
// handling, sets the arithmetic mode and runs `body`. The program's end (ProgramEnd) gives
// status 0. Any other exception gives a one-line message on stderr and status 1. On every way
// out the terminal gets back its settings, a visible cursor, the whole screen as scroll region
// and reset attributes, with the screen's content kept and the cursor after the last output.
// A signal whose default action ends the process (other than SIGINT, SIGTERM and SIGHUP,
// which end the program as the break key does) ends it so, after the same restore. When the
// terminal stops reading, output is given up on: the end waits at most about 50 ms for it.
// With a terminal as input, an ESCDELAY it cannot use gives a message on stderr and the
// status environmentRefused, before anything else is done.
inline constexpr int environmentRefused = 2;
int runConsoleProgram(CodePage codePage, const std::function<void(Console&)>& body);

// The code page's tables for what the program writes: in the locale's encoding on POSIX
// systems, in UTF-8 on Windows (whose console is written in UTF-16).
Charset localCharset(CodePage codePage);

} // namespace kalm
