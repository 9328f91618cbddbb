// The workshop sheet of the 12-element example design, as a PDF read back by poppler's
// pdfinfo, pdftotext and pdftoppm: page sizes, the cut list's texts, the drilling plan's
// dimensions against the boom length, the template's pages and its calibration bar.

#include "antenna/cut_list.h"
#include "antenna/design_reader.h"
#include "antenna/editions.h"
#include "antenna/fields.h"
#include "plot/sheet.h"
#include "plot/sheet_parts.h"
#include "plot/sheet_texts.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace kalm::plot {
namespace {

namespace fs = std::filesystem;

// Builds one fixed antenna design into a sheet, writes it as PDF or SVG and checks what outside
// tools read back from the files. exampleSheet reads the example design and fills the Sheet;
// sheetPages and writeSheet turn that into a file in the fixture's temporary folder. The checks
// then run a poppler command through output and parse its text, or render a page and measure its
// pixels. Page order carries most of the checks: cut list on page 1, drilling plan on page 2,
// template from page 3, cutting plan last. This length is both an input of the sheet and the sum
// that the drilled distances must reach.
constexpr float boomLengthMm = 5500;

// Takes the same path as a real design: the named edition gives the model, readCutList hands over
// one row per element, and these rows fill both the sheet and the cutting request. The checks
// inside are EXPECT, since gtest's ASSERT macros need a function that returns void.
Sheet exampleSheet(std::string_view editionName) {
    const auto edition = antenna::editionNamed(editionName);
    antenna::DesignReading reading;
    reading.model = edition->model;
    // These defaults and the Sheet fields below describe the same design twice, 144.3 MHz on a 20
    // mm boom, so a change to one must be made to the other.
    reading.defaults.way = kalm::Way::Bonded;
    reading.defaults.frequencyMHz = 144.3F;
    reading.defaults.boomDiameterMm = 20;
    reading.defaults.boomLengthMm = boomLengthMm;
    std::vector<antenna::CutListRow> rows;
    const std::string path = std::string(KALM_SOURCE_DIR) + "/examples/yagi-144-12el.csv";
    // The deleter closes the file when the function is left. unique_ptr doesn't call it on a null
    // pointer, so a failed open never reaches fclose.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> design(std::fopen(path.c_str(), "rb"),
                                                                 std::fclose);
    EXPECT_TRUE(design != nullptr) << path;
    EXPECT_TRUE(
        antenna::readCutList(design.get(), path, reading, [&rows](const antenna::CutListRow& row) {
            // Rows are copied into the vector because they are used after the reading has ended,
            // once for the sheet and once for the cutting request.
            rows.push_back(row);
        }).empty());
    const antenna::Presentation shown{*edition->edition, edition->name,
                                      antenna::LengthUnit::Millimetre,
                                      edition->model.endDistanceCapRatio};
    // Aggregate initialisation goes by position, so the order here must follow the members of
    // Sheet. The last two start empty; the elements and the cutting plan are filled in further
    // down.
    Sheet sheet{"Yagi 144.3 MHz, 12 elements",
                144.3F,
                20,
                boomLengthMm,
                {"bonded"},
                std::string(editionName),
                edition->model.endDistanceCapRatio,
                edition->model.intervalToleranceMm,
                "test",
                "2026-12-25",
                {},
                {}};
    antenna::CuttingRequest request{{}, {2000, 1000}, 3};
    for (const antenna::CutListRow& row : rows) {
        const kalm::Design& design = row.element.design;
        SheetElement element{row.element.name,
                             design.elementDiameterMm,
                             row.element.freeSpaceLengthMm,
                             row.correction.lengtheningMm,
                             row.correction.lengtheningPercent,
                             antenna::shownLength({}, row.cutLengthMm, shown),
                             std::nullopt,
                             // the position is measured to the element's near surface
                             *row.element.positionMm + design.elementDiameterMm / 2,
                             row.correction.endDistanceUsedMm,
                             row.correction.endDistanceCapped,
                             {}};
        // The row holds dimensions as enum values, while the sheet wants words, so each one is
        // turned into its wording here.
        for (const kalm::Dimension dimension : row.outside) {
            element.outside.emplace_back(antenna::namesOf(dimension).words);
        }
        sheet.elements.push_back(element);
        // The request takes the plain cut length as a number, while the sheet element above holds
        // it already formatted for display. Both come from the same row, so the plan and the cut
        // list describe the same pieces.
        request.pieces.push_back({row.element.name, row.cutLengthMm, design.elementDiameterMm});
    }
    // Later checks lean on this count: 12 holes give 11 spacings and cut the boom into 13 lengths.
    EXPECT_EQ(sheet.elements.size(), 12U);
    auto plan = antenna::planCutting(request);
    EXPECT_TRUE(plan) << plan.error();
    sheet.cuttingPlan = *plan;
    return sheet;
}

// Runs a shell command and returns what it wrote to standard output. The exit status is dropped
// and standard error isn't captured, so a tool that fails shows up only as text that lacks what
// the caller looks for. Since a shell reads the command, callers put file names in single quotes.
std::string output(const std::string& command) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string text;
    std::array<char, 4096> buffer{};
    // fread returns 0 at the end of the stream, which ends the loop. A short read is normal on a
    // pipe, so just the bytes received are appended.
    while (const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) {
        text.append(buffer.data(), got);
    }
    return text;
}

// Page numbers start at 1. With -layout the text keeps its place on the page, so a table row stays
// on one line, which the row by row searches below depend on; the final dash sends the text to
// standard output.
std::string pageText(const std::string& pdf, std::size_t page) {
    return output("pdftotext -layout -f " + std::to_string(page) + " -l " + std::to_string(page) +
                  " '" + pdf + "' -");
}

// Reads the numbers that follow a label to the end of its line; a line without the label gives an
// empty list. The rest of the line must be numbers alone, since std::stod throws on a word that
// doesn't start with one.
std::vector<double> numbersAfter(const std::string& line, std::string_view label) {
    std::vector<double> numbers;
    const auto at = line.find(label);
    if (at == std::string::npos) {
        return numbers;
    }
    std::istringstream words(line.substr(at + label.size()));
    std::string word;
    while (words >> word) {
        numbers.push_back(std::stod(word));
    }
    return numbers;
}

// The drilling plan's rows, read from left to right and strip after strip.
struct Drilling {
    // Distances of the holes from the rear end of the boom; the first one is the axis of the
    // rearmost element.
    std::vector<double> fromRear;
    // Distances between neighbouring holes, one fewer than there are holes.
    std::vector<double> spacings;
    // Distances of the holes from the front end, so the last value is what remains of the boom
    // after the last hole.
    std::vector<double> fromFront;
};

Drilling drillingOf(const std::string& text, SheetLanguage language) {
    Drilling drilling;
    std::istringstream lines(text);
    // Each label is paired with the list it feeds. The pointers refer to members of the local
    // result, so this table must not outlive it.
    const std::array<std::pair<SheetText, std::vector<double>*>, 3> rows{{
        {SheetText::FromRear, &drilling.fromRear},
        {SheetText::Spacing, &drilling.spacings},
        {SheetText::FromFront, &drilling.fromFront},
    }};
    for (std::string line; std::getline(lines, line);) {
        for (const auto& [label, numbers] : rows) {
            const auto found = numbersAfter(line, sheetText(label, language));
            // Appending, not assigning, joins the strips: a label that returns on a later strip
            // continues the list begun by the earlier one.
            numbers->insert(numbers->end(), found.begin(), found.end());
        }
    }
    return drilling;
}

// The widest run of the calibration bar's colour on one row of the rendered page, in points.
double calibrationBarPoints(const std::string& pdf, std::size_t page, const std::string& png) {
    // At 144 dpi one point is two pixels, so the 1 point tolerance used by the callers allows two
    // pixels.
    constexpr int dpi = 144;
    // With -singlefile pdftoppm adds no page number to the name, just the .png extension, so the
    // path opened next is known in advance.
    output("pdftoppm -png -singlefile -r " + std::to_string(dpi) + " -f " + std::to_string(page) +
           " -l " + std::to_string(page) + " '" + pdf + "' '" + png + "'");
    cairo_surface_t* image = cairo_image_surface_create_from_png((png + ".png").c_str());
    EXPECT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
    const int width = cairo_image_surface_get_width(image);
    const int height = cairo_image_surface_get_height(image);
    const int stride = cairo_image_surface_get_stride(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    int widest = 0;
    for (int y = 0; y < height; ++y) {
        int run = 0;
        for (int x = 0; x < width; ++x) {
            // The stride counts bytes and may exceed the width of the pixels, so the row offset is
            // added to the byte pointer before the cast, and x is added after it in whole pixels.
            const auto* pixel =
                reinterpret_cast<const std::uint32_t*>(data + std::ptrdiff_t{y} * stride) + x;
            const int red = static_cast<int>(*pixel >> 16 & 0xFFU);
            const int green = static_cast<int>(*pixel >> 8 & 0xFFU);
            // Matches red from 165 to 243 with green below 60. The margin takes in blended pixels
            // near the bar's colour, while white paper fails on green and black lines fail on red.
            const bool bar = std::abs(red - 204) < 40 && green < 60;
            // A pixel of another colour ends the run, and run starts at 0 on each row, so separate
            // red marks don't add up to a longer bar.
            run = bar ? run + 1 : 0;
            widest = std::max(widest, run);
        }
    }
    cairo_surface_destroy(image);
    // Pixels to points: 567 pixels * 72 / 144 = 283.5 points, about 100 mm.
    return widest * 72.0 / dpi;
}

struct SheetCase {
    Paper paper;
    const char* edition;
    const char* portrait; // a page's size as pdfinfo writes it
    const char* landscape;
};

class SheetTest : public ::testing::TestWithParam<SheetCase> {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time apart. Tests within one
        // process share the name, which works because TearDown removes the folder before the next
        // SetUp.
        folder_ = fs::temp_directory_path() /
                  ("plot_sheet_test_" + std::to_string(::getpid()) + "_" +
                   std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path folder_;
};

// Goes through the PDF in page order: page count and sizes first, then the texts and numbers of
// each kind of page. The expected values come from the Sheet and from templateTiling, not from
// fixed page numbers, so the test follows a change in the tiling.
TEST_P(SheetTest, PdfReadsBackWithItsTextsDimensionsAndTemplate) {
    const SheetCase& test = GetParam();
    const Sheet sheet = exampleSheet(test.edition);
    const SheetOptions options{test.paper, antenna::LengthUnit::Millimetre, 0, true};
    const SheetLanguage language = sheetLanguageOf(test.edition);
    const std::string pdf = (folder_ / "build.pdf").string();
    const auto written = writeSheet(pdf, PictureFormat::Pdf, sheetPages(sheet, options));
    // Stops here on failure, as the rest reads this file.
    ASSERT_TRUE(written) << written.error();

    // A page range makes pdfinfo print a size line for each page instead of one for the document;
    // 999 is just past any page number expected here.
    const std::string info = output("pdfinfo -f 1 -l 999 '" + pdf + "'");
    const TemplateTiling tiling = templateTiling(sheet, options);
    // The cut list, the drilling plan, the template, the cutting plan: one page each here.
    const std::size_t pages = 3 + tiling.startsMm.size();
    // "Pages:           25", "Page    3 size:  841.89 x 595.276 pts (A4)"
    std::istringstream lines(info);
    // Counts the size lines that were checked. Without it, output with no such lines would pass
    // the loop unnoticed.
    std::size_t sized = 0;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string key;
        std::string value;
        words >> key;
        if (key == "Pages:") {
            words >> value;
            EXPECT_EQ(value, std::to_string(pages));
        } else if (std::size_t page = 0;
                   key == "Page" && words >> page >> value && value == "size:") {
            // Only lines of the form "Page n size:" get here. A line such as "Page    1 rot:"
            // begins alike but fails on its third word.
            std::string size;
            std::getline(words >> std::ws, size);
            // Template pages lie between the first two pages and the last. With 4 tiles there are
            // 7 pages, and pages 3 to 6 are landscape. The trailing underscore avoids the C++
            // keyword.
            const bool template_ = page > 2 && page < pages;
            const std::string wanted = template_ ? test.landscape : test.portrait;
            // Cuts off the unit and paper name: "841.89 x 595.276 pts (A4)" becomes "841.89 x
            // 595.276".
            EXPECT_EQ(size.substr(0, size.find(" pts")), wanted) << page;
            ++sized;
        }
    }
    EXPECT_EQ(sized, pages) << info;

    const std::string cutList = pageText(pdf, 1);
    EXPECT_NE(cutList.find(sheetText(SheetText::CutListHeading, language)), std::string::npos);
    EXPECT_NE(cutList.find("Yagi 144.3 MHz, 12 elements"), std::string::npos);
    for (const SheetElement& element : sheet.elements) {
        std::istringstream rows(cutList);
        bool found = false;
        for (std::string row; std::getline(rows, row) && !found;) {
            std::istringstream cells(row);
            std::string name;
            cells >> name;
            // The name must be the first word of the row and the cut length a whole cell. The
            // spaces around it keep a length from matching inside a longer number.
            found = name == element.name &&
                    row.find(" " + element.cutLength + " ") != std::string::npos;
        }
        EXPECT_TRUE(found) << element.name << " " << element.cutLength << "\n" << cutList;
    }

    // Rear end to the first hole, the spacings, the last hole to the front end.
    const Drilling drilling = drillingOf(pageText(pdf, 2), language);
    // front() and back() below need at least one value, so an empty list ends the test here.
    ASSERT_FALSE(drilling.fromRear.empty());
    ASSERT_FALSE(drilling.fromFront.empty());
    EXPECT_EQ(drilling.spacings.size(), sheet.elements.size() - 1);
    EXPECT_NEAR(drilling.fromRear.front(), sheet.elements.front().axisMm, 0.05);
    // First hole from the rear plus last hole from the front; adding the spacings between them
    // must give the whole boom.
    double sum = drilling.fromRear.front() + drilling.fromFront.back();
    for (const double spacing : drilling.spacings) {
        sum += spacing;
    }
    // Thirteen printed lengths are added, 11 spacings and 2 ends, each allowed 0.05 mm of
    // rounding, so the sum may be off by 0.65 mm.
    EXPECT_NEAR(sum, boomLengthMm, 0.05 * 13);

    // Template page n is page 2 + n of the PDF. Its expected text holds both the page and the
    // total, in the edition's language.
    for (std::size_t page = 1; page <= tiling.startsMm.size(); ++page) {
        const std::string text = pageText(pdf, 2 + page);
        const std::string number =
            fmt::format(fmt::runtime(sheetText(SheetText::TemplatePage, language)), page,
                        tiling.startsMm.size());
        EXPECT_NE(text.find(number), std::string::npos) << number;
    }
    // The pages cover the boom with their overlap, and one page fewer would not.
    EXPECT_LE(tiling.startsMm.front(), 0);
    EXPECT_GE(tiling.startsMm.back() + tiling.lengthMm, boomLengthMm);
    // Guards the size() - 2 below, which would wrap around to a huge unsigned index on a single
    // page.
    ASSERT_GE(tiling.startsMm.size(), 2U);
    EXPECT_LT(tiling.startsMm[tiling.startsMm.size() - 2] + tiling.lengthMm, boomLengthMm);
    for (std::size_t page = 1; page < tiling.startsMm.size(); ++page) {
        // The end of one page minus the start of the next is the strip that both show, and it must
        // be the same at each joint.
        EXPECT_NEAR(tiling.startsMm[page - 1] + tiling.lengthMm - tiling.startsMm[page],
                    tiling.overlapMm, 1e-9);
    }
    const std::string png = (folder_ / "page").string();
    // The first and the last template page. Both renderings use the same file name, so the second
    // replaces the first after it has been measured.
    for (const std::size_t page : {std::size_t{3}, pages - 1}) {
        // 100 mm is 283.46 points at 72 points to 25.4 mm.
        EXPECT_NEAR(calibrationBarPoints(pdf, page, png), 100 * 72 / 25.4, 1.0) << page;
    }
    const std::string cutting = pageText(pdf, pages);
    EXPECT_NE(cutting.find(sheetText(SheetText::CuttingHeading, language)), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    PapersAndEditions, SheetTest,
    ::testing::Values(SheetCase{Paper::A4, "kalmen", "595.276 x 841.89", "841.89 x 595.276"},
                      SheetCase{Paper::Letter, "kalmen", "612 x 792", "792 x 612"},
                      SheetCase{Paper::A4, "kalmir", "595.276 x 841.89", "841.89 x 595.276"},
                      SheetCase{Paper::Letter, "kalmir", "612 x 792", "792 x 612"}),
    [](const auto& info) {
        // gtest allows only letters, digits and underscores in these names and needs each one to
        // be unique, hence paper and edition together, as in "A4_kalmen".
        return std::string(info.param.paper == Paper::A4 ? "A4_" : "Letter_") + info.param.edition;
    });

// Uses the parameterised fixture just for its folder. GetParam must not be called here, since a
// TEST_F has no parameter.
TEST_F(SheetTest, InchesTemplateHasAFourInchBar) {
    Sheet sheet = exampleSheet("kalmen");
    // The cutting plan comes last, so dropping it leaves the drilling plan on page 2 and the
    // template from page 3.
    sheet.cuttingPlan.reset();
    const SheetOptions options{Paper::Letter, antenna::LengthUnit::Inch, 16, true};
    const std::string pdf = (folder_ / "inches.pdf").string();
    ASSERT_TRUE(writeSheet(pdf, PictureFormat::Pdf, sheetPages(sheet, options)));
    EXPECT_NEAR(calibrationBarPoints(pdf, 3, (folder_ / "page").string()), 4 * 72, 1.0);
    // 5500 mm is 216.535 in: to the nearest sixteenth, 216 9/16.
    EXPECT_NE(pageText(pdf, 2).find("216 9/16"), std::string::npos);
}

TEST_F(SheetTest, SvgIsOneFilePerPageAndNothingWhenAFileCannotBeWritten) {
    const Sheet sheet = exampleSheet("kalmen");
    const auto pages = sheetPages(sheet, {});
    const std::string path = (folder_ / "build.svg").string();
    ASSERT_TRUE(writeSheet(path, PictureFormat::Svg, pages));
    for (std::size_t page = 1; page <= pages.size(); ++page) {
        std::ifstream file(folder_ / ("build-" + std::to_string(page) + ".svg"));
        std::string first;
        std::getline(file, first);
        // rfind with position 0 tests for a prefix. If the file isn't there, the line stays empty
        // and the check fails too.
        EXPECT_EQ(first.rfind("<?xml", 0), 0U) << page;
    }
    const std::string missing = (folder_ / "no-such-folder" / "build.pdf").string();
    const auto failed = writeSheet(missing, PictureFormat::Pdf, pages);
    ASSERT_FALSE(failed);
    // The message begins with the path, so the user learns which file could not be written.
    EXPECT_EQ(failed.error().rfind(missing + ": ", 0), 0U) << failed.error();
}

// Sheets a caller may build from odd designs still render, every page of them.
TEST_F(SheetTest, OddSheetsStillRender) {
    Sheet noElements = exampleSheet("kalmen");
    noElements.elements.clear();
    noElements.cuttingPlan = antenna::CuttingPlan{};
    Sheet noBoom = exampleSheet("kalmir");
    noBoom.boomLengthMm = 0;
    Sheet shuffled = exampleSheet("kalmen");
    // Puts the front element first and the rear element last, so the list no longer follows the
    // boom.
    std::swap(shuffled.elements.front(), shuffled.elements.back());
    shuffled.elements[3].outside = {"element diameter", "boom diameter", "end distance", "gap"};
    shuffled.elements[4].halfLength = "460.20";
    // All three sheets are written to the same odd.pdf. The shuffled one must stay last, because
    // the checks after the loop read the file it leaves behind.
    for (const Sheet* sheet : {&noElements, &noBoom, &shuffled}) {
        const std::string pdf = (folder_ / "odd.pdf").string();
        const auto pages =
            sheetPages(*sheet, {Paper::A4, antenna::LengthUnit::Millimetre, 0, true});
        ASSERT_TRUE(writeSheet(pdf, PictureFormat::Pdf, pages));
        const std::string info = output("pdfinfo '" + pdf + "'");
        EXPECT_NE(info.find("Pages:"), std::string::npos) << info;
        EXPECT_EQ(info.find("Pages:           0"), std::string::npos);
    }
    EXPECT_NE(pageText((folder_ / "odd.pdf").string(), 1).find("460.20"), std::string::npos);
    // The holes of the shuffled sheet are drawn in their order along the boom.
    const Drilling drilling =
        drillingOf(pageText((folder_ / "odd.pdf").string(), 2), SheetLanguage::English);
    ASSERT_FALSE(drilling.fromRear.empty());
    EXPECT_TRUE(std::is_sorted(drilling.fromRear.begin(), drilling.fromRear.end()));
    // The swap changes the order of the elements, not their number, so 12 holes still have 11
    // spacings.
    EXPECT_EQ(drilling.spacings.size(), 11U);
}

} // namespace
} // namespace kalm::plot
