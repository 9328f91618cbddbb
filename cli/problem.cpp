/*
 * Builds the error line, newline included since fputs adds none, and writes it to stderr.
 */
#include "cli/problem.h"

#include <cstdio>

namespace kalm::cli {

std::string optionProblemLine(const std::string& message) {
    return "kalm: error: " + message + "\n";
}

void reportOptionProblem(const std::string& message) {
    std::fputs(optionProblemLine(message).c_str(), stderr);
}

} // namespace kalm::cli
