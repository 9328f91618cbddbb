/*
 * Tests how arithmetic faults gather in one shared FaultState and surface as a RunTimeError.
 * Statements either raise floating-point flags, call recordFault or narrow a value through
 * toSingle; checkFaults then throws what was gathered, with the caller's location. The fixture
 * sets the arithmetic mode before each test, since the state outlives them.
 */
#include "model/fault.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kalm {
namespace {

// Each test's statements, as one caller's.
FaultState faults;

class FaultTest : public ::testing::Test {
protected:
    void SetUp() override { setArithmeticMode(faults); }
};

// Runs the statement and then the check that turns its faults into an exception. Statements are
// plain function pointers, so their lambdas capture nothing and reach the namespace-scope faults
// directly.
RunTimeError faultOf(void (*statement)(), FaultLocation location) {
    try {
        statement();
        checkFaults(faults, location);
    } catch (const RunTimeError& error) {
        return error;
    }
    ADD_FAILURE() << "no fault at location " << location;
    return {};
}

// Volatile keeps the compiler from folding the arithmetic, so the flags are raised at run time.
volatile long double zero = 0.0L;
// Fits the x87 range, but its square, 1e8000, exceeds the maximum of about 1.19e4932.
volatile long double huge = 1e4000L;

TEST_F(FaultTest, FlagsOfAStatementBecomeItsFault) {
    struct Case {
        void (*statement)();
        RunTimeErrorCode code;
    };
    const Case cases[] = {
        {[] {
             volatile long double r = 1.0L / zero;
             (void)r;
         },
         RunTimeErrorCode::DivisionByZero},
        {[] {
             volatile long double r = zero / zero;
             (void)r;
         },
         RunTimeErrorCode::InvalidArgument},
        {[] {
             volatile long double r = huge * huge;
             (void)r;
         },
         RunTimeErrorCode::Overflow},
        {[] { (void)toSingle(faults, 4e38L); }, RunTimeErrorCode::Overflow},
        {[] { (void)toSingle(faults, -0x1.ffffffp127L); }, RunTimeErrorCode::Overflow},
    };
    // Each case gets its own location, so a stale one from the case before would show.
    int location = 10;
    for (const Case& c : cases) {
        const RunTimeError error = faultOf(c.statement, location);
        EXPECT_EQ(error.code, c.code) << location;
        EXPECT_EQ(error.location, location);
        ++location;
    }
}

TEST_F(FaultTest, FirstFaultOfAStatementCounts) {
    const RunTimeError error = faultOf(
        [] {
            recordFault(faults, RunTimeErrorCode::InvalidArgument);
            (void)toSingle(faults, 1e39L);
        },
        7);
    EXPECT_EQ(error.code, RunTimeErrorCode::InvalidArgument);
    // A raised flag is a fault met before a later explicit record.
    const RunTimeError flagFirst = faultOf(
        [] {
            volatile long double r = 1.0L / zero;
            (void)r;
            recordFault(faults, RunTimeErrorCode::Overflow);
        },
        8);
    EXPECT_EQ(flagFirst.code, RunTimeErrorCode::DivisionByZero);
}

TEST_F(FaultTest, QuietStatementsAndUnderflowPass) {
    EXPECT_EQ(toSingle(faults, 1e38L), 1e38f);
    // Just below the rounding boundary to infinity is the largest float.
    EXPECT_EQ(toSingle(faults, 0x1.fffffefffp127L), std::numeric_limits<float>::max());
    // Below half the smallest subnormal float, about 1.4e-45, so it rounds to zero.
    EXPECT_EQ(toSingle(faults, 1e-50L), 0.0f);
    EXPECT_GT(toSingle(faults, 1e-39L), 0.0f); // subnormal, no fault
    EXPECT_NO_THROW(checkFaults(faults, 1));
    EXPECT_FALSE(pendingFault(faults).has_value());
}

TEST_F(FaultTest, ArithmeticModeIsSetAgainAfterAFault) {
    (void)faultOf([] { recordFault(faults, RunTimeErrorCode::Overflow); }, 3);
    EXPECT_FALSE(pendingFault(faults).has_value());
    EXPECT_NO_THROW(checkFaults(faults, 4));
}

} // namespace
} // namespace kalm
