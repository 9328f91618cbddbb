#include "model/fault.h"

#include <cfenv>
#include <cmath>
#include <limits>

namespace kalm {

namespace {

constexpr int faultFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

// Flags carry no order among themselves; when several are raised in one step, an invalid
// operation is the cause most likely to have come first (its NaN cannot overflow later).
void takeRaisedFlags(FaultState& faults) {
    const int raised = std::fetestexcept(faultFlags);
    if (raised == 0) {
        return;
    }
    std::feclearexcept(faultFlags);
    if (faults.fault) {
        return;
    }
    if (raised & FE_INVALID) {
        faults.fault = RunTimeErrorCode::InvalidArgument;
    } else if (raised & FE_DIVBYZERO) {
        faults.fault = RunTimeErrorCode::DivisionByZero;
    } else {
        faults.fault = RunTimeErrorCode::Overflow;
    }
}

} // namespace

void setArithmeticMode(FaultState& faults) {
    std::fesetround(FE_TONEAREST);
    std::feclearexcept(FE_ALL_EXCEPT);
    faults.fault.reset();
}

std::optional<RunTimeErrorCode> pendingFault(FaultState& faults) {
    takeRaisedFlags(faults);
    return faults.fault;
}

void recordFault(FaultState& faults, RunTimeErrorCode code) {
    takeRaisedFlags(faults);
    if (!faults.fault) {
        faults.fault = code;
    }
}

void checkFaults(FaultState& faults, FaultLocation location) {
    takeRaisedFlags(faults);
    if (faults.fault) {
        const RunTimeErrorCode code = *faults.fault;
        setArithmeticMode(faults);
        throw RunTimeError{code, location};
    }
}

float toSingle(FaultState& faults, long double value) {
    // Checked before the conversion: converting an out-of-range value is undefined in C++,
    // and the flag alone would not say which store overflowed.
    if (std::isfinite(value) && std::fabs(value) >= singleOverflowThreshold) {
        recordFault(faults, RunTimeErrorCode::Overflow);
        return std::signbit(value) ? -std::numeric_limits<float>::infinity()
                                   : std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(value);
}

} // namespace kalm
