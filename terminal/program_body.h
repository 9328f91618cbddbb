#pragma once
// The program's body, run the same way by every back end: its end through endProgram is the
// normal end; a fault that escaped its report or any other exception is a problem that the
// back end names on stderr, once the terminal is back, with status 1.

#include "console/console.h"

#include <functional>
#include <string>

namespace kalm {

struct BodyOutcome {
    const char* problem = nullptr; // nullptr: the program ended normally
    std::string detail;
};

BodyOutcome runBody(Console& console, const std::function<void(Console&)>& body);

// The program's exit status: 0 for the normal end; otherwise 1, the problem named on stderr as
// "program: problem: detail". For the back end to call once the terminal is back.
int reportOutcome(const BodyOutcome& outcome, const char* programName);

} // namespace kalm
