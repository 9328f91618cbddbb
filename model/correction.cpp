/*
 * Derives the bounds for a design's dimensions and computes the lengthening its element needs. The
 * bound functions scale the wavelength or a diameter and, where there are two candidates, keep the
 * stricter. computeCorrection forms the wavelength and the ratios, capping the end distance
 * midway, evaluates the fits on those ratios, then scales the coefficient by the boom diameter.
 * The helpers share the caller's FaultState, so the order of statements decides which location a
 * fault is reported at.
 */
#include "model/correction.h"

#include "model/fits.h"

#include <cstdlib>
#include <limits>

namespace kalm {

namespace {

// The floating-point unit calls 0/0 an invalid operation; the fault report calls every
// division by zero a division by zero.
Extended quotient(FaultState& faults, Extended dividend, Extended divisor) {
    // Caught before dividing, so that no invalid-operation flag arises from 0/0. recordFault keeps
    // a fault that is already pending, and the infinity is only a placeholder: the caller's
    // checkFaults throws before it can be used.
    if (divisor == 0) {
        recordFault(faults, RunTimeErrorCode::DivisionByZero);
        return infinity();
    }
    return dividend / divisor;
}

// One statement that assigns a named quantity: the value stored in single precision, then
// the statement's fault check.
float storedAt(FaultState& faults, Extended value, FaultLocation location) {
    // toSingle may record Overflow without throwing, so the check has to follow it. On a fault the
    // stored value never reaches the caller.
    const float stored = toSingle(faults, value);
    checkFaults(faults, location);
    return stored;
}

// Choosing a bound counts as two statements, the comparison and the assignment, and each reports
// faults at its own location.
struct BoundLocations {
    FaultLocation choice;
    FaultLocation bound;
};

// Both candidates are compared as stored.
float largerOf(FaultState& faults, float first, float second, BoundLocations at) {
    // On a tie the first candidate is kept. The comparison can itself raise a flag, hence a check
    // before the assignment as well as after it.
    const bool takeSecond = first < second;
    checkFaults(faults, at.choice);
    const float bound = takeSecond ? second : first;
    checkFaults(faults, at.bound);
    return bound;
}

// Mirror of largerOf, used for upper bounds: the smaller candidate is the stricter one, and a tie
// again keeps the first.
float smallerOf(FaultState& faults, float first, float second, BoundLocations at) {
    const bool takeSecond = first > second;
    checkFaults(faults, at.choice);
    const float bound = takeSecond ? second : first;
    checkFaults(faults, at.bound);
    return bound;
}

// The operands widen to Extended before the division, so the quotient is rounded to single
// precision once, in storedAt.
float ratio(FaultState& faults, float numerator, float denominator, FaultLocation location) {
    return storedAt(faults, quotient(faults, numerator, denominator), location);
}

// L = 300000 / F, as the statement at `location`.
float wavelengthAt(FaultState& faults, float frequencyMHz, FaultLocation location) {
    // 150 MHz gives 2000 mm. A frequency of zero throws DivisionByZero at the location passed in.
    return storedAt(faults, quotient(faults, 300000, frequencyMHz), location);
}

} // namespace

// The same calculation that opens computeCorrection, under a separate location so that a fault
// tells which of the two failed.
float computeWavelength(FaultState& faults, float frequencyMHz) {
    return wavelengthAt(faults, frequencyMHz, LOC_MODEL_WAVELENGTH);
}

ElementDiameterInterval elementDiameterInterval(FaultState& faults, float wavelengthMm) {
    // The cast makes the product extended; a plain float times a double literal need not be. A
    // wavelength of 2000 mm gives 2 to 48 mm.
    const float minMm =
        storedAt(faults, Extended(wavelengthMm) * 0.001, LOC_MODEL_ELEMENT_DIAMETER_MIN);
    const float maxMm =
        storedAt(faults, Extended(wavelengthMm) * 0.024, LOC_MODEL_ELEMENT_DIAMETER_MAX);
    return {minMm, maxMm};
}

// With a 10 mm element and a 2000 mm wavelength, the minimum is the larger of 12.35 and 7.4, and
// the maximum the smaller of 148.15 and 236, so the interval is about 12.35 to 148.15 mm.
BoomDiameterInterval boomDiameterInterval(FaultState& faults, float elementDiameterMm,
                                          float wavelengthMm) {
    const float minByElement =
        storedAt(faults, Extended(elementDiameterMm) / 0.81, LOC_MODEL_BOOM_MIN_BY_ELEMENT);
    const float minByWavelength =
        storedAt(faults, Extended(wavelengthMm) * 0.0037, LOC_MODEL_BOOM_MIN_BY_WAVELENGTH);
    const float minMm = largerOf(faults, minByElement, minByWavelength,
                                 {LOC_MODEL_BOOM_MIN_CHOICE, LOC_MODEL_BOOM_MIN});
    const float maxByElement =
        storedAt(faults, Extended(elementDiameterMm) / 0.0675, LOC_MODEL_BOOM_MAX_BY_ELEMENT);
    const float maxByWavelength =
        storedAt(faults, Extended(wavelengthMm) * 0.118, LOC_MODEL_BOOM_MAX_BY_WAVELENGTH);
    const float maxMm = smallerOf(faults, maxByElement, maxByWavelength,
                                  {LOC_MODEL_BOOM_MAX_CHOICE, LOC_MODEL_BOOM_MAX});
    return {minMm, maxMm};
}

// A 50 mm boom at 2000 mm wavelength gives candidates 6.75 and 4, so 6.75 mm is the minimum.
float endDistanceMinimum(FaultState& faults, float boomDiameterMm, float wavelengthMm) {
    const float byBoom =
        storedAt(faults, Extended(boomDiameterMm) * 0.135, LOC_MODEL_END_MIN_BY_BOOM);
    const float byWavelength =
        storedAt(faults, Extended(wavelengthMm) * 0.002, LOC_MODEL_END_MIN_BY_WAVELENGTH);
    return largerOf(faults, byBoom, byWavelength, {LOC_MODEL_END_MIN_CHOICE, LOC_MODEL_END_MIN});
}

// The same 50 mm boom and 2000 mm wavelength give 101 and 120, so the gap may reach 101 mm.
float gapMaximum(FaultState& faults, float boomDiameterMm, float wavelengthMm) {
    const float byBoom =
        storedAt(faults, Extended(boomDiameterMm) * 2.02, LOC_MODEL_GAP_MAX_BY_BOOM);
    const float byWavelength =
        storedAt(faults, Extended(wavelengthMm) * 0.06, LOC_MODEL_GAP_MAX_BY_WAVELENGTH);
    return smallerOf(faults, byBoom, byWavelength, {LOC_MODEL_GAP_MAX_CHOICE, LOC_MODEL_GAP_MAX});
}

bool isOutsideInterval(float value, std::optional<float> lowerMm, std::optional<float> upperMm,
                       double toleranceMm) {
    // The bound and the tolerance are summed unrounded: 24.0100002 lies beyond 24 + 0.01.
    // The test is a statement of its caller, whose checkFaults reports it at the caller's
    // own location: each dimension's test has its own.
    if (lowerMm && Extended(*lowerMm) - toleranceMm > value) {
        return true;
    }
    // Both tests are strict, so a value exactly on the widened bound is still inside. With an
    // upper bound of 24 and a tolerance of 0.01, 24.005 passes and 24.02 does not. Without an
    // upper bound the result is false.
    return upperMm && Extended(*upperMm) + toleranceMm < value;
}

// The method must already be validated: an unknown one ends the process through abort, not through
// a RunTimeError the caller could catch.
float correctionCoefficient(FaultState& faults, std::int16_t method, const ModelRatios& ratios) {
    std::span<const FitRow> fit;
    switch (method) {
    case NearBoom:
        fit = nearBoomFit;
        break;
    case ThroughInsulated:
        fit = throughInsulatedFit;
        break;
    case ThroughBonded:
        fit = throughBondedFit;
        break;
    default:
        // The dialogue lets no other method through.
        std::abort();
    }
    return storedAt(faults, evaluateFit(faults, fit, ratios), LOC_MODEL_CORRECTION_COEFFICIENT);
}

float shorteningFactor(FaultState& faults, const ModelRatios& ratios) {
    return storedAt(faults, evaluateFit(faults, shorteningFactorFit, ratios),
                    LOC_MODEL_SHORTENING_FACTOR);
}

// With L = 2000 and K = 0.95 the resonant length is 950 mm, so a lengthening of 9.5 mm gives about
// 0.01. A shortening factor of zero makes the divisor zero and throws DivisionByZero.
float lengtheningFraction(FaultState& faults, float lengtheningMm, float wavelengthMm,
                          float shortening) {
    // The element's resonant length K * L / 2, unrounded.
    const Extended resonantMm = Extended(wavelengthMm) * shortening / 2;
    return storedAt(faults, quotient(faults, lengtheningMm, resonantMm),
                    LOC_MODEL_LENGTHENING_FRACTION);
}

CorrectionResult computeCorrection(FaultState& faults, DesignInputs& inputs,
                                   const ModelParameters& parameters) {
    // The ratios are dropped here, but the capped end distance still reaches the caller through
    // inputs.
    ModelRatios ratios;
    return computeCorrection(faults, inputs, parameters, ratios);
}

// If a statement throws, ratios may be only partly filled, and inputs.endDistanceMm may already
// hold the capped value.
CorrectionResult computeCorrection(FaultState& faults, DesignInputs& inputs,
                                   const ModelParameters& parameters, ModelRatios& ratios) {
    const float wavelengthMm =
        wavelengthAt(faults, inputs.frequencyMHz, LOC_MODEL_CORRECTION_WAVELENGTH);
    const float d = inputs.elementDiameterMm;
    const float boomMm = inputs.boomDiameterMm;
    ratios.elementPerWavelength = ratio(faults, d, wavelengthMm, LOC_MODEL_ELEMENT_PER_WAVELENGTH);
    ratios.boomPerWavelength = ratio(faults, boomMm, wavelengthMm, LOC_MODEL_BOOM_PER_WAVELENGTH);
    ratios.wavelengthPerElement = ratio(faults, wavelengthMm, d, LOC_MODEL_WAVELENGTH_PER_ELEMENT);

    // Beyond a few boom diameters the end of the boom no longer matters to the fits. A
    // quotient equal to the cap keeps A as entered.
    const int cap = parameters.endDistanceCapRatio;
    // The unrounded quotient is compared, not a stored ratio. With a cap of 3 and a 50 mm boom, an
    // end distance of 200 mm gives 4 and is cut to 150 mm.
    const bool capped = quotient(faults, inputs.endDistanceMm, boomMm) > cap;
    // Must precede the use of capped: for a zero boom diameter, quotient returns infinity and the
    // test reads true, but this check throws first.
    checkFaults(faults, LOC_MODEL_CAP_TEST);
    if (capped) {
        // Calling again with the same boom and cap leaves this value unchanged, since capping it
        // once more would store the same product.
        inputs.endDistanceMm =
            storedAt(faults, Extended(boomMm) * cap, LOC_MODEL_CAPPED_END_DISTANCE);
    }
    // Read only after the capping, so that both A/L and A/D below use the capped distance.
    const float endMm = inputs.endDistanceMm;
    const float gapMm = inputs.gapMm;
    ratios.endPerWavelength = ratio(faults, endMm, wavelengthMm, LOC_MODEL_END_PER_WAVELENGTH);
    // The gap ratios are formed whatever the method is, so gapMm must hold a usable number even
    // when the chosen fit does not read it; zero is fine.
    ratios.gapPerBoom = ratio(faults, gapMm, boomMm, LOC_MODEL_GAP_PER_BOOM);
    ratios.gapPerWavelength = ratio(faults, gapMm, wavelengthMm, LOC_MODEL_GAP_PER_WAVELENGTH);
    ratios.elementPerBoom = ratio(faults, d, boomMm, LOC_MODEL_ELEMENT_PER_BOOM);
    ratios.endPerBoom = ratio(faults, endMm, boomMm, LOC_MODEL_END_PER_BOOM);

    CorrectionResult result;
    result.correctionCoefficient = correctionCoefficient(faults, inputs.method, ratios);
    result.shorteningFactor = shorteningFactor(faults, ratios);

    // For example, a 50 mm boom with k = -0.02 gives -1 mm, which the clamp below turns into 0.
    result.lengtheningMm =
        storedAt(faults, Extended(boomMm) * result.correctionCoefficient, LOC_MODEL_LENGTHENING);
    // A fit below zero means no lengthening; k itself is kept as computed.
    if (0 > result.lengtheningMm) {
        result.lengtheningMm = 0.0f;
    }
    checkFaults(faults, LOC_MODEL_LENGTHENING_CLAMP);

    // Takes the clamped lengthening, so a negative k gives a fraction and a percentage of zero.
    result.lengtheningFraction =
        lengtheningFraction(faults, result.lengtheningMm, wavelengthMm, result.shorteningFactor);
    // Kept in double and not passed through toSingle. It still carries the rounding of the stored
    // fraction: 0.01 in single precision gives about 0.99999998 percent.
    result.lengtheningPercent = static_cast<double>(100 * Extended(result.lengtheningFraction));
    checkFaults(faults, LOC_MODEL_LENGTHENING_PERCENT);
    return result;
}

} // namespace kalm
