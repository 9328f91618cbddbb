// The C library's powl and logl against the model's correctly rounded powers, on the bases and
// exponents the fits use: how many results differ, and by how many units in the last place.
// Run on Linux and, built for Windows, under Wine: glibc and MinGW-w64 give different counts,
// the model's powers the same results on both (their checksum is printed).
//
//   power_corpus [COUNT]   (floats per exponent, 200000 unless given)
#include "model/rounded_power.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct Floats { // splitmix64: the same floats on every platform
    std::uint64_t state = 0x9E3779B97F4A7C15ULL;
    std::uint64_t next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // A random significand with a binary exponent in -30..30: every ratio the fits meet.
    float next30() {
        const std::uint64_t r = next();
        const int exponent = -30 + static_cast<int>(r % 61);
        return std::bit_cast<float>(static_cast<std::uint32_t>((exponent + 127) << 23) |
                                    static_cast<std::uint32_t>((r >> 32) & 0x7FFFFF));
    }
};

struct Extended {
    std::uint64_t significand;
    std::uint16_t exponent;
};

Extended bitsOf(long double value) {
    Extended bits{};
    std::memcpy(&bits.significand, &value, 8);
    std::memcpy(&bits.exponent, reinterpret_cast<const unsigned char*>(&value) + 8, 2);
    return bits;
}

// Units in the last place between two positive values of one binade; 99999 across binades.
std::uint64_t ulps(long double a, long double b) {
    const Extended x = bitsOf(a);
    const Extended y = bitsOf(b);
    if (x.exponent != y.exponent) {
        return 99999;
    }
    return x.significand > y.significand ? x.significand - y.significand
                                         : y.significand - x.significand;
}

struct Tally {
    long differing = 0;
    std::uint64_t largest = 0;
    std::uint64_t checksum = 0; // of the model's results

    void add(long double library, long double model) {
        const std::uint64_t distance = ulps(library, model);
        differing += distance != 0 ? 1 : 0;
        largest = distance > largest ? distance : largest;
        const Extended bits = bitsOf(model);
        checksum = (checksum ^ bits.significand ^ bits.exponent) * 0x100000001B3ULL;
    }
};

} // namespace

int main(int argc, char** argv) {
    const long count = argc > 1 ? std::atol(argv[1]) : 200000;
    const int exponents[][2] = {{1, 2}, {3, 2}, {1, 5}, {3, 4}, {4, 5}, {1, 3}, {1, 4}};
    Floats floats;
    for (const auto& [p, q] : exponents) {
        Tally tally;
        const long double y = static_cast<long double>(p) / q;
        for (long i = 0; i < count; ++i) {
            const float x = floats.next30();
            tally.add(powl(x, y), kalm::roundedRationalPower(x, p, q));
        }
        std::printf("x^(%d/%d): powl differs in %ld of %ld, by up to %llu ulp; model %016llx\n", p,
                    q, tally.differing, count, static_cast<unsigned long long>(tally.largest),
                    static_cast<unsigned long long>(tally.checksum));
    }
    std::uint64_t logChecksum = 0;
    for (long i = 0; i < count; ++i) {
        const long double value = logl(floats.next30());
        const Extended bits = bitsOf(value);
        logChecksum = (logChecksum ^ bits.significand ^ bits.exponent) * 0x100000001B3ULL;
    }
    std::printf("ln x: logl %016llx (compare between platforms)\n",
                static_cast<unsigned long long>(logChecksum));
    Tally tens;
    for (int n = 28; n <= 306; ++n) {
        tens.add(powl(10.0L, n), kalm::roundedPowerOfTen(n));
    }
    std::printf("10^n, 28..306: powl differs in %ld of 279, by up to %llu ulp; model %016llx\n",
                tens.differing, static_cast<unsigned long long>(tens.largest),
                static_cast<unsigned long long>(tens.checksum));
    return 0;
}
