#pragma once
// The code page's tables in the locale's encoding, through iconv, and which encoding the
// locale names.

#include "terminal/code_page.h"

#include <optional>
#include <string>

namespace kalm {

// The locale names that decide LC_CTYPE, as the environment holds them (null when unset).
struct LocaleNames {
    const char* all = nullptr;   // LC_ALL
    const char* ctype = nullptr; // LC_CTYPE
    const char* lang = nullptr;  // LANG
};
LocaleNames localeNamesFromEnvironment();

// "UTF-8" when the names alone settle the encoding: no locale set, C, POSIX, or a name whose
// codeset is UTF-8 (en_US.UTF-8, C.utf8); nothing when the locale must be loaded to tell.
std::optional<std::string> encodingNamedBy(const LocaleNames& names);

// The encoding of the locale the environment names for LC_CTYPE; UTF-8 in the C or POSIX
// locale. Only when the names do not settle it does this load the locale, with
// setlocale(LC_CTYPE, ""), and ask it: a UTF-8 start reads no locale file.
std::string localeEncoding();

// The tables for the code page in an encoding. UTF-8 is built in; any other encoding is asked
// of iconv, and one that iconv does not know falls back to UTF-8.
Charset makeCharset(CodePage codePage, const std::string& encoding);

} // namespace kalm
