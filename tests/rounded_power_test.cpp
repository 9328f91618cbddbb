// The correctly rounded powers against an independent reference: quadruple precision (113-bit
// significand) rounded once to extended precision, and sqrtl, which IEEE 754 rounds correctly.

#include "model/rounded_power.h"
#include "tests/extended_bits.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>

// From GCC's libquadmath; declared here so that the test needs no compiler-private header.
extern "C" __float128 powq(__float128 x, __float128 y);

namespace kalm {
namespace {

// splitmix64: the same floats on every platform.
struct Floats {
    std::uint64_t state = 0x2545F4914F6CDD1DULL;
    std::uint64_t next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // A random significand with a binary exponent in [-lowest, highest]: every ratio the fits
    // can meet and far beyond.
    float next(int lowest, int highest) {
        const std::uint64_t r = next();
        const int exponent =
            -lowest + static_cast<int>(r % static_cast<std::uint64_t>(highest + lowest + 1));
        const auto bits = static_cast<std::uint32_t>((exponent + 127) << 23) |
                          static_cast<std::uint32_t>((r >> 32) & 0x7FFFFF);
        return std::bit_cast<float>(bits);
    }
};

long double reference(float x, int p, int q) {
    return static_cast<long double>(powq(x, static_cast<__float128>(p) / q));
}

TEST(RoundedPower, ExactRootsAndPowers) {
    struct Case {
        float x;
        int p, q;
        long double expected;
    };
    const Case cases[] = {
        {4, 1, 2, 2},
        {8, 1, 3, 2},
        {16, 3, 4, 8},
        {32, 4, 5, 16},
        {0.0625f, 1, 4, 0.5L},
        {9, 3, 2, 27},
        {1, 1, 5, 1},
        {0x1p-126f, 1, 2, 0x1p-63L},
        {0x1p-149f, 1, 1, 0x1p-149L},
        {0x1.fffffep127f, 1, 1, 0x1.fffffep127L},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(sameBits(roundedRationalPower(c.x, c.p, c.q), c.expected))
            << c.x << "^" << c.p << "/" << c.q << " = " << hex(roundedRationalPower(c.x, c.p, c.q));
    }
}

TEST(RoundedPower, BoundaryArguments) {
    EXPECT_EQ(roundedRationalPower(0.0f, 1, 2), 0.0L);
    EXPECT_TRUE(std::isnan(roundedRationalPower(-2.0f, 1, 2)));
    EXPECT_TRUE(std::isinf(roundedRationalPower(INFINITY, 1, 3)));
}

// The exponents of the fit tables, and the eighths and sevenths beyond them, on floats across
// the whole normal and subnormal range.
TEST(RoundedPower, CorrectlyRoundedOnARandomCorpus) {
    const int exponents[][2] = {{1, 2}, {3, 2}, {1, 5}, {3, 4}, {4, 5},
                                {1, 3}, {1, 4}, {3, 8}, {8, 7}};
    constexpr int faultFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW;
    int raised = 0;
    Floats floats;
    for (const auto& [p, q] : exponents) {
        int wrong = 0;
        for (int i = 0; i < 20000; ++i) {
            const float x = i % 50 == 0 ? floats.next(0, 0) * 0x1p-140f : floats.next(126, 127);
            std::feclearexcept(FE_ALL_EXCEPT);
            const long double result = roundedRationalPower(x, p, q);
            raised |= std::fetestexcept(faultFlags);
            if (!sameBits(result, reference(x, p, q)) && ++wrong <= 3) {
                ADD_FAILURE() << std::hexfloat << x << "^" << p << "/" << q << ": " << hex(result)
                              << ", reference " << hex(reference(x, p, q));
            }
            if (p == 1 && q == 2 && !sameBits(result, sqrtl(x))) {
                ADD_FAILURE() << std::hexfloat << "sqrt " << x;
            }
        }
    }
    // Only inexact: nothing that the fault model would take for a fault.
    EXPECT_EQ(raised, 0);
}

TEST(RoundedPower, PowersOfTen) {
    long double exact = 1;
    for (int n = 0; n <= maxPowerOfTen; ++n) {
        const long double expected =
            n < 28 ? exact : static_cast<long double>(powq(10, static_cast<__float128>(n)));
        EXPECT_TRUE(sameBits(roundedPowerOfTen(n), expected))
            << "10^" << n << ": " << hex(roundedPowerOfTen(n)) << ", reference " << hex(expected);
        exact *= 10; // exact up to 10^27 (5^27 < 2^64)
    }
}

} // namespace
} // namespace kalm
