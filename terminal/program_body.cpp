/*
 * Runs the program's body and turns each way it can end into a BodyOutcome, which reportOutcome
 * later maps to an exit status, so that no exception thrown by the body reaches the back end.
 */
#include "terminal/program_body.h"

#include "console/program_end.h"
#include "model/fault.h"

#include <cstdio>
#include <exception>

namespace kalm {

BodyOutcome runBody(Console& console, const std::function<void(Console&)>& body) {
    setArithmeticMode(console.faults);
    try {
        body(console);
    } catch (const ProgramEnd&) {
        return {};
    } catch (const RunTimeError& error) {
        return {"run-time error left unreported", "code " +
                                                      std::to_string(static_cast<int>(error.code)) +
                                                      " at " + std::to_string(error.location)};
    } catch (const std::exception& error) {
        // detail keeps a copy of the text, which may die with the exception once this handler
        // ends.
        return {"unexpected error", error.what()};
    } catch (...) {
        return {"unexpected error", "unknown exception"};
    }
    return {};
}

int reportOutcome(const BodyOutcome& outcome, const char* programName) {
    if (outcome.problem == nullptr) {
        return 0;
    }
    std::fprintf(stderr, "%s: %s: %s\n", programName, outcome.problem, outcome.detail.c_str());
    return 1;
}

} // namespace kalm
