#pragma once
// What each of the model's fault locations computes, in words, for the library's errors.

#include "model/fault.h"

#include <string_view>

namespace kalm {

// "wavelength", "correction coefficient k"...; "model" for a location not in the table.
std::string_view faultSubject(FaultLocation location);

} // namespace kalm
