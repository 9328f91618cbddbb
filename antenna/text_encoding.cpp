/*
 * Decides whether bytes are well-formed UTF-8 and, when they are not, reads them as code page
 * 1251. One walk over the characters, utf8Prefix, serves both the yes-or-no check and callers that
 * read in blocks and need to know where the last whole character ends.
 */
#include "antenna/text_encoding.h"
#include "antenna/translation.h"

#include <fmt/format.h>

namespace kalm::antenna {

namespace {

// The bytes of the character `lead` begins, and the range its second byte must lie in (which
// excludes overlong forms, surrogates and code points beyond U+10FFFF); 0: not a lead byte.
struct LeadByte {
    std::size_t length = 0;
    unsigned char low = 0x80U;
    unsigned char high = 0xBFU;
};

// E0 80 80 is refused at its second byte, as E0 asks for A0 or more; ED A0 80, a surrogate, fails
// because ED allows 9F at most. A continuation byte in lead position gets length 0.
LeadByte leadOf(unsigned char lead) {
    if (lead < 0x80U) {
        return {1};
    }
    if (lead >= 0xC2U && lead <= 0xDFU) {
        return {2};
    }
    if (lead >= 0xE0U && lead <= 0xEFU) {
        return {
            3,
            lead == 0xE0U ? static_cast<unsigned char>(0xA0U) : static_cast<unsigned char>(0x80U),
            lead == 0xEDU ? static_cast<unsigned char>(0x9FU) : static_cast<unsigned char>(0xBFU)};
    }
    if (lead >= 0xF0U && lead <= 0xF4U) {
        return {
            4,
            lead == 0xF0U ? static_cast<unsigned char>(0x90U) : static_cast<unsigned char>(0x80U),
            lead == 0xF4U ? static_cast<unsigned char>(0x8FU) : static_cast<unsigned char>(0xBFU)};
    }
    return {};
}

} // namespace

Utf8Prefix utf8Prefix(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const LeadByte lead = leadOf(static_cast<unsigned char>(bytes[i]));
        if (lead.length == 0) {
            return {i, false};
        }
        for (std::size_t k = 1; k < lead.length; ++k) {
            // Bytes are tested in order, so a cut is told from an error: "a" E2 82 gives length 1
            // with cutOff, "a" E2 41 gives length 1 without it.
            if (i + k == bytes.size()) {
                return {i, true};
            }
            const auto byte = static_cast<unsigned char>(bytes[i + k]);
            const bool fits =
                k == 1 ? byte >= lead.low && byte <= lead.high : byte >= 0x80U && byte <= 0xBFU;
            if (!fits) {
                return {i, false};
            }
        }
        i += lead.length;
    }
    return {i, false};
}

bool isUtf8(std::string_view bytes) {
    // A cut-off last character also makes the prefix shorter, so it counts as not UTF-8; empty
    // text passes.
    return utf8Prefix(bytes).length == bytes.size();
}

std::string unknownEncoding(const std::string& encoding) {
    return fmt::format(fmt::runtime(tr("the encoding \"{}\" is not known here (expected a name "
                                       "such as cp1251, koi8-r or iso-8859-5)")),
                       encoding);
}

std::optional<std::string> utf8FromCp1251(std::string_view bytes) {
    auto converter = converterFrom("CP1251");
    if (!converter) {
        return std::nullopt;
    }
    std::string text;
    // A Cyrillic letter grows from one byte to two; for the few signs that take three the string
    // grows by itself.
    text.reserve(bytes.size() * 2);
    if (!(*converter)->convert(bytes, true, text)) {
        return std::nullopt;
    }
    return text;
}

std::optional<std::string> utf8Text(std::string_view bytes) {
    if (isUtf8(bytes)) {
        if (bytes.substr(0, utf8ByteOrderMark.size()) == utf8ByteOrderMark) {
            bytes.remove_prefix(utf8ByteOrderMark.size());
        }
        return std::string(bytes);
    }
    return utf8FromCp1251(bytes);
}

} // namespace kalm::antenna
