#pragma once
// A float or double as a whole significand times a power of two, read off its bits: exact, and
// without the math library's frexp (the programs load none).

#include <cstdint>
#include <cstring>

namespace kalm {

// |x| = significand * 2^exponent for a finite x; the sign is not read.
struct BinaryParts {
    std::uint64_t significand;
    int exponent;
};

// memcpy rather than std::bit_cast, which WebAssembly's C++ library lacks.
inline BinaryParts binaryPartsOf(float x) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    const auto biased = static_cast<int>((bits >> 23) & 0xFF);
    const std::uint64_t fraction = bits & 0x7FFFFF;
    if (biased == 0) {
        return {fraction, -149};
    }
    return {fraction | 0x800000, biased - 150};
}

inline BinaryParts binaryPartsOf(double x) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    const auto biased = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased == 0) {
        return {fraction, -1074};
    }
    return {fraction | (std::uint64_t{1} << 52), biased - 1075};
}

} // namespace kalm
