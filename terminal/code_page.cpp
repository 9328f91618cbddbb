#include "terminal/code_page.h"

#include <cerrno>
#include <clocale>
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

bool actsAsControl(int code) {
    return code == 7 || (code >= 9 && code <= 13) || (code >= 28 && code <= 31);
}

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

bool isUtf8Name(std::string_view name) {
    return name == "UTF-8" || name == "utf-8" || name == "UTF8" || name == "utf8";
}

} // namespace

std::string localeEncoding() {
    const char* locale = std::setlocale(LC_CTYPE, nullptr);
    if (locale == nullptr || std::strcmp(locale, "C") == 0 || std::strcmp(locale, "POSIX") == 0) {
        return "UTF-8";
    }
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr && *codeset != '\0' ? codeset : "UTF-8";
}

Charset makeCharset(CodePage codePage, const std::string& encoding) {
    const char* codePageName = codePage == CodePage::Cp866 ? "CP866" : "CP437";
    std::string target = encoding;
    {
        const Iconv probe(target.c_str(), "UTF-32LE");
        if (!probe.valid()) {
            target = "UTF-8";
        }
    }

    // What each code stands for.
    std::array<char32_t, 256> characters{};
    {
        const Iconv fromCodePage("UTF-32LE", codePageName);
        for (int code = 0; code < 256; ++code) {
            if (code < 32) {
                characters[static_cast<std::size_t>(code)] =
                    pcControlGlyphs[static_cast<std::size_t>(code)];
            } else if (code == 127) {
                characters[127] = houseGlyph;
            } else if (code < 128) {
                characters[static_cast<std::size_t>(code)] = static_cast<char32_t>(code);
            } else {
                const std::optional<char32_t> character =
                    singleCharacter(fromCodePage.convert(std::string(1, static_cast<char>(code))));
                characters[static_cast<std::size_t>(code)] = character.value_or(U'?');
            }
        }
    }

    Charset charset;
    const Iconv toLocale(target.c_str(), "UTF-32LE");
    for (int code = 0; code < 256; ++code) {
        const char32_t character = characters[static_cast<std::size_t>(code)];
        const std::optional<std::string> bytes = toLocale.convert(utf32(character));
        charset.glyphs[static_cast<std::size_t>(code)] =
            bytes && safeGlyph(*bytes) ? *bytes : std::string("?");
        if (code >= 1 && !actsAsControl(code) && character != U'?' && !(code >= 32 && code < 127)) {
            charset.codes.emplace(character, static_cast<std::uint8_t>(code));
        }
    }

    charset.utf8Input = isUtf8Name(target);
    if (!charset.utf8Input) {
        const Iconv fromLocale("UTF-32LE", target.c_str());
        for (int byte = 0x80; byte < 256; ++byte) {
            charset.byteCharacters[static_cast<std::size_t>(byte)] =
                singleCharacter(fromLocale.convert(std::string(1, static_cast<char>(byte))))
                    .value_or(0);
        }
    }
    return charset;
}

Key keyForCharacter(const Charset& charset, char32_t character) {
    if (character < 0x80) {
        return static_cast<Key>(character);
    }
    const auto found = charset.codes.find(character);
    return found == charset.codes.end() ? keyWithoutCode : static_cast<Key>(found->second);
}

} // namespace kalm
