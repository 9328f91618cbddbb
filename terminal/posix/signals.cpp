#include "terminal/posix/signals.h"

#include "terminal/posix/fatal_signals.h"

#include <initializer_list>

namespace kalm {
namespace {

volatile std::sig_atomic_t breakRequested = 0;
volatile std::sig_atomic_t resizeRequested = 0;
volatile std::sig_atomic_t suspendRequested = 0;
volatile std::sig_atomic_t continued = 0;

extern "C" void onBreakSignal(int) {
    breakRequested = 1;
}
extern "C" void onResize(int) {
    resizeRequested = 1;
}
extern "C" void onSuspend(int) {
    suspendRequested = 1;
}
extern "C" void onContinue(int) {
    continued = 1;
}

void handle(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: a blocked read returns EINTR
    sigaction(signal, &action, nullptr);
}

bool take(volatile std::sig_atomic_t& request) {
    if (request == 0) {
        return false;
    }
    request = 0;
    return true;
}

} // namespace

void handleProgramSignals(bool inputIsTerminal, bool outputIsTerminal) {
    handle(SIGINT, onBreakSignal);
    handle(SIGTERM, onBreakSignal);
    handle(SIGHUP, onBreakSignal);
    handleForeignPipeSignal();
    if (outputIsTerminal) {
        handle(SIGWINCH, onResize);
    }
    if (inputIsTerminal || outputIsTerminal) {
        handle(SIGTSTP, onSuspend);
        handle(SIGCONT, onContinue);
#ifdef __SANITIZE_ADDRESS__ // the sanitizers report crashes themselves
        handleFatalSignals(false);
#else
        handleFatalSignals(true);
#endif
    }
}

sigset_t notingSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGTSTP, SIGCONT}) {
        sigaddset(&signals, signal);
    }
    return signals;
}

bool breakNoted() {
    return breakRequested != 0;
}

bool takeBreak() {
    return take(breakRequested);
}

void requestBreak() {
    breakRequested = 1;
}

bool takeSuspendRequest() {
    return take(suspendRequested);
}

bool takeContinuation() {
    return take(continued);
}

bool takeResizeRequest() {
    return take(resizeRequested);
}

bool signalNoted() {
    return breakRequested != 0 || suspendRequested != 0 || continued != 0 || resizeRequested != 0;
}

void stopUntilContinued() {
    // A shell that watches only our parent may continue the job before we have stopped
    // ourselves; a stop after that continuation would never end. With SIGCONT blocked, a
    // continuation shows as pending, and the stop is skipped.
    sigset_t continuation;
    sigset_t previous;
    sigemptyset(&continuation);
    sigaddset(&continuation, SIGCONT);
    sigprocmask(SIG_BLOCK, &continuation, &previous);
    sigset_t pending;
    sigpending(&pending);
    if (!continued && sigismember(&pending, SIGCONT) == 0) {
        handle(SIGTSTP, SIG_DFL);
        raise(SIGTSTP); // the process stops here until it is continued
        handle(SIGTSTP, onSuspend);
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    continued = 0;
}

} // namespace kalm
