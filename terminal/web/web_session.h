#pragma once
// The browser back end: the dialogue driven by keys that arrive one event at a time, with no
// thread to block in a key wait, and the pipe mode of the programs for a runner without a
// terminal.
//
// The dialogue is a pure function of its keys. A KeyedRun runs it from the start on every key
// typed so far; where it would wait for a key that has not come, the run unwinds. The screen
// events of a run repeat those of the run before it, so only the events past that point reach
// the renderer: the terminal gets exactly the escape sequences the native program writes.

#include "console/console.h"
#include "terminal/code_page.h"
#include "terminal/key_decoder.h"
#include "terminal/screen_sink.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kalm {

// The program: runs the dialogue on the console until the program ends.
using ProgramBody = std::function<void(Console&)>;

// The program in pipe mode: the keys from `input` as a pipe gives them, the screen as lines of
// text (UTF-8), as the native program writes them with both sides piped in the C locale.
std::string runPipeMode(CodePage codePage, const ProgramBody& body,
                        std::span<const std::uint8_t> input);

class KeyedRun {
public:
    KeyedRun(CodePage codePage, ProgramBody body);

    // The bytes that set the terminal up and draw the dialogue up to its first key wait.
    std::string start();
    // Bytes typed on the terminal (UTF-8, escape sequences for special keys), each call one
    // input event: an ESC that ends it is the Esc key. Returns the bytes to write.
    std::string type(std::span<const std::uint8_t> bytes);
    // The break key. Returns the bytes to write.
    std::string pressBreak();
    bool finished() const { return finished_; }

private:
    std::string replay();

    ProgramBody body_;
    Charset charset_;
    TerminalKeyDecoder decoder_;
    TerminalScreenSink sink_;
    std::vector<Key> keys_;
    std::size_t eventsShown_ = 0;
    bool finished_ = false;
    Milliseconds clock_ = 0;
};

} // namespace kalm
