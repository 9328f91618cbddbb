#include "model/rounded_power.h"

#include "model/binary_parts.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace kalm {

namespace {

static_assert(LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384,
              "long double must be the x87 extended format: 64-bit significand");

__extension__ typedef unsigned __int128 Uint128; // GCC and clang, on every 64-bit target

// A natural number of at most Limbs 32-bit limbs, least significant first. Sized by the
// caller for the largest value it forms; nothing is allocated.
template <std::size_t Limbs>
struct Natural {
    std::array<std::uint32_t, Limbs> limb{};
    std::size_t size = 0; // limbs in use; the top one is not zero

    void trim() {
        while (size > 0 && limb[size - 1] == 0) {
            --size;
        }
    }
};

template <std::size_t Limbs>
Natural<Limbs> naturalOf(Uint128 value) {
    Natural<Limbs> n;
    while (value != 0) {
        n.limb[n.size++] = static_cast<std::uint32_t>(value);
        value >>= 32;
    }
    return n;
}

template <std::size_t Limbs>
int bitLength(const Natural<Limbs>& n) {
    if (n.size == 0) {
        return 0;
    }
    return static_cast<int>(32 * (n.size - 1)) + std::bit_width(n.limb[n.size - 1]);
}

// The domain bounds keep every product inside Limbs; a product that did not fit would be a
// fault in this file, not in its input.
template <std::size_t Limbs>
Natural<Limbs> product(const Natural<Limbs>& a, const Natural<Limbs>& b) {
    Natural<Limbs> result;
    if (a.size == 0 || b.size == 0) {
        return result;
    }
    if (a.size + b.size > Limbs) {
        std::abort();
    }
    for (std::size_t i = 0; i < a.size; ++i) {
        std::uint64_t carry = 0;
        for (std::size_t j = 0; j < b.size; ++j) {
            const std::uint64_t sum =
                std::uint64_t{a.limb[i]} * b.limb[j] + result.limb[i + j] + carry;
            result.limb[i + j] = static_cast<std::uint32_t>(sum);
            carry = sum >> 32;
        }
        result.limb[i + b.size] = static_cast<std::uint32_t>(carry);
    }
    result.size = a.size + b.size;
    result.trim();
    return result;
}

// exponent >= 1: the first factor is the base itself, not a product with one.
template <std::size_t Limbs>
Natural<Limbs> raised(const Natural<Limbs>& base, int exponent) {
    Natural<Limbs> result = base;
    for (int i = 1; i < exponent; ++i) {
        result = product(result, base);
    }
    return result;
}

template <std::size_t Limbs>
Natural<Limbs> shiftedLeft(const Natural<Limbs>& n, int bits) {
    Natural<Limbs> result;
    if (n.size == 0) {
        return result;
    }
    const auto limbShift = static_cast<std::size_t>(bits / 32);
    const int bitShift = bits % 32;
    if (n.size + limbShift + 1 > Limbs) {
        std::abort();
    }
    for (std::size_t i = 0; i < n.size; ++i) {
        const std::uint64_t wide = std::uint64_t{n.limb[i]} << bitShift;
        result.limb[i + limbShift] |= static_cast<std::uint32_t>(wide);
        result.limb[i + limbShift + 1] |= static_cast<std::uint32_t>(wide >> 32);
    }
    result.size = n.size + limbShift + 1;
    result.trim();
    return result;
}

template <std::size_t Limbs>
int compare(const Natural<Limbs>& a, const Natural<Limbs>& b) {
    if (a.size != b.size) {
        return a.size < b.size ? -1 : 1;
    }
    for (std::size_t i = a.size; i-- > 0;) {
        if (a.limb[i] != b.limb[i]) {
            return a.limb[i] < b.limb[i] ? -1 : 1;
        }
    }
    return 0;
}

// a * 2^aExponent against b * 2^bExponent, both a and b above zero.
template <std::size_t Limbs>
int compareScaled(const Natural<Limbs>& a, int aExponent, const Natural<Limbs>& b, int bExponent) {
    const int aTop = bitLength(a) + aExponent;
    const int bTop = bitLength(b) + bExponent;
    if (aTop != bTop) {
        return aTop < bTop ? -1 : 1;
    }
    // Equal tops: the shift is below the larger bit length, so it fits.
    if (aExponent > bExponent) {
        return compare(shiftedLeft(a, aExponent - bExponent), b);
    }
    return compare(a, shiftedLeft(b, bExponent - aExponent));
}

// A long double as significand * 2^exponent, the significand in [2^63, 2^64).
struct SplitExtended {
    std::uint64_t significand;
    int exponent;
};

constexpr std::uint64_t topBit = std::uint64_t{1} << 63;
constexpr int extendedBias = 16383;

// The x87 format: the 64-bit significand with its explicit leading bit, then the sign and the
// 15-bit biased exponent.
long double compose(SplitExtended value) {
    long double result = 0.0L;
    const auto biased = static_cast<std::uint16_t>(value.exponent + 63 + extendedBias);
    std::memcpy(&result, &value.significand, sizeof value.significand);
    std::memcpy(reinterpret_cast<unsigned char*>(&result) + sizeof value.significand, &biased,
                sizeof biased);
    return result;
}

// A positive normal long double.
SplitExtended decompose(long double value) {
    SplitExtended result{};
    std::uint16_t biased = 0;
    std::memcpy(&result.significand, &value, sizeof result.significand);
    std::memcpy(&biased, reinterpret_cast<const unsigned char*>(&value) + sizeof result.significand,
                sizeof biased);
    result.exponent = (biased & 0x7FFF) - extendedBias - 63;
    return result;
}

SplitExtended next(SplitExtended value) {
    if (value.significand == std::numeric_limits<std::uint64_t>::max()) {
        return {topBit, value.exponent + 1};
    }
    return {value.significand + 1, value.exponent};
}

SplitExtended previous(SplitExtended value) {
    if (value.significand == topBit) {
        return {std::numeric_limits<std::uint64_t>::max(), value.exponent - 1};
    }
    return {value.significand - 1, value.exponent};
}

// An odd number times a power of two: the midpoint between two neighbouring long doubles.
struct Midpoint {
    Uint128 odd;
    int exponent;
};

Midpoint midpointAbove(SplitExtended value) {
    return {(Uint128{value.significand} << 1) + 1, value.exponent - 1};
}

Midpoint midpointBelow(SplitExtended value) {
    // Below 2^63 * 2^e the spacing halves: (2^63 * 2^e + (2^64 - 1) * 2^(e-1)) / 2.
    if (value.significand == topBit) {
        return {(Uint128{1} << 65) - 1, value.exponent - 2};
    }
    return {(Uint128{value.significand} << 1) - 1, value.exponent - 1};
}

// 66-bit midpoints raised to the denominator, and the float's significand raised to the
// numerator, both with room for the shift that lines them up.
constexpr std::size_t powerLimbs = 2 * ((66 * maxPowerDenominator + 31) / 32) + 2;
using PowerNatural = Natural<powerLimbs>;

// The exact x^p, as target * 2^targetExponent.
struct ExactTarget {
    PowerNatural target;
    int targetExponent;
};

// sign(midpoint^q - x^p).
int compareMidpoint(const Midpoint& midpoint, int q, const ExactTarget& exact) {
    const PowerNatural raisedMidpoint = raised(naturalOf<powerLimbs>(midpoint.odd), q);
    return compareScaled(raisedMidpoint, midpoint.exponent * q, exact.target, exact.targetExponent);
}

bool isOdd(SplitExtended value) {
    return (value.significand & 1) != 0;
}

// Halley's steps on y^q = xp in extended precision, from y within 6 % of the root: log2 of
// x = m * 2^e read off its bits, linear between powers of two. Each step cubes the relative
// error, so three steps reach the last place from the roughest start.
long double rootByHalley(std::uint64_t m, int e, long double xp, int p, int q) {
    const auto width = static_cast<int>(std::bit_width(m));
    const double log2x =
        e + width - 1 + (static_cast<double>(m) / static_cast<double>(1U << (width - 1)) - 1.0);
    const double t = log2x * p / q;
    auto whole = static_cast<int>(t);
    whole -= static_cast<double>(whole) > t ? 1 : 0;
    // 2^fraction ~ 1 + fraction, kept below 2 so that the significand keeps its top bit only.
    const double fraction = std::min(t - whole, 0.999);
    long double y = compose({topBit + static_cast<std::uint64_t>(fraction * 0x1p63), whole - 63});
    const long double below = q - 1;
    const long double above = q + 1;
    for (int step = 0; step < 8; ++step) {
        long double yToQ = y;
        for (int i = 1; i < q; ++i) {
            yToQ *= y;
        }
        // y * (Halley's factor - 1), added as a correction: it keeps the rounding of the
        // factor out of y.
        const long double correction = 2 * (xp - yToQ) / (above * yToQ + below * xp);
        y += y * correction;
        // A relative error of 2^-24 before a step leaves far less than a unit in the last place.
        if (correction < 0x1p-24L && -correction < 0x1p-24L) {
            break;
        }
    }
    return y;
}

// A start within a unit or two in the last place, found without the math library (the
// programs load none). Its accuracy only decides how many steps the exact search takes. Square
// roots are the hardware's, correctly rounded, so the halves and quarters cost next to nothing.
long double approximatePower(std::uint64_t m, int e, float x, int p, int q) {
    long double xp = x;
    for (int i = 1; i < p; ++i) {
        xp *= x;
    }
    switch (q) {
    case 1:
        return xp;
    case 2:
        return squareRoot(xp);
    case 4:
        return squareRoot(squareRoot(xp));
    case 8:
        return squareRoot(squareRoot(squareRoot(xp)));
    default:
        return rootByHalley(m, e, xp, p, q);
    }
}

} // namespace

Extended roundedRationalPower(float x, int p, int q) {
    if (p < 1 || p > maxPowerNumerator || q < 1 || q > maxPowerDenominator) {
        std::abort(); // the fit tables are checked against these bounds when they are built
    }
    if (std::isnan(x) || x < 0) {
        return std::numeric_limits<long double>::quiet_NaN();
    }
    if (x == 0 || std::isinf(x)) {
        return x;
    }
    // x = m * 2^e exactly; x^p = m^p * 2^(e*p).
    const auto [m, e] = binaryPartsOf(x);
    const ExactTarget exact{raised(naturalOf<powerLimbs>(m), p), e * p};

    // Walk to the long double whose neighbouring midpoints enclose the exact x^(p/q).
    SplitExtended candidate = decompose(approximatePower(m, e, x, p, q));
    for (;;) {
        const int above = compareMidpoint(midpointAbove(candidate), q, exact);
        if (above < 0) {
            candidate = next(candidate);
            continue;
        }
        const int below = compareMidpoint(midpointBelow(candidate), q, exact);
        if (below > 0) {
            candidate = previous(candidate);
            continue;
        }
        // A midpoint hit exactly goes to the even neighbour.
        if (above == 0 && isOdd(candidate)) {
            candidate = next(candidate);
        } else if (below == 0 && isOdd(candidate)) {
            candidate = previous(candidate);
        }
        return compose(candidate);
    }
}

// 10^0 to 10^27 are exact in 64 bits (5^27 < 2^64), and they are the powers that typed numbers
// such as 981.5 or 4.75 need: a table, formed by products that round nothing.
constexpr int exactPowersOfTen = 27;
constexpr auto exactPowerOfTen = [] {
    std::array<long double, exactPowersOfTen + 1> powers{};
    long double power = 1.0L;
    for (long double& entry : powers) {
        entry = power;
        power *= 10.0L;
    }
    return powers;
}();

Extended roundedPowerOfTen(int n) {
    if (n < 0 || n > maxPowerOfTen) {
        std::abort();
    }
    if (n <= exactPowersOfTen) {
        return exactPowerOfTen[static_cast<std::size_t>(n)];
    }
    // 10^n = 5^n * 2^n; 5^n is formed exactly, then rounded to 64 bits.
    constexpr std::size_t limbs = (maxPowerOfTen * 2322 / 1000 + 31) / 32 + 2;
    constexpr std::uint32_t fiveTo13 = 1220703125;
    Natural<limbs> power = naturalOf<limbs>(1);
    for (int left = n; left > 0; left -= 13) {
        const std::uint32_t factor = left >= 13 ? fiveTo13 : [left] {
            std::uint32_t f = 1;
            for (int i = 0; i < left; ++i) {
                f *= 5;
            }
            return f;
        }();
        power = product(power, naturalOf<limbs>(factor));
    }

    const int length = bitLength(power);
    auto bitAt = [&power](int index) {
        return ((power.limb[static_cast<std::size_t>(index / 32)] >> (index % 32)) & 1U) != 0;
    };
    std::uint64_t significand = 0;
    for (int i = length - 1; i >= 0 && i >= length - 64; --i) {
        significand = (significand << 1) | (bitAt(i) ? 1U : 0U);
    }
    if (length <= 64) {
        return compose({significand << (64 - length), n - (64 - length)});
    }
    SplitExtended value{significand, n + length - 64};
    const int guard = length - 65;
    bool sticky = false;
    for (int i = 0; i < guard && !sticky; ++i) {
        sticky = bitAt(i);
    }
    if (bitAt(guard) && (sticky || isOdd(value))) {
        value = next(value);
    }
    return compose(value);
}

} // namespace kalm
