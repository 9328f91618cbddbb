/*
 * Feeds input bytes to the decoder, mapping LF back to CR while the typed-ahead count lasts.
 */
#include "terminal/posix/terminal_key_reader.h"

#include <termios.h>
#include <unistd.h>

namespace kalm {

void TerminalKeyReader::feed(std::span<const std::uint8_t> bytes, Milliseconds now,
                             std::vector<Key>& keys) {
    for (std::uint8_t byte : bytes) {
        if (cookedBytesLeft_ > 0) {
            --cookedBytesLeft_;
            byte = byte == '\n' ? '\r' : byte;
        }
        decoder_.feed(byte, now, keys);
    }
}

void TerminalKeyReader::discard() {
    decoder_.reset();
    tcflush(STDIN_FILENO, TCIFLUSH);
    // The flush dropped those bytes; a leftover count would alter a later LF.
    cookedBytesLeft_ = 0;
}

} // namespace kalm
