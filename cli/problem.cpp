#include "cli/problem.h"

#include <cstdio>

namespace kalm::cli {

void reportOptionProblem(const std::string& message) {
    std::fprintf(stderr, "kalm: error: %s\n", message.c_str());
}

} // namespace kalm::cli
