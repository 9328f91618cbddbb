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

inline Extended quietNaN() {
    return SoftExtended::quietNaN();
}
inline Extended infinity() {
    return SoftExtended::infinity();
}

} // namespace kalm

#else

#include "model/x87.h"

#include <cmath>
#include <limits>

namespace kalm {

static_assert(std::numeric_limits<long double>::digits == 64,
              "long double must be the 80-bit extended format, or build with KALM_SOFT_EXTENDED");
static_assert(std::numeric_limits<long double>::max_exponent == 16384);

using Extended = long double;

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
// The x87 unit's own, so that the programs need no math library at run time.
using x87::naturalLog;
using x87::nearbyInteger;
using x87::squareRoot;

inline Extended quietNaN() {
    return std::numeric_limits<Extended>::quiet_NaN();
}
inline Extended infinity() {
    return std::numeric_limits<Extended>::infinity();
}

} // namespace kalm

#endif
