#pragma once
// Comparing and showing x87 extended values in tests: all 80 bits, in hexadecimal.

#include <cstdio>
#include <cstring>
#include <string>

namespace kalm {

inline bool sameBits(long double a, long double b) {
    return std::memcmp(&a, &b, 10) == 0; // the 80 bits of the x87 format, not the padding
}

inline std::string hex(long double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%La", value);
    return text;
}

} // namespace kalm
