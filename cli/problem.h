#pragma once
// What went wrong with the input, told once on stderr in the compiler form.

#include <string>

namespace kalm::cli {

// "kalm: error: --freq "43x" is not a number (expected ...)\n".
std::string optionProblemLine(const std::string& message);

void reportOptionProblem(const std::string& message);

} // namespace kalm::cli
