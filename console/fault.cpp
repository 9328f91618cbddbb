#include "console/fault.h"

#include <cfenv>
#include <cmath>
#include <limits>

namespace kalm {

namespace {

std::optional<RunTimeErrorCode> currentFault;

constexpr int faultFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

// Flags carry no order among themselves; when several are raised in one step, an invalid
// operation is the cause most likely to have come first (its NaN cannot overflow later).
void takeRaisedFlags() {
    const int raised = std::fetestexcept(faultFlags);
    if (raised == 0) {
        return;
    }
    std::feclearexcept(faultFlags);
    if (currentFault) {
        return;
    }
    if (raised & FE_INVALID) {
        currentFault = RunTimeErrorCode::InvalidArgument;
    } else if (raised & FE_DIVBYZERO) {
        currentFault = RunTimeErrorCode::DivisionByZero;
    } else {
        currentFault = RunTimeErrorCode::Overflow;
    }
}

} // namespace

void setArithmeticMode() {
    std::fesetround(FE_TONEAREST);
    std::feclearexcept(FE_ALL_EXCEPT);
    currentFault.reset();
}

std::optional<RunTimeErrorCode> pendingFault() {
    takeRaisedFlags();
    return currentFault;
}

void recordFault(RunTimeErrorCode code) {
    takeRaisedFlags();
    if (!currentFault) {
        currentFault = code;
    }
}

void checkFaults(FaultLocation location) {
    takeRaisedFlags();
    if (currentFault) {
        const RunTimeErrorCode code = *currentFault;
        setArithmeticMode();
        throw RunTimeError{code, location};
    }
}

float toSingle(long double value) {
    // Checked before the conversion: converting an out-of-range value is undefined in C++,
    // and the flag alone would not say which store overflowed.
    if (std::isfinite(value) && std::fabs(value) >= singleOverflowThreshold) {
        recordFault(RunTimeErrorCode::Overflow);
        return std::signbit(value) ? -std::numeric_limits<float>::infinity()
                                   : std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(value);
}

} // namespace kalm
