#pragma once
// Where the screen model goes, chosen once at start: a terminal (escape sequences, drawn from
// the model) or a pipe (rows as lines of text). The sink collects bytes; the back end sends
// them at an OperationDone when the sink says they are due, and always before it waits for a
// key.

#include "console/screen.h"
#include "terminal/pipe_writer.h"
#include "terminal/terminal_output.h"

#include <memory>
#include <string>

namespace kalm {

class ScreenSink {
public:
    ScreenSink() = default;
    ScreenSink(const ScreenSink&) = delete;
    ScreenSink& operator=(const ScreenSink&) = delete;
    virtual ~ScreenSink() = default;

    // The bytes that set the output up, and those that put it back at the end.
    virtual std::string enter(TerminalSize size) = 0;
    virtual std::string leave(const ScreenState& screen) = 0;
    virtual void observe(const ScreenState& screen, const ScreenEvent& event) = 0;
    // Draws the whole model again (after a resize or a resume), at the given size.
    virtual void repaint(const ScreenState& screen, TerminalSize size) = 0;
    // What is still to be written when the program ends.
    virtual void finish(const ScreenState& screen) = 0;
    // The bytes collected and not yet sent.
    virtual std::string& pending() = 0;
    // Whether they go at the end of this operation rather than before the next wait for a key.
    virtual bool due() const = 0;
};

// The charset must outlive the sink.
class TerminalScreenSink final : public ScreenSink {
public:
    explicit TerminalScreenSink(const Charset& charset) : renderer_(charset, TerminalSize{}) {}

    std::string enter(TerminalSize size) override;
    std::string leave(const ScreenState& screen) override;
    void observe(const ScreenState& screen, const ScreenEvent& event) override;
    void repaint(const ScreenState& screen, TerminalSize size) override;
    void finish(const ScreenState& screen) override;
    std::string& pending() override { return renderer_.out; }
    bool due() const override { return true; } // one write per operation

private:
    TerminalRenderer renderer_;
    bool ended_ = false; // set once the program ends; a suspend leaves the terminal too
};

class PipeScreenSink final : public ScreenSink {
public:
    explicit PipeScreenSink(const Charset& charset) : writer_(charset) {}

    std::string enter(TerminalSize) override { return {}; }
    std::string leave(const ScreenState&) override { return {}; }
    void observe(const ScreenState& screen, const ScreenEvent& event) override;
    void repaint(const ScreenState&, TerminalSize) override {}
    void finish(const ScreenState& screen) override;
    std::string& pending() override { return writer_.out; }
    bool due() const override { return pipeOutputDue(writer_); }

private:
    PipeWriter writer_;
};

// A terminal's sink or a pipe's.
std::unique_ptr<ScreenSink> makeScreenSink(bool terminal, const Charset& charset);

} // namespace kalm
