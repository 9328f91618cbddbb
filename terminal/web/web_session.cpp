#include "terminal/web/web_session.h"

#include "console/program_end.h"
#include "model/fault.h"
#include "terminal/key_reader.h"
#include "terminal/pipe_writer.h"

#include <array>
#include <utility>

namespace kalm {

namespace {

// Unwinds a run that wants a key not typed yet.
struct KeysExhausted {};

constexpr TerminalSize screenSize{screenRows, screenColumns};

// The transcript goes out in blocks of about this size.
constexpr std::size_t pipeBlockBytes = std::size_t{64} * 1024;

} // namespace

bool runPipeMode(CodePage codePage, const ProgramBody& body, const PipeStreams& streams) {
    const Charset charset = builtInCharset(codePage);
    PipeKeyReader reader(charset);
    std::vector<Key> keys;
    std::size_t next = 0;
    bool inputEnded = false;
    bool written = true;
    std::array<std::uint8_t, pipeBlockBytes> bytes{};

    PipeScreenSink sink(charset);
    const auto send = [&sink, &streams, &written] {
        if (written && !sink.pending().empty()) {
            written = streams.write(sink.pending());
        }
        sink.pending().clear();
    };
    Console console;
    console.keys.nextKey = [&]() -> Key {
        while (next == keys.size() && !inputEnded) {
            keys.clear();
            next = 0;
            const std::size_t count = streams.read(bytes);
            if (count == 0) {
                inputEnded = true;
                reader.finish(keys);
            } else {
                reader.feed(std::span(bytes).first(count), 0, keys);
            }
        }
        return next < keys.size() ? keys[next++] : keyEndOfInput;
    };
    console.keys.discardWaiting = [&keys, &next] { next = keys.size(); };
    // An output that takes nothing more ends the program as the break key does.
    console.keys.takeBreakRequest = [&written] { return !written; };
    console.observer = [&sink, &send](const ScreenState& screen, const ScreenEvent& event) {
        sink.observe(screen, event);
        if (event.change == ScreenChange::OperationDone &&
            sink.pending().size() >= pipeBlockBytes) {
            send();
        }
    };
    setArithmeticMode(console.faults);
    try {
        body(console);
    } catch (const ProgramEnd&) {
    }
    sink.finish(console.screen);
    send();
    return written;
}

KeyedRun::KeyedRun(CodePage codePage, std::unique_ptr<ResumableBody> body)
    : body_(std::move(body)), charset_(builtInCharset(codePage)), decoder_(charset_),
      sink_(charset_) {}

std::string KeyedRun::start() {
    std::string out = sink_.enter(screenSize);
    return out + goOn();
}

std::string KeyedRun::type(std::span<const std::uint8_t> bytes) {
    if (finished_) {
        return {};
    }
    // Each event stands apart in time from the next: a sequence is never split across two
    // events, and a lone ESC at the end of one is the Esc key.
    clock_ += longestEscapeDelayMs + 1;
    for (const std::uint8_t byte : bytes) {
        decoder_.feed(byte, clock_, keys_);
    }
    decoder_.expire(clock_ + decoder_.escapeDelay + 1, keys_);
    return goOn();
}

std::string KeyedRun::pressBreak() {
    if (finished_) {
        return {};
    }
    decoder_.reset();
    keys_.push_back(keyBreak);
    return goOn();
}

std::string KeyedRun::goOn() {
    std::string out;
    std::size_t next = 0;
    bool waiting = false; // the run has come to a key not typed yet
    // An event of many keys (a paste) draws only the screen it leaves, as a terminal that
    // cannot keep up shows it: the work of its keys is then the dialogue's alone.
    const bool drawsEndOnly = keys_.size() > 1;
    bool beeped = false;
    Console console = kept_;
    console.keys.nextKey = [this, &next, &waiting, &console]() -> Key {
        if (next < keys_.size()) {
            return keys_[next++];
        }
        waiting = true;
        kept_ = console;
        kept_.keys = {};
        kept_.observer = {};
        body_->keepPlace();
        throw KeysExhausted{};
    };
    console.keys.discardWaiting = [this, &next] { next = keys_.size(); };
    console.observer = [&](const ScreenState& screen, const ScreenEvent& event) {
        // Past the key wait, only the unwinding reports events, which the next run, going on
        // from the wait, does not: they are not the program's.
        if (waiting) {
            return;
        }
        if (drawsEndOnly) {
            beeped = beeped || event.change == ScreenChange::Beep;
            return;
        }
        sink_.observe(screen, event);
        if (event.change == ScreenChange::OperationDone) {
            out += sink_.pending();
            sink_.pending().clear();
        }
    };
    setArithmeticMode(console.faults);
    try {
        body_->run(console);
    } catch (const KeysExhausted&) {
    } catch (const ProgramEnd&) {
        finished_ = true;
    }
    keys_.clear();
    if (drawsEndOnly) {
        out += beeped ? "\a" : "";
        sink_.repaint(console.screen, screenSize);
    }
    out += sink_.pending();
    sink_.pending().clear();
    if (finished_) {
        sink_.finish(console.screen);
        out += sink_.pending();
        out += sink_.leave(console.screen);
    }
    return out;
}

} // namespace kalm
