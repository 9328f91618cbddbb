#pragma once
// The regression fits of the correction model as data, and the one evaluator that sums them.
//
// A table is summed row by row in extended precision: the first row is the start value, every
// further row adds or subtracts its term, and nothing is rounded to single precision until
// the caller stores the whole sum.

#include "model/correction.h"

#include <cstdint>
#include <span>

namespace kalm {

enum class FitRatio : std::uint8_t {
    None, // the row is a constant
    ElementPerWavelength,
    BoomPerWavelength,
    WavelengthPerElement,
    EndPerWavelength,
    GapPerBoom,
    GapPerWavelength,
    ElementPerBoom,
    EndPerBoom,
};

enum class FitTerm : std::uint8_t {
    Constant,  // the coefficient alone
    Power,     // ratio^(p/q) * coefficient
    Logarithm, // ln(ratio) * coefficient
};

enum FitSign : std::int8_t { Plus = 1, Minus = -1 };

struct FitRow {
    FitTerm term;
    FitRatio ratio;
    std::int8_t p; // exponent p/q, for a Power
    std::int8_t q;
    FitSign sign;
    double coefficient; // positive; the sign says how the term enters the sum
};

extern const std::span<const FitRow> nearBoomFit;
extern const std::span<const FitRow> throughInsulatedFit;
extern const std::span<const FitRow> throughBondedFit;
extern const std::span<const FitRow> shorteningFactorFit; // in x = L/d

// x^(p/q) for q > 0 and p >= 0: 1 for p = 0, 0 for x = 0, repeated multiplication for an
// integral exponent, otherwise the exact x^(p/q) correctly rounded (the same digits on every
// platform, whatever its powl). A negative x with a fractional exponent records
// InvalidArgument. The bases are the model's stored ratios, single precision.
Extended power(FaultState& faults, float x, int p, int q);

// ln x; records InvalidArgument for x <= 0 (the library would call ln 0 a division by zero).
Extended naturalLogarithm(FaultState& faults, Extended x);

float ratioValue(const ModelRatios& ratios, FitRatio ratio);

Extended evaluateFit(FaultState& faults, std::span<const FitRow> table, const ModelRatios& ratios);

} // namespace kalm
