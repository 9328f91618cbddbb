// The numbers behind the curve pictures: every CSV row is what the library gives for the same
// inputs, the points where a curve turns are sampled exactly, faults leave cells empty.

#include "antenna/quantity_text.h"
#include "console/number_format.h"
#include "plot/curve_csv.h"
#include "plot/curves.h"
#include "plot/picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace kalm::plot;

// 144 MHz, 6 mm elements on a 20 mm boom, 100 mm from its end, 5 mm from it when beside it.
CurveRequest requestAgainst(Quantity x, kalm::Parameters parameters = kalm::kalmen) {
    CurveRequest request;
    request.x = x;
    request.fixed = {kalm::Way::Near, 144, 6, 20, 100, 5};
    request.gapKnown = true;
    // Taking the design's x out of fixed keeps the two in step: against the boom it is the 20
    // given there, so the design's own point lies on the sampled curve.
    request.designX = valueIn(request.fixed, x);
    request.parameters = parameters;
    request.samples = 300;
    return request;
}

std::vector<std::string> cellsOf(const std::string& line) {
    std::vector<std::string> cells;
    std::stringstream stream(line);
    std::string cell;
    while (std::getline(stream, cell, ',')) {
        cells.push_back(cell);
    }
    // getline returns no last field after a final comma, so it is added here: "5,," gives "5" and
    // "" from the loop and a third, empty cell from this step. Without it a row whose last cell a
    // fault left empty would seem one cell short.
    if (!line.empty() && line.back() == ',') {
        cells.emplace_back();
    }
    return cells;
}

// Goes through the real CSV writer and splits its text again, so the tests judge what a user would
// read. Row 0 is the header; data starts at row 1.
std::vector<std::vector<std::string>> csvOf(const Curves& curves) {
    std::ostringstream out;
    writeCurveCsv(out, curves);
    std::istringstream in(out.str());
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(in, line);) {
        rows.push_back(cellsOf(line));
    }
    return rows;
}

float floatOf(const std::string& text) {
    float value = 0;
    // from_chars ignores the locale, and the check on ptr demands that the whole cell is a number,
    // with nothing left over.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_EQ(result.ptr, text.data() + text.size()) << text;
    return value;
}

// Two decimals, as the dialogue shows a bound.
std::string shown(float value) {
    std::string text = kalm::formatUsing("###.##", value);
    // The pattern pads to six characters, so 7.71 arrives as "  7.71" and loses its blanks here. A
    // value too large for the field would keep its "%" form.
    return text.substr(text.find_first_not_of(' '));
}

bool contains(const std::vector<Sample>& samples, float x) {
    // Exact equality is meant: a sample merely close to a turning point or bound must not count.
    return std::any_of(samples.begin(), samples.end(), [x](const Sample& s) { return s.x == x; });
}

struct Axis {
    Quantity x;
    kalm::Parameters parameters;
    const char* header;
};

// The fixture holds no state of its own; it only hands each Axis to the test below.
class EveryAxis : public ::testing::TestWithParam<Axis> {};

TEST_P(EveryAxis, EachRowIsTheLibrarysResultForItsX) {
    const Axis axis = GetParam();
    const CurveRequest request = requestAgainst(axis.x, axis.parameters);
    const auto rows = csvOf(sampleCurves(request));
    // 300 samples and the header make 301 rows, and exactly sampled points such as bounds and
    // turns may add more, so only a lower limit is checked.
    ASSERT_GT(rows.size(), 300U);
    std::string header;
    for (const auto& cell : rows[0]) {
        header += (header.empty() ? "" : ",") + cell;
    }
    EXPECT_EQ(header, axis.header);
    // The order here must match the order of the columns, as the cell indices below are computed
    // from it. Against the gap only the near way has columns.
    const std::vector<kalm::Way> ways =
        axis.x == Quantity::Gap
            ? std::vector{kalm::Way::Near}
            : std::vector{kalm::Way::Near, kalm::Way::Insulated, kalm::Way::Bonded};
    // Starts below every x that a request allows, so even a first x of 0 passes. The strict
    // comparison in the loop also catches a point that was sampled twice.
    float previous = -1;
    for (std::size_t row = 1; row < rows.size(); ++row) {
        ASSERT_EQ(rows[row].size(), 1 + 2 * ways.size()) << "row " << row;
        const float x = floatOf(rows[row][0]);
        EXPECT_LT(previous, x) << "row " << row;
        previous = x;
        for (std::size_t w = 0; w < ways.size(); ++w) {
            // The expected value is computed from x as read back from the CSV, so the row agrees
            // only if the text of x gives the very float that was sampled.
            const auto expected = kalm::correct(designAt(request, ways[w], x), axis.parameters);
            ASSERT_TRUE(expected) << "row " << row;
            // Way w has its millimetres in cell 1 + 2w and its percentage in cell 2 + 2w:
            // insulated, w = 1, is in cells 3 and 4. Comparing texts leaves no tolerance.
            EXPECT_EQ(rows[row][1 + 2 * w], kalm::antenna::shortestText(expected->lengtheningMm))
                << "row " << row;
            EXPECT_EQ(rows[row][2 + 2 * w],
                      kalm::antenna::shortestText(expected->lengtheningPercent))
                << "row " << row;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Curves, EveryAxis,
    ::testing::Values(
        Axis{Quantity::Boom, kalm::kalmen,
             "boom_mm,near_mm,near_percent,insulated_mm,insulated_percent,bonded_mm,"
             "bonded_percent"},
        Axis{Quantity::End, kalm::kalmir,
             "end_mm,near_mm,near_percent,insulated_mm,insulated_percent,bonded_mm,"
             "bonded_percent"},
        Axis{Quantity::Frequency, kalm::kalmen,
             "frequency_mhz,near_mm,near_percent,insulated_mm,insulated_percent,bonded_mm,"
             "bonded_percent"},
        Axis{Quantity::Element, kalm::kalmir,
             "element_mm,near_mm,near_percent,insulated_mm,insulated_percent,bonded_mm,"
             "bonded_percent"},
        Axis{Quantity::Gap, kalm::kalmen, "gap_mm,near_mm,near_percent"}),
    [](const ::testing::TestParamInfo<Axis>& info) {
        // The cap ratio tells the two parameter sets apart. gtest accepts only letters, digits and
        // underscores in these names and they must be unique, so axis and set are joined with an
        // underscore.
        return std::string(infoOf(info.param.x).option) +
               (info.param.parameters.endDistanceCapRatio == 5 ? "_kalmir" : "_kalmen");
    });

TEST(Curves, TheDesignsOwnPointIsTheLibrarysResult) {
    const Curves curves = sampleCurves(requestAgainst(Quantity::Boom));
    // Index 0 is near, 1 insulated and 2 bonded. The assertion comes first because the lines below
    // dereference the points.
    ASSERT_TRUE(curves.designPoint[0] && curves.designPoint[1] && curves.designPoint[2]);
    EXPECT_FLOAT_EQ(curves.designPoint[0]->lengtheningMm, 2.238014F); // near, s = 5 mm
    EXPECT_FLOAT_EQ(curves.designPoint[2]->lengtheningMm, 7.560808F); // bonded
    EXPECT_TRUE(contains(curves.samples, 20.0F));
}

// The cap of the end distance turns the curve at cap x D (end) or A / cap (boom); the curve
// must have a sample exactly there, and so must the interval's bounds.
TEST(Curves, TurningPointsAreSampledExactly) {
    struct Case {
        Quantity x;
        kalm::Parameters parameters;
        float turn;
    };
    // With a 20 mm boom the end distance turns at 7 x 20 = 140 mm or 5 x 20 = 100 mm. Against the
    // boom, with the end 100 mm away, the turn is at 100 / 7, about 14.29 mm, and must match to
    // the last bit.
    for (const Case c :
         {Case{Quantity::End, kalm::kalmen, 140.0F}, Case{Quantity::End, kalm::kalmir, 100.0F},
          Case{Quantity::Boom, kalm::kalmen, 100.0F / 7}}) {
        CurveRequest request = requestAgainst(c.x, c.parameters);
        request.samples = 7; // far too few to meet the turn by chance
        const Curves curves = sampleCurves(request);
        EXPECT_TRUE(contains(curves.samples, c.turn)) << infoOf(c.x).option << " " << c.turn;
        ASSERT_TRUE(curves.band.lower);
        EXPECT_TRUE(contains(curves.samples, *curves.band.lower));
    }
}

// Beyond the cap the end distance no longer changes anything.
TEST(Curves, BeyondTheCapTheCurveIsFlat) {
    const Curves curves = sampleCurves(requestAgainst(Quantity::End, kalm::kalmir));
    std::optional<float> flat;
    int beyond = 0;
    for (const Sample& sample : curves.samples) {
        if (sample.x > 100) {
            ASSERT_TRUE(sample.ways[2].correction);
            // The first sample beyond the cap sets the reference; later ones keep it through
            // value_or and are compared with it for exact equality.
            flat = flat.value_or(sample.ways[2].correction->lengtheningMm);
            EXPECT_EQ(sample.ways[2].correction->lengtheningMm, *flat) << sample.x;
            ++beyond;
        }
    }
    // Without this count the test would pass even if no sample lay beyond 100 mm.
    EXPECT_GT(beyond, 50);
}

TEST(Curves, BandAndStyleFollowTheIntervals) {
    // Boom diameter 7.71 to 88.89 mm at 144 MHz with 6 mm elements.
    const Curves boom = sampleCurves(requestAgainst(Quantity::Boom));
    ASSERT_TRUE(boom.band.lower && boom.band.upper);
    EXPECT_EQ(shown(*boom.band.lower), "7.71");
    EXPECT_EQ(shown(*boom.band.upper), "88.89");
    // The sampled range has to reach past both bounds, or there would be no outside part to check.
    EXPECT_LT(boom.from, *boom.band.lower);
    EXPECT_GT(boom.to, *boom.band.upper);
    for (const Sample& sample : boom.samples) {
        const bool inside = sample.x >= *boom.band.lower && sample.x <= *boom.band.upper;
        for (std::size_t w = 0; w < 3; ++w) {
            // Samples within 0.011 mm of a bound are skipped, since there the plain comparison
            // above need not agree with the library's own verdict.
            if (std::abs(sample.x - *boom.band.lower) > 0.011F &&
                std::abs(sample.x - *boom.band.upper) > 0.011F) {
                EXPECT_EQ(sample.ways[w].outside, !inside) << sample.x;
            }
        }
    }
    // The frequency's band, without a tolerance: the element diameter holds from 50 to
    // 1200 MHz, the boom diameter from 55.5 MHz (a wavelength of D / 0.0037): 55.5 to 1200 MHz.
    const Curves frequency = sampleCurves(requestAgainst(Quantity::Frequency, kalm::kalmir));
    ASSERT_TRUE(frequency.band.lower && frequency.band.upper);
    EXPECT_NEAR(*frequency.band.lower, 55.5, 0.01);
    EXPECT_NEAR(*frequency.band.upper, 1200, 0.01);
    // Checks the bound to the last float: at band.upper no input is outside, while the next float
    // above it already has one.
    const auto inside = kalm::check(
        designAt(frequency.request, kalm::Way::Insulated, *frequency.band.upper), kalm::kalmir);
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->outsideCount, 0);
    const auto outside = kalm::check(designAt(frequency.request, kalm::Way::Insulated,
                                              std::nextafter(*frequency.band.upper, 2000.0F)),
                                     kalm::kalmir);
    ASSERT_TRUE(outside);
    EXPECT_GT(outside->outsideCount, 0);
}

// Below about 8.8E-34 MHz the wavelength overflows: those rows are empty, never 0.
TEST(Curves, FaultsLeaveCellsEmpty) {
    CurveRequest request = requestAgainst(Quantity::Frequency);
    request.from = 0;
    request.to = 2e-33F;
    // Evenly spaced, 41 samples lie 5E-35 MHz apart, which would put about 18 below the overflow
    // limit and 23 above it, enough for both counts at the end.
    request.samples = 41;
    const auto rows = csvOf(sampleCurves(request));
    int empty = 0;
    int computed = 0;
    for (std::size_t row = 1; row < rows.size(); ++row) {
        const float x = floatOf(rows[row][0]);
        // One way is enough to decide for the whole row, because the overflow depends on the
        // frequency alone and so strikes all ways at once.
        const bool faults = !kalm::correct(designAt(request, kalm::Way::Bonded, x), kalm::kalmen);
        for (std::size_t cell = 1; cell < rows[row].size(); ++cell) {
            EXPECT_EQ(rows[row][cell].empty(), faults) << rows[row][0];
        }
        (faults ? empty : computed) += 1;
    }
    EXPECT_GT(empty, 10);
    EXPECT_GT(computed, 10);
}

TEST(Curves, WithoutAGapTheNearWayIsLeftOut) {
    CurveRequest request = requestAgainst(Quantity::Boom);
    request.gapKnown = false;
    const auto rows = csvOf(sampleCurves(request));
    // One cell for x and two for each of the remaining two ways. Insulated then moves up to the
    // first way's place.
    ASSERT_EQ(rows[0].size(), 5U);
    EXPECT_EQ(rows[0][1], "insulated_mm");
}

TEST(Curves, BadRequestsAreRefused) {
    struct Case {
        std::optional<float> from;
        std::optional<float> to;
        int samples;
        float boom;
        const char* option;
    };
    // Equal bounds are refused like reversed ones, and both are reported under --from. The sample
    // counts 1 and 100001 lie outside the accepted range, and the last case spoils a fixed input
    // instead of an option.
    for (const Case c : {Case{5, 5, 100, 20, "--from"}, Case{6, 5, 100, 20, "--from"},
                         Case{-1, 5, 100, 20, "--from"}, Case{{}, -2, 100, 20, "--to"},
                         Case{{}, {}, 1, 20, "--samples"}, Case{{}, {}, 100001, 20, "--samples"},
                         Case{{}, {}, 100, 0, "boom diameter"}}) {
        // Each case starts from a fresh valid request, so only the values set below can be
        // refused. The final check of the test confirms that the unchanged request is accepted.
        CurveRequest request = requestAgainst(Quantity::End);
        request.from = c.from;
        request.to = c.to;
        request.samples = c.samples;
        request.fixed.boomDiameterMm = c.boom;
        const auto error = checkRequest(request);
        ASSERT_TRUE(error) << c.option;
        EXPECT_EQ(error->option, c.option);
    }
    EXPECT_FALSE(checkRequest(requestAgainst(Quantity::End)));
}

TEST(Pictures, FormatComesFromTheExtension) {
    // Only the text after the last dot of the file name counts, in either case of letters. A dot
    // in a directory name, or a bare "svg" without a dot, gives no format.
    EXPECT_EQ(pictureFormatOf("a.svg"), PictureFormat::Svg);
    EXPECT_EQ(pictureFormatOf("dir.x/A.PNG"), PictureFormat::Png);
    EXPECT_EQ(pictureFormatOf("out.pdf"), PictureFormat::Pdf);
    for (const char* path : {"a.jpg", "svg", "dir.svg/picture", "a.svg.txt", ""}) {
        EXPECT_FALSE(pictureFormatOf(path)) << path;
    }
}

} // namespace
