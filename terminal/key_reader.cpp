/*
 * Passes a pipe's bytes to its decoder in order, ignoring the read time.
 */
#include "terminal/key_reader.h"

namespace kalm {

void PipeKeyReader::feed(std::span<const std::uint8_t> bytes, Milliseconds,
                         std::vector<Key>& keys) {
    for (const std::uint8_t byte : bytes) {
        decoder_.feed(byte, keys);
    }
}

} // namespace kalm
