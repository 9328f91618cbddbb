#pragma once
// The messages of a compiled gettext catalogue (a .mo file, as msgfmt writes it): each
// original with its translation. The Windows build, which has no gettext, reads its catalogue
// with this.

#include "antenna/outcome.h"

#include <span>
#include <string>
#include <unordered_map>

namespace kalm::antenna {

using MessageCatalogue = std::unordered_map<std::string, std::string>;

// The catalogue's messages, its header (the translation of "") left out; or what is wrong
// with the bytes.
Outcome<MessageCatalogue> readMessageCatalogue(std::span<const unsigned char> bytes);

} // namespace kalm::antenna
