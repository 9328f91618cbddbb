#pragma once
// The program's key reader, chosen once at start: a terminal's (escape sequences, time, keys
// typed before raw mode) or a pipe's (bytes are keys, line ends are Enter).

#include "terminal/key_decoder.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace kalm {

struct KeyReader {
    // Decodes bytes read at `now`, pushing the keys they complete.
    std::function<void(std::span<const std::uint8_t>, Milliseconds now, std::vector<Key>&)> feed;
    // When an unfinished sequence must be settled if no byte comes first.
    std::function<std::optional<Milliseconds>()> deadline;
    std::function<void(Milliseconds now, std::vector<Key>&)> expire;
    // The input has ended.
    std::function<void(std::vector<Key>&)> finish;
    // Drops what is typed ahead, decoded or not.
    std::function<void()> discard;
    // The next `bytes` bytes went through the line discipline before raw mode.
    std::function<void(int bytes)> typedAhead;
};

// Keys from a terminal on standard input, an unfinished sequence settled after escapeDelay;
// discard also flushes the terminal's input queue.
KeyReader terminalKeyReader(const Charset& charset, Milliseconds escapeDelay);
KeyReader pipeKeyReader(const Charset& charset);

} // namespace kalm
