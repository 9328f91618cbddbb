// The session loop of the POSIX back end: raw mode, the key wait, the writes (one per console
// operation on a terminal, one per wait for a key on a pipe) and acting on the signals that
// the handlers noted. The escape sequences themselves are listed in terminal_output.cpp.

#include "terminal/terminal.h"

#include "terminal/key_decoder.h"
#include "terminal/key_reader.h"
#include "terminal/posix/bounded_write.h"
#include "terminal/posix/environment.h"
#include "terminal/posix/fatal_signals.h"
#include "terminal/posix/signals.h"
#include "terminal/posix/terminal_key_reader.h"
#include "terminal/program_body.h"
#include "terminal/screen_sink.h"
#include "terminal/terminal_output.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <poll.h>
#include <span>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace kalm {
namespace {

// How long the end (or a suspend) waits for a terminal to take its settings back before it
// gives up on them: the break must end the program at once even when the terminal has
// stopped reading.
constexpr Milliseconds restoreWaitMs = 50;

TerminalSize querySize() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
        return {};
    }
    return {size.ws_row, size.ws_col};
}

struct Session {
    Charset charset;
    bool inputIsTerminal;
    bool outputIsTerminal;
    Console console;
    std::unique_ptr<KeyReader> keys;  // chosen once, for a terminal or a pipe
    std::unique_ptr<ScreenSink> sink; // likewise
    std::vector<Key> waiting;         // decoded keys not yet taken
    std::size_t nextWaiting = 0;
    bool endOfInput = false;
    bool outputBroken = false;
    int outputFd = STDOUT_FILENO; // a terminal's own non-blocking description, when it opens
    bool outputCut = false;       // output given up on, maybe within an escape sequence
    std::optional<Milliseconds> giveUpAt; // while leaving: the output waits no longer
    termios original{};
    bool haveOriginal = false;
    // Every change made to the terminal pushes what undoes it; leaving runs them backwards.
    std::vector<std::function<void()>> undo;

    Session(Charset table, bool input, bool output, Milliseconds escapeDelay)
        : charset(std::move(table)), inputIsTerminal(input), outputIsTerminal(output),
          keys(input ? std::unique_ptr<KeyReader>(
                           std::make_unique<TerminalKeyReader>(charset, escapeDelay))
                     : std::make_unique<PipeKeyReader>(charset)),
          sink(makeScreenSink(output, charset)) {}
};

Session* activeSession = nullptr;

void send(Session& s, std::string& bytes) {
    if (!bytes.empty() && !s.outputBroken) {
        switch (writeAll(s.outputFd, bytes, s.giveUpAt, notingSignals(), breakNoted)) {
        case WriteResult::Written:
            break;
        case WriteResult::Failed:
            // Nobody reads the output any more (a closed pipe, a hung-up terminal): end the
            // program as the break key does.
            s.outputBroken = true;
            requestBreak();
            break;
        case WriteResult::GaveUp:
            // The program ends (on the break, or the end's wait ran out); a pipe gets nothing
            // more, as it may never drain, while a terminal still gets its settings back if it
            // takes them soon enough.
            s.outputBroken = !s.outputIsTerminal;
            s.outputCut = true;
            break;
        }
    }
    bytes.clear();
}

termios rawMode(const termios& original) {
    termios raw = original;
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP);
    // ISIG stays for the interrupt (the break key) and suspend keys.
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
    // The interrupt and suspend keys flush nothing: output already sent still reaches the
    // screen, and input the poll saw is still there for the read that follows it. Keys typed
    // ahead of a break are dropped by the program itself.
    raw.c_lflag |= NOFLSH;
    raw.c_cc[VQUIT] = _POSIX_VDISABLE; // Ctrl+\ is the character 28
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return raw;
}

// Raw mode from the settings found at start; whatever is already queued was typed ahead.
void enterRawMode(Session& s) {
    const termios raw = rawMode(s.original);
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    int queued = 0;
    s.keys->typedAhead(ioctl(STDIN_FILENO, FIONREAD, &queued) == 0 ? queued : 0);
}

void enterTerminal(Session& s) {
    if (s.inputIsTerminal) {
        if (!s.haveOriginal) {
            s.haveOriginal = tcgetattr(STDIN_FILENO, &s.original) == 0;
        }
        if (s.haveOriginal) {
            restoreTermiosOnFatalSignal(s.original);
            enterRawMode(s);
            // Raw mode leaves the output flags alone, so nothing queued depends on the
            // switch; waiting for the output to drain would only hang on a terminal that has
            // stopped reading.
            s.undo.push_back([&s] { tcsetattr(STDIN_FILENO, TCSANOW, &s.original); });
        }
    }
    if (s.outputIsTerminal) {
        restoreScreenOnFatalSignal(s.outputFd);
        std::string setup = s.sink->enter(querySize());
        send(s, setup);
        s.undo.push_back([&s] {
            // CAN ends a sequence that output given up on may have cut short.
            std::string restore;
            if (s.outputCut) {
                restore += '\x18';
            }
            restore += s.sink->leave(s.console.screen);
            send(s, restore);
            s.outputCut = false; // a resume repaints the whole screen
        });
    }
}

void leaveTerminal(Session& s) {
    if (s.outputIsTerminal) {
        s.giveUpAt = monotonicNow() + restoreWaitMs;
    }
    send(s, s.sink->pending());
    while (!s.undo.empty()) {
        const std::function<void()> action = std::move(s.undo.back());
        s.undo.pop_back();
        action();
    }
    s.giveUpAt.reset();
    forgetFatalSignalRestore();
}

void leaveAtExit() {
    if (activeSession != nullptr) {
        leaveTerminal(*activeSession);
    }
}

void repaint(Session& s) {
    s.sink->repaint(s.console.screen, querySize());
    send(s, s.sink->pending());
}

// Acts on the signals that the handlers noted: suspend, resume, resize.
void service(Session& s) {
    if (takeSuspendRequest()) {
        leaveTerminal(s);
        stopUntilContinued();
        enterTerminal(s);
        repaint(s);
    }
    // Stopped and continued from outside: the shell may have reset the modes.
    if (takeContinuation()) {
        if (s.inputIsTerminal && s.haveOriginal) {
            enterRawMode(s);
        }
        repaint(s);
    }
    if (takeResizeRequest()) {
        repaint(s);
    }
}

// Waits for input; a signal noted just before the wait is never missed.
Wait waitForInput(std::optional<Milliseconds> timeoutMs) {
    return waitFor(STDIN_FILENO, POLLIN, timeoutMs, notingSignals(), signalNoted);
}

Key nextKey(Session& s) {
    for (;;) {
        if (s.nextWaiting < s.waiting.size()) {
            return s.waiting[s.nextWaiting++];
        }
        s.waiting.clear();
        s.nextWaiting = 0;
        service(s);
        if (takeBreak()) {
            return keyBreak;
        }
        if (s.endOfInput) {
            return keyEndOfInput;
        }
        std::optional<Milliseconds> timeout;
        if (const auto deadline = s.keys->deadline()) {
            timeout = std::max<Milliseconds>(0, *deadline - monotonicNow());
        }
        send(s, s.sink->pending()); // nothing complete waits in our buffer while we wait
        const Wait wait = waitForInput(timeout);
        if (wait == Wait::Interrupted) {
            continue;
        }
        if (wait == Wait::TimedOut) {
            s.keys->expire(monotonicNow(), s.waiting);
            continue;
        }
        unsigned char bytes[4096];
        const ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
        if (count < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (count <= 0) {
            s.endOfInput = true;
            s.keys->finish(s.waiting);
            continue;
        }
        s.keys->feed(std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(count)),
                     monotonicNow(), s.waiting);
    }
}

void discardWaiting(Session& s) {
    s.waiting.clear();
    s.nextWaiting = 0;
    s.keys->discard();
}

void observe(Session& s, const ScreenState& screen, const ScreenEvent& event) {
    s.sink->observe(screen, event);
    if (event.change == ScreenChange::OperationDone) {
        if (s.sink->due()) {
            send(s, s.sink->pending());
        }
        service(s);
    }
}

} // namespace

int runConsoleProgram(CodePage codePage, const std::function<void(Console&)>& body) {
    const bool inputIsTerminal = isatty(STDIN_FILENO) == 1;
    const std::optional<Milliseconds> escapeDelay = escapeDelayFromEnvironment(inputIsTerminal);
    if (!escapeDelay) {
        return environmentRefused;
    }
    Session session(localCharset(codePage), inputIsTerminal, isatty(STDOUT_FILENO) == 1,
                    *escapeDelay);
    Session& s = session;

    handleProgramSignals(s.inputIsTerminal, s.outputIsTerminal);
    if (s.outputIsTerminal) {
        if (const int own = openOwnTerminalOutput(); own >= 0) {
            s.outputFd = own;
        }
    }

    activeSession = &s;
    static const bool atExitRegistered = std::atexit(leaveAtExit) == 0;
    (void)atExitRegistered;
    enterTerminal(s);

    s.console.keys.nextKey = [&s] { return nextKey(s); };
    s.console.keys.discardWaiting = [&s] { discardWaiting(s); };
    s.console.keys.takeBreakRequest = takeBreak;
    s.console.observer = [&s](const ScreenState& screen, const ScreenEvent& event) {
        observe(s, screen, event);
    };

    const BodyOutcome outcome = runBody(s.console, body);

    s.sink->finish(s.console.screen);
    leaveTerminal(s);
    activeSession = nullptr;
    if (s.outputFd != STDOUT_FILENO) {
        close(s.outputFd);
    }
    return reportOutcome(outcome, programName());
}

} // namespace kalm
