#include "model/fault.h"

#include "model/soft_extended.h"

#include <cfenv>
#include <cmath>
#include <limits>

namespace kalm {

namespace {

struct RaisedFlags {
    bool invalid;
    bool divisionByZero;
    bool overflow;
};

// The flags of the arithmetic the build has, taken and cleared: the hardware's, or those of
// the software extended format.
RaisedFlags takeFlags() {
#if KALM_SOFT_EXTENDED
    const unsigned raised = softExceptionFlags();
    clearSoftExceptionFlags();
    return {(raised & SoftInvalid) != 0, (raised & SoftDivisionByZero) != 0,
            (raised & SoftOverflow) != 0};
#else
    constexpr int faultFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
    const int raised = std::fetestexcept(faultFlags);
    if (raised != 0) {
        std::feclearexcept(faultFlags);
    }
    return {(raised & FE_INVALID) != 0, (raised & FE_DIVBYZERO) != 0, (raised & FE_OVERFLOW) != 0};
#endif
}

// Flags carry no order among themselves; when several are raised in one step, an invalid
// operation is the cause most likely to have come first (its NaN cannot overflow later).
void takeRaisedFlags(FaultState& faults) {
    const RaisedFlags raised = takeFlags();
    if (faults.fault) {
        return;
    }
    if (raised.invalid) {
        faults.fault = RunTimeErrorCode::InvalidArgument;
    } else if (raised.divisionByZero) {
        faults.fault = RunTimeErrorCode::DivisionByZero;
    } else if (raised.overflow) {
        faults.fault = RunTimeErrorCode::Overflow;
    }
}

} // namespace

void setArithmeticMode(FaultState& faults) {
#if KALM_SOFT_EXTENDED
    clearSoftExceptionFlags(); // the software format rounds to nearest only
#else
    std::fesetround(FE_TONEAREST);
    std::feclearexcept(FE_ALL_EXCEPT);
#endif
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

float toSingle(FaultState& faults, Extended value) {
    // Checked before the conversion: converting an out-of-range value is undefined in C++,
    // and the flag alone would not say which store overflowed.
    if (isFinite(value) && absolute(value) >= Extended(singleOverflowThreshold)) {
        recordFault(faults, RunTimeErrorCode::Overflow);
        return signBit(value) ? -std::numeric_limits<float>::infinity()
                              : std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(value);
}

} // namespace kalm
