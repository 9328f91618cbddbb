// The rounded powers for the software extended format: the exact power approximated in
// binary128 (within 2^-100 relative) and rounded once to the 64-bit significand. That is the
// correctly rounded power unless the exact value lies within 2^-100 of a midpoint between two
// extended values; no power of a float, nor of ten, is a midpoint itself (it would need 65
// significant bits from a 24-bit base).
#include "model/rounded_power.h"

#include <cstdlib>

namespace kalm {

Extended roundedRationalPower(float x, int p, int q) {
    if (p < 1 || p > maxPowerNumerator || q < 1 || q > maxPowerDenominator) {
        std::abort(); // the fit tables are checked against these bounds when they are built
    }
    if (x != x || x < 0) {
        return SoftExtended::quietNaN();
    }
    if (x == 0) {
        return 0;
    }
    return rationalPower(SoftExtended(x), p, q);
}

Extended roundedPowerOfTen(int n) {
    if (n < 0 || n > maxPowerOfTen) {
        std::abort();
    }
    return rationalPower(SoftExtended(10), n, 1);
}

} // namespace kalm
