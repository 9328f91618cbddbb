#include "console/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>
#include <string>
#include <string_view>

namespace kalm {
namespace {

struct FreeTextCase {
    double number;
    const char* text;
};

TEST(FreeNumericText, Layouts) {
    const FreeTextCase cases[] = {
        {2, " 2 "},
        {-7, "-7 "},
        {0, " 0 "},
        {-0.0, " 0 "},
        {14400, " 14400 "},
        {0.5, " .5 "},
        {-0.25, "-.25 "},
        {2.0833332538604736328125, " 2.083333253860474 "},
        {0.05, " 5E-002 "},
        {1e16, " 1E+016 "},
        // Whole numbers below 10^16 keep every digit, even beyond 16 significant ones' reach.
        {9999999999999998.0, " 9999999999999998 "},
        {1234567890123456, " 1234567890123456 "},
        {-1e17, "-1E+017 "},
        {1.5e20, " 1.5E+020 "},
        // The smallest plain magnitude is 0.1; below it the exponent form.
        {0.1, " .1 "},
        {0.09999999999999999, " 9.999999999999999E-002 "},
        {0.125, " .125 "},
        {99.99500274658203125, " 99.99500274658203 "},
        {1.005, " 1.005 "},
        {1e-300, " 1E-300 "},
        {5e-324, " 4.940656458412465E-324 "},
        {std::numeric_limits<double>::max(), " 1.797693134862316E+308 "},
        // A fraction just below 10^16's whole range: 16 digits, rounded ties to even.
        {4503599627370495.5, " 4503599627370496 "},
        {1000000000000000.25, " 1000000000000000 "},
        {123456789012.375, " 123456789012.375 "},
        // The doubles just below a power of ten keep 16 nines.
        {99.999999999999986, " 99.99999999999999 "},
        {0.99999999999999989, " .9999999999999999 "},
    };
    for (const FreeTextCase& c : cases) {
        EXPECT_EQ(formatNumber(c.number), c.text) << "number " << c.number;
    }
}

TEST(FreeNumericText, NonFiniteValuesGiveShortTexts) {
    EXPECT_EQ(formatNumber(std::numeric_limits<double>::quiet_NaN()), " NaN ");
    EXPECT_EQ(formatNumber(std::numeric_limits<double>::infinity()), " Inf ");
    EXPECT_EQ(formatNumber(-std::numeric_limits<double>::infinity()), "-Inf ");
    EXPECT_EQ(formatUsing("###.##", std::numeric_limits<double>::infinity()), "%Inf ");
}

struct PatternCase {
    double number;
    const char* threeDigits; // "###.##"
    const char* fourDigits;  // "####.##"
    const char* twoDigits;   // "##.##"
};

// Every number is a single-precision value written out exactly.
TEST(FieldPattern, ProgramPatterns) {
    const PatternCase cases[] = {
        {0, "  0.00", "   0.00", " 0.00"},
        {0.125, "  0.13", "   0.13", " 0.13"},
        {2.0833332538604736328125, "  2.08", "   2.08", " 2.08"},
        {2.6749999523162841796875, "  2.67", "   2.67", " 2.67"},
        {12.34500026702880859375, " 12.35", "  12.35", "12.35"},
        {99.99500274658203125, "100.00", " 100.00", "%99.99500274658203 "},
        {999.989990234375, "999.99", " 999.99", "%999.989990234375 "},
        {1000, "%1000 ", "1000.00", "%1000 "},
        {14400, "%14400 ", "%14400 ", "%14400 "},
    };
    for (const PatternCase& c : cases) {
        EXPECT_EQ(formatUsing("###.##", c.number), c.threeDigits) << "number " << c.number;
        EXPECT_EQ(formatUsing("####.##", c.number), c.fourDigits) << "number " << c.number;
        EXPECT_EQ(formatUsing("##.##", c.number), c.twoDigits) << "number " << c.number;
    }
}

struct UsingCase {
    const char* pattern;
    double number;
    const char* text;
};

TEST(FieldPattern, PrefixesRoundingAndSigns) {
    const UsingCase cases[] = {
        // A literal prefix stands before the field and before "%".
        {" ###.##", 1000, " %1000 "},
        {" ##.##", 0.125, "  0.13"},
        {" ####.##", 2.0833332538604736328125, "    2.08"},
        {"#####.##", 14400, "14400.00"},
        // The decimals come from the 16-digit text: 1.00499999999999989... reads 1.005.
        {"##.##", 1.005, " 1.01"},
        // Small values, also those whose free text is in the exponent form.
        {"###.##", 0.004, "  0.00"},
        {"###.##", 0.05, "  0.05"},
        {"###.##", 0.005, "  0.01"},
        {"###.##", 0.0049, "  0.00"},
        {"###.##", 0.995, "  1.00"},
        // 9.995 is stored as 9.99499999999999922..., whose 16 digits stay below the tie.
        {"###.##", 9.995, "  9.99"},
        {"###.##", 9.9951, " 10.00"},
        // Below 10^-36 the number is zero, with no sign; above it a negative stays negative.
        {"###.##", -1e-37, "  0.00"},
        {"###.##", -1.5e-36, " -0.00"},
        {"###.##", -0.004, " -0.00"},
        // The minus sign takes an integer position.
        {"###.##", -2.5, " -2.50"},
        {"###.##", -99.5, "-99.50"},
        {"###.##", -123.4499969482421875, "%-123.4499969482422 "},
        {"##.##", -10, "%-10 "},
        {"##.##", -9.99, "-9.99"},
        // Large numbers whose free text is in the exponent form overflow with that text.
        {"#####.##", 1e16, "%1E+016 "},
        // A suffix follows the field, and the overflow form.
        {"##.## mm", 1.5, " 1.50 mm"},
        {"#.# mm", 12, "%12  mm"},
        // A field without decimals or without integer positions.
        {"###", 12.5, " 13"},
        {"##.", 3, " 3."},
        {".##", 0.125, "%.125 "},
        {"#.##", 0.125, "0.13"},
        {"no field", 1, "no field%1 "},
    };
    for (const UsingCase& c : cases) {
        EXPECT_EQ(formatUsing(c.pattern, c.number), c.text)
            << "pattern \"" << c.pattern << "\" number " << c.number;
    }
}

TEST(FieldPattern, ParsedIntoItsParts) {
    constexpr FieldPattern spaced = parseFieldPattern(" ####.##");
    static_assert(spaced.prefix == " " && spaced.integerPositions == 4 && spaced.hasPoint &&
                  spaced.decimalPositions == 2 && spaced.suffix.empty() && spaced.width() == 7);
    constexpr FieldPattern suffixed = parseFieldPattern("x=##.#% ");
    static_assert(suffixed.prefix == "x=" && suffixed.integerPositions == 2 &&
                  suffixed.decimalPositions == 1 && suffixed.suffix == "% ");
    constexpr FieldPattern fractionOnly = parseFieldPattern("a.##");
    static_assert(fractionOnly.prefix == "a" && fractionOnly.integerPositions == 0 &&
                  fractionOnly.hasPoint && fractionOnly.decimalPositions == 2);
    SUCCEED();
}

// The two-decimal field's short way against formatUsing itself.
struct ShortWayTally {
    long checked = 0;
    long declined = 0; // left to formatUsing
    long wrong = 0;
};

std::string withoutPadding(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

void checkShortWay(std::string_view pattern, double number, ShortWayTally& tally) {
    char out[16];
    const char* end = writeTwoDecimalField(parseFieldPattern(pattern), number, out);
    ++tally.checked;
    if (end == nullptr) {
        ++tally.declined;
        return;
    }
    const std::string_view shortWay(out, static_cast<std::size_t>(end - out));
    const std::string expected = withoutPadding(formatUsing(pattern, number));
    if (shortWay != expected && ++tally.wrong <= 5) {
        ADD_FAILURE() << "pattern \"" << pattern << "\" number " << std::setprecision(17) << number
                      << ": \"" << shortWay << "\", formatUsing \"" << expected << "\"";
    }
}

TEST(TwoDecimalField, EveryFloatFrom8To16) {
    ShortWayTally tally;
    for (float x = 8; x < 16; x = std::nextafter(x, 16.0F)) {
        checkShortWay("##.##", x, tally);
    }
    EXPECT_EQ(tally.checked, 1L << 23);
    EXPECT_EQ(tally.wrong, 0);
    EXPECT_EQ(tally.declined, 0); // no float lies that close to a boundary without being on it
}

// At each boundary x.xx5 up to 1000: the doubles and the floats nearest it, and a few steps to
// either side, where the 16-digit free text and the exact value may round apart.
TEST(TwoDecimalField, AroundEveryRoundingBoundary) {
    ShortWayTally doublesBelow;
    ShortWayTally doublesAbove;
    ShortWayTally floats;
    for (int cents = 0; cents < 100000; ++cents) {
        const double nearest = (cents + 0.5) / 100;
        // The first double from the boundary up (100 times a double is exact in long double).
        const bool nearestBelow = static_cast<long double>(nearest) * 100 < cents + 0.5L;
        double above = nearestBelow ? std::nextafter(nearest, 2000.0) : nearest;
        double below = std::nextafter(above, 0.0);
        for (int step = 0; step < 4; ++step) {
            checkShortWay("#####.##", below, doublesBelow);
            checkShortWay("#####.##", above, doublesAbove);
            below = std::nextafter(below, 0.0);
            above = std::nextafter(above, 2000.0);
        }
        float belowF = static_cast<float>(nearest);
        float aboveF = std::nextafter(belowF, 2000.0F);
        for (int step = 0; step < 3; ++step) {
            checkShortWay("#####.##", belowF, floats);
            checkShortWay("#####.##", -aboveF, floats);
            belowF = std::nextafter(belowF, 0.0F);
            aboveF = std::nextafter(aboveF, 2000.0F);
        }
    }
    EXPECT_EQ(doublesBelow.wrong + doublesAbove.wrong + floats.wrong, 0);
    EXPECT_EQ(floats.declined, 0);
    // Only doubles within 2^-40 below a boundary are left to formatUsing.
    EXPECT_EQ(doublesAbove.declined, 0);
    EXPECT_GT(doublesBelow.declined, 0);
}

TEST(TwoDecimalField, SignsSmallNumbersOverflowAndOtherPatterns) {
    ShortWayTally tally;
    const double numbers[] = {0,
                              -0.0,
                              0.004,
                              -0.004,
                              0.005,
                              -2.5,
                              -99.5,
                              -99.995,
                              -123.45,
                              99.995,
                              99.99,
                              999.99,
                              999.995,
                              9999.995,
                              99999.99,
                              99999.995,
                              1e-29,
                              -1e-29,
                              1e-31,
                              -1e-37,
                              1e9,
                              1e16,
                              std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::denorm_min()};
    for (const std::string_view pattern : {"##.##", " ##.##", "###.##", " ###.##", "####.##",
                                           " ####.##", "#####.##", ".##", "#.##"}) {
        for (const double number : numbers) {
            checkShortWay(pattern, number, tally);
        }
    }
    EXPECT_EQ(tally.wrong, 0);
    // The field holds it or not: "-99.50" in "###.##"; "-123.45" only in "####.##" and up.
    char out[16];
    EXPECT_STREQ(
        std::string(out, writeTwoDecimalField(parseFieldPattern("###.##"), -99.5, out)).c_str(),
        "-99.50");
    EXPECT_EQ(writeTwoDecimalField(parseFieldPattern("###.##"), -123.45, out), nullptr);
    EXPECT_EQ(writeTwoDecimalField(parseFieldPattern("###.##"), 999.995, out), nullptr);
    // Other decimals, or a NaN, are formatUsing's.
    EXPECT_EQ(writeTwoDecimalField(parseFieldPattern("###.#"), 2.5, out), nullptr);
    EXPECT_EQ(writeTwoDecimalField(parseFieldPattern("###"), 2.5, out), nullptr);
    EXPECT_EQ(writeTwoDecimalField(parseFieldPattern("###.##"),
                                   std::numeric_limits<double>::quiet_NaN(), out),
              nullptr);
}

} // namespace
} // namespace kalm
