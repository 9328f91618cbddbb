#pragma once
// The program's key reader, chosen once at start: a terminal's (escape sequences, time, keys
// typed before raw mode; posix/terminal_key_reader.h) or a pipe's (bytes are keys, line ends
// are Enter).

#include "terminal/key_decoder.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kalm {

class KeyReader {
public:
    KeyReader() = default;
    KeyReader(const KeyReader&) = delete;
    KeyReader& operator=(const KeyReader&) = delete;
    virtual ~KeyReader() = default;

    // Decodes bytes read at `now`, pushing the keys they complete.
    virtual void feed(std::span<const std::uint8_t> bytes, Milliseconds now,
                      std::vector<Key>& keys) = 0;
    // When an unfinished sequence must be settled if no byte comes first.
    virtual std::optional<Milliseconds> deadline() const = 0;
    virtual void expire(Milliseconds now, std::vector<Key>& keys) = 0;
    // The input has ended.
    virtual void finish(std::vector<Key>& keys) = 0;
    // Drops what is typed ahead, decoded or not.
    virtual void discard() = 0;
    // The next `bytes` bytes went through the line discipline before raw mode.
    virtual void typedAhead(int bytes) = 0;
};

// The charset must outlive the reader.
class PipeKeyReader final : public KeyReader {
public:
    explicit PipeKeyReader(const Charset& charset) : decoder_(charset) {}

    void feed(std::span<const std::uint8_t> bytes, Milliseconds now,
              std::vector<Key>& keys) override;
    std::optional<Milliseconds> deadline() const override { return std::nullopt; }
    void expire(Milliseconds, std::vector<Key>&) override {}
    void finish(std::vector<Key>& keys) override { decoder_.finish(keys); }
    void discard() override {}
    void typedAhead(int) override {}

private:
    PipeKeyDecoder decoder_;
};

} // namespace kalm
