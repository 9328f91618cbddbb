#pragma once
// The free numeric text of a number and fixed-point field patterns such as "###.##".

#include <string>
#include <string_view>

namespace kalm {

// 2 -> " 2 ", -0.25 -> "-.25 ", 0.05 -> " 5E-002 ".
std::string formatNumber(double number);

// Literal prefix, the field right-aligned (or "%" and the free text), literal suffix.
std::string formatUsing(std::string_view pattern, double number);

} // namespace kalm
