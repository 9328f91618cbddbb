#pragma once
// Texts of the Russian edition are stored in code page 866, as the screen holds them. They are
// written in the source as readable UTF-8 and converted here at compile time; a character
// that code page 866 lacks stops the build.

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace kalm {

namespace cp866_detail {

// Unicode code points of the codes 0x80..0xFF of code page 866.
inline constexpr std::array<char32_t, 128> upperHalf = {
    // 0x80..0x9F: А..Я
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B,
    0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    // 0xA0..0xAF: а..п
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F,
    // 0xB0..0xDF: shades and box drawing
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // 0xE0..0xEF: р..я
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B,
    0x044C, 0x044D, 0x044E, 0x044F,
    // 0xF0..0xFF
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x2116, 0x00A4, 0x25A0, 0x00A0};

// Reads one UTF-8 sequence at `at` and moves past it.
constexpr char32_t decodeUtf8(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    int extra = 0;
    char32_t point = 0;
    if (lead < 0x80) {
        point = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        point = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        point = lead & 0x0F;
    } else {
        throw "only characters of the Basic Multilingual Plane belong to code page 866";
    }
    if (at + static_cast<std::size_t>(extra) >= text.size()) {
        throw "truncated UTF-8 sequence";
    }
    for (int i = 1; i <= extra; ++i) {
        const unsigned char next = byte(at + static_cast<std::size_t>(i));
        if ((next & 0xC0) != 0x80) {
            throw "malformed UTF-8 sequence";
        }
        point = (point << 6) | (next & 0x3F);
    }
    at += 1 + static_cast<std::size_t>(extra);
    return point;
}

constexpr char encode(char32_t point) {
    if (point >= 0x20 && point < 0x7F) {
        return static_cast<char>(point);
    }
    for (std::size_t i = 0; i < upperHalf.size(); ++i) {
        if (upperHalf[i] == point) {
            return static_cast<char>(0x80 + i);
        }
    }
    throw "character not in code page 866";
}

constexpr std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); ++count) {
        decodeUtf8(text, at);
    }
    return count;
}

template <std::size_t N>
struct Utf8Literal {
    std::array<char, N - 1> bytes{};
    constexpr Utf8Literal(const char (&literal)[N]) { std::copy_n(literal, N - 1, bytes.begin()); }
    constexpr std::string_view view() const { return {bytes.data(), bytes.size()}; }
};

template <Utf8Literal text>
constexpr auto convert() {
    std::array<char, characterCount(text.view())> codes{};
    std::size_t at = 0;
    for (char& code : codes) {
        code = encode(decodeUtf8(text.view(), at));
    }
    return codes;
}

template <Utf8Literal text>
inline constexpr auto stored = convert<text>();

} // namespace cp866_detail

// cp866<"Частота">() is the text as code page 866 bytes, in static storage.
template <cp866_detail::Utf8Literal text>
constexpr std::string_view cp866() {
    return {cp866_detail::stored<text>.data(), cp866_detail::stored<text>.size()};
}

} // namespace kalm
