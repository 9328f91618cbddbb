#include "terminal/web/web_session.h"

#include "console/program_end.h"
#include "model/fault.h"
#include "terminal/key_reader.h"
#include "terminal/pipe_writer.h"

#include <algorithm>
#include <utility>

namespace kalm {

namespace {

// Unwinds a run that wants a key not typed yet.
struct KeysExhausted {};

// A key source over a fixed list, then the end of the input.
KeySource listedKeys(const std::vector<Key>& keys, std::size_t& next) {
    KeySource source;
    source.nextKey = [&keys, &next]() -> Key {
        return next < keys.size() ? keys[next++] : keyEndOfInput;
    };
    source.discardWaiting = [&keys, &next] { next = keys.size(); };
    return source;
}

constexpr TerminalSize screenSize{screenRows, screenColumns};

} // namespace

std::string runPipeMode(CodePage codePage, const ProgramBody& body,
                        std::span<const std::uint8_t> input) {
    const Charset charset = builtInCharset(codePage);
    PipeKeyReader reader(charset);
    std::vector<Key> keys;
    reader.feed(input, 0, keys);
    reader.finish(keys);

    PipeScreenSink sink(charset);
    std::string out = sink.enter(screenSize);
    std::size_t next = 0;
    Console console;
    console.keys = listedKeys(keys, next);
    console.observer = [&sink, &out](const ScreenState& screen, const ScreenEvent& event) {
        sink.observe(screen, event);
        if (event.change == ScreenChange::OperationDone) {
            out += sink.pending();
            sink.pending().clear();
        }
    };
    setArithmeticMode(console.faults);
    try {
        body(console);
    } catch (const ProgramEnd&) {
    }
    sink.finish(console.screen);
    out += sink.pending();
    out += sink.leave(console.screen);
    return out;
}

KeyedRun::KeyedRun(CodePage codePage, ProgramBody body)
    : body_(std::move(body)), charset_(builtInCharset(codePage)), decoder_(charset_),
      sink_(charset_) {}

std::string KeyedRun::start() {
    std::string out = sink_.enter(screenSize);
    return out + replay();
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
    return replay();
}

std::string KeyedRun::pressBreak() {
    if (finished_) {
        return {};
    }
    decoder_.reset();
    keys_.push_back(keyBreak);
    return replay();
}

std::string KeyedRun::replay() {
    std::string out;
    std::size_t events = 0;
    std::size_t next = 0;
    bool waiting = false; // the run has come to a key not typed yet
    std::size_t eventsAtWait = 0;
    Console console;
    console.keys.nextKey = [this, &next, &waiting, &events, &eventsAtWait]() -> Key {
        if (next < keys_.size()) {
            return keys_[next++];
        }
        waiting = true;
        eventsAtWait = events;
        throw KeysExhausted{};
    };
    console.keys.discardWaiting = [this, &next] { next = keys_.size(); };
    console.observer = [this, &out, &events, &waiting](const ScreenState& screen,
                                                       const ScreenEvent& event) {
        // Past the key wait, only the unwinding reports events, which the next run, going on
        // from there, does not: they are not the program's.
        if (waiting || events++ < eventsShown_) {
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
        body_(console);
    } catch (const KeysExhausted&) {
    } catch (const ProgramEnd&) {
        finished_ = true;
    }
    eventsShown_ = waiting ? eventsAtWait : events;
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
