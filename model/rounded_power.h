#pragma once
// Powers in extended precision that are correctly rounded (to nearest, ties to even), computed
// with integer arithmetic only. The C libraries' powl differ between platforms by up to tens of
// units in the last place; these give the one right answer everywhere, so that the programs
// show the same digits on every system they are built for.

#include "model/extended.h"

namespace kalm {

// The largest numerator and denominator of an exponent p/q that roundedRationalPower takes.
inline constexpr int maxPowerNumerator = 8;
inline constexpr int maxPowerDenominator = 8;

// x^(p/q) for a positive finite x, 1 <= p <= maxPowerNumerator and
// 1 <= q <= maxPowerDenominator. The result is always a normal long double (a float's range
// raised to these exponents stays well inside the extended range) and raises no
// floating-point exception.
Extended roundedRationalPower(float x, int p, int q);

// The largest n that roundedPowerOfTen takes.
inline constexpr int maxPowerOfTen = 600;

// 10^n for 0 <= n <= maxPowerOfTen, raising no floating-point exception.
Extended roundedPowerOfTen(int n);

} // namespace kalm
