// The published library against the programs: the same digits as the dialogue for the same
// answers, every kind of bad input refused with its name, faults as statuses, and the
// caller's floating-point environment left alone.
#include "kalm/kalm.hpp"

#include "console/number_format.h"
#include "console/program_end.h"
#include "dialogue/dialogue.h"
#include "dialogue/editions.h"
#include "model/x87.h"

#include "console_fixture.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace kalm {
namespace {

using testing::ScriptedConsole;
using testing::trimmedRow;

struct Program {
    const Edition* edition;
    Parameters parameters;
    const char* name;
};

const Program programs[] = {
    {&englishEdition, kalmen, "KALMEN"},
    {&russianEdition, kalmir, "KALMIR"},
};

std::string number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

// The answers of one pass, with "2" after each warning that the library predicts, and "0" at
// the closing question.
std::string answersFor(const Design& design, const Intervals& intervals) {
    std::string keys =
        std::to_string(static_cast<int>(design.way)) + "\r" + number(design.frequencyMHz) + "\r";
    const auto answer = [&](float value, const Interval& interval) {
        keys += number(value) + "\r";
        if (interval.outside) {
            keys += "2\r";
        }
    };
    answer(design.elementDiameterMm, intervals.elementDiameter);
    answer(design.boomDiameterMm, intervals.boomDiameter);
    answer(design.endDistanceMm, intervals.endDistance);
    if (design.way == Way::Near) {
        answer(design.gapMm, intervals.gap);
    }
    return keys + "0\r";
}

// Every row the dialogue wrote, up to the cursor.
std::string screenText(const ScreenState& screen) {
    std::string text;
    for (int row = 1; row <= screen.cursorRow; ++row) {
        text += trimmedRow(screen, row) + "\n";
    }
    return text;
}

TEST(Library, GivesTheDialoguesDigitsForTheWorkedDesigns) {
    const Design designs[] = {
        {Way::Near, 144, 6, 20, 100, 5},     // 2 m, element beside a 20 mm boom
        {Way::Insulated, 432, 4, 15, 30, 0}, // 70 cm, through the boom, insulated
        {Way::Bonded, 144, 6, 20, 100, 0},   // 2 m, through the boom, bonded
        {Way::Bonded, 28, 20, 40, 500, 0},   // 10 m: far from the end, the caps differ
        {Way::Insulated, 144, 6, 20, 120, 0},
        {Way::Near, 432, 4, 10, 2, 20},    // an element close to the boom end
        {Way::Near, 144, 6, 20, 100, 0},   // touching the boom
        {Way::Near, 144, 60, 9, 100, 200}, // every value out of its interval
    };
    for (const Program& program : programs) {
        for (const Design& design : designs) {
            SCOPED_TRACE(std::string(program.name) + " " + answersFor(design, {}));
            const Result<Intervals> intervals = check(design, program.parameters);
            const Result<Correction> correction = correct(design, program.parameters);
            ASSERT_TRUE(intervals && correction);

            ScriptedConsole scripted(testing::typed(answersFor(design, *intervals)));
            EXPECT_THROW(runDialogue(scripted.console, *program.edition), ProgramEnd);
            const std::string screen = screenText(scripted.console.screen);
            const Edition& edition = *program.edition;
            // The result row, as the dialogue wrote it from its own computation.
            const std::string resultRow =
                std::string(text(edition, MSG_RESULT_LABEL)) +
                formatUsing(edition.lengtheningPattern, correction->lengtheningMm) +
                std::string(text(edition, MSG_RESULT_MM)) +
                std::string(text(edition, MSG_RESULT_OPEN)) +
                formatUsing(edition.percentPattern, correction->lengtheningPercent) +
                std::string(text(edition, MSG_RESULT_CLOSE));
            EXPECT_NE(screen.find(resultRow + "\n"), std::string::npos) << screen;
            // Its interval lines show the library's bounds.
            const std::string elementLine =
                std::string(text(edition, MSG_ELEMENT_DIAMETER_LABEL)) +
                formatUsing(edition.intervalLowerPattern, *intervals->elementDiameter.lowerMm) +
                std::string(text(edition, MSG_INTERVAL_TO)) +
                formatUsing(edition.intervalUpperPattern, *intervals->elementDiameter.upperMm);
            EXPECT_NE(screen.find(elementLine), std::string::npos) << screen;
            const std::string endLine =
                std::string(text(edition, MSG_END_DISTANCE_LABEL)) +
                formatUsing(edition.endDistancePattern, *intervals->endDistance.lowerMm);
            EXPECT_NE(screen.find(endLine), std::string::npos) << screen;
            // A warning for each value the library calls outside, and no other.
            std::size_t warnings = 0;
            for (std::size_t at = screen.find(text(edition, MSG_OUT_OF_INTERVAL));
                 at != std::string::npos;
                 at = screen.find(text(edition, MSG_OUT_OF_INTERVAL), at + 1)) {
                ++warnings;
            }
            EXPECT_EQ(warnings, static_cast<std::size_t>(intervals->outsideCount));
        }
    }
}

TEST(Library, CapAndToleranceFollowTheParameters) {
    // 500 mm from the end of a 40 mm boom: KALMIR's fit sees 200 mm, KALMEN's 280 mm.
    const Design farFromTheEnd{Way::Bonded, 28, 20, 40, 500, 0};
    const Result<Correction> russian = correct(farFromTheEnd, kalmir);
    const Result<Correction> english = correct(farFromTheEnd, kalmen);
    ASSERT_TRUE(russian && english);
    EXPECT_EQ(russian->endDistanceUsedMm, 200.0f);
    EXPECT_EQ(english->endDistanceUsedMm, 280.0f);
    EXPECT_TRUE(russian->endDistanceCapped && english->endDistanceCapped);
    EXPECT_NE(russian->lengtheningMm, english->lengtheningMm);

    // 50 mm is just above the 2 m element maximum (49.999996): outside for KALMIR only.
    const Design thick{Way::Insulated, 144, 50, 60, 100, 0};
    EXPECT_TRUE(check(thick, kalmir)->elementDiameter.outside);
    EXPECT_FALSE(check(thick, kalmen)->elementDiameter.outside);
    EXPECT_FALSE(check(thick, Parameters{5, 0.01})->elementDiameter.outside);
    // The gap has bounds for the near way only.
    EXPECT_FALSE(check(thick, kalmen)->gap.upperMm.has_value());
}

TEST(Library, RefusesBadInputNamingIt) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Design good{Way::Near, 144, 6, 20, 100, 5};
    struct Case {
        Design design;
        Parameters parameters;
        std::string_view subject;
    };
    const auto with = [&](auto change) {
        Design design = good;
        change(design);
        return design;
    };
    const Case cases[] = {
        {with([](Design& d) { d.way = static_cast<Way>(0); }), kalmen, "way"},
        {with([](Design& d) { d.way = static_cast<Way>(4); }), kalmen, "way"},
        {with([](Design& d) { d.frequencyMHz = 0; }), kalmen, "frequency"},
        {with([](Design& d) { d.frequencyMHz = -144; }), kalmen, "frequency"},
        {with([&](Design& d) { d.frequencyMHz = inf; }), kalmen, "frequency"},
        {with([&](Design& d) { d.elementDiameterMm = nan; }), kalmen, "element diameter"},
        {with([](Design& d) { d.boomDiameterMm = -20; }), kalmen, "boom diameter"},
        {with([](Design& d) { d.endDistanceMm = 0; }), kalmen, "end distance"},
        {with([](Design& d) { d.gapMm = -0.5f; }), kalmen, "gap"},
        {with([&](Design& d) { d.gapMm = nan; }), kalmen, "gap"},
        {good, Parameters{0, 0.01}, "end-distance cap ratio"},
        {good, Parameters{7, -1}, "interval tolerance"},
    };
    for (const Case& c : cases) {
        for (const Error& error :
             {check(c.design, c.parameters).error(), correct(c.design, c.parameters).error()}) {
            EXPECT_EQ(error.status, Status::InvalidInput) << c.subject;
            EXPECT_EQ(error.subject, c.subject);
            EXPECT_FALSE(error.expected.empty()) << c.subject;
            EXPECT_EQ(error.message().rfind(std::string(c.subject) + ": not a valid input", 0), 0u)
                << error.message();
        }
    }
    // A gap the other ways do not read is not tested either.
    EXPECT_TRUE(correct(with([&](Design& d) {
                            d.way = Way::Bonded;
                            d.gapMm = nan;
                        }),
                        kalmen));

    kalm_correction out{};
    kalm_error error{};
    EXPECT_EQ(kalm_correct(nullptr, nullptr, &out, &error), KALM_INVALID_INPUT);
    EXPECT_STREQ(error.subject, "design");
    const kalm_parameters parameters = kalm_kalmen_parameters();
    const kalm_design design{KALM_NEAR, 144, 6, 20, 100, 5};
    EXPECT_EQ(kalm_correct(&design, &parameters, nullptr, nullptr), KALM_INVALID_INPUT);
}

TEST(Library, FaultsAreStatusesNamingTheQuantity) {
    // A subnormal frequency: 300000 / F is beyond the float range.
    const Design design{Way::Near, 1e-39f, 6, 20, 100, 5};
    for (const Error& error : {check(design, kalmen).error(), correct(design, kalmen).error()}) {
        EXPECT_EQ(error.status, Status::Overflow);
        EXPECT_EQ(error.subject, "wavelength");
        EXPECT_EQ(error.faultCode, 6);
        EXPECT_EQ(error.faultLocation, 100);
        EXPECT_EQ(error.message(), "wavelength: arithmetic overflow");
    }
    // A thin element on a huge boom: k's fit sum is fine but D * k is not a float.
    const Result<Correction> huge = correct({Way::Insulated, 1e-30f, 1e30f, 3e38f, 1, 0}, kalmir);
    ASSERT_FALSE(huge);
    EXPECT_NE(huge.error().status, Status::Ok);
    EXPECT_NE(huge.error().faultCode, 0);
}

TEST(Library, ParsesTypedNumbersAsTheDialogueStoresThem) {
    struct Case {
        std::string_view text;
        std::optional<float> value; // empty: refused
        Status status;
    };
    const Case cases[] = {
        {"432", 432.0f, Status::Ok},
        {"4.5", 4.5f, Status::Ok},
        {"+1.44d+2", 144.0f, Status::Ok},
        {"-0", -0.0f, Status::Ok},
        {".5", 0.5f, Status::Ok},
        {"123456789012345678", 123456789012345678.0f, Status::Ok},
        {"1234567890123456789", std::nullopt, Status::InvalidInput}, // 19 digits
        {"4,5", std::nullopt, Status::InvalidInput},
        {" 4", std::nullopt, Status::InvalidInput},
        {"4 ", std::nullopt, Status::InvalidInput},
        {"4mm", std::nullopt, Status::InvalidInput},
        {"", std::nullopt, Status::InvalidInput},
        {"1E", std::nullopt, Status::InvalidInput},
        {"&H10", std::nullopt, Status::InvalidInput},
        {"1e39", std::nullopt, Status::Overflow},
        {"1e-50", 0.0f, Status::Ok}, // underflow is silent
    };
    for (const Case& c : cases) {
        const Result<float> parsed = parseQuantity(c.text);
        if (c.value) {
            ASSERT_TRUE(parsed) << c.text;
            EXPECT_EQ(*parsed, *c.value) << c.text;
            EXPECT_EQ(std::signbit(*parsed), std::signbit(*c.value)) << c.text;
        } else {
            ASSERT_FALSE(parsed) << c.text;
            EXPECT_EQ(parsed.error().status, c.status) << c.text;
            EXPECT_EQ(parsed.error().subject, "text");
        }
    }
}

TEST(Library, ParsingRoundsOnceToExtendedThenToSingle) {
    // 1 + 2^-24 is halfway between two floats; these digits lie 4.6e-18 above it. The 64-bit
    // significand keeps that, so the float rounds up to 1 + 2^-23; a double would round the
    // digits to the tie itself, which the float breaks to even: 1.
    const Result<float> aboveTheTie = parseQuantity("1.00000005960464478");
    ASSERT_TRUE(aboveTheTie);
    EXPECT_EQ(*aboveTheTie, 1.0f + 0x1p-23f);
    EXPECT_EQ(static_cast<float>(1.00000005960464478), 1.0f); // the double's answer
}

TEST(Library, LeavesTheCallersFloatingPointEnvironmentAlone) {
    const Design design{Way::Insulated, 432, 4, 15, 30, 0};
    const Result<Correction> reference = correct(design, kalmen);
    ASSERT_TRUE(reference);

    std::fenv_t original;
    std::fegetenv(&original);
    const std::uint16_t doublePrecisionUpward = 0x0B7F; // 53-bit significand, round up
    x87::setControlWord(doublePrecisionUpward);
    std::fesetround(FE_UPWARD);
    std::feclearexcept(FE_ALL_EXCEPT);
    std::feraiseexcept(FE_INEXACT | FE_UNDERFLOW);
    const std::uint16_t controlWord = x87::controlWord();

    const Result<Correction> inOtherMode = correct(design, kalmen);
    const bool stillUpward = std::fegetround() == FE_UPWARD;
    const int flags = std::fetestexcept(FE_ALL_EXCEPT);
    const Result<Correction> faulting = correct({Way::Near, 1e-39f, 6, 20, 100, 5}, kalmen);
    const int flagsAfterFault = std::fetestexcept(FE_ALL_EXCEPT);
    const std::uint16_t controlWordAfter = x87::controlWord();
    const Result<float> overflowing = parseQuantity("1e39");
    const int flagsAfterParse = std::fetestexcept(FE_ALL_EXCEPT);
    std::fesetenv(&original);

    ASSERT_TRUE(inOtherMode);
    EXPECT_EQ(inOtherMode->lengtheningMm, reference->lengtheningMm);
    EXPECT_EQ(inOtherMode->lengtheningPercent, reference->lengtheningPercent);
    EXPECT_EQ(inOtherMode->shorteningFactor, reference->shorteningFactor);
    EXPECT_TRUE(stillUpward);
    EXPECT_EQ(flags, FE_INEXACT | FE_UNDERFLOW);
    EXPECT_FALSE(faulting);
    EXPECT_EQ(flagsAfterFault, FE_INEXACT | FE_UNDERFLOW);
    EXPECT_FALSE(overflowing);
    EXPECT_EQ(flagsAfterParse, FE_INEXACT | FE_UNDERFLOW);
    EXPECT_EQ(controlWordAfter, controlWord);

    // With no flag raised before the call, none after it, even where the call faulted.
    std::fesetround(FE_DOWNWARD);
    std::feclearexcept(FE_ALL_EXCEPT);
    const Result<Correction> downward = correct(design, kalmen);
    const Result<Correction> faultingAgain = correct({Way::Near, 1e-39f, 6, 20, 100, 5}, kalmen);
    const int flagsWhenClear = std::fetestexcept(FE_ALL_EXCEPT);
    const bool stillDownward = std::fegetround() == FE_DOWNWARD;
    std::fesetenv(&original);
    ASSERT_TRUE(downward);
    EXPECT_EQ(downward->lengtheningFraction, reference->lengtheningFraction);
    EXPECT_FALSE(faultingAgain);
    EXPECT_EQ(flagsWhenClear, 0);
    EXPECT_TRUE(stillDownward);
}

TEST(Library, VersionIsTheProjects) {
    EXPECT_EQ(version(), std::to_string(KALM_VERSION_MAJOR) + "." +
                             std::to_string(KALM_VERSION_MINOR) + "." +
                             std::to_string(KALM_VERSION_PATCH));
}

} // namespace
} // namespace kalm
