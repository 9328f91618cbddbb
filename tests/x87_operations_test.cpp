// The model's own x87 operations against the C library's logl and nearbyintl, which the
// programs used to load libm.so for: the same bits and the same exception flags.

#include "model/extended.h"
#include "tests/extended_bits.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <vector>

namespace kalm {
namespace {

struct Outcome {
    long double value;
    int flags;
};

template <typename Operation>
Outcome withFlags(Operation operation, long double x) {
    std::feclearexcept(FE_ALL_EXCEPT);
    const long double value = operation(x);
    return {value, std::fetestexcept(FE_ALL_EXCEPT)};
}

// splitmix64 over whole 64-bit significands: values no float or double could hold.
std::vector<long double> arguments() {
    // 0.29 as a double is where the logarithm changes its instruction.
    const long double edge = 0x1.28f5c28f5c28fp-2L;
    std::vector<long double> values = {1.0L,     1.0L + edge, 1.0L - edge, 0.71L,    1.29L,
                                       1e-4000L, 1e4000L,     1.000001L,   0.999999L};
    std::uint64_t state = 0x9E3779B97F4A7C15ULL;
    auto next = [&state] {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    };
    for (int i = 0; i < 200000; ++i) {
        const long double fraction =
            static_cast<long double>(next() | (std::uint64_t{1} << 63)) * 0x1p-63L; // [1, 2)
        // Most of them within 0.3 of 1, where the operation changes its instruction, and the
        // rest over the whole range.
        const long double value = i % 2 == 0
                                      ? fraction * 0.6L + 0.1L
                                      : std::ldexp(fraction, static_cast<int>(next() % 400) - 200);
        values.push_back(value);
        values.push_back(std::nextafter(value, 0.0L));
    }
    return values;
}

TEST(X87Operations, NaturalLogIsTheLibrarysToTheBitAndFlag) {
    int wrong = 0;
    for (const long double x : arguments()) {
        if (!(x > 0)) {
            continue;
        }
        const Outcome ours = withFlags([](long double v) { return naturalLog(v); }, x);
        const Outcome library = withFlags([](long double v) { return logl(v); }, x);
        if ((!sameBits(ours.value, library.value) || ours.flags != library.flags) && ++wrong <= 5) {
            ADD_FAILURE() << "ln " << hex(x) << ": " << hex(ours.value) << " flags " << ours.flags
                          << ", logl " << hex(library.value) << " flags " << library.flags;
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_FALSE(std::signbit(naturalLog(1.0L)));
}

TEST(X87Operations, NearbyIntegerIsTheLibrarysToTheBitAndFlag) {
    std::vector<long double> values = arguments();
    for (const long double tie : {0.5L, 1.5L, 2.5L, -2.5L, -0.5L, 32767.5L, 1e30L, -0.0L}) {
        values.push_back(tie);
    }
    int wrong = 0;
    for (const long double x : values) {
        const Outcome ours = withFlags([](long double v) { return nearbyInteger(v); }, x);
        const Outcome library = withFlags([](long double v) { return nearbyintl(v); }, x);
        if ((!sameBits(ours.value, library.value) || ours.flags != library.flags) && ++wrong <= 5) {
            ADD_FAILURE() << "round " << hex(x) << ": " << hex(ours.value) << " flags "
                          << ours.flags << ", nearbyintl " << hex(library.value) << " flags "
                          << library.flags;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(X87Operations, SquareRootIsCorrectlyRounded) {
    int wrong = 0;
    for (const long double x : arguments()) {
        if (x >= 0 && !sameBits(squareRoot(x), sqrtl(x)) && ++wrong <= 5) {
            ADD_FAILURE() << "sqrt " << hex(x) << ": " << hex(squareRoot(x));
        }
    }
    EXPECT_EQ(wrong, 0);
}

} // namespace
} // namespace kalm
