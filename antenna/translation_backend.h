#pragma once
// What the translation of messages asks of its platform: the POSIX back end uses the C
// library's gettext, the Windows one the catalogue compiled into the program.

#include "antenna/translation.h"

#include <string>
#include <vector>

namespace kalm::antenna::detail {

// The locale's encoding as the platform knows it; empty when it does not.
std::string localeCodeset(const char* locale);

// The locale the system gives when no variable names one (Windows' display language), or null.
const char* systemLocaleName();

// Loads the catalogue of setup.language, converted into setup.codeset.
bool openCatalogue(const TranslationSetup& setup);

// The compiled catalogue of setup.language, as msgfmt wrote it (UTF-8); empty when unread.
std::vector<unsigned char> catalogueBytes(const TranslationSetup& setup);

// The translation of message, or message itself when the catalogue has none.
const char* translated(const char* message);

} // namespace kalm::antenna::detail
