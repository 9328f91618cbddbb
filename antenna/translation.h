#pragma once
// kalm's messages in the user's language: English as the code writes them, Russian from the
// catalogue kalm.mo, in the encoding of the user's locale. Only messages pass through here:
// numbers keep the C locale's point in every language, and CSV and JSON never change.
//
// A message is marked where it is written, tr("...") (trUtf8 for a picture), or trNoop("...") in a
// table that is translated where it is used; xgettext reads both marks into the catalogue's
// template.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kalm::antenna {

enum class Language { english, russian };

// "en" or "ru", as --lang takes it; anything else is no language.
std::optional<Language> languageNamed(std::string_view name);

// The locale variables as the process has them; a variable that is not set is null.
struct LocaleVariables {
    const char* language = nullptr; // LANGUAGE, a list such as "de:ru:en"
    const char* lcAll = nullptr;
    const char* lcMessages = nullptr;
    const char* lcCtype = nullptr;
    const char* lang = nullptr;
};
LocaleVariables processLocaleVariables();

// The language of the messages, as gettext chooses it: LC_ALL, else LC_MESSAGES, else LANG
// names the locale; unless that is C or POSIX, LANGUAGE goes before it, its first language
// that kalm has deciding. Russian for a locale ru_*, English for every other.
Language messageLanguage(const LocaleVariables& variables);

// The encoding of the text kalm writes, named as iconv names it ("UTF-8", "KOI8-R"): that of
// the locale's character type (LC_ALL, else LC_CTYPE, else LANG), UTF-8 when that is the C
// locale's ASCII or when there is no locale.
std::string outputCodeset(const LocaleVariables& variables);

struct TranslationSetup {
    Language language = Language::english;
    std::string codeset = "UTF-8";
    // Where ru/LC_MESSAGES/kalm.mo is; the Windows build has its catalogue compiled in.
    std::filesystem::path catalogueDirectory;
};

// The catalogue's folder of an installed or built kalm: beside the program's folder, as the
// install prefix lays them out (bin/ and share/locale/).
std::filesystem::path installedCatalogueDirectory();

// Called once, before any message is translated and before threads start. A catalogue that
// cannot be read leaves the messages in English; Russian is then not on offer, and the
// return value says so.
bool useTranslation(const TranslationSetup& setup);

// The message in the chosen language and encoding; the text itself in English. The result
// lives as long as the process.
const char* tr(const char* message);

// The message in the chosen language, always in UTF-8 whatever the terminal's encoding: for the
// pictures' texts, which Cairo takes in UTF-8.
const char* trUtf8(const char* message);

// Marks a message for the catalogue without translating it yet.
constexpr const char* trNoop(const char* message) {
    return message;
}

// The columns a translated text takes on the screen: its characters in UTF-8, its bytes in
// the single-byte encodings the Russian locales use.
std::size_t textColumns(std::string_view text);

} // namespace kalm::antenna
