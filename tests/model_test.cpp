/*
 * Checks the correction model from frequency to displayed text. A frequency gives a wavelength,
 * from which the interval bounds follow; a filled DesignInputs then goes through
 * computeCorrection, which returns the result, fills the ratios on request and writes the capped
 * end distance back into the inputs. The worked examples run this whole path for both parameter
 * editions, and the later tests pin down single-precision storage, interval tolerances and faults.
 * The tests share one FaultState, which the fixture prepares before each of them. Composite steps
 * report faults by throwing RunTimeError, while power and naturalLogarithm leave them pending in
 * that state.
 */
#include "console/number_format.h"
#include "model/correction.h"
#include "model/fits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>

namespace kalm {
namespace {

// Each test's statements, as one caller's.
FaultState faults;

// These are references, so &russian and &english are the addresses of the parameter sets
// themselves. The tests compare these addresses to tell which edition a row belongs to.
const ModelParameters& russian = kalmirParameters;
const ModelParameters& english = kalmenParameters;

class ModelTest : public ::testing::Test {
protected:
    // The fault state outlives a single test, and PowerRules ends with a fault pending, so the
    // state has to be set up again before each test.
    void SetUp() override { setArithmeticMode(faults); }
};

// A value given to seven significant digits: the stored float must round to those digits.
void expectDigits(float actual, double expected, const char* what) {
    // The logarithm of zero has no finite value to derive a tolerance from, so an expected zero
    // must be met exactly.
    if (expected == 0) {
        EXPECT_EQ(actual, 0.0f) << what;
        return;
    }
    // Half a unit in the seventh significant digit. For 2083.333 the logarithm's floor is 3, the
    // last digit is worth 10^-3 and the tolerance is 0.0005, so a stored 2083.33325 passes. The
    // absolute value lets negative values such as -0.003314689 through the logarithm; there the
    // tolerance is 5e-10.
    const double halfUnit = 0.5 * std::pow(10.0, std::floor(std::log10(std::fabs(expected))) - 6);
    EXPECT_NEAR(actual, expected, halfUnit) << what;
}

// A value known as the dialogue writes it, with two decimals: the field text must be the same.
void expectShown(double actual, double shown, const char* what) {
    char expected[32];
    // The width of 7 matches the seven characters of the ####.## field, so the leading spaces are
    // compared too: 2.08 is expected with three spaces before it.
    std::snprintf(expected, sizeof expected, "%7.2f", shown);
    EXPECT_EQ(formatUsing("####.##", actual), expected) << what;
}

// Runs the statement and returns a copy of the RunTimeError it throws, or nullopt if it finishes
// normally. Exceptions of other types pass through and fail the test. Callers assert that the
// optional is filled before they look inside it.
template <typename Statement>
std::optional<RunTimeError> faultOf(Statement statement) {
    try {
        statement();
    } catch (const RunTimeError& error) {
        return error;
    }
    return std::nullopt;
}

// One row holds the inputs, then the expected bounds, ratios and results in the order the test
// checks them. Rows are filled by position, so a field added or moved here must be added or moved
// in each row as well.
struct Example {
    const char* name;
    const ModelParameters* edition; // nullptr: the same values in both editions
    std::int16_t method;
    float frequencyMHz, elementMm, boomMm, endMm, gapMm;
    double wavelengthMm;
    // The wavelength bounds both ends of the element interval: in the 144 MHz rows 2.08 and 50.00
    // are 0.001 and 0.024 times 2083.333. The gap limit is given only for NearBoom rows.
    double elementMin, elementMax, boomMin, boomMax, endMin, gapMax; // as shown; gapMax < 0: none
    double elementPerWavelength, boomPerWavelength, wavelengthPerElement;
    // The end distance after limiting A/D to the edition's cap. With a 40 mm boom and 500 mm to
    // the end, a cap of 5 gives 200 and a cap of 7 gives 280. It is a float because the test
    // compares it exactly.
    float cappedEndMm;
    double endPerWavelength, gapPerWavelength, gapPerBoom, elementPerBoom, endPerBoom;
    // The values build on each other. In the first row k times the boom diameter, 0.1119007 * 20,
    // gives 2.238014 mm; dividing that by half the wavelength times K, about 988.547 mm, gives the
    // fraction 0.002263944. The row 2 mm from the element's end has a negative k, and its
    // lengthening is expected to be 0, not negative.
    double k, factorK, lengtheningMm, fraction, percent;
    double shownMm, shownPercent;
};

// clang-format off
const Example examples[] = {
    {"144 MHz beside a 20 mm boom, gap 5", nullptr, NearBoom, 144, 6, 20, 100, 5,
     2083.333, 2.08, 50.00, 7.71, 88.89, 4.17, 40.40,
     0.00288, 0.0096, 347.2222, 100, 0.048, 0.0024, 0.25, 0.3, 5,
     0.1119007, 0.9490047, 2.238014, 0.002263944, 0.2263944,
     2.24, 0.23},
    {"432 MHz through the boom, insulated", nullptr, ThroughInsulated, 432, 4, 15, 30, 0,
     694.4445, 0.69, 16.67, 4.94, 59.26, 2.03, -1,
     0.00576, 0.0216, 173.6111, 30, 0.0432, 0, 0, 0.2666667, 2,
     0.1430872, 0.940896, 2.146307, 0.006569658, 0.6569658,
     2.15, 0.66},
    {"144 MHz through the boom, bonded", nullptr, ThroughBonded, 144, 6, 20, 100, 0,
     2083.333, 2.08, 50.00, 7.71, 88.89, 4.17, -1,
     0.00288, 0.0096, 347.2222, 100, 0.048, 0, 0, 0.3, 5,
     0.3780404, 0.9490047, 7.560808, 0.007648409, 0.7648409,
     7.56, 0.76},
    {"28 MHz bonded, 500 mm from the end, cap 5", &russian, ThroughBonded, 28, 20, 40, 500, 0,
     10714.29, 10.71, 257.14, 39.64, 296.30, 21.43, -1,
     0.001866667, 0.003733333, 535.7143, 200, 0.01866667, 0, 0, 0.5, 5,
     0.228134, 0.9530013, 9.125359, 0.001787406, 0.1787406,
     9.13, 0.18},
    {"28 MHz bonded, 500 mm from the end, cap 7", &english, ThroughBonded, 28, 20, 40, 500, 0,
     10714.29, 10.71, 257.14, 39.64, 296.30, 21.43, -1,
     0.001866667, 0.003733333, 535.7143, 280, 0.02613333, 0, 0, 0.5, 7,
     0.22448, 0.9530013, 8.979198, 0.001758777, 0.1758777,
     8.98, 0.18},
    {"144 MHz insulated, 120 mm from the end, cap 5", &russian, ThroughInsulated, 144, 6, 20, 120, 0,
     2083.333, 2.08, 50.00, 7.71, 88.89, 4.17, -1,
     0.00288, 0.0096, 347.2222, 100, 0.048, 0, 0, 0.3, 5,
     0.1497303, 0.9490047, 2.994605, 0.003029302, 0.3029302,
     2.99, 0.30},
    {"144 MHz insulated, 120 mm from the end, cap 7", &english, ThroughInsulated, 144, 6, 20, 120, 0,
     2083.333, 2.08, 50.00, 7.71, 88.89, 4.17, -1,
     0.00288, 0.0096, 347.2222, 120, 0.0576, 0, 0, 0.3, 6,
     0.1549719, 0.9490047, 3.099439, 0.003135349, 0.3135349,
     3.10, 0.31},
    {"432 MHz beside a 10 mm boom, 2 mm from its end", nullptr, NearBoom, 432, 4, 10, 2, 20,
     694.4445, 0.69, 16.67, 4.94, 59.26, 1.39, 20.20,
     0.00576, 0.0144, 173.6111, 2, 0.00288, 0.0288, 2, 0.4, 0.2,
     -0.003314689, 0.940896, 0, 0, 0,
     0.00, 0.00},
    {"144 MHz touching the boom, gap 0", nullptr, NearBoom, 144, 6, 20, 100, 0,
     2083.333, 2.08, 50.00, 7.71, 88.89, 4.17, 40.40,
     0.00288, 0.0096, 347.2222, 100, 0.048, 0, 0, 0.3, 5,
     0.1704969, 0.9490047, 3.409938, 0.003449446, 0.3449446,
     3.41, 0.34},
};
// clang-format on

TEST_F(ModelTest, WorkedExamples) {
    for (const Example& e : examples) {
        // Rows without an edition run under both parameter sets and the others only under their
        // own, so the nine rows make 14 passes.
        for (const ModelParameters* edition : {&russian, &english}) {
            if (e.edition != nullptr && e.edition != edition) {
                continue;
            }
            // The row's name and edition are added to any failure message in this pass, since the
            // labels below say only which quantity differed.
            SCOPED_TRACE(std::string(e.name) +
                         (edition == &russian ? " in Russian" : " in English"));

            const float wavelengthMm = computeWavelength(faults, e.frequencyMHz);
            expectDigits(wavelengthMm, e.wavelengthMm, "L");
            const ElementDiameterInterval element = elementDiameterInterval(faults, wavelengthMm);
            expectShown(element.elementDiameterMinMm, e.elementMin, "d min");
            expectShown(element.elementDiameterMaxMm, e.elementMax, "d max");
            const BoomDiameterInterval boom =
                boomDiameterInterval(faults, e.elementMm, wavelengthMm);
            expectShown(boom.boomDiameterMinMm, e.boomMin, "D min");
            expectShown(boom.boomDiameterMaxMm, e.boomMax, "D max");
            expectShown(endDistanceMinimum(faults, e.boomMm, wavelengthMm), e.endMin, "A min");
            if (e.gapMax >= 0) {
                expectShown(gapMaximum(faults, e.boomMm, wavelengthMm), e.gapMax, "s max");
            }

            // A fresh record for each pass, because computeCorrection changes the end distance in
            // it. Reusing one would hand the second edition a value already capped by the first.
            DesignInputs inputs;
            inputs.method = e.method;
            inputs.frequencyMHz = e.frequencyMHz;
            inputs.elementDiameterMm = e.elementMm;
            inputs.boomDiameterMm = e.boomMm;
            inputs.endDistanceMm = e.endMm;
            inputs.gapMm = e.gapMm;
            ModelRatios ratios;
            const CorrectionResult result = computeCorrection(faults, inputs, *edition, ratios);

            expectDigits(ratios.elementPerWavelength, e.elementPerWavelength, "d/L");
            expectDigits(ratios.boomPerWavelength, e.boomPerWavelength, "D/L");
            expectDigits(ratios.wavelengthPerElement, e.wavelengthPerElement, "L/d");
            // The cap has to be visible to the caller in the record itself, not just in the ratios
            // computed from it.
            EXPECT_EQ(inputs.endDistanceMm, e.cappedEndMm) << "A after the cap, in the record";
            expectDigits(ratios.endPerWavelength, e.endPerWavelength, "A/L");
            expectDigits(ratios.gapPerWavelength, e.gapPerWavelength, "s/L");
            expectDigits(ratios.gapPerBoom, e.gapPerBoom, "s/D");
            expectDigits(ratios.elementPerBoom, e.elementPerBoom, "d/D");
            expectDigits(ratios.endPerBoom, e.endPerBoom, "A/D");
            expectDigits(result.correctionCoefficient, e.k, "k");
            expectDigits(result.shorteningFactor, e.factorK, "K");
            expectDigits(result.lengtheningMm, e.lengtheningMm, "lengthening");
            expectDigits(result.lengtheningFraction, e.fraction, "fraction");
            // The percentage is the float fraction times 100, unrounded.
            EXPECT_EQ(result.lengtheningPercent, 100.0 * result.lengtheningFraction);
            // The tolerance is relative, so a row that expects 0 percent demands exactly 0.
            EXPECT_NEAR(result.lengtheningPercent, e.percent, std::fabs(e.percent) * 5e-7);
            expectShown(result.lengtheningMm, e.shownMm, "lengthening shown");
            expectShown(result.lengtheningPercent, e.shownPercent, "percent shown");
        }
    }
}

TEST_F(ModelTest, QuantitiesAreStoredInSinglePrecision) {
    const float wavelength144 = computeWavelength(faults, 144);
    // 300000 / 144 is 2083.333..., and the nearest float is 2083.33325. The bounds below are
    // computed from this rounded value.
    EXPECT_EQ(wavelength144, 2083.33325f);
    const ElementDiameterInterval element = elementDiameterInterval(faults, wavelength144);
    EXPECT_EQ(element.elementDiameterMaxMm, 49.999996f);
    // Held in double, the bound would be 50.00000000000001 and 50 inside in both editions.
    EXPECT_TRUE(isOutsideInterval(50, element.elementDiameterMinMm, element.elementDiameterMaxMm,
                                  russian.intervalToleranceMm));
    EXPECT_FALSE(isOutsideInterval(50, element.elementDiameterMinMm, element.elementDiameterMaxMm,
                                   english.intervalToleranceMm));

    // 0.135 * 15 is stored as 2.0250001, above 0.002 * L = 1.388889.
    EXPECT_EQ(endDistanceMinimum(faults, 15, computeWavelength(faults, 432)), 2.0250001f);

    // 2.02 * 20 stored is the same float as a typed 40.4; 0.06 * L = 124.99999 is larger.
    const float gapMaxMm = gapMaximum(faults, 20, wavelength144);
    EXPECT_EQ(gapMaxMm, 40.400002f);
    EXPECT_EQ(gapMaxMm, 40.4f);
    for (const ModelParameters* edition : {&russian, &english}) {
        EXPECT_FALSE(
            isOutsideInterval(40.4f, std::nullopt, gapMaxMm, edition->intervalToleranceMm));
    }
}

TEST_F(ModelTest, OutOfIntervalTest) {
    const float wavelengthMm = computeWavelength(faults, 300);
    // 300 MHz gives a wavelength of exactly 1000 mm, which makes the bounds round numbers. These
    // are assertions that stop the test, because the cases below mean nothing if the bounds
    // differ.
    ASSERT_EQ(wavelengthMm, 1000.0f);
    const ElementDiameterInterval element = elementDiameterInterval(faults, wavelengthMm);
    ASSERT_EQ(element.elementDiameterMinMm, 1.0f);
    ASSERT_EQ(element.elementDiameterMaxMm, 24.0f);
    const float gapMaxMm = gapMaximum(faults, 10, wavelengthMm);
    ASSERT_EQ(gapMaxMm, 20.2f);

    struct Case {
        float value;
        const ModelParameters* edition;
        bool outside;
    };
    // A value equal to a bound is inside. 0.995 misses the minimum by 0.005, which is outside in
    // Russian but within the English tolerance of 0.01. The float 0.99f lies slightly above 0.99
    // and so stays inside, whereas 24.01f also rounds upwards and falls just outside.
    const Case elementCases[] = {
        {1, &russian, false},      {24, &russian, false},    {0.995f, &russian, true},
        {24.005f, &russian, true}, {0.99f, &english, false}, {24.005f, &english, false},
        {0.989f, &english, true},  {24.01f, &english, true}, // 24.0100002 > 24 + 0.01
    };
    for (const Case& c : elementCases) {
        EXPECT_EQ(isOutsideInterval(c.value, element.elementDiameterMinMm,
                                    element.elementDiameterMaxMm, c.edition->intervalToleranceMm),
                  c.outside)
            << c.value << (c.edition == &russian ? " Russian" : " English");
    }
    // Only the upper bound exists here, so a gap of 0 is inside. 20.205 exceeds the limit by 0.005
    // and passes in English only; 20.211 exceeds it by 0.011 and fails in both editions.
    const Case gapCases[] = {
        {20.2f, &russian, false},   {20.2f, &english, false},  {20.205f, &russian, true},
        {20.205f, &english, false}, {20.211f, &russian, true}, {20.211f, &english, true},
        {0, &russian, false},       {0, &english, false},
    };
    for (const Case& c : gapCases) {
        EXPECT_EQ(
            isOutsideInterval(c.value, std::nullopt, gapMaxMm, c.edition->intervalToleranceMm),
            c.outside)
            << "gap " << c.value << (c.edition == &russian ? " Russian" : " English");
    }
    const float endMinMm = endDistanceMinimum(faults, 10, wavelengthMm);
    // With no upper bound even 1e30 is accepted, at zero tolerance.
    EXPECT_FALSE(isOutsideInterval(1e30f, endMinMm, std::nullopt, 0.0));
}

TEST_F(ModelTest, BoomIntervalIsEmptyForAnElementFarAboveItsOwn) {
    // At 1000 MHz the wavelength is 300 mm, where the two bounds cross: the minimum of 37.04 lies
    // above the maximum of 35.40.
    const BoomDiameterInterval boom =
        boomDiameterInterval(faults, 30, computeWavelength(faults, 1000));
    expectShown(boom.boomDiameterMinMm, 37.04, "D min");
    expectShown(boom.boomDiameterMaxMm, 35.40, "D max");
    // Each diameter breaks at least one bound: 35 is below the minimum, 40 is above the maximum
    // and 36 breaks both. The bounds are 1.64 mm apart, far more than either tolerance, so neither
    // edition can accept a value between them.
    for (const float boomMm : {35.0f, 35.4f, 36.0f, 37.04f, 40.0f}) {
        for (const ModelParameters* edition : {&russian, &english}) {
            EXPECT_TRUE(isOutsideInterval(boomMm, boom.boomDiameterMinMm, boom.boomDiameterMaxMm,
                                          edition->intervalToleranceMm))
                << boomMm;
        }
    }
}

// Builds an input record for a single calculation. The five floats after the method are in MHz and
// then millimetres, and swapping two of them still compiles, so keep to the order frequency,
// element, boom, end distance, gap.
DesignInputs inputsOf(std::int16_t method, float frequencyMHz, float elementMm, float boomMm,
                      float endMm, float gapMm) {
    DesignInputs inputs;
    inputs.method = method;
    inputs.frequencyMHz = frequencyMHz;
    inputs.elementDiameterMm = elementMm;
    inputs.boomDiameterMm = boomMm;
    inputs.endDistanceMm = endMm;
    inputs.gapMm = gapMm;
    return inputs;
}

TEST_F(ModelTest, GapLeftByANearBoomPassDoesNotChangeTheOtherMethods) {
    for (const std::int16_t method : {ThroughInsulated, ThroughBonded}) {
        DesignInputs clean = inputsOf(method, 144, 6, 20, 100, 0);
        // Identical to the other record except for a gap of 5, which only the near-boom method may
        // use. The results must match bit for bit, so the comparisons have no tolerance.
        DesignInputs leftOver = inputsOf(method, 144, 6, 20, 100, 5);
        const CorrectionResult expected = computeCorrection(faults, clean, russian);
        const CorrectionResult actual = computeCorrection(faults, leftOver, russian);
        EXPECT_EQ(actual.correctionCoefficient, expected.correctionCoefficient) << method;
        EXPECT_EQ(actual.shorteningFactor, expected.shorteningFactor);
        EXPECT_EQ(actual.lengtheningMm, expected.lengtheningMm);
        EXPECT_EQ(actual.lengtheningFraction, expected.lengtheningFraction);
        EXPECT_EQ(actual.lengtheningPercent, expected.lengtheningPercent);
    }
}

TEST_F(ModelTest, NegativeShorteningFactorGivesNegativePercentWithoutFault) {
    for (const ModelParameters* edition : {&russian, &english}) {
        // At 1 MHz the wavelength is 300000 mm, and a 0.1 mm element drives K below zero. The
        // lengthening stays positive at 0.4215978 * 2000 = 843.1956 mm, but dividing it by the
        // negative K * L / 2, about -47674 mm, gives -1.768675 percent. This is a regular result,
        // not a fault.
        DesignInputs inputs = inputsOf(ThroughBonded, 1, 0.1f, 2000, 10000, 0);
        const CorrectionResult result = computeCorrection(faults, inputs, *edition);
        expectDigits(result.shorteningFactor, -0.3178258, "K");
        expectDigits(result.correctionCoefficient, 0.4215978, "k");
        expectDigits(result.lengtheningMm, 843.1956, "lengthening");
        EXPECT_NEAR(result.lengtheningPercent, -1.768675, 1.768675 * 5e-7);
        EXPECT_EQ(inputs.endDistanceMm, 10000.0f); // A/D = 5 is not above either cap
    }
}

TEST_F(ModelTest, SubnormalFrequencyOverflowsTheWavelength) {
    const float frequencyMHz = 1e-39f;
    // Confirms that the constant was not flushed to zero, which would turn the overflow into a
    // division by zero. The quotient 300000 / 1e-39 is 3e44, beyond the largest float of about
    // 3.4e38.
    ASSERT_EQ(std::fpclassify(frequencyMHz), FP_SUBNORMAL);
    DesignInputs inputs = inputsOf(NearBoom, frequencyMHz, 6, 20, 100, 5);
    const std::optional<RunTimeError> error =
        faultOf([&] { (void)computeCorrection(faults, inputs, english); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, RunTimeErrorCode::Overflow);
    // The same overflow is reported with a different location depending on whether
    // computeCorrection or computeWavelength hit it, so both the code and the location are
    // checked.
    EXPECT_EQ(error->location, LOC_MODEL_CORRECTION_WAVELENGTH);
    // The dialogue's own wavelength statement has its own location.
    const std::optional<RunTimeError> dialogueStep =
        faultOf([&] { (void)computeWavelength(faults, frequencyMHz); });
    ASSERT_TRUE(dialogueStep);
    EXPECT_EQ(dialogueStep->code, RunTimeErrorCode::Overflow);
    EXPECT_EQ(dialogueStep->location, LOC_MODEL_WAVELENGTH);
}

TEST_F(ModelTest, ZeroShorteningFactorIsADivisionByZero) {
    // No input reaches K = 0 exactly, so the step is called directly; 0 / 0 counts too.
    for (const float lengtheningMm : {2.0f, 0.0f}) {
        const std::optional<RunTimeError> error =
            faultOf([&] { (void)lengtheningFraction(faults, lengtheningMm, 2083.33325f, 0.0f); });
        ASSERT_TRUE(error) << lengtheningMm;
        EXPECT_EQ(error->code, RunTimeErrorCode::DivisionByZero);
        EXPECT_EQ(error->location, LOC_MODEL_LENGTHENING_FRACTION);
    }
}

TEST_F(ModelTest, LogarithmOfZeroIsAnInvalidArgument) {
    ModelRatios ratios;
    ratios.wavelengthPerElement = 0; // every root term of K is 0, ln 0 is not a number
    const std::optional<RunTimeError> error =
        faultOf([&] { (void)shorteningFactor(faults, ratios); });
    ASSERT_TRUE(error);
    // The C library's logarithm of zero yields minus infinity with a divide-by-zero flag, yet the
    // model is expected to report an invalid argument.
    EXPECT_EQ(error->code, RunTimeErrorCode::InvalidArgument);
    EXPECT_EQ(error->location, LOC_MODEL_SHORTENING_FACTOR);
}

TEST_F(ModelTest, PowerRules) {
    struct Case {
        float x;
        // The exponent is the fraction p / q, so 16 with 3 and 4 means the fourth root of 16
        // cubed, which is 8.
        int p, q;
        long double expected;
    };
    // Zero to the power 0 counts as 1, and a negative base is allowed with a whole exponent: -2
    // gives -8 when cubed and 4 when squared.
    const Case cases[] = {
        {0, 0, 1, 1},  {0, 1, 2, 0}, {0.25f, 1, 2, 0.5L}, {-2, 3, 1, -8},
        {-2, 2, 1, 4}, {8, 1, 3, 2}, {16, 3, 4, 8},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(static_cast<double>(power(faults, c.x, c.p, c.q)),
                    static_cast<double>(c.expected), 1e-15)
            << static_cast<double>(c.x) << "^" << c.p << "/" << c.q;
        // A valid case must not leave a fault behind, even when its value is right, since power
        // reports trouble only through this state.
        EXPECT_FALSE(pendingFault(faults));
    }
    // x^3 is (x*x)*x, not a power function's result.
    const float x = 0.0024000001f;
    // The cast comes first so that the products are formed in long double rather than rounded to
    // float. The comparison is exact because another order of multiplication could change the last
    // bits.
    EXPECT_EQ(power(faults, x, 3, 1), (static_cast<long double>(x) * x) * x);

    (void)power(faults, -2, 1, 2);
    EXPECT_EQ(pendingFault(faults), RunTimeErrorCode::InvalidArgument);
    // Both checks expect the same code, so a fault remaining from the square root of -2 could make
    // the logarithm check pass on its own. The state is therefore set up again between them.
    setArithmeticMode(faults);
    (void)naturalLogarithm(faults, -1);
    EXPECT_EQ(pendingFault(faults), RunTimeErrorCode::InvalidArgument);
}

} // namespace
} // namespace kalm
