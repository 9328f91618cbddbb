#include "model/fault.h"

#if !KALM_SOFT_EXTENDED
#include "model/x87.h"
#endif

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
    constexpr unsigned faultFlags = x87::invalidFlag | x87::divisionByZeroFlag | x87::overflowFlag;
    const unsigned raised = x87::raisedFlags(faultFlags);
    if (raised != 0) {
        x87::clearFlags(faultFlags);
    }
    return {(raised & x87::invalidFlag) != 0, (raised & x87::divisionByZeroFlag) != 0,
            (raised & x87::overflowFlag) != 0};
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
    x87::roundToNearest();
    x87::clearFlags(x87::allFlags);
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
