#pragma once
// Signals that end the process (a crash, SIGQUIT, SIGUSR1, SIGALRM...): before the process
// dies of one, the terminal gets back its settings, a visible cursor, autowrap and the whole
// screen as scroll region, with async-signal-safe calls only. The process then ends by that
// same signal, so that its parent sees the usual status.

#include <termios.h>

namespace kalm {

// Installs the handler for every signal whose default action ends the process, except SIGINT,
// SIGTERM and SIGHUP (the break signals) and SIGKILL. A signal ignored at start stays ignored;
// with `crashesToo` false the crash signals (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT) are left
// to whoever reports them (the sanitizers).
void handleFatalSignals(bool crashesToo);

// SIGPIPE sent by another process ends the program as the signals above do; the one a write
// to a closed pipe raises is left to the write, which fails with EPIPE. Kept ignored when
// ignored at start.
void handleForeignPipeSignal();

// What the handler restores, once the program has changed it: the settings found at start of
// the terminal on standard input, and the screen modes of the terminal written through
// `outputFd` (a non-blocking description of it, or one the handler may block on briefly).
void restoreTermiosOnFatalSignal(const termios& original);
void restoreScreenOnFatalSignal(int outputFd);
// Nothing left to restore (the program has handed the terminal back).
void forgetFatalSignalRestore();

} // namespace kalm
