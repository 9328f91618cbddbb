/*
 * Checks the magic number to learn the byte order, then takes the string count and the offsets of
 * two parallel tables from the header. Entry i of one table is an original and entry i of the
 * other its translation, and each pair goes into the map as copies, so the result does not depend
 * on the input bytes. Every read is checked against the size, and one that falls outside fails the
 * whole catalogue.
 */
#include "antenna/message_catalogue.h"

#include <cstdint>

namespace kalm::antenna {

namespace {

// The file begins with the magic number, in the byte order of the machine that wrote it.
constexpr std::uint32_t magic = 0x950412DEU;
constexpr std::uint32_t bigEndianMagic = 0xDE120495U;

struct Reader {
    std::span<const unsigned char> bytes;
    bool bigEndian = false;

    // The 32-bit word at offset, or nothing past the end.
    std::optional<std::uint32_t> word(std::size_t offset) const {
        // Subtracting after the first test avoids offset + 4, which could wrap around.
        if (offset > bytes.size() || bytes.size() - offset < 4) {
            return std::nullopt;
        }
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const std::size_t at = bigEndian ? offset + static_cast<std::size_t>(i)
                                             : offset + 3 - static_cast<std::size_t>(i);
            value = (value << 8U) | bytes[at];
        }
        return value;
    }

    // The string of table entry index: its length, then its offset; NUL-terminated in the file.
    std::optional<std::string> string(std::uint32_t table, std::uint32_t index) const {
        const std::size_t entry = std::size_t{table} + std::size_t{index} * 8;
        const auto length = word(entry);
        const auto offset = word(entry + 4);
        // With <= one byte must remain after the string, for its NUL.
        if (!length || !offset || *offset > bytes.size() || bytes.size() - *offset <= *length) {
            return std::nullopt;
        }
        const auto* begin = reinterpret_cast<const char*>(bytes.data() + *offset);
        return std::string(begin, *length);
    }
};

} // namespace

Outcome<MessageCatalogue> readMessageCatalogue(std::span<const unsigned char> bytes) {
    Reader reader{bytes};
    const auto first = reader.word(0);
    // word(0) is read as little-endian, so a big-endian file shows its magic number reversed. With
    // fewer than four bytes `first` is empty, equals neither constant, and ends in the failure
    // below.
    if (first == bigEndianMagic) {
        reader.bigEndian = true;
    } else if (first != magic) {
        return failure(std::string("not a message catalogue (no .mo magic number)"));
    }
    const auto count = reader.word(8);
    const auto originals = reader.word(12);
    const auto translations = reader.word(16);
    if (!count || !originals || !translations) {
        return failure(std::string("the message catalogue is cut short"));
    }
    MessageCatalogue catalogue;
    for (std::uint32_t i = 0; i < *count; ++i) {
        auto original = reader.string(*originals, i);
        auto translation = reader.string(*translations, i);
        if (!original || !translation) {
            return failure(std::string("the message catalogue is cut short"));
        }
        if (!original->empty()) {
            catalogue.emplace(std::move(*original), std::move(*translation));
        }
    }
    return catalogue;
}

} // namespace kalm::antenna
