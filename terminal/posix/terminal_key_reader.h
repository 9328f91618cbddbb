#pragma once
// Keys from a terminal on standard input, an unfinished sequence settled after the escape
// delay; discard also flushes the terminal's input queue.

#include "terminal/key_reader.h"

namespace kalm {

// The charset must outlive the reader.
class TerminalKeyReader final : public KeyReader {
public:
    TerminalKeyReader(const Charset& charset, Milliseconds escapeDelay)
        : decoder_(charset, escapeDelay) {}

    void feed(std::span<const std::uint8_t> bytes, Milliseconds now,
              std::vector<Key>& keys) override;
    std::optional<Milliseconds> deadline() const override { return decoder_.deadline(); }
    void expire(Milliseconds now, std::vector<Key>& keys) override { decoder_.expire(now, keys); }
    void finish(std::vector<Key>&) override {}
    void discard() override;
    void typedAhead(int bytes) override { cookedBytesLeft_ = bytes; }

private:
    TerminalKeyDecoder decoder_;
    // Keys typed before raw mode went through the terminal's line discipline, which turned
    // their Enter (CR) into LF; these many bytes of the input queue are such keys.
    int cookedBytesLeft_ = 0;
};

} // namespace kalm
