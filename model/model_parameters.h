#pragma once
// The two numbers in which the editions' models differ.

#include <cstdint>

namespace kalm {

struct ModelParameters {
    // The end distance the fits see is limited to this many boom diameters.
    std::int16_t endDistanceCapRatio;
    // Slack of every out-of-interval test, in mm.
    double intervalToleranceMm;
};

// The parameters of the two programs: KALMIR caps the end distance at 5 boom diameters and
// takes every bound strictly; KALMEN caps at 7 and lets a value lie 0.01 mm beyond a bound.
inline constexpr ModelParameters kalmirParameters{5, 0.0};
inline constexpr ModelParameters kalmenParameters{7, 0.01};

} // namespace kalm
