#include "terminal/posix/fatal_signals.h"

#include "terminal/posix/bounded_write.h"

#include <csignal>
#include <unistd.h>

namespace kalm {
namespace {

// Read by the handler only; written by the main flow before the handler may need them.
termios originalTermios{};
volatile std::sig_atomic_t restoresTermios = 0;
volatile std::sig_atomic_t screenOutputFd = -1;

// CAN ends any sequence that a write cut short, so that the terminal reads what follows as
// the sequences they are. The cursor is saved around the region reset, which homes it.
constexpr char screenReset[] = "\x18\x1b[0m\x1b"
                               "7\x1b[r\x1b"
                               "8\x1b[?25h\x1b[?7h";

// How long the handler waits for a terminal that does not take the reset at once.
constexpr int resetWaitMs = 50;

extern "C" void onFatalSignal(int signal) {
    if (screenOutputFd >= 0) {
        writeWithin(screenOutputFd, screenReset, sizeof screenReset - 1, resetWaitMs);
    }
    if (restoresTermios != 0) {
        tcsetattr(STDIN_FILENO, TCSANOW, &originalTermios);
    }
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    // Blocked while its handler runs: raised, it is delivered as soon as it is unblocked.
    raise(signal);
    sigset_t own;
    sigemptyset(&own);
    sigaddset(&own, signal);
    sigprocmask(SIG_UNBLOCK, &own, nullptr);
}

// The kernel's SIGPIPE on a write to a closed pipe comes as if the process had sent it to
// itself; that write then fails with EPIPE, which ends the program as the break key does.
// A SIGPIPE from any other process ends it as the other fatal signals do.
extern "C" void onPipeSignal(int signal, siginfo_t* info, void* /*context*/) {
    if (info->si_code == SI_USER && info->si_pid == getpid()) {
        return;
    }
    onFatalSignal(signal);
}

void handleUnlessIgnored(int signal) {
    struct sigaction previous {};
    if (sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) {
        return; // a parent that ignores it (nohup, a background job) keeps it so
    }
    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    sigfillset(&action.sa_mask); // no other signal interrupts the restore
    sigaction(signal, &action, nullptr);
}

} // namespace

void handleFatalSignals(bool crashesToo) {
    for (const int signal : {SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
                             SIGXFSZ, SIGIO, SIGSYS, SIGTRAP}) {
        handleUnlessIgnored(signal);
    }
#ifdef SIGSTKFLT
    handleUnlessIgnored(SIGSTKFLT);
#endif
#ifdef SIGPWR
    handleUnlessIgnored(SIGPWR);
#endif
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        handleUnlessIgnored(signal);
    }
    if (crashesToo) {
        for (const int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) {
            handleUnlessIgnored(signal);
        }
    }
}

void handleForeignPipeSignal() {
    struct sigaction previous {};
    if (sigaction(SIGPIPE, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) {
        return;
    }
    struct sigaction action {};
    action.sa_sigaction = onPipeSignal;
    action.sa_flags = SA_SIGINFO; // no SA_RESTART: as the other handlers
    sigfillset(&action.sa_mask);
    sigaction(SIGPIPE, &action, nullptr);
}

void restoreTermiosOnFatalSignal(const termios& original) {
    restoresTermios = 0;
    originalTermios = original;
    restoresTermios = 1;
}

void restoreScreenOnFatalSignal(int outputFd) {
    screenOutputFd = outputFd;
}

void forgetFatalSignalRestore() {
    restoresTermios = 0;
    screenOutputFd = -1;
}

} // namespace kalm
