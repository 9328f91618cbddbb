/*
 * Holds the coefficients of four regression formulas as constant tables and computes their sums.
 * The tables are checked while compiling and handed out as spans; evaluateFit walks one, termValue
 * works out each row from the ratio it names, and power or naturalLogarithm does the arithmetic. A
 * ratio outside a function's domain is recorded in the caller's FaultState and yields a NaN that
 * runs through the rest of the sum, so the caller has to end its statement with checkFaults to
 * notice it.
 */
#include "model/fits.h"

#include "model/rounded_power.h"

#include <array>
#include <cmath>
#include <limits>

namespace kalm {

namespace {

using enum FitRatio;
using enum FitTerm;

// The exponent 0/1 is a filler that termValue ignores, but q must be above zero to pass
// wellFormed.
constexpr FitRow constant(FitSign sign, double coefficient) {
    return {Constant, None, 0, 1, sign, coefficient};
}

// The casts are needed because braces refuse to narrow an int parameter to int8_t. wellFormed sees
// the exponents only after this conversion.
constexpr FitRow term(FitRatio ratio, int p, int q, FitSign sign, double coefficient) {
    return {Power, ratio,      static_cast<std::int8_t>(p), static_cast<std::int8_t>(q),
            sign,  coefficient};
}

// Method 1, beside the boom with a gap.
constexpr std::array nearBoomRows{
    constant(Plus, 0.0788842),
    term(GapPerWavelength, 1, 2, Minus, 1.60291),
    term(GapPerWavelength, 1, 1, Plus, 6.12299),
    term(GapPerWavelength, 2, 1, Minus, 93.2875),
    term(GapPerWavelength, 3, 1, Plus, 699.019),
    term(EndPerWavelength, 1, 1, Plus, 0.340305),
    term(EndPerWavelength, 2, 1, Minus, 0.668021),
    term(BoomPerWavelength, 1, 1, Plus, 1.25612),
    term(BoomPerWavelength, 2, 1, Minus, 6.52986),
    term(ElementPerWavelength, 1, 2, Plus, 1.27706),
    term(ElementPerWavelength, 1, 1, Minus, 2.35029),
    term(ElementPerBoom, 1, 1, Minus, 0.160969),
    term(ElementPerBoom, 2, 1, Plus, 0.0700941),
    term(EndPerBoom, 1, 2, Plus, 0.046891),
    term(EndPerBoom, 1, 1, Minus, 0.0121944),
    term(EndPerBoom, 3, 1, Plus, 0.0000135807),
    term(GapPerBoom, 1, 2, Plus, 0.0998436),
    term(GapPerBoom, 1, 1, Minus, 0.213638),
    term(GapPerBoom, 2, 1, Plus, 0.158655),
    term(GapPerBoom, 3, 1, Minus, 0.0426045),
};

// Method 2, through the boom without contact. The start value is the first term; the
// constant comes second.
constexpr std::array throughInsulatedRows{
    term(EndPerWavelength, 1, 1, Plus, 0.905141),    constant(Plus, 0.0207641),
    term(EndPerWavelength, 3, 2, Minus, 1.13561),    term(EndPerWavelength, 1, 5, Minus, 0.149151),
    term(ElementPerWavelength, 1, 5, Plus, 1.43713), term(BoomPerWavelength, 1, 1, Plus, 14.323),
    term(BoomPerWavelength, 2, 1, Minus, 26.0773),   term(BoomPerWavelength, 3, 4, Minus, 8.27424),
    term(ElementPerBoom, 1, 1, Plus, 0.494982),      term(ElementPerBoom, 1, 2, Minus, 0.716165),
    term(EndPerBoom, 1, 1, Minus, 0.0540359),        term(EndPerBoom, 4, 5, Plus, 0.100801),
};

// Method 3, through the boom with good contact.
constexpr std::array throughBondedRows{
    term(EndPerWavelength, 1, 2, Plus, 0.978057),
    constant(Plus, 0.161628),
    term(EndPerWavelength, 1, 1, Minus, 0.767191),
    term(BoomPerWavelength, 1, 2, Plus, 1.15916),
    term(BoomPerWavelength, 2, 1, Plus, 1.66729),
    term(ElementPerWavelength, 1, 2, Minus, 0.824254),
    term(ElementPerWavelength, 2, 1, Plus, 346.515),
    term(ElementPerWavelength, 3, 1, Minus, 6487.08),
    term(ElementPerBoom, 1, 2, Plus, 0.555727),
    term(ElementPerBoom, 1, 1, Minus, 1.41451),
    term(ElementPerBoom, 2, 1, Plus, 0.864881),
    term(EndPerBoom, 1, 2, Plus, 0.0992252),
    term(EndPerBoom, 1, 1, Minus, 0.0505079),
    term(EndPerBoom, 2, 1, Plus, 0.00158152),
};

// At L/d = 1 each power is 1 and the logarithm 0, so the sum is 1.88052 - 0.231298 + 2.0994 -
// 3.02513 = 0.723492.
constexpr std::array shorteningFactorRows{
    constant(Plus, 1.88052),
    term(WavelengthPerElement, 1, 3, Minus, 0.231298),
    term(WavelengthPerElement, 1, 4, Plus, 2.0994),
    term(WavelengthPerElement, 1, 5, Minus, 3.02513),
    FitRow{Logarithm, WavelengthPerElement, 0, 1, Plus, 0.235657},
};

// power() relies on these: no table asks for 0^(negative), divides by a zero q or goes beyond
// the exponents that the rounded power takes, and every
// coefficient is positive so that the sign column alone decides the direction.
template <std::size_t n>
constexpr bool wellFormed(const std::array<FitRow, n>& rows) {
    for (const FitRow& row : rows) {
        if (row.q <= 0 || row.q > maxPowerDenominator || row.p < 0 || row.p > maxPowerNumerator ||
            row.coefficient <= 0) {
            return false;
        }
        // A Power or Logarithm row without a ratio would silently be evaluated at 0, and a
        // constant with a ratio would ignore it.
        if ((row.term == Constant) != (row.ratio == None)) {
            return false;
        }
    }
    return true;
}
// The row counts are fixed so that a row lost or added by mistake stops the build.
static_assert(wellFormed(nearBoomRows) && nearBoomRows.size() == 20);
static_assert(wellFormed(throughInsulatedRows) && throughInsulatedRows.size() == 12);
static_assert(wellFormed(throughBondedRows) && throughBondedRows.size() == 14);
static_assert(wellFormed(shorteningFactorRows) && shorteningFactorRows.size() == 5);

Extended termValue(FaultState& faults, const FitRow& row, const ModelRatios& ratios) {
    switch (row.term) {
    case Constant:
        return row.coefficient;
    case Power:
        return power(faults, ratioValue(ratios, row.ratio), row.p, row.q) * row.coefficient;
    case Logarithm:
        return naturalLogarithm(faults, ratioValue(ratios, row.ratio)) * row.coefficient;
    }
    // Reached only if the term is none of the three enumerators.
    return 0;
}

} // namespace

// The spans copy nothing: they view the arrays above, which last for the whole run, and give
// tables of different lengths one type.
const std::span<const FitRow> nearBoomFit{nearBoomRows};
const std::span<const FitRow> throughInsulatedFit{throughInsulatedRows};
const std::span<const FitRow> throughBondedFit{throughBondedRows};
const std::span<const FitRow> shorteningFactorFit{shorteningFactorRows};

float ratioValue(const ModelRatios& ratios, FitRatio ratio) {
    switch (ratio) {
    case ElementPerWavelength:
        return ratios.elementPerWavelength;
    case BoomPerWavelength:
        return ratios.boomPerWavelength;
    case WavelengthPerElement:
        return ratios.wavelengthPerElement;
    case EndPerWavelength:
        return ratios.endPerWavelength;
    case GapPerBoom:
        return ratios.gapPerBoom;
    case GapPerWavelength:
        return ratios.gapPerWavelength;
    case ElementPerBoom:
        return ratios.elementPerBoom;
    case EndPerBoom:
        return ratios.endPerBoom;
    case None:
        break;
    }
    // None lands here; wellFormed keeps it out of the rows that look up a ratio.
    return 0.0f;
}

// The order of the tests matters: p = 0 is settled before x = 0, so 0^0 gives 1.
Extended power(FaultState& faults, float x, int p, int q) {
    if (p == 0) {
        return 1;
    }
    if (x == 0) {
        return 0;
    }
    // Integral exponents are taken first because they accept a negative base: (-2)^(3/1)
    // multiplies twice and gives -8. For p = q the loop does not run and x itself is returned.
    if (p % q == 0) {
        // x^2 = x*x, x^3 = (x*x)*x: the same roundings as the products written out.
        Extended result = x;
        for (int i = p / q; i > 1; --i) {
            result = result * x;
        }
        return result;
    }
    // Only fractional exponents get this far, so even a cube root of a negative ratio is a fault.
    // roundedRationalPower would return a NaN without recording anything, hence the check here.
    if (x < 0) {
        recordFault(faults, RunTimeErrorCode::InvalidArgument);
        return quietNaN();
    }
    return roundedRationalPower(x, p, q);
}

Extended naturalLogarithm(FaultState& faults, Extended x) {
    // Written as a negation so that a NaN is caught as well as zero and negative values.
    if (!(x > 0)) {
        recordFault(faults, RunTimeErrorCode::InvalidArgument);
        return quietNaN();
    }
    return naturalLog(x);
}

// The table must not be empty, since front() reads its first row. Rows are summed strictly in
// table order; reordering them can change the last bits, because each addition rounds. With all
// ratios zero, throughInsulatedFit starts at 0, adds 0.0207641 and ends there.
Extended evaluateFit(FaultState& faults, std::span<const FitRow> table, const ModelRatios& ratios) {
    const FitRow& first = table.front();
    Extended sum =
        first.sign == Plus ? termValue(faults, first, ratios) : -termValue(faults, first, ratios);
    // A fault does not end the loop: later rows are still evaluated, and the first fault recorded
    // is the one kept.
    for (const FitRow& row : table.subspan(1)) {
        const Extended value = termValue(faults, row, ratios);
        sum = row.sign == Plus ? sum + value : sum - value;
    }
    return sum;
}

} // namespace kalm
