#pragma once
// Texts of the Russian edition are stored in code page 866, as the screen holds them. They are
// written in the source as readable UTF-8 and converted here at compile time; a character
// that code page 866 lacks stops the build.

#include "console/code_pages.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace kalm {

namespace cp866_detail {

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
    for (std::size_t i = 0; i < cp866UpperHalf.size(); ++i) {
        if (cp866UpperHalf[i] == point) {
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
