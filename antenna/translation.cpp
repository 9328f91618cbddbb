/*
 * Chooses the message language and the output encoding from the locale variables, then looks
 * messages up through the platform's back end. The choice is kept in variables of this file that
 * useTranslation() writes and the lookups read without a lock, so it has to be made before other
 * threads translate. When the output is not UTF-8, a second, unconverted catalogue is held for
 * trUtf8().
 */
#include "antenna/translation.h"

#include "antenna/message_catalogue.h"
#include "antenna/translation_backend.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace kalm::antenna {

namespace {

Language chosenLanguage = Language::english;
bool utf8Output = true;
// The catalogue as written, for trUtf8 when the output is in another encoding.
MessageCatalogue utf8Messages;

// A variable set to the empty string counts as not set, so the next one in order is asked.
bool isSet(const char* value) {
    return value != nullptr && *value != '\0';
}

const char* firstSet(std::initializer_list<const char*> values) {
    for (const char* value : values) {
        if (isSet(value)) {
            return value;
        }
    }
    return nullptr;
}

bool isCLocale(std::string_view name) {
    return name == "C" || name == "POSIX";
}

// "ru_RU.KOI8-R@euro" -> "ru", "KOI8-R".
std::string_view languagePart(std::string_view locale) {
    return locale.substr(0, locale.find_first_of("_.@"));
}
std::string_view codesetPart(std::string_view locale) {
    const auto dot = locale.find('.');
    if (dot == std::string_view::npos) {
        return {};
    }
    const std::string_view rest = locale.substr(dot + 1);
    return rest.substr(0, rest.find('@'));
}

// A language kalm has: the catalogue's, or English, in which the messages are written.
std::optional<Language> offeredLanguage(std::string_view locale) {
    const std::string_view language = languagePart(locale);
    if (language == "ru") {
        return Language::russian;
    }
    if (language == "en" || isCLocale(locale)) {
        return Language::english;
    }
    return std::nullopt;
}

// Folds spellings such as "utf-8", "UTF8" and "utf_8" into one. The cast matters: toupper is
// undefined for a negative char.
bool isUtf8Codeset(std::string_view codeset) {
    std::string folded;
    for (char c : codeset) {
        if (c != '-' && c != '_') {
            folded += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    return folded == "UTF8";
}

} // namespace

std::optional<Language> languageNamed(std::string_view name) {
    if (name == "en") {
        return Language::english;
    }
    if (name == "ru") {
        return Language::russian;
    }
    return std::nullopt;
}

LocaleVariables processLocaleVariables() {
    LocaleVariables variables{std::getenv("LANGUAGE"), std::getenv("LC_ALL"),
                              std::getenv("LC_MESSAGES"), std::getenv("LC_CTYPE"),
                              std::getenv("LANG")};
    // LANGUAGE is left out of this test, as it names no locale. The system's name goes into lang,
    // the last in order, so the functions below need no case of their own for it.
    if (firstSet({variables.lcAll, variables.lcMessages, variables.lcCtype, variables.lang}) ==
        nullptr) {
        variables.lang = detail::systemLocaleName();
    }
    return variables;
}

Language messageLanguage(const LocaleVariables& variables) {
    const char* locale = firstSet({variables.lcAll, variables.lcMessages, variables.lang});
    if (locale == nullptr || isCLocale(locale)) {
        return Language::english;
    }
    if (isSet(variables.language)) {
        std::string_view list = variables.language;
        // With LANG=de_DE.UTF-8 and LANGUAGE=de:ru:en, "de" is not offered, the list becomes
        // "ru:en", and Russian is chosen. If no entry fits, the locale itself decides.
        while (!list.empty()) {
            const auto colon = list.find(':');
            if (const auto language = offeredLanguage(list.substr(0, colon))) {
                return *language;
            }
            // The test for npos ends the loop: npos + 1 wraps to 0, and substr(0) would give the
            // last name again for ever.
            list = colon == std::string_view::npos ? std::string_view{} : list.substr(colon + 1);
        }
    }
    return offeredLanguage(locale).value_or(Language::english);
}

std::string outputCodeset(const LocaleVariables& variables) {
    // LC_CTYPE is asked here where messageLanguage() asks LC_MESSAGES, so language and encoding
    // may come from different variables.
    const char* locale = firstSet({variables.lcAll, variables.lcCtype, variables.lang});
    std::string codeset = detail::localeCodeset(locale);
    if (codeset.empty() && locale != nullptr) {
        codeset = codesetPart(locale);
    }
    // The C locale's ASCII has no Cyrillic: a message in it would be question marks.
    if (codeset.empty() || codeset == "ANSI_X3.4-1968" || codeset == "ASCII") {
        return "UTF-8";
    }
    return codeset;
}

bool useTranslation(const TranslationSetup& setup) {
    // Everything goes back to English and UTF-8 first, and the language is set last, so both
    // returns of false leave tr(), trUtf8() and textColumns() agreeing on English.
    chosenLanguage = Language::english;
    utf8Output = true;
    utf8Messages.clear();
    if (setup.language == Language::english) {
        return true;
    }
    if (!detail::openCatalogue(setup)) {
        return false;
    }
    if (!isUtf8Codeset(setup.codeset)) {
        const std::vector<unsigned char> bytes = detail::catalogueBytes(setup);
        auto read = readMessageCatalogue(bytes);
        if (!read) {
            return false;
        }
        utf8Messages.swap(*read);
        utf8Output = false;
    }
    chosenLanguage = setup.language;
    return true;
}

const char* tr(const char* message) {
    if (chosenLanguage == Language::english) {
        return message;
    }
    return detail::translated(message);
}

const char* trUtf8(const char* message) {
    if (chosenLanguage == Language::english) {
        return message;
    }
    if (utf8Output) {
        return detail::translated(message);
    }
    const auto found = utf8Messages.find(message);
    // The pointer leads into utf8Messages, so it lives only as long as that catalogue is left
    // unchanged. A message without a translation comes back in English.
    return found == utf8Messages.end() ? message : found->second.c_str();
}

std::size_t textColumns(std::string_view text) {
    if (!utf8Output) {
        return text.size();
    }
    // Continuation bytes, 10xxxxxx, are not counted: a two-letter Cyrillic word has four bytes and
    // takes two columns.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0U) != 0x80U;
    }));
}

} // namespace kalm::antenna
