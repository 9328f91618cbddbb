#pragma once
// Run-time faults: arithmetic that overflows, divides by zero or is invalid.
//
// Every statement that computes, converts, compares or stores a value ends with
// checkFaults(location). The faults of a statement come from the floating-point exception
// flags raised since the previous checkFaults and from explicit recordFault calls (for the
// cases the flags cannot tell apart, such as the logarithm of zero). The first fault of a
// statement is the one reported.
//
// checkFaults does not write the report itself: it throws RunTimeError, so that code without
// a screen (the correction model, tests) can stop on a fault and the program's outer loop
// writes the report line and ends the program before anything else happens.
//
// The fault of the statement under way lives in a FaultState that the caller owns (the
// console for the dialogue, one per call for the library), so that computations on several
// threads never share one; the exception flags themselves belong to the thread.

#include "model/extended.h"

#include <optional>

namespace kalm {

enum class RunTimeErrorCode : int {
    InvalidArgument = 5,
    Overflow = 6,
    DivisionByZero = 11,
};

// Identifies the statement a fault is reported for; written in the report line.
using FaultLocation = int;

struct RunTimeError {
    RunTimeErrorCode code;
    FaultLocation location;
};

// The first fault of the statement under way, if any.
struct FaultState {
    std::optional<RunTimeErrorCode> fault;
};

// Rounding to nearest (ties to even), all exception flags clear, no fault pending. Called when
// the program starts and again after every fault.
void setArithmeticMode(FaultState& faults);

// The fault of the current statement, if any.
std::optional<RunTimeErrorCode> pendingFault(FaultState& faults);

// Keeps the first fault of the statement: flags raised before this call count as earlier.
void recordFault(FaultState& faults, RunTimeErrorCode code);

// Ends a statement: throws RunTimeError{fault, location} when the statement faulted
// (after setting the arithmetic mode again), otherwise clears the flags and returns.
void checkFaults(FaultState& faults, FaultLocation location);

// The largest magnitude that still rounds to a finite single-precision value is below
// 2^128 - 2^103; from there on a store to single precision overflows.
inline constexpr double singleOverflowThreshold = 0x1.ffffffp127;

// Stores an extended-precision value into a single-precision quantity: round to nearest,
// ties to even; Overflow when the magnitude rounds beyond the single-precision range.
// Underflow is silent. Every named quantity is assigned through this.
float toSingle(FaultState& faults, Extended value);

} // namespace kalm
