// The POSIX back end of the translations: the C library's gettext, the catalogue installed
// under share/locale.
#include "antenna/translation_backend.h"

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <langinfo.h>
#include <libintl.h>
#include <locale.h>

namespace kalm::antenna {

namespace {

constexpr const char* domain = "kalm";

} // namespace

std::filesystem::path installedCatalogueDirectory() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return {};
    }
    // From bin/ as kalm, or from libexec/kalm/ as its picture program; in the build tree both
    // lie beside each other.
    for (const char* relative : {KALM_CATALOGUE_FROM_PROGRAM, KALM_CATALOGUE_FROM_HELPER}) {
        std::filesystem::path folder = (program.parent_path() / relative).lexically_normal();
        if (std::filesystem::is_directory(folder, error)) {
            return folder;
        }
    }
    return (program.parent_path() / KALM_CATALOGUE_FROM_PROGRAM).lexically_normal();
}

namespace detail {

std::string localeCodeset(const char* locale) {
    if (locale == nullptr) {
        return {};
    }
    // Asked of a locale object of its own: the process keeps the C locale's character type.
    locale_t handle = newlocale(LC_CTYPE_MASK, locale, nullptr);
    if (handle == nullptr) {
        return {};
    }
    std::string codeset = nl_langinfo_l(CODESET, handle);
    freelocale(handle);
    return codeset;
}

const char* systemLocaleName() {
    return nullptr;
}

bool openCatalogue(const TranslationSetup& setup) {
    // gettext takes its language from LANGUAGE unless the messages' locale is C; C.UTF-8 is
    // always there, so the language does not depend on ru_RU being installed. LC_NUMERIC and
    // LC_CTYPE are never set: numbers keep the point, characters the C locale's classes.
    if (std::setlocale(LC_MESSAGES, "C.UTF-8") == nullptr) {
        return false;
    }
    if (setup.language != Language::russian || setenv("LANGUAGE", "ru", 1) != 0) {
        return false;
    }
    if (bindtextdomain(domain, setup.catalogueDirectory.c_str()) == nullptr ||
        bind_textdomain_codeset(domain, setup.codeset.c_str()) == nullptr) {
        return false;
    }
    // The C library's own messages, where it has them, in the same encoding.
    bind_textdomain_codeset("libc", setup.codeset.c_str());
    // The catalogue's header, the translation of "", is there only when the catalogue is.
    const char* header = dgettext(domain, "");
    return header != nullptr && *header != '\0';
}

std::vector<unsigned char> catalogueBytes(const TranslationSetup& setup) {
    std::ifstream file(setup.catalogueDirectory / "ru" / "LC_MESSAGES" / "kalm.mo",
                       std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

const char* translated(const char* message) {
    return dgettext(domain, message);
}

} // namespace detail

} // namespace kalm::antenna
