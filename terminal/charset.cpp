// The code pages' built-in tables turned into UTF-8, on every platform.

#include "terminal/code_page.h"

#include "console/code_pages.h"

#include <algorithm>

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

// Marks 7, 9 to 13 and 28 to 31. builtInCharset still makes glyphs for these codes but keeps them
// out of the list of typed characters.
bool actsAsControl(int code) {
    return code == 7 || (code >= 9 && code <= 13) || (code >= 28 && code <= 31);
}

// Every character of the tables lies in the Basic Multilingual Plane.
std::string utf8(char32_t character) {
    std::string bytes;
    if (character < 0x80) {
        bytes += static_cast<char>(character);
    } else if (character < 0x800) {
        bytes += static_cast<char>(0xC0 | (character >> 6));
        bytes += static_cast<char>(0x80 | (character & 0x3F));
    } else {
        // Splits the character into 4, 6 and 6 bits: U+2302 becomes E2 8C 82.
        bytes += static_cast<char>(0xE0 | (character >> 12));
        bytes += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (character & 0x3F));
    }
    return bytes;
}

} // namespace

// The bytes go into an array of fixed capacity, so a longer sequence is replaced by a single "?"
// before the copy.
Glyph glyphOf(std::string_view bytes) {
    if (bytes.size() > Glyph::capacity) {
        bytes = "?";
    }
    Glyph glyph;
    std::copy(bytes.begin(), bytes.end(), glyph.bytes.begin());
    glyph.length = static_cast<std::uint8_t>(bytes.size());
    return glyph;
}

// What each code of the code page stands for: the PC glyphs below 32 and at 127, ASCII, then
// the code page's upper half.
std::array<char32_t, 256> codePageCharacters(CodePage codePage) {
    const std::array<char32_t, 128>& upperHalf =
        codePage == CodePage::Cp866 ? cp866UpperHalf : cp437UpperHalf;
    std::array<char32_t, 256> characters{};
    for (std::size_t code = 0; code < characters.size(); ++code) {
        // 127 must be tested before the ASCII range, which would also take it. Code 128 reads
        // upperHalf[0] and code 255 reads upperHalf[127].
        characters[code] = code < 32     ? pcControlGlyphs[code]
                           : code == 127 ? houseGlyph
                           : code < 128  ? static_cast<char32_t>(code)
                                         : upperHalf[code - 128];
    }
    return characters;
}

// Fills both directions: glyphs by code for output, and character and code pairs for
// keyForCharacter.
Charset builtInCharset(CodePage codePage) {
    const std::array<char32_t, 256> characters = codePageCharacters(codePage);
    Charset charset;
    std::transform(characters.begin(), characters.end(), charset.glyphs.begin(),
                   [](char32_t character) { return glyphOf(utf8(character)); });
    charset.codes.reserve(characters.size());
    // Starts at 1 because code 0 has the blank as its glyph and is no key for a space. Codes 32 to
    // 126 are left out, as keyForCharacter answers ASCII without the list.
    for (std::size_t code = 1; code < characters.size(); ++code) {
        if (!actsAsControl(static_cast<int>(code)) && !(code >= 32 && code < 127)) {
            charset.codes.emplace_back(characters[code], static_cast<std::uint8_t>(code));
        }
    }
    // The binary search in keyForCharacter relies on this order, by character and then by code.
    std::sort(charset.codes.begin(), charset.codes.end());
    return charset;
}

Key keyForCharacter(const Charset& charset, char32_t character) {
    if (character < 0x80) {
        return static_cast<Key>(character);
    }
    // Listed codes start at 1, so the pair with code 0 sorts before every entry of its character
    // and the search lands on the first one. U+2302 finds 127; a character not in the list ends at
    // a greater one or at the end and gives keyWithoutCode.
    const auto found = std::lower_bound(charset.codes.begin(), charset.codes.end(),
                                        std::pair<char32_t, std::uint8_t>(character, 0));
    return found == charset.codes.end() || found->first != character
               ? keyWithoutCode
               : static_cast<Key>(found->second);
}

} // namespace kalm
