#pragma once
// The edition's 8-bit code page against the output's character encoding: which bytes show each
// code on the terminal, and which code a typed character stands for. The tables here are the
// UTF-8 ones, the same on every platform; posix/iconv_charset.h makes them for other encodings.

#include "console/console.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kalm {

enum class CodePage : std::uint8_t {
    Cp437, // KALMEN
    Cp866, // KALMIR
};

// The bytes that show one code, in place: a row is copied glyph by glyph without a call, and
// the table stays small. Four bytes hold any character of the tables in the encodings of
// locales (UTF-8 needs three, GB18030 four); one that needs more shows as "?".
struct Glyph {
    static constexpr std::size_t capacity = 4;
    std::array<char, capacity> bytes{};
    std::uint8_t length = 0;

    std::string_view view() const { return {bytes.data(), length}; }
    // Appended to strings and compared as the text it is.
    operator std::string_view() const { return view(); }
    const char* begin() const { return bytes.data(); }
    const char* end() const { return bytes.data() + length; }
    friend bool operator==(const Glyph& glyph, std::string_view text) {
        return glyph.view() == text;
    }
};

// The glyph of these bytes; "?" when they do not fit.
Glyph glyphOf(std::string_view bytes);

struct Charset {
    // The bytes, in the locale's encoding, that show each code. Never a control byte: the codes
    // below 32 and 127 show as the classic PC glyphs, code 0 as a blank, and a glyph the
    // encoding lacks as "?".
    std::array<Glyph, 256> glyphs;
    // The character a typed key stands for -> its code, sorted by character. Printable
    // characters only; the glyphs of the codes that act as controls (7, 9..13, 28..31) are left
    // out so that typing a "♀" never clears the screen.
    std::vector<std::pair<char32_t, std::uint8_t>> codes;
    // How typed bytes are decoded: UTF-8, or one byte per character through byteCharacters
    // (0 where a byte stands for no character the table knows).
    bool utf8Input = true;
    std::array<char32_t, 256> byteCharacters{};
};

// What each code stands for: the PC glyphs below 32 and at 127, ASCII, then the code page's
// upper half; and the tables for it in UTF-8. Built in, the same on every platform.
std::array<char32_t, 256> codePageCharacters(CodePage codePage);
Charset builtInCharset(CodePage codePage);

// The key for one typed character: ASCII and control codes as themselves, other characters by
// the code page, keyWithoutCode when the code page lacks them.
Key keyForCharacter(const Charset& charset, char32_t character);

} // namespace kalm
