// The C API of the kalm library (include/kalm/kalm.h): the model's operations behind checks
// of every input, with the caller's floating-point environment saved and restored and every
// fault returned as a status.
#include "kalm/kalm.h"

#include "model/correction.h"
#include "model/decimal_text.h"
#include "model/fault.h"
#include "model/fault_subjects.h"
#include "model/model_parameters.h"
#if defined(__x86_64__) || defined(__i386__)
#include "model/x87.h"
#endif

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kalm {

namespace {

// The model computes with rounding to nearest, the full 64-bit significand of the x87 unit,
// no flush to zero and every exception masked; a caller may have set any of them otherwise,
// and gets them back with the exception flags it had. The inputs are tested in this mode too:
// in the caller's, a signalling NaN compared would raise its invalid flag (or trap, where it
// unmasked the exception), a denormal would set its denormal flag, or count as zero under its
// denormals-are-zero. On x86 the control and status words
// are saved and set directly, which costs a few cycles; the whole environment is saved only
// when the caller left x87 exception flags raised, which only fldenv can put back.
class ArithmeticScope {
public:
    // Saves the caller's settings before changing them. The x87 flags are cleared before the new
    // control word is loaded, so that no exception left pending by the caller can trap here. The
    // recorded fault is reset last, so a computation starts with none.
    explicit ArithmeticScope(FaultState& faults) {
#if defined(__x86_64__) || defined(__i386__)
        controlWord_ = x87::controlWord();
        statusWord_ = x87::statusWord();
        mxcsr_ = x87::mxcsr();
        // Clearing the x87 flags on exit restores the caller's state only if none were raised on
        // entry. Otherwise the whole environment has to be saved now, while it is still untouched.
        wholeEnvironment_ = (statusWord_ & x87::allFlags) != 0;
        if (wholeEnvironment_) {
            std::fegetenv(&saved_);
        }
        const std::uint16_t extendedNearestMasked = 0x037F;
        const std::uint32_t nearestMasked = 0x1F80;
        x87::clearX87Flags();
        x87::setControlWord(extendedNearestMasked);
        x87::setMxcsr(nearestMasked);
        faults.fault.reset();
#else
        std::fegetenv(&saved_);
        setArithmeticMode(faults);
#endif
    }
    // Runs on every way out of the enclosing block, after a refusal or a caught fault as well as
    // after success.
    ~ArithmeticScope() {
#if defined(__x86_64__) || defined(__i386__)
        if (wholeEnvironment_) {
            std::fesetenv(&saved_);
            return;
        }
        // The flags go before the caller's control word returns: a flag raised by the model would
        // otherwise become a pending exception wherever the caller unmasked it, and trap at a
        // later x87 instruction. The SSE flags need no such step, since MXCSR holds flags and
        // settings together and is put back whole.
        x87::clearX87Flags();
        x87::setControlWord(controlWord_);
        x87::setMxcsr(mxcsr_);
#else
        std::fesetenv(&saved_);
#endif
    }
    // A copy would restore the environment a second time, at the end of its own life.
    ArithmeticScope(const ArithmeticScope&) = delete;
    ArithmeticScope& operator=(const ArithmeticScope&) = delete;

private:
#if defined(__x86_64__) || defined(__i386__)
    std::uint16_t controlWord_ = 0;
    std::uint16_t statusWord_ = 0;
    std::uint32_t mxcsr_ = 0;
    bool wholeEnvironment_ = false;
#endif
    // On x86 this is filled and read only when wholeEnvironment_ is true.
    std::fenv_t saved_{};
};

// Both pointers are handed on to the caller's kalm_error, which promises static strings, so they
// must point to literals or other storage that outlives the call.
struct Refusal {
    const char* subject;
    const char* expected;
};

constexpr const char* positive = "a finite number above 0";
constexpr const char* notNegative = "a finite number not below 0";

// The caller may pass no kalm_error and still gets the status, which is returned so that a failing
// path can end in a single return statement.
kalm_status fail(kalm_error* error, kalm_error value) {
    if (error != nullptr) {
        *error = value;
    }
    return value.status;
}

kalm_status refuse(kalm_error* error, Refusal refusal) {
    return fail(error, {KALM_INVALID_INPUT, refusal.subject, refusal.expected, 0, 0});
}

// The status starts as an invalid operation, so any code other than overflow and division by zero
// is reported as that; the original number stays available in fault_code.
kalm_status faulted(kalm_error* error, const RunTimeError& fault) {
    kalm_status status = KALM_INVALID_OPERATION;
    if (fault.code == RunTimeErrorCode::Overflow) {
        status = KALM_OVERFLOW;
    } else if (fault.code == RunTimeErrorCode::DivisionByZero) {
        status = KALM_DIVISION_BY_ZERO;
    }
    return fail(error, {status, faultSubject(fault.location).data(), "",
                        static_cast<int>(fault.code), fault.location});
}

// Zero of either sign, negative values, infinities and NaN all fail. The smallest denormal passes,
// provided the call is made inside an ArithmeticScope, where it does not count as zero.
bool isPositive(float value) {
    return std::isfinite(value) && value > 0;
}

// The first input that the model cannot take, if any.
std::optional<Refusal> refusalOf(const kalm_design* design, const kalm_parameters* parameters) {
    // The null tests come first because everything after them reads through the pointers. Only the
    // first refusal is reported: a design with frequency 0 and gap -1 is refused for its
    // frequency.
    if (design == nullptr) {
        return Refusal{"design", "a design, not a null pointer"};
    }
    if (parameters == nullptr) {
        return Refusal{"parameters", "parameters, not a null pointer"};
    }
    // The field is a plain int, so any number can arrive. It must be tested before modelInputs
    // narrows it to 16 bits, where 65537 would turn into 1 and pass for KALM_NEAR.
    if (design->way < KALM_NEAR || design->way > KALM_BONDED) {
        return Refusal{"way", "1 (near the boom), 2 (through, insulated) or 3 (through, bonded)"};
    }
    const std::pair<float, const char*> positives[] = {
        {design->frequency_mhz, "frequency"},
        {design->element_diameter_mm, "element diameter"},
        {design->boom_diameter_mm, "boom diameter"},
        {design->end_distance_mm, "end distance"},
    };
    for (const auto& [value, subject] : positives) {
        if (!isPositive(value)) {
            return Refusal{subject, positive};
        }
    }
    // The condition negates the accepted range, so a NaN is refused too. Zero is accepted, and for
    // the other two ways the gap is not tested at all.
    if (design->way == KALM_NEAR && !(std::isfinite(design->gap_mm) && design->gap_mm >= 0)) {
        return Refusal{"gap", notNegative};
    }
    if (parameters->end_distance_cap_ratio < 1 || parameters->end_distance_cap_ratio > 32767) {
        return Refusal{"end-distance cap ratio", "a whole number from 1 to 32767"};
    }
    // Zero is a valid tolerance, the one KALMIR uses; it makes every bound strict.
    if (!(std::isfinite(parameters->interval_tolerance_mm) &&
          parameters->interval_tolerance_mm >= 0)) {
        return Refusal{"interval tolerance", notNegative};
    }
    return std::nullopt;
}

ModelParameters modelParameters(const kalm_parameters& parameters) {
    return {parameters.end_distance_cap_ratio, parameters.interval_tolerance_mm};
}

// Narrowing the way loses nothing, since refusalOf has already limited it to 1, 2 or 3.
DesignInputs modelInputs(const kalm_design& design) {
    DesignInputs inputs;
    inputs.method = static_cast<std::int16_t>(design.way);
    inputs.frequencyMHz = design.frequency_mhz;
    inputs.elementDiameterMm = design.element_diameter_mm;
    inputs.boomDiameterMm = design.boom_diameter_mm;
    inputs.endDistanceMm = design.end_distance_mm;
    // The other ways never read the gap; a value left in it must not fault their ratios.
    inputs.gapMm = design.way == KALM_NEAR ? design.gap_mm : 0.0f;
    return inputs;
}

// An absent bound is written as 0 with its has_ field 0, so the number means something only
// together with that field. checkFaults follows the comparison directly, so that a fault raised by
// it is reported under this test's location.
kalm_interval interval(std::optional<float> lowerMm, std::optional<float> upperMm, float value,
                       double toleranceMm, FaultState& faults, FaultLocation test) {
    kalm_interval result{lowerMm.has_value() ? 1 : 0, lowerMm.value_or(0),
                         upperMm.has_value() ? 1 : 0, upperMm.value_or(0), 0};
    result.outside = isOutsideInterval(value, lowerMm, upperMm, toleranceMm) ? 1 : 0;
    checkFaults(faults, test);
    return result;
}

// The wavelength comes first because all the intervals depend on it; at 432 MHz it is 300000 /
// 432, about 694.4 mm. The boom's interval uses the element diameter of the design, even if that
// lies outside its own interval.
kalm_intervals intervalsOf(FaultState& faults, const kalm_design& design, double toleranceMm) {
    const float wavelengthMm = computeWavelength(faults, design.frequency_mhz);
    const ElementDiameterInterval element = elementDiameterInterval(faults, wavelengthMm);
    const BoomDiameterInterval boom =
        boomDiameterInterval(faults, design.element_diameter_mm, wavelengthMm);
    const float endMinMm = endDistanceMinimum(faults, design.boom_diameter_mm, wavelengthMm);

    // Starting from zeros gives the gap no bounds and outside 0, which is what the two ways
    // through the boom return.
    kalm_intervals out{};
    out.element_diameter =
        interval(element.elementDiameterMinMm, element.elementDiameterMaxMm,
                 design.element_diameter_mm, toleranceMm, faults, LOC_MODEL_ELEMENT_DIAMETER_TEST);
    out.boom_diameter =
        interval(boom.boomDiameterMinMm, boom.boomDiameterMaxMm, design.boom_diameter_mm,
                 toleranceMm, faults, LOC_MODEL_BOOM_DIAMETER_TEST);
    out.end_distance = interval(endMinMm, std::nullopt, design.end_distance_mm, toleranceMm, faults,
                                LOC_MODEL_END_DISTANCE_TEST);
    if (design.way == KALM_NEAR) {
        const float gapMaxMm = gapMaximum(faults, design.boom_diameter_mm, wavelengthMm);
        out.gap = interval(std::nullopt, gapMaxMm, design.gap_mm, toleranceMm, faults,
                           LOC_MODEL_GAP_TEST);
    }
    // Each outside field is 0 or 1, so the sum is the count, from 0 to 4.
    out.outside_count = out.element_diameter.outside + out.boom_diameter.outside +
                        out.end_distance.outside + out.gap.outside;
    return out;
}

kalm_correction correctionOf(FaultState& faults, const kalm_design& design,
                             const kalm_parameters& parameters) {
    // A modifiable copy, because computeCorrection lowers the end distance in it to the cap.
    DesignInputs inputs = modelInputs(design);
    kalm_correction out{};
    out.wavelength_mm = computeWavelength(faults, design.frequency_mhz);
    const CorrectionResult result = computeCorrection(faults, inputs, modelParameters(parameters));
    out.correction_coefficient = result.correctionCoefficient;
    out.shortening_factor = result.shorteningFactor;
    out.lengthening_mm = result.lengtheningMm;
    out.lengthening_fraction = result.lengtheningFraction;
    out.lengthening_percent = result.lengtheningPercent;
    out.end_distance_used_mm = inputs.endDistanceMm;
    // The cap shows as a difference from the design. With a boom of 15 mm and an end distance of
    // 100 mm, KALMIR's ratio 5 gives 75 mm, so this is 1; KALMEN's ratio 7 allows 105 mm, so it is
    // 0.
    out.end_distance_capped = inputs.endDistanceMm != design.end_distance_mm ? 1 : 0;
    return out;
}

// A computation of the API: the inputs checked, then `compute`, both in the model's arithmetic,
// with a fault returned as a status.
template <class Result, class Compute>
kalm_status checkedComputation(const kalm_design* design, const kalm_parameters* parameters,
                               Result* result, const char* resultName, kalm_error* error,
                               Compute compute) {
    FaultState faults;
    // This must stand before refusalOf, whose comparisons of floats could otherwise raise flags or
    // trap in the caller's mode.
    const ArithmeticScope scope(faults);
    if (const std::optional<Refusal> refusal = refusalOf(design, parameters)) {
        return refuse(error, *refusal);
    }
    if (result == nullptr) {
        return refuse(error, {resultName, "a place for the result, not a null pointer"});
    }
    // The assignment happens only after compute has returned, so a fault on the way leaves the
    // caller's result untouched. Catching RunTimeError here also keeps it from crossing the C
    // boundary.
    try {
        *result = compute(faults);
    } catch (const RunTimeError& fault) {
        return faulted(error, fault);
    }
    return KALM_OK;
}

} // namespace

} // namespace kalm

extern "C" {

// These are the constants that the program's own edition table carries, so the library and the
// program take them from one place.
kalm_parameters kalm_kalmen_parameters(void) {
    return {kalm::kalmenParameters.endDistanceCapRatio, kalm::kalmenParameters.intervalToleranceMm};
}

kalm_parameters kalm_kalmir_parameters(void) {
    return {kalm::kalmirParameters.endDistanceCapRatio, kalm::kalmirParameters.intervalToleranceMm};
}

kalm_status kalm_check(const kalm_design* design, const kalm_parameters* parameters,
                       kalm_intervals* intervals, kalm_error* error) {
    return kalm::checkedComputation(
        design, parameters, intervals, "intervals", error, [&](kalm::FaultState& faults) {
            // Both pointers can be followed here because checkedComputation calls this only after
            // refusalOf has turned null ones away.
            return kalm::intervalsOf(faults, *design, parameters->interval_tolerance_mm);
        });
}

kalm_status kalm_correct(const kalm_design* design, const kalm_parameters* parameters,
                         kalm_correction* correction, kalm_error* error) {
    return kalm::checkedComputation(
        design, parameters, correction, "correction", error,
        [&](kalm::FaultState& faults) { return kalm::correctionOf(faults, *design, *parameters); });
}

kalm_status kalm_parse_quantity(const char* text, size_t length, float* value, kalm_error* error) {
    using namespace kalm;
    constexpr const char* number =
        "a number such as 4.5 or 1.2E-3 (a point, not a comma; at most 18 digits)";
    // A null text is accepted with length 0 and then read as an empty text; with any other length
    // there would be nothing to read.
    if ((text == nullptr && length > 0) || value == nullptr) {
        return refuse(error, {"text", "a text and a place for the value, not null pointers"});
    }
    FaultState faults;
    const ArithmeticScope scope(faults);
    // An empty optional means that the text is not a number, while a number too large for a float
    // shows up as a fault. The two need separate checks, and the caller's value is written only
    // after both.
    const std::optional<float> stored =
        storedValueOf(faults, std::string_view(text == nullptr ? "" : text, length));
    if (!stored) {
        return refuse(error, {"text", number});
    }
    try {
        checkFaults(faults, LOC_MODEL_PARSED_QUANTITY);
    } catch (const RunTimeError& fault) {
        return faulted(error, fault);
    }
    *value = *stored;
    return KALM_OK;
}

const char* kalm_status_message(kalm_status status) {
    switch (status) {
    case KALM_OK:
        return "no error";
    case KALM_INVALID_INPUT:
        return "not a valid input";
    case KALM_OVERFLOW:
        return "arithmetic overflow";
    case KALM_DIVISION_BY_ZERO:
        return "division by zero";
    case KALM_INVALID_OPERATION:
        return "invalid arithmetic operation";
    }
    // A C caller can pass an integer that is none of the enumerators, so the switch may fall
    // through to here.
    return "unknown status";
}

const char* kalm_version(void) {
    return KALM_VERSION_TEXT;
}

} // extern "C"
