#pragma once
// Text in UTF-8, the one encoding kalm works in: checked as it is, or converted from another
// encoding named as iconv names them ("cp1251", "ISO-8859-5"), block by block.

#include "antenna/outcome.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kalm::antenna {

// How much of `bytes`, from its start, is whole UTF-8 characters; `cutOff`: the rest is the
// beginning of a character that the end of `bytes` cuts off, not a byte that is not UTF-8.
struct Utf8Prefix {
    std::size_t length = 0;
    bool cutOff = false;
};

Utf8Prefix utf8Prefix(std::string_view bytes);

bool isUtf8(std::string_view bytes);

// The UTF-8 byte-order mark, which a file may begin with and which is not part of its text.
inline constexpr std::string_view utf8ByteOrderMark = "\xEF\xBB\xBF";

class EncodingConverter {
public:
    EncodingConverter() = default;
    EncodingConverter(const EncodingConverter&) = delete;
    EncodingConverter& operator=(const EncodingConverter&) = delete;
    virtual ~EncodingConverter() = default;

    // Appends `bytes`, converted, to `out`; a character that the end of `bytes` cuts off waits
    // for the next call, unless `last`. Fails with the first byte that is not of the encoding,
    // after appending the text before it.
    virtual Outcome<void, char> convert(std::string_view bytes, bool last, std::string& out) = 0;
};

// A converter to UTF-8; fails, naming it, for an encoding the system does not know.
Outcome<std::unique_ptr<EncodingConverter>> converterFrom(const std::string& encoding);

// The message of that failure, the same on every system.
std::string unknownEncoding(const std::string& encoding);

// `bytes` in UTF-8, or nothing if the conversion fails.
std::optional<std::string> utf8FromCp1251(std::string_view bytes);

// `bytes` as they are if they are UTF-8 (a byte-order mark dropped), else converted from
// code page 1251: the files of the Russian edition of a Windows program.
std::optional<std::string> utf8Text(std::string_view bytes);

} // namespace kalm::antenna
