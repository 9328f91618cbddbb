#include "terminal/key_reader.h"

#include <memory>
#include <termios.h>
#include <unistd.h>

namespace kalm {

namespace {

struct TerminalInput {
    TerminalKeyDecoder decoder;
    // Keys typed before raw mode went through the terminal's line discipline, which turned
    // their Enter (CR) into LF; these many bytes of the input queue are such keys.
    int cookedBytesLeft = 0;
};

} // namespace

KeyReader terminalKeyReader(const Charset& charset, Milliseconds escapeDelay) {
    const auto input =
        std::make_shared<TerminalInput>(TerminalInput{TerminalKeyDecoder(charset, escapeDelay)});
    KeyReader reader;
    reader.feed = [input](std::span<const std::uint8_t> bytes, Milliseconds now,
                          std::vector<Key>& keys) {
        for (std::uint8_t byte : bytes) {
            if (input->cookedBytesLeft > 0) {
                --input->cookedBytesLeft;
                byte = byte == '\n' ? '\r' : byte;
            }
            input->decoder.feed(byte, now, keys);
        }
    };
    reader.deadline = [input] { return input->decoder.deadline(); };
    reader.expire = [input](Milliseconds now, std::vector<Key>& keys) {
        input->decoder.expire(now, keys);
    };
    reader.finish = [](std::vector<Key>&) {};
    reader.discard = [input] {
        input->decoder.reset();
        tcflush(STDIN_FILENO, TCIFLUSH);
        input->cookedBytesLeft = 0;
    };
    reader.typedAhead = [input](int bytes) { input->cookedBytesLeft = bytes; };
    return reader;
}

KeyReader pipeKeyReader(const Charset& charset) {
    const auto decoder = std::make_shared<PipeKeyDecoder>(charset);
    KeyReader reader;
    reader.feed = [decoder](std::span<const std::uint8_t> bytes, Milliseconds,
                            std::vector<Key>& keys) {
        for (const std::uint8_t byte : bytes) {
            decoder->feed(byte, keys);
        }
    };
    reader.deadline = [] { return std::optional<Milliseconds>(); };
    reader.expire = [](Milliseconds, std::vector<Key>&) {};
    reader.finish = [decoder](std::vector<Key>& keys) { decoder->finish(keys); };
    reader.discard = [] {};
    reader.typedAhead = [](int) {};
    return reader;
}

} // namespace kalm
