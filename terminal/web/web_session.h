#pragma once
// The browser back end: the dialogue driven by keys that arrive one event at a time, with no
// thread to block in a key wait, and the pipe mode of the programs for a runner without a
// terminal.
//
// Where the program would wait for a key that has not come, a KeyedRun's run unwinds, keeping
// the console as it stood and asking the program to keep its place; the next input event runs
// the program on from there with the new keys. A key's cost does not grow with the session.
// For an event of one key the terminal gets exactly the escape sequences the native program
// writes; an event of many keys (a paste) draws only the screen it leaves.

#include "console/console.h"
#include "terminal/code_page.h"
#include "terminal/key_decoder.h"
#include "terminal/screen_sink.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kalm {

// The program: runs the dialogue on the console until the program ends.
using ProgramBody = std::function<void(Console&)>;

// Where the program in pipe mode reads its keys and writes its screen.
struct PipeStreams {
    // Fills the start of the buffer; returns how many bytes it filled, 0 at the end.
    std::function<std::size_t(std::span<std::uint8_t>)> read;
    // Takes the next piece of the transcript; false when it cannot be written.
    std::function<bool(std::string_view)> write;
};

// The program in pipe mode: the keys as a pipe gives them, read as the program needs them, and
// the screen as lines of text (UTF-8), written as they are made, as the native program writes
// them with both sides piped in the C locale. False when a write failed (the program then
// ended as at the break key).
bool runPipeMode(CodePage codePage, const ProgramBody& body, const PipeStreams& streams);

// A program that can go on from a key wait in a new run.
class ResumableBody {
public:
    ResumableBody() = default;
    ResumableBody(const ResumableBody&) = delete;
    ResumableBody& operator=(const ResumableBody&) = delete;
    virtual ~ResumableBody() = default;
    // Runs the program: from its start the first time, then from the place kept last, on the
    // console as it stood there.
    virtual void run(Console& console) = 0;
    // Called at a key wait that has no key: the next run goes on from this place.
    virtual void keepPlace() = 0;
};

class KeyedRun {
public:
    KeyedRun(CodePage codePage, std::unique_ptr<ResumableBody> body);

    // The bytes that set the terminal up and draw the dialogue up to its first key wait.
    std::string start();
    // Bytes typed on the terminal (UTF-8, escape sequences for special keys), each call one
    // input event: an ESC that ends it is the Esc key. Returns the bytes to write.
    std::string type(std::span<const std::uint8_t> bytes);
    // The break key. Returns the bytes to write.
    std::string pressBreak();
    bool finished() const { return finished_; }

private:
    std::string goOn();

    std::unique_ptr<ResumableBody> body_;
    Charset charset_;
    TerminalKeyDecoder decoder_;
    TerminalScreenSink sink_;
    std::vector<Key> keys_; // typed since the last key wait
    Console kept_;          // the console at the last key wait: screen, line, faults
    bool finished_ = false;
    Milliseconds clock_ = 0;
};

} // namespace kalm
