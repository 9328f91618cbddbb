#pragma once
// The signals the program acts on: the break (SIGINT, SIGTERM, SIGHUP), a resize, a suspend
// and a continuation. Their handlers only note a request; the main flow takes it and acts.

#include <csignal>

namespace kalm {

// Installs the handlers: the break signals always, the resize with a terminal as output, the
// suspend, the continuation and the fatal signals' restore with a terminal on either side.
// A closed output is noticed by the write, not by SIGPIPE; a SIGPIPE that another process
// sends ends the program by that signal.
void handleProgramSignals(bool inputIsTerminal, bool outputIsTerminal);

// The signals whose handlers only note a request, to be blocked outside the waits.
sigset_t notingSignals();

// The break request stays noted until it is taken.
bool breakNoted();
bool takeBreak();
// A closed output ends the program as the break key does.
void requestBreak();

bool takeSuspendRequest();
bool takeContinuation();
bool takeResizeRequest();
// Any request not taken yet: a wait must not begin.
bool signalNoted();

// Stops the process with the default action of SIGTSTP, unless it has been continued since
// the suspend was asked for; returns once it is continued, the continuation taken.
void stopUntilContinued();

} // namespace kalm
