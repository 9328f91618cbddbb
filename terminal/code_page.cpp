/*
 * Works out the encoding of the user's locale and builds a Charset that shows a code page in it
 * and turns typed characters into keys. localeEncoding tries the environment's names first and
 * asks the C library only when they do not settle the matter. makeCharset takes an encoding name,
 * fills the glyphs directly for UTF-8 or through iconv for others, and then sorts the character
 * list that keyForCharacter searches. UTF-8 is the fallback when no encoding is found or iconv
 * cannot open it.
 */
#include "terminal/code_page.h"

#include "console/code_pages.h"

#include <algorithm>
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

// The PC glyphs of the codes 0..31 (0 shows as a blank).
constexpr std::array<char32_t, 32> pcControlGlyphs = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
};
constexpr char32_t houseGlyph = U'\u2302'; // code 127

// These codes get a glyph but no entry in charset.codes: code 26 can be reached by typing its
// character, code 30 cannot.
bool actsAsControl(int code) {
    return code == 7 || (code >= 9 && code <= 13) || (code >= 28 && code <= 31);
}

// Owns one conversion descriptor, opened by the constructor and closed by the destructor. Copying
// is deleted because two owners would close it twice.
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
        // The descriptor keeps its shift state between calls; this call clears what an earlier
        // conversion left.
        iconv(handle, nullptr, nullptr, nullptr, nullptr);
        // Allows 8 output bytes for each input byte and 16 more for shift sequences: a 4-byte
        // UTF-32 character gets 48.
        std::string output(16 + input.size() * 8, '\0');
        // iconv takes a pointer to non-const char but does not write to the input.
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        char* out = output.data();
        std::size_t outLeft = output.size();
        // The second call has no input: it writes the bytes that bring a stateful encoding back to
        // its initial state, so that each glyph can be printed on its own.
        if (iconv(handle, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1) ||
            iconv(handle, nullptr, nullptr, &out, &outLeft) == static_cast<std::size_t>(-1)) {
            return std::nullopt;
        }
        // outLeft counts the unused tail, which is cut off here.
        output.resize(output.size() - outLeft);
        return output;
    }
};

// Writes the lowest byte first, as "UTF-32LE" demands, whatever the machine's own byte order:
// U+2302 becomes 02 23 00 00.
std::string utf32(char32_t character) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) {
        bytes[static_cast<std::size_t>(i)] = static_cast<char>((character >> (8 * i)) & 0xFF);
    }
    return bytes;
}

// Anything but exactly 4 bytes, which is one UTF-32 character, gives nothing, as does a failed
// conversion.
std::optional<char32_t> singleCharacter(const std::optional<std::string>& utf32Text) {
    if (!utf32Text || utf32Text->size() != 4) {
        return std::nullopt;
    }
    // Goes from the highest byte down, undoing utf32: 02 23 00 00 gives 0x2302.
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
    // An empty conversion is refused too, so that the caller puts a visible "?" in its place.
    return !bytes.empty();
}

// UTF-8, utf8, Utf-8...: glibc compares codeset names without case and punctuation.
bool isUtf8Name(std::string_view name) {
    // Keeps letters in lower case and digits, and drops the rest: "UTF-8" and "utf_8" become
    // "utf8", while "UTF-16" becomes "utf16" and does not match.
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
    // "ru_RU.KOI8-R@x" gives "KOI8-R". Without an @, find returns npos and substr keeps the whole
    // rest.
    const std::size_t dot = locale.find('.');
    if (dot == std::string_view::npos) {
        return {};
    }
    const std::string_view rest = locale.substr(dot + 1);
    return rest.substr(0, rest.find('@'));
}

// What each code of the code page stands for: the PC glyphs below 32 and at 127, ASCII, then
// the code page's upper half.
std::array<char32_t, 256> codePageCharacters(CodePage codePage) {
    const std::array<char32_t, 128>& upperHalf =
        codePage == CodePage::Cp866 ? cp866UpperHalf : cp437UpperHalf;
    std::array<char32_t, 256> characters{};
    for (std::size_t code = 0; code < characters.size(); ++code) {
        characters[code] = code < 32     ? pcControlGlyphs[code]
                           : code == 127 ? houseGlyph
                           : code < 128  ? static_cast<char32_t>(code)
                                         : upperHalf[code - 128];
    }
    return characters;
}

// Every character of the tables lies in the Basic Multilingual Plane.
std::string utf8(char32_t character) {
    std::string bytes;
    if (character < 0x80) {
        bytes += static_cast<char>(character);
    } else if (character < 0x800) {
        // Two bytes carry 5 and 6 bits: U+0416 becomes D0 96.
        bytes += static_cast<char>(0xC0 | (character >> 6));
        bytes += static_cast<char>(0x80 | (character & 0x3F));
    } else {
        bytes += static_cast<char>(0xE0 | (character >> 12));
        bytes += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (character & 0x3F));
    }
    return bytes;
}

// The glyphs in an encoding that is not UTF-8, and how its typed bytes read.
void convertThroughIconv(Charset& charset, const std::array<char32_t, 256>& characters,
                         const std::string& encoding) {
    const Iconv toLocale(encoding.c_str(), "UTF-32LE");
    for (std::size_t code = 0; code < characters.size(); ++code) {
        const std::optional<std::string> bytes = toLocale.convert(utf32(characters[code]));
        // A character that the encoding lacks, or whose bytes include a control, shows as "?", so
        // every code keeps a glyph.
        charset.glyphs[code] = bytes && safeGlyph(*bytes) ? *bytes : std::string("?");
    }
    const Iconv fromLocale("UTF-32LE", encoding.c_str());
    // Each upper byte is converted alone; 0 marks one that is not a character by itself, such as a
    // lead byte of a multibyte encoding.
    for (int byte = 0x80; byte < 256; ++byte) {
        charset.byteCharacters[static_cast<std::size_t>(byte)] =
            singleCharacter(fromLocale.convert(std::string(1, static_cast<char>(byte))))
                .value_or(0);
    }
}

} // namespace

// An unset variable comes back as a null pointer, which encodingNamedBy skips.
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
    // Settles what the name alone can tell. "ru_RU.KOI8-R" and a bare "ru_RU" both give nothing,
    // and localeEncoding then asks the C library.
    if (locale.empty() || locale == "C" || locale == "POSIX" || isUtf8Name(codesetOf(locale))) {
        return "UTF-8";
    }
    return std::nullopt;
}

std::string localeEncoding() {
    // A UTF-8 name is accepted here even if that locale is not installed, because setlocale is not
    // reached.
    if (std::optional<std::string> named = encodingNamedBy(localeNamesFromEnvironment())) {
        return *named;
    }
    // A locale that is not installed leaves the C locale in place.
    const char* locale = std::setlocale(LC_CTYPE, "");
    if (locale == nullptr || std::strcmp(locale, "C") == 0 || std::strcmp(locale, "POSIX") == 0) {
        return "UTF-8";
    }
    // Reports the codeset of the locale in force, so it has to follow setlocale.
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr && *codeset != '\0' ? codeset : "UTF-8";
}

Charset makeCharset(CodePage codePage, const std::string& encoding) {
    const std::array<char32_t, 256> characters = codePageCharacters(codePage);
    Charset charset;
    // An encoding that iconv cannot open is handled as UTF-8, for the glyphs and for typed input
    // alike. The temporary descriptor serves only this test.
    charset.utf8Input = isUtf8Name(encoding) || !Iconv(encoding.c_str(), "UTF-32LE").valid();
    if (charset.utf8Input) {
        std::transform(characters.begin(), characters.end(), charset.glyphs.begin(), utf8);
    } else {
        convertThroughIconv(charset, characters, encoding);
    }
    charset.codes.reserve(characters.size());
    // Code 0 is skipped because its glyph is a blank, which belongs to the space. Control codes
    // and ASCII are left out as well; ASCII needs no entry, since keyForCharacter maps it
    // directly.
    for (std::size_t code = 1; code < characters.size(); ++code) {
        if (!actsAsControl(static_cast<int>(code)) && !(code >= 32 && code < 127)) {
            charset.codes.emplace_back(characters[code], static_cast<std::uint8_t>(code));
        }
    }
    // Has to follow the last insertion: keyForCharacter does a binary search on this order.
    std::sort(charset.codes.begin(), charset.codes.end());
    return charset;
}

Key keyForCharacter(const Charset& charset, char32_t character) {
    if (character < 0x80) {
        return static_cast<Key>(character);
    }
    // Code 0 is lower than any listed code, so the search finds the first entry of the character,
    // the one with its lowest code.
    const auto found = std::lower_bound(charset.codes.begin(), charset.codes.end(),
                                        std::pair<char32_t, std::uint8_t>(character, 0));
    // lower_bound stops at the next greater character when there is no match, so the character
    // itself must be compared before its code is used.
    return found == charset.codes.end() || found->first != character
               ? keyWithoutCode
               : static_cast<Key>(found->second);
}

} // namespace kalm
