#pragma once
// Reading a typed text from the front, one code at a time: what the numeric field reader and
// the decimal number syntax share.

#include <cstddef>
#include <string_view>

namespace kalm {

// Never moves back, never past the end; peek gives -1 there.
struct TextCursor {
    std::string_view text;
    std::size_t position = 0;

    int peek() const {
        return position < text.size() ? static_cast<unsigned char>(text[position]) : -1;
    }
    void advance() { ++position; }
    bool take(int code) {
        if (peek() == code) {
            advance();
            return true;
        }
        return false;
    }
};

constexpr bool isDecimalDigit(int code) {
    return code >= '0' && code <= '9';
}

} // namespace kalm
