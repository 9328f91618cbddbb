#include "terminal/screen_sink.h"

#include <memory>

namespace kalm {

ScreenSink terminalScreenSink(const Charset& charset) {
    const auto renderer = std::make_shared<TerminalRenderer>(charset, TerminalSize{});
    ScreenSink sink;
    sink.enter = [renderer](TerminalSize size) {
        renderer->size = size;
        renderer->row = 0; // the region setting homes the cursor on some terminals only
        renderer->column = 0;
        renderer->cursorVisible = false;
        return terminalSetupBytes(size);
    };
    // Set once the program ends; a suspend leaves the terminal too, but comes back.
    const auto ended = std::make_shared<bool>(false);
    sink.leave = [renderer, ended](const ScreenState& screen) {
        std::string bytes = terminalRestoreBytes(screen, renderer->size);
        // The shell's prompt must not land beside a fault report or an unfinished answer.
        if (*ended && (screen.cursorColumn != 1 || screen.wrapPending)) {
            bytes += "\r\n";
        }
        return bytes;
    };
    sink.observe = [renderer](const ScreenState& screen, const ScreenEvent& event) {
        renderEvent(*renderer, screen, event);
    };
    sink.repaint = [renderer](const ScreenState& screen, TerminalSize size) {
        renderer->size = size;
        repaintTerminal(*renderer, screen);
    };
    sink.finish = [ended](const ScreenState&) { *ended = true; };
    sink.pending = [renderer]() -> std::string& { return renderer->out; };
    sink.due = [] { return true; }; // one write per operation
    return sink;
}

ScreenSink pipeScreenSink(const Charset& charset) {
    const auto writer = std::make_shared<PipeWriter>(charset);
    ScreenSink sink;
    sink.enter = [](TerminalSize) { return std::string(); };
    sink.leave = [](const ScreenState&) { return std::string(); };
    sink.observe = [writer](const ScreenState& screen, const ScreenEvent& event) {
        pipeEvent(*writer, screen, event);
    };
    sink.repaint = [](const ScreenState&, TerminalSize) {};
    sink.finish = [writer](const ScreenState& screen) { finishPipeOutput(*writer, screen); };
    sink.pending = [writer]() -> std::string& { return writer->out; };
    sink.due = [writer] { return pipeOutputDue(*writer); };
    return sink;
}

} // namespace kalm
