#pragma once
// The two numbers in which the editions' models differ are the library's own parameters
// (kalm/kalm.hpp); the model and the dialogue name them by the program they belong to.

#include "kalm/kalm.hpp"

namespace kalm {

using ModelParameters = Parameters;

inline constexpr const ModelParameters& kalmirParameters = kalmir;
inline constexpr const ModelParameters& kalmenParameters = kalmen;

} // namespace kalm
