#pragma once
// The text of a file saved by the Russian edition of a Windows program: code page 1251, which
// is told from UTF-8 by its bytes.

#include <optional>
#include <string>
#include <string_view>

namespace kalm::antenna {

bool isUtf8(std::string_view bytes);

// `bytes` in UTF-8, or nothing if the conversion fails.
std::optional<std::string> utf8FromCp1251(std::string_view bytes);

// `bytes` as they are if they are UTF-8 (a byte-order mark dropped), else converted from
// code page 1251.
std::optional<std::string> utf8Text(std::string_view bytes);

} // namespace kalm::antenna
