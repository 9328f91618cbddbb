#include "model/fault.h"

#include "model/soft_extended.h"

#include <cfenv>
#include <cmath>
#include <limits>

namespace kalm {

namespace {

#if !KALM_SOFT_EXTENDED
// The exception flags and rounding mode of both units, x87 and SSE, read and set directly: the
// same instructions as the C library's fetestexcept, feclearexcept and fesetround, without
// loading the math library that holds them.
int raisedHardwareFlags(int flags) {
    unsigned short status = 0;
    unsigned int mxcsr = 0;
    asm volatile("fnstsw %0" : "=m"(status));
    asm volatile("stmxcsr %0" : "=m"(mxcsr));
    return static_cast<int>((status | mxcsr) & static_cast<unsigned>(flags) & FE_ALL_EXCEPT);
}

void clearHardwareFlags(int flags) {
    X87Environment environment{};
    unsigned int mxcsr = 0;
    const auto kept = static_cast<unsigned short>(FE_ALL_EXCEPT & ~flags);
    asm volatile("fnstenv %0\n\t"
                 "andw %2, %1\n\t"
                 "fldenv %0"
                 : "+m"(environment), "+m"(environment.status)
                 : "r"(kept));
    asm volatile("stmxcsr %0" : "=m"(mxcsr));
    mxcsr &= ~static_cast<unsigned>(flags & FE_ALL_EXCEPT);
    asm volatile("ldmxcsr %0" : : "m"(mxcsr));
}

void roundToNearest() {
    unsigned short control = 0;
    unsigned int mxcsr = 0;
    asm volatile("fnstcw %0" : "=m"(control));
    control = static_cast<unsigned short>(control & ~0x0C00U); // rounding control: nearest
    asm volatile("fldcw %0" : : "m"(control));
    asm volatile("stmxcsr %0" : "=m"(mxcsr));
    mxcsr &= ~0x6000U;
    asm volatile("ldmxcsr %0" : : "m"(mxcsr));
}
#endif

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
    const int raised = raisedHardwareFlags(faultFlags);
    if (raised != 0) {
        clearHardwareFlags(faultFlags);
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
    roundToNearest();
    clearHardwareFlags(FE_ALL_EXCEPT);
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
