#pragma once
// The extended-precision type of every expression: the x87 80-bit format, 64-bit significand.
//
// Natively this is `long double` with the hardware's exception flags. Where `long double` is
// another format (WebAssembly: binary128) the build defines KALM_SOFT_EXTENDED and gets the
// same format in software, which keeps exception flags of its own; the fault model reads
// whichever flags the build has. The functions below are the few the model and the numeric
// field reader use, named the same for both.

#if KALM_SOFT_EXTENDED

#include "model/soft_extended.h"

namespace kalm {

using Extended = SoftExtended;

inline constexpr bool softExtended = true;

inline Extended quietNaN() {
    return SoftExtended::quietNaN();
}
inline Extended infinity() {
    return SoftExtended::infinity();
}

} // namespace kalm

#else

#include <cmath>
#include <limits>

namespace kalm {

static_assert(std::numeric_limits<long double>::digits == 64,
              "long double must be the 80-bit extended format, or build with KALM_SOFT_EXTENDED");
static_assert(std::numeric_limits<long double>::max_exponent == 16384);

using Extended = long double;

inline constexpr bool softExtended = false;

inline bool isNaN(Extended x) {
    return std::isnan(x);
}
inline bool isFinite(Extended x) {
    return std::isfinite(x);
}
inline bool signBit(Extended x) {
    return std::signbit(x);
}
inline Extended absolute(Extended x) {
    return std::fabs(x);
}
// The three operations below are the x87 unit's own, written out so that the programs need
// no math library at run time (loading it cost more than a whole pass): the same instructions,
// in the same order, as the C library's nearbyintl, logl and sqrtl.

// The x87 unit's environment as fnstenv stores it and fldenv loads it, with the status word
// (the exception flags) where it can be changed in between.
struct X87Environment {
    unsigned short control, unused1, status, unused2;
    unsigned char rest[20];
};

// frndint in the current mode (to nearest, ties to even) with the environment put back, so that
// only an invalid operation stays raised: unlike lrint, nothing for a value out of range.
inline Extended nearbyInteger(Extended x) {
    X87Environment environment{};
    // One block: the environment put back must hold the stack that the result is on.
    asm volatile("fnstenv %1\n\t"
                 "frndint\n\t"
                 "fnstsw %%ax\n\t"
                 "andw $1, %%ax\n\t"
                 "orw %%ax, %2\n\t"
                 "fldenv %1"
                 : "+t"(x), "+m"(environment), "+m"(environment.status)
                 :
                 : "ax");
    return x;
}

// ln 2 * log2 x; within 0.29 of 1, ln 2 * log2(1 + (x - 1)), which keeps the digits of a small
// x - 1. ln(1) is +0.
inline Extended naturalLog(Extended x) {
    constexpr Extended ln2 = 0xb.17217f7d1cf79acp-4L; // as the unit's own constant holds it
    Extended result;
    Extended fromOne = x - 1.0;
    if (!(std::fabs(fromOne) > 0.29)) {
        fromOne = fromOne == 0 ? 0.0L : fromOne;
        asm("fyl2xp1" : "=t"(result) : "0"(fromOne), "u"(ln2) : "st(1)");
    } else {
        asm("fyl2x" : "=t"(result) : "0"(x), "u"(ln2) : "st(1)");
    }
    return result;
}

// Correctly rounded; x is not below zero.
inline Extended squareRoot(Extended x) {
    asm("fsqrt" : "+t"(x));
    return x;
}

inline Extended quietNaN() {
    return std::numeric_limits<Extended>::quiet_NaN();
}
inline Extended infinity() {
    return std::numeric_limits<Extended>::infinity();
}

} // namespace kalm

#endif
