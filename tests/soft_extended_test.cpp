// The software extended format against the x87 unit it stands in for: every arithmetic result
// bit for bit, and the functions close enough that no stored single-precision value differs.
#include "model/rounded_power.h"
#include "model/soft_extended.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

namespace kalm {
namespace {

SoftExtended soft(long double value) {
    return SoftExtended::fromBinary128(static_cast<Binary128>(value));
}

// The same encoding: +0 and -0 differ, as do NaNs of other payloads.
bool sameBits(Binary128 a, Binary128 b) {
    using Words = std::array<std::uint64_t, 2>;
    return std::bit_cast<Words>(a) == std::bit_cast<Words>(b);
}

// A random extended value with 2^-range..2^range magnitude, sometimes with few significant
// bits (the halfway cases of rounding come from those).
long double randomExtended(std::mt19937_64& random, int range) {
    std::uint64_t significand = random() | (1ull << 63);
    if (random() % 4 == 0) {
        significand &= ~((1ull << (random() % 64)) - 1);
    }
    const int exponent = static_cast<int>(random() % static_cast<unsigned>(2 * range + 1)) - range;
    const long double value = std::ldexp(static_cast<long double>(significand), exponent - 63);
    return random() % 2 == 0 ? value : -value;
}

TEST(SoftExtended, ArithmeticGivesTheHardwareResultBitForBit) {
    std::mt19937_64 random(20261222);
    for (const int range : {3, 40, 8000}) {
        for (int i = 0; i < 100000; ++i) {
            const long double a = randomExtended(random, range);
            long double b = randomExtended(random, range);
            if (i % 8 == 0) { // nearly equal: cancellation
                b = a * (1 + std::ldexp(1.0L, -static_cast<int>(random() % 70)));
            }
            const long double hardware[] = {a + b, a - b, a * b, a / b};
            const SoftExtended software[] = {soft(a) + soft(b), soft(a) - soft(b),
                                             soft(a) * soft(b), soft(a) / soft(b)};
            for (int op = 0; op < 4; ++op) {
                ASSERT_TRUE(
                    sameBits(static_cast<Binary128>(hardware[op]), software[op].binary128()))
                    << "operation " << op << " on " << static_cast<double>(a) << ", "
                    << static_cast<double>(b);
            }
        }
    }
}

TEST(SoftExtended, SpecialOperandsRaiseTheFlagsTheHardwareRaises) {
    const long double huge = std::ldexp(1.0L, 16383);
    // Each operation on its own, so that the flags are its own.
    const auto flagsOf = [](auto operation) {
        clearSoftExceptionFlags();
        (void)operation();
        return softExceptionFlags();
    };
    EXPECT_EQ(flagsOf([&] { return soft(huge) * soft(2); }), SoftOverflow);
    EXPECT_EQ(flagsOf([&] { return soft(-huge) - soft(huge); }), SoftOverflow);
    EXPECT_EQ(flagsOf([] { return soft(1) / soft(0); }), SoftDivisionByZero);
    EXPECT_EQ(flagsOf([] { return soft(0) / soft(0); }), SoftInvalid);
    EXPECT_EQ(flagsOf([] { return SoftExtended::infinity() - SoftExtended::infinity(); }),
              SoftInvalid);
    EXPECT_EQ(flagsOf([] { return soft(0) * SoftExtended::infinity(); }), SoftInvalid);
    EXPECT_EQ(flagsOf([] { return naturalLog(soft(0)); }), SoftInvalid);
    EXPECT_EQ(flagsOf([] { return soft(1.5) * soft(3); }), 0u);
    EXPECT_EQ(flagsOf([] { return soft(1) / SoftExtended::infinity(); }), 0u);
    EXPECT_EQ(flagsOf([] { return SoftExtended::quietNaN() + soft(1); }), 0u);
    clearSoftExceptionFlags();
}

TEST(SoftExtended, NearbyIntegerRoundsHalfToEven) {
    const struct {
        long double value;
        long double rounded;
    } cases[] = {{0.5L, 0},      {1.5L, 2},         {2.5L, 2},      {-2.5L, -2},
                 {-0.4L, -0.0L}, {32767.5L, 32768}, {1e30L, 1e30L}, {3.49L, 3}};
    for (const auto& c : cases) {
        const SoftExtended rounded = nearbyInteger(soft(c.value));
        EXPECT_TRUE(sameBits(rounded.binary128(), static_cast<Binary128>(c.rounded)))
            << static_cast<double>(c.value);
    }
}

// The powers are correctly rounded in both formats, by different means: the same bits.
TEST(SoftExtended, PowersAreTheCorrectlyRoundedOnes) {
    std::mt19937_64 random(7);
    const int exponents[][2] = {{1, 2}, {1, 3}, {1, 4}, {1, 5}, {3, 2}, {3, 4}, {4, 5}};
    for (int i = 0; i < 3000; ++i) {
        const float x = std::ldexp(1.0f + static_cast<float>(random() % 1000000) / 1e6f,
                                   static_cast<int>(random() % 120) - 70);
        for (const auto& e : exponents) {
            ASSERT_TRUE(sameBits(static_cast<Binary128>(roundedRationalPower(x, e[0], e[1])),
                                 rationalPower(SoftExtended(x), e[0], e[1]).binary128()))
                << x << "^" << e[0] << "/" << e[1];
        }
    }
    for (int n = 0; n <= maxPowerOfTen; ++n) {
        ASSERT_TRUE(sameBits(static_cast<Binary128>(roundedPowerOfTen(n)),
                             rationalPower(SoftExtended(10), n, 1).binary128()))
            << "10^" << n;
    }
}

// logl rounds its last bit its own way (the x87 instruction with its 64-bit ln 2), which the
// software logarithm follows but may still miss. What the programs keep is the term times its
// coefficient stored in single precision: that must agree.
TEST(SoftExtended, LogarithmStoresTheSameSingleValues) {
    std::mt19937_64 random(11);
    for (int i = 0; i < 20000; ++i) {
        const float x = std::ldexp(1.0f + static_cast<float>(random() % 1000000) / 1e6f,
                                   static_cast<int>(random() % 80) - 40);
        const long double hardware = logl(x) * 0.235657;
        const SoftExtended software = naturalLog(SoftExtended(x)) * SoftExtended(0.235657);
        ASSERT_EQ(static_cast<float>(hardware), static_cast<float>(software)) << "ln " << x;
    }
}

} // namespace
} // namespace kalm
