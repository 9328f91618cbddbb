#pragma once
// The correction model: how much a half-wave element fixed to a metal boom must be lengthened
// compared with the same element in free space, and the intervals in which its fits hold.
//
// Every named quantity is a float assigned through toSingle; every expression is evaluated
// in extended precision; every statement ends with checkFaults at its own location (below), so a
// fault throws RunTimeError before the next statement runs. Nothing here keeps state; the
// only value written back is the capped end distance. The fault state of the statement under
// way is the caller's.

#include "model/fault.h"
#include "model/model_parameters.h"

#include <cstdint>
#include <optional>

namespace kalm {

enum MountingMethod : std::int16_t {
    NearBoom = 1,         // beside the boom, with a gap
    ThroughInsulated = 2, // through the boom, no electrical contact
    ThroughBonded = 3,    // through the boom, good contact
};

struct DesignInputs {
    std::int16_t method = 0; // a MountingMethod
    float frequencyMHz = 0.0f;
    float elementDiameterMm = 0.0f;
    float boomDiameterMm = 0.0f;
    float endDistanceMm = 0.0f; // computeCorrection stores the capped value here
    float gapMm = 0.0f;         // read by NearBoom only; other methods ignore what is left here
};

struct CorrectionResult {
    float correctionCoefficient = 0.0f; // k; may be negative
    float shorteningFactor = 0.0f;      // K
    float lengtheningMm = 0.0f;         // boom diameter times k, never negative
    float lengtheningFraction = 0.0f;   // of the element's resonant length K * L / 2
    double lengtheningPercent = 0.0;
};

struct ElementDiameterInterval {
    float elementDiameterMinMm;
    float elementDiameterMaxMm;
};

struct BoomDiameterInterval {
    float boomDiameterMinMm;
    float boomDiameterMaxMm; // below the minimum when the element diameter is far too large
};

// The ratios the fits read, in the order they are formed; the end distance in 4 and 8 is
// the capped one.
struct ModelRatios {
    float elementPerWavelength = 0.0f; // d/L
    float boomPerWavelength = 0.0f;    // D/L
    float wavelengthPerElement = 0.0f; // L/d
    float endPerWavelength = 0.0f;     // A/L
    float gapPerBoom = 0.0f;           // s/D
    float gapPerWavelength = 0.0f;     // s/L
    float elementPerBoom = 0.0f;       // d/D
    float endPerBoom = 0.0f;           // A/D
};

// The fault locations of the model's statements.
enum ModelFaultLocation : FaultLocation {
    LOC_MODEL_WAVELENGTH = 100,
    LOC_MODEL_ELEMENT_DIAMETER_MIN = 101,
    LOC_MODEL_ELEMENT_DIAMETER_MAX = 102,
    // Each chosen bound: its two candidates, the choice between them, the bound.
    LOC_MODEL_BOOM_MIN_BY_ELEMENT = 103,
    LOC_MODEL_BOOM_MIN_BY_WAVELENGTH = 104,
    LOC_MODEL_BOOM_MIN_CHOICE = 105,
    LOC_MODEL_BOOM_MIN = 106,
    LOC_MODEL_BOOM_MAX_BY_ELEMENT = 107,
    LOC_MODEL_BOOM_MAX_BY_WAVELENGTH = 108,
    LOC_MODEL_BOOM_MAX_CHOICE = 109,
    LOC_MODEL_BOOM_MAX = 110,
    LOC_MODEL_END_MIN_BY_BOOM = 111,
    LOC_MODEL_END_MIN_BY_WAVELENGTH = 112,
    LOC_MODEL_END_MIN_CHOICE = 113,
    LOC_MODEL_END_MIN = 114,
    LOC_MODEL_GAP_MAX_BY_BOOM = 115,
    LOC_MODEL_GAP_MAX_BY_WAVELENGTH = 116,
    LOC_MODEL_GAP_MAX_CHOICE = 117,
    LOC_MODEL_GAP_MAX = 118,
    LOC_MODEL_CORRECTION_WAVELENGTH = 120, // L again, as the first step of computeCorrection
    LOC_MODEL_ELEMENT_PER_WAVELENGTH = 130,
    LOC_MODEL_BOOM_PER_WAVELENGTH = 131,
    LOC_MODEL_WAVELENGTH_PER_ELEMENT = 132,
    LOC_MODEL_END_PER_WAVELENGTH = 133,
    LOC_MODEL_GAP_PER_BOOM = 134,
    LOC_MODEL_GAP_PER_WAVELENGTH = 135,
    LOC_MODEL_ELEMENT_PER_BOOM = 136,
    LOC_MODEL_END_PER_BOOM = 137,
    LOC_MODEL_CAP_TEST = 140,
    LOC_MODEL_CAPPED_END_DISTANCE = 141,
    LOC_MODEL_CORRECTION_COEFFICIENT = 150,
    LOC_MODEL_SHORTENING_FACTOR = 151,
    LOC_MODEL_LENGTHENING = 152,
    LOC_MODEL_LENGTHENING_CLAMP = 153,
    LOC_MODEL_LENGTHENING_FRACTION = 154,
    LOC_MODEL_LENGTHENING_PERCENT = 155,
    // The library's own statements: the interval tests and a parsed quantity's store.
    LOC_MODEL_ELEMENT_DIAMETER_TEST = 160,
    LOC_MODEL_BOOM_DIAMETER_TEST = 161,
    LOC_MODEL_END_DISTANCE_TEST = 162,
    LOC_MODEL_GAP_TEST = 163,
    LOC_MODEL_PARSED_QUANTITY = 164,
};

// L = 300000 / F: frequency in MHz, wavelength in mm.
float computeWavelength(FaultState& faults, float frequencyMHz);

ElementDiameterInterval elementDiameterInterval(FaultState& faults, float wavelengthMm);
BoomDiameterInterval boomDiameterInterval(FaultState& faults, float elementDiameterMm,
                                          float wavelengthMm);
// The end distance has no upper bound, the gap no lower one.
float endDistanceMinimum(FaultState& faults, float boomDiameterMm, float wavelengthMm);
float gapMaximum(FaultState& faults, float boomDiameterMm, float wavelengthMm);

// True when the value lies more than toleranceMm below the lower bound or above the upper
// one; a missing bound is not tested. The caller ends the statement with its checkFaults.
bool isOutsideInterval(float value, std::optional<float> lowerMm, std::optional<float> upperMm,
                       double toleranceMm);

// Requires F, d, D and A above 0, s not below 0 and method one of the three. Reads the
// end-distance cap of the parameters only. The second form also hands back the ratios it
// formed.
CorrectionResult computeCorrection(FaultState& faults, DesignInputs& inputs,
                                   const ModelParameters& parameters);
CorrectionResult computeCorrection(FaultState& faults, DesignInputs& inputs,
                                   const ModelParameters& parameters, ModelRatios& ratios);

// Steps of computeCorrection, each one statement.
float correctionCoefficient(FaultState& faults, std::int16_t method, const ModelRatios& ratios);
float shorteningFactor(FaultState& faults, const ModelRatios& ratios); // reads L/d only
float lengtheningFraction(FaultState& faults, float lengtheningMm, float wavelengthMm,
                          float shortening);

} // namespace kalm
