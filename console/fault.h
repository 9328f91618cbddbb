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

// Rounding to nearest (ties to even), all exception flags clear, no fault pending. Called when
// the program starts and again after every fault. On x86-64 `long double` carries the 64-bit
// significand of the x87 extended format.
void setArithmeticMode();

// The fault of the current statement, if any.
std::optional<RunTimeErrorCode> pendingFault();

// Keeps the first fault of the statement: flags raised before this call count as earlier.
void recordFault(RunTimeErrorCode code);

// Ends a statement: throws RunTimeError{fault, location} when the statement faulted
// (after setting the arithmetic mode again), otherwise clears the flags and returns.
void checkFaults(FaultLocation location);

// The largest magnitude that still rounds to a finite single-precision value is below
// 2^128 - 2^103; from there on a store to single precision overflows.
inline constexpr long double singleOverflowThreshold = 0x1.ffffffp127L;

// Stores an extended-precision value into a single-precision quantity: round to nearest,
// ties to even; Overflow when the magnitude rounds beyond the single-precision range.
// Underflow is silent. Every named quantity is assigned through this.
float toSingle(long double value);

} // namespace kalm
