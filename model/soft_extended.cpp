#include "model/soft_extended.h"

#include <bit>
#include <cstring>
#include <utility>

namespace kalm {

namespace {

__extension__ typedef unsigned __int128 Wide;

thread_local unsigned flags = 0;

constexpr int significandBits = 64;
constexpr int binary128Bias = 16383;
constexpr int binary128MaxBiased = 32767;
constexpr int binary128FractionBits = 112;

// A finite nonzero value as significand * 2^exponent, the significand's top bit set.
struct Unpacked {
    bool negative;
    int exponent;
    std::uint64_t significand;
};

struct Bits {
    std::uint64_t low;
    std::uint64_t high;
};

Bits bitsOf(Binary128 value) {
    static_assert(sizeof(Binary128) == sizeof(Bits));
    Bits bits{};
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

Binary128 fromBits(Bits bits) {
    Binary128 value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool finiteNonzero(Binary128 value) {
    const Bits bits = bitsOf(value);
    const int biased = static_cast<int>((bits.high >> 48) & 0x7fff);
    const bool zero = biased == 0 && (bits.high << 16) == 0 && bits.low == 0;
    return biased != binary128MaxBiased && !zero;
}

int bitWidth(Wide value) {
    const auto high = static_cast<std::uint64_t>(value >> 64);
    return high != 0 ? 128 - std::countl_zero(high)
                     : 64 - std::countl_zero(static_cast<std::uint64_t>(value));
}

// Only for finite nonzero values that are extended values (their low 49 fraction bits clear),
// so the 64-bit significand is exact.
Unpacked unpack(Binary128 value) {
    const Bits bits = bitsOf(value);
    const bool negative = (bits.high >> 63) != 0;
    const int biased = static_cast<int>((bits.high >> 48) & 0x7fff);
    const Wide fraction = (Wide(bits.high & 0xffff'ffff'ffffu) << 64) | bits.low;
    if (biased == 0) {
        // A binary128 subnormal: normalise it.
        const int width = bitWidth(fraction);
        const Wide aligned = width > significandBits ? fraction >> (width - significandBits)
                                                     : fraction << (significandBits - width);
        return {negative, 1 - binary128Bias - binary128FractionBits + width - significandBits,
                static_cast<std::uint64_t>(aligned)};
    }
    const Wide significand = fraction | (Wide(1) << binary128FractionBits);
    return {
        negative, biased - binary128Bias - (significandBits - 1),
        static_cast<std::uint64_t>(significand >> (binary128FractionBits + 1 - significandBits))};
}

// significand * 2^exponent, the significand's top bit set; beyond the range an infinity.
Binary128 pack(bool negative, int exponent, std::uint64_t significand) {
    const int biased = exponent + (significandBits - 1) + binary128Bias;
    if (biased >= binary128MaxBiased) {
        flags |= SoftOverflow;
        return negative ? -fromBits({0, 0x7fffull << 48}) : fromBits({0, 0x7fffull << 48});
    }
    if (biased <= 0) {
        // Below the extended normal range: the binary128 product rounds it.
        Binary128 value = static_cast<Binary128>(significand);
        for (int e = exponent; e < 0; ++e) {
            value /= 2;
        }
        return negative ? -value : value;
    }
    const Wide fraction = (Wide(significand) << (binary128FractionBits + 1 - significandBits)) &
                          ((Wide(1) << binary128FractionBits) - 1);
    Bits bits{static_cast<std::uint64_t>(fraction), static_cast<std::uint64_t>(fraction >> 64)};
    bits.high |= static_cast<std::uint64_t>(biased) << 48;
    if (negative) {
        bits.high |= 1ull << 63;
    }
    return fromBits(bits);
}

// The exact value (magnitude + a nonzero part below its last bit when `sticky`) * 2^exponent,
// rounded to 64 bits, to nearest, ties to even. A sticky magnitude has at least 66 bits, so
// that the part below lies under the rounding bit.
Binary128 roundToExtended(bool negative, int exponent, Wide magnitude, bool sticky) {
    const int width = bitWidth(magnitude);
    if (width <= significandBits) {
        const int shift = significandBits - width;
        return pack(negative, exponent - shift, static_cast<std::uint64_t>(magnitude << shift));
    }
    const int shift = width - significandBits;
    auto kept = static_cast<std::uint64_t>(magnitude >> shift);
    const Wide rest = magnitude & ((Wide(1) << shift) - 1);
    const Wide half = Wide(1) << (shift - 1);
    const bool up = rest > half || (rest == half && (sticky || (kept & 1u) != 0));
    int resultExponent = exponent + shift;
    if (up) {
        ++kept;
        if (kept == 0) { // carried out of the top: 1.111..1 + ulp = 10.000..0
            kept = 1ull << 63;
            ++resultExponent;
        }
    }
    return pack(negative, resultExponent, kept);
}

// Shifts right by `count`, folding every bit shifted out into the lowest bit.
Wide shiftRightJamming(Wide value, int count) {
    if (count <= 0) {
        return value;
    }
    if (count >= 128) {
        return value != 0 ? 1 : 0;
    }
    const bool lost = (value & ((Wide(1) << count) - 1)) != 0;
    return (value >> count) | (lost ? 1 : 0);
}

// Flags for a result computed from operands by the binary128 unit directly (zeros, infinities
// and NaNs among the operands), which is exact there.
Binary128 special(Binary128 result, Binary128 a, Binary128 b, bool division) {
    const bool operandsAreNumbers = a == a && b == b;
    if (result != result && operandsAreNumbers) {
        flags |= SoftInvalid;
    } else if (division && b == 0 && a == a && a - a == 0 && a != 0) {
        flags |= SoftDivisionByZero;
    }
    return result;
}

constexpr int guardBits = 62; // below the significand while adding

Binary128 add(Binary128 a, Binary128 b) {
    if (!finiteNonzero(a) || !finiteNonzero(b)) {
        return special(a + b, a, b, false);
    }
    Unpacked x = unpack(a);
    Unpacked y = unpack(b);
    if (x.exponent < y.exponent || (x.exponent == y.exponent && x.significand < y.significand)) {
        std::swap(x, y);
    }
    const Wide larger = Wide(x.significand) << guardBits;
    const Wide smaller =
        shiftRightJamming(Wide(y.significand) << guardBits, x.exponent - y.exponent);
    const int exponent = x.exponent - guardBits;
    if (x.negative == y.negative) {
        return roundToExtended(x.negative, exponent, larger + smaller, false);
    }
    const Wide difference = larger - smaller;
    if (difference == 0) {
        return 0; // x - x is +0 when rounding to nearest
    }
    return roundToExtended(x.negative, exponent, difference, false);
}

Binary128 multiply(Binary128 a, Binary128 b) {
    if (!finiteNonzero(a) || !finiteNonzero(b)) {
        return special(a * b, a, b, false);
    }
    const Unpacked x = unpack(a);
    const Unpacked y = unpack(b);
    return roundToExtended(x.negative != y.negative, x.exponent + y.exponent,
                           Wide(x.significand) * y.significand, false);
}

Binary128 divide(Binary128 a, Binary128 b) {
    if (!finiteNonzero(a) || !finiteNonzero(b)) {
        return special(a / b, a, b, true);
    }
    const Unpacked x = unpack(a);
    const Unpacked y = unpack(b);
    // 64 or 65 quotient bits, two more from the remainder, and the rest as the sticky part.
    const Wide dividend = Wide(x.significand) << 64;
    const Wide quotient = dividend / y.significand;
    const Wide remainder = dividend % y.significand;
    const Wide extra = (remainder << 2) / y.significand;
    const bool sticky = (remainder << 2) % y.significand != 0;
    return roundToExtended(x.negative != y.negative, x.exponent - y.exponent - 66,
                           (quotient << 2) | extra, sticky);
}

// Binary128 arithmetic for the functions below; its own rounding, no flags.
Binary128 roundBinary128ToExtended(Binary128 value) {
    if (!finiteNonzero(value)) {
        return value;
    }
    const Bits bits = bitsOf(value);
    const bool negative = (bits.high >> 63) != 0;
    const int biased = static_cast<int>((bits.high >> 48) & 0x7fff);
    const Wide fraction = (Wide(bits.high & 0xffff'ffff'ffffu) << 64) | bits.low;
    if (biased == 0) {
        return value; // far below anything computed here
    }
    const Wide significand = fraction | (Wide(1) << binary128FractionBits);
    return roundToExtended(negative, biased - binary128Bias - binary128FractionBits, significand,
                           false);
}

// ln 2 to about 160 bits as three doubles; their binary128 sum carries 113 of them.
const Binary128 ln2 = Binary128(0x1.62e42fefa39efp-1) + Binary128(0x1.abc9e3b39803fp-56) +
                      Binary128(0x1.7b57a079a1934p-111);
// ln 2 split so that k * ln2High is exact for |k| < 2^40.
const Binary128 ln2High = Binary128(0x1.62e42fefa39efp-1) + Binary128(0x1.abc9e3b3p-56);
const Binary128 ln2Low = ln2 - ln2High;

constexpr Binary128 smallTerm = Binary128(0x1p-120);

// ln m for m in [0.7, 1.42): 2 atanh(z), z = (m - 1) / (m + 1), |z| < 0.18.
Binary128 logNearOne(Binary128 m) {
    const Binary128 z = (m - 1) / (m + 1);
    const Binary128 z2 = z * z;
    Binary128 power = z;
    Binary128 sum = z;
    for (int k = 3; k < 200; k += 2) {
        power *= z2;
        const Binary128 term = power / k;
        sum += term;
        if ((term < 0 ? -term : term) < smallTerm) {
            break;
        }
    }
    return 2 * sum;
}

Binary128 logarithm128(Binary128 x) {
    int exponent = 0;
    Binary128 m = x;
    while (m >= 2) {
        m /= 2;
        ++exponent;
    }
    while (m < 1) {
        m *= 2;
        --exponent;
    }
    // 1.42 ~ sqrt(2): m in [0.71, 1.42)
    if (m > Binary128(1.4142135623730951)) {
        m /= 2;
        ++exponent;
    }
    return Binary128(exponent) * ln2High + (Binary128(exponent) * ln2Low + logNearOne(m));
}

Binary128 exponential128(Binary128 t) {
    if (t > 11357) {
        return fromBits({0, 0x7fffull << 48});
    }
    if (t < -11400) {
        return 0;
    }
    // t = k ln 2 + r, |r| <= ln2 / 2, then r / 2^10 by the series and squared back.
    const Binary128 kReal = t / ln2;
    const int k = static_cast<int>(kReal < 0 ? kReal - Binary128(0.5) : kReal + Binary128(0.5));
    const Binary128 r = (t - Binary128(k) * ln2High) - Binary128(k) * ln2Low;
    constexpr int halvings = 10;
    const Binary128 s = r / 1024;
    Binary128 term = 1;
    Binary128 sum = 1;
    for (int n = 1; n < 60; ++n) {
        term = term * s / n;
        sum += term;
        if ((term < 0 ? -term : term) < smallTerm) {
            break;
        }
    }
    for (int i = 0; i < halvings; ++i) {
        sum *= sum;
    }
    for (int i = 0; i < k; ++i) {
        sum *= 2;
    }
    for (int i = 0; i > k; --i) {
        sum /= 2;
    }
    return sum;
}

} // namespace

unsigned softExceptionFlags() {
    return flags;
}

void clearSoftExceptionFlags() {
    flags = 0;
}

SoftExtended SoftExtended::fromBinary128(Binary128 exactValue) {
    SoftExtended result;
    result.value_ = exactValue;
    return result;
}

SoftExtended operator+(SoftExtended a, SoftExtended b) {
    return SoftExtended::fromBinary128(add(a.value_, b.value_));
}

SoftExtended operator-(SoftExtended a, SoftExtended b) {
    return SoftExtended::fromBinary128(add(a.value_, -b.value_));
}

SoftExtended operator*(SoftExtended a, SoftExtended b) {
    return SoftExtended::fromBinary128(multiply(a.value_, b.value_));
}

SoftExtended operator/(SoftExtended a, SoftExtended b) {
    return SoftExtended::fromBinary128(divide(a.value_, b.value_));
}

bool isNaN(SoftExtended x) {
    return x.binary128() != x.binary128();
}

bool isFinite(SoftExtended x) {
    const Binary128 v = x.binary128();
    return v == v && v - v == 0;
}

bool signBit(SoftExtended x) {
    return (bitsOf(x.binary128()).high >> 63) != 0;
}

SoftExtended absolute(SoftExtended x) {
    return signBit(x) ? -x : x;
}

SoftExtended nearbyInteger(SoftExtended x) {
    const Binary128 v = x.binary128();
    const Binary128 limit = Binary128(0x1p112);
    if (!(v < limit && v > -limit)) {
        return x; // integral already, or not a number
    }
    // Adding and taking away 2^112 rounds to an integer in binary128, ties to even; the
    // extended value has no more than 64 significant bits, so that is the only rounding.
    const Binary128 rounded = v < 0 ? (v - limit) + limit : (v + limit) - limit;
    return SoftExtended::fromBinary128(rounded == 0 && v < 0 ? -rounded : rounded);
}

SoftExtended rationalPower(SoftExtended x, int p, int q) {
    const Binary128 base = x.binary128();
    if (!(base > 0) || !isFinite(x)) {
        flags |= SoftInvalid;
        return SoftExtended::quietNaN();
    }
    const Binary128 result =
        roundBinary128ToExtended(exponential128(logarithm128(base) * Binary128(p) / Binary128(q)));
    if (!finiteNonzero(result) && result != 0) {
        flags |= SoftOverflow;
    }
    return SoftExtended::fromBinary128(result);
}

SoftExtended naturalLog(SoftExtended x) {
    const Binary128 v = x.binary128();
    if (!(v > 0) || !isFinite(x)) {
        flags |= SoftInvalid;
        return SoftExtended::quietNaN();
    }
    // The x87 unit forms ln x as log2 x times its constant ln 2, which it holds rounded to 64
    // bits, and rounds the product once: the same here, with log2 x from the series.
    const Binary128 ln2Rounded = Binary128(0xB17217F7D1CF79ACull) / Binary128(0x1p64);
    return SoftExtended::fromBinary128(
        roundBinary128ToExtended(ln2Rounded * (logarithm128(v) / ln2)));
}

SoftExtended SoftExtended::quietNaN() {
    return SoftExtended::fromBinary128(fromBits({0, 0x7fff'8000'0000'0000ull}));
}

SoftExtended SoftExtended::infinity() {
    return SoftExtended::fromBinary128(fromBits({0, 0x7fffull << 48}));
}

} // namespace kalm
