/*
 * Puts the terminal renderer and the pipe writer behind one interface: events append bytes to the
 * buffer that pending() exposes, while enter and leave return theirs directly, so the caller must
 * send the pending bytes before those of leave.
 */
#include "terminal/screen_sink.h"

namespace kalm {

std::string TerminalScreenSink::enter(TerminalSize size) {
    renderer_.size = size;
    renderer_.row = 0; // the region setting homes the cursor on some terminals only
    renderer_.column = 0;
    // The setup bytes hide the cursor; with this flag cleared, the next sync shows it again if the
    // model does.
    renderer_.cursorVisible = false;
    return terminalSetupBytes(size);
}

std::string TerminalScreenSink::leave(const ScreenState& screen) {
    std::string bytes = terminalRestoreBytes(screen, renderer_.size);
    // The shell's prompt must not land beside a fault report or an unfinished answer.
    if (ended_ && (screen.cursorColumn != 1 || screen.wrapPending)) {
        bytes += "\r\n";
    }
    return bytes;
}

void TerminalScreenSink::observe(const ScreenState& screen, const ScreenEvent& event) {
    renderEvent(renderer_, screen, event);
}

void TerminalScreenSink::repaint(const ScreenState& screen, TerminalSize size) {
    renderer_.size = size;
    repaintTerminal(renderer_, screen);
}

void TerminalScreenSink::finish(const ScreenState&) {
    // Only records the end: leave, called afterwards, adds the line break if one is needed.
    ended_ = true;
}

void PipeScreenSink::observe(const ScreenState& screen, const ScreenEvent& event) {
    pipeEvent(writer_, screen, event);
}

void PipeScreenSink::finish(const ScreenState& screen) {
    finishPipeOutput(writer_, screen);
}

std::unique_ptr<ScreenSink> makeScreenSink(bool terminal, const Charset& charset) {
    if (terminal) {
        return std::make_unique<TerminalScreenSink>(charset);
    }
    return std::make_unique<PipeScreenSink>(charset);
}

} // namespace kalm
