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

std::string designText(const Design& design, const Parameters& parameters) {
    std::string text = "way " + std::to_string(static_cast<int>(design.way));
    for (const float value : {design.frequencyMHz, design.elementDiameterMm, design.boomDiameterMm,
                              design.endDistanceMm, design.gapMm}) {
        text += ", " + number(value);
    }
    char tolerance[32];
    std::snprintf(tolerance, sizeof tolerance, ", tolerance %g", parameters.intervalToleranceMm);
    return text + tolerance;
}

// Every number of the three answers in hexadecimal, bit for bit, or the error of each.
std::string answersText(const Result<Intervals>& intervals, const Result<Correction>& correction,
                        const Result<float>& parsed) {
    std::string out;
    const auto add = [&](double value) {
        char text[40];
        std::snprintf(text, sizeof text, "%a ", value);
        out += text;
    };
    const auto addError = [&](const Error& error) {
        out += error.message() + " at " + std::to_string(error.faultLocation) + "; ";
    };
    if (intervals) {
        for (const Interval& i : {intervals->elementDiameter, intervals->boomDiameter,
                                  intervals->endDistance, intervals->gap}) {
            add(i.lowerMm.value_or(-1));
            add(i.upperMm.value_or(-1));
            out += i.outside ? "outside " : "inside ";
        }
        out += "; ";
    } else {
        addError(intervals.error());
    }
    if (correction) {
        for (const float value : {correction->wavelengthMm, correction->correctionCoefficient,
                                  correction->shorteningFactor, correction->lengtheningMm,
                                  correction->lengtheningFraction, correction->endDistanceUsedMm}) {
            add(value);
        }
        add(correction->lengtheningPercent);
        out += "; ";
    } else {
        addError(correction.error());
    }
    if (parsed) {
        add(*parsed);
    } else {
        addError(parsed.error());
    }
    return out;
}

// What a caller sees of both units: the modes, the exception masks and the exception flags.
struct UnitState {
    unsigned control = x87::controlWord();
    unsigned flags = x87::statusWord() & x87::allFlags;
    unsigned mxcsr = x87::mxcsr();
};

std::string stateText(const UnitState& state) {
    char text[64];
    std::snprintf(text, sizeof text, "x87 control %#x flags %#x, MXCSR %#x", state.control,
                  state.flags, state.mxcsr);
    return text;
}

constexpr std::uint32_t flushToZero = 0x8000;
constexpr std::uint32_t denormalsAreZero = 0x0040;

// The caller's modes the library must neither keep nor change; each starts with no flag raised.
struct CallerModes {
    const char* name;
    void (*set)();
};

const CallerModes callerModes[] = {
    {"the default modes", [] {}},
    {"flush to zero, denormals are zero",
     [] { x87::setMxcsr(x87::mxcsr() | flushToZero | denormalsAreZero); }},
    // Flags raised in the x87 unit make the library save and restore its whole environment.
    {"flush to zero, denormals are zero, upward, with inexact raised in both units",
     [] {
         x87::setMxcsr(x87::mxcsr() | flushToZero | denormalsAreZero);
         std::fesetround(FE_UPWARD);
         volatile long double third = 1;
         third = third / 3;
         volatile float seventh = 1;
         seventh = seventh / 7;
     }},
    // Last: a trap ends the test, after the other modes have reported.
    {"every exception unmasked",
     [] {
         feenableexcept(FE_ALL_EXCEPT);
         const unsigned denormalMask = 0x02;
         x87::setControlWord(static_cast<std::uint16_t>(x87::controlWord() & ~denormalMask));
         x87::setMxcsr(x87::mxcsr() & ~0x1F80U);
     }},
};

TEST(Library, HostileInputsNeitherTrapNorDependOnTheCallersModes) {
    const float signalling = std::numeric_limits<float>::signaling_NaN();
    const float denormal = 1e-40f;
    const Design good{Way::Near, 144, 6, 20, 100, 5};
    struct Case {
        Design design;
        Parameters parameters;
        std::string_view text; // parsed as well
        Status checked;
        Status corrected;
    };
    const auto with = [&](auto change) {
        Design design = good;
        change(design);
        return design;
    };
    const Case cases[] = {
        {good, kalmen, "4.5", Status::Ok, Status::Ok},
        {{Way::Insulated, 432, 4, 15, 30, 0}, kalmir, "1e-40", Status::Ok, Status::Ok},
        {with([&](Design& d) { d.frequencyMHz = signalling; }), kalmen, "1e39",
         Status::InvalidInput, Status::InvalidInput},
        {with([&](Design& d) { d.elementDiameterMm = signalling; }), kalmen, "",
         Status::InvalidInput, Status::InvalidInput},
        {with([&](Design& d) { d.gapMm = signalling; }), kalmen, "1", Status::InvalidInput,
         Status::InvalidInput},
        {with([&](Design& d) {
             d.way = Way::Bonded;
             d.gapMm = signalling;
         }),
         kalmen, "1", Status::Ok, Status::Ok},
        {good, Parameters{7, std::numeric_limits<double>::signaling_NaN()}, "1",
         Status::InvalidInput, Status::InvalidInput},
        // 300000 / F overflows; taken for 0, the frequency would be refused instead.
        {with([&](Design& d) { d.frequencyMHz = denormal; }), kalmen, "1", Status::Overflow,
         Status::Overflow},
        {with([&](Design& d) { d.boomDiameterMm = -denormal; }), kalmen, "1", Status::InvalidInput,
         Status::InvalidInput},
        {with([&](Design& d) { d.gapMm = denormal; }), kalmen, "1", Status::Ok, Status::Ok},
        // k of so thin an element is beyond the float range.
        {with([&](Design& d) { d.elementDiameterMm = denormal; }), kalmen, "1", Status::Ok,
         Status::Overflow},
        {good, Parameters{7, 0x1p-1074}, "1", Status::Ok, Status::Ok},
    };

    std::fenv_t original;
    std::fegetenv(&original);
    for (const Case& c : cases) {
        SCOPED_TRACE(designText(c.design, c.parameters) + ", \"" + std::string(c.text) + "\"");
        x87::clearFlags(x87::allFlags);
        const Result<Intervals> intervals = check(c.design, c.parameters);
        const Result<Correction> correction = correct(c.design, c.parameters);
        EXPECT_EQ(intervals ? Status::Ok : intervals.error().status, c.checked);
        EXPECT_EQ(correction ? Status::Ok : correction.error().status, c.corrected);
        const std::string expected = answersText(intervals, correction, parseQuantity(c.text));

        for (const CallerModes& modes : callerModes) {
            SCOPED_TRACE(modes.name);
            // Nothing but the calls between setting the modes and restoring them: any
            // arithmetic of the test's own could trap or raise a flag.
            x87::clearFlags(x87::allFlags);
            modes.set();
            const UnitState before;
            const Result<Intervals> checked = check(c.design, c.parameters);
            const Result<Correction> corrected = correct(c.design, c.parameters);
            const Result<float> parsed = parseQuantity(c.text);
            const UnitState after;
            std::fesetenv(&original);
            EXPECT_EQ(answersText(checked, corrected, parsed), expected);
            EXPECT_EQ(stateText(after), stateText(before));
        }
    }
}

TEST(Library, VersionIsTheProjects) {
    EXPECT_EQ(version(), std::to_string(KALM_VERSION_MAJOR) + "." +
                             std::to_string(KALM_VERSION_MINOR) + "." +
                             std::to_string(KALM_VERSION_PATCH));
}

} // namespace
} // namespace kalm
