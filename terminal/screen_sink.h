#pragma once
// Where the screen model goes, chosen once at start: a terminal (escape sequences, drawn from
// the model) or a pipe (rows as lines of text). The sink collects bytes; the back end sends
// them at an OperationDone when the sink says they are due, and always before it waits for a
// key.

#include "console/screen.h"
#include "terminal/pipe_writer.h"
#include "terminal/terminal_output.h"

#include <functional>
#include <string>

namespace kalm {

struct ScreenSink {
    // The bytes that set the output up, and those that put it back at the end.
    std::function<std::string(TerminalSize)> enter;
    std::function<std::string(const ScreenState&)> leave;
    std::function<void(const ScreenState&, const ScreenEvent&)> observe;
    // Draws the whole model again (after a resize or a resume), at the given size.
    std::function<void(const ScreenState&, TerminalSize)> repaint;
    // What is still to be written when the program ends.
    std::function<void(const ScreenState&)> finish;
    // The bytes collected and not yet sent.
    std::function<std::string&()> pending;
    // Whether they go at the end of this operation rather than before the next wait for a key.
    std::function<bool()> due;
};

ScreenSink terminalScreenSink(const Charset& charset);
ScreenSink pipeScreenSink(const Charset& charset);

} // namespace kalm
