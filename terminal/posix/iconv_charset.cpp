// The code page's tables in an encoding other than UTF-8, converted by iconv, and the locale's
// encoding as the environment names it.

#include "terminal/posix/iconv_charset.h"

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>
#include <optional>
#include <string_view>

namespace kalm {
namespace {

struct Iconv {
    iconv_t handle;
    Iconv(const char* to, const char* from) : handle(iconv_open(to, from)) {}
    ~Iconv() {
        if (valid()) {
            iconv_close(handle);
        }
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    // (iconv_t)-1 is how iconv_open reports failure.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    bool valid() const { return handle != reinterpret_cast<iconv_t>(-1); }

    // One whole conversion from the initial shift state; nothing when any byte fails.
    std::optional<std::string> convert(std::string_view input) const {
        iconv(handle, nullptr, nullptr, nullptr, nullptr);
        std::string output(16 + input.size() * 8, '\0');
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        char* out = output.data();
        std::size_t outLeft = output.size();
        if (iconv(handle, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1) ||
            iconv(handle, nullptr, nullptr, &out, &outLeft) == static_cast<std::size_t>(-1)) {
            return std::nullopt;
        }
        output.resize(output.size() - outLeft);
        return output;
    }
};

std::string utf32(char32_t character) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) {
        bytes[static_cast<std::size_t>(i)] = static_cast<char>((character >> (8 * i)) & 0xFF);
    }
    return bytes;
}

std::optional<char32_t> singleCharacter(const std::optional<std::string>& utf32Text) {
    if (!utf32Text || utf32Text->size() != 4) {
        return std::nullopt;
    }
    char32_t character = 0;
    for (int i = 3; i >= 0; --i) {
        character = (character << 8) |
                    static_cast<unsigned char>((*utf32Text)[static_cast<std::size_t>(i)]);
    }
    return character;
}

// A glyph must never carry a byte that a terminal takes as a control.
bool safeGlyph(const std::string& bytes) {
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            return false;
        }
    }
    return !bytes.empty();
}

// UTF-8, utf8, Utf-8...: glibc compares codeset names without case and punctuation.
bool isUtf8Name(std::string_view name) {
    std::string letters;
    for (const char c : name) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            letters += c;
        } else if (c >= 'A' && c <= 'Z') {
            letters += static_cast<char>(c - 'A' + 'a');
        }
    }
    return letters == "utf8";
}

// language[_territory][.codeset][@modifier] -> the codeset, empty when there is none.
std::string_view codesetOf(std::string_view locale) {
    const std::size_t dot = locale.find('.');
    if (dot == std::string_view::npos) {
        return {};
    }
    const std::string_view rest = locale.substr(dot + 1);
    return rest.substr(0, rest.find('@'));
}

// The glyphs in an encoding that is not UTF-8, and how its typed bytes read.
void convertThroughIconv(Charset& charset, const std::array<char32_t, 256>& characters,
                         const std::string& encoding) {
    const Iconv toLocale(encoding.c_str(), "UTF-32LE");
    for (std::size_t code = 0; code < characters.size(); ++code) {
        const std::optional<std::string> bytes = toLocale.convert(utf32(characters[code]));
        charset.glyphs[code] = glyphOf(bytes && safeGlyph(*bytes) ? *bytes : std::string("?"));
    }
    const Iconv fromLocale("UTF-32LE", encoding.c_str());
    for (int byte = 0x80; byte < 256; ++byte) {
        charset.byteCharacters[static_cast<std::size_t>(byte)] =
            singleCharacter(fromLocale.convert(std::string(1, static_cast<char>(byte))))
                .value_or(0);
    }
}

} // namespace

LocaleNames localeNamesFromEnvironment() {
    return {std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG")};
}

std::optional<std::string> encodingNamedBy(const LocaleNames& names) {
    // The first of them that is set and not empty decides, as for setlocale(LC_CTYPE, "").
    std::string_view locale;
    for (const char* name : {names.all, names.ctype, names.lang}) {
        if (name != nullptr && *name != '\0') {
            locale = name;
            break;
        }
    }
    if (locale.empty() || locale == "C" || locale == "POSIX" || isUtf8Name(codesetOf(locale))) {
        return "UTF-8";
    }
    return std::nullopt;
}

std::string localeEncoding() {
    if (std::optional<std::string> named = encodingNamedBy(localeNamesFromEnvironment())) {
        return *named;
    }
    // A locale that is not installed leaves the C locale in place.
    const char* locale = std::setlocale(LC_CTYPE, "");
    if (locale == nullptr || std::strcmp(locale, "C") == 0 || std::strcmp(locale, "POSIX") == 0) {
        return "UTF-8";
    }
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr && *codeset != '\0' ? codeset : "UTF-8";
}

Charset makeCharset(CodePage codePage, const std::string& encoding) {
    Charset charset = builtInCharset(codePage);
    if (!isUtf8Name(encoding) && Iconv(encoding.c_str(), "UTF-32LE").valid()) {
        charset.utf8Input = false;
        convertThroughIconv(charset, codePageCharacters(codePage), encoding);
    }
    return charset;
}

} // namespace kalm
