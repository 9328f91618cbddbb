// The cut-list layer as the kalm command and the pictures use it: a design file loaded into
// rows, numbers as typed, inches at the edges, and output files written whole or not at all.

#include "antenna/atomic_file.h"
#include "antenna/cut_list.h"
#include "antenna/design_reader.h"
#include "antenna/editions.h"
#include "antenna/quantity_text.h"
#include "antenna/writers.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace kalm::antenna {
namespace {

namespace fs = std::filesystem;

// Gives each test a folder of its own under the system's temporary directory, made before the test
// body and removed with its contents afterwards. WriterTest and AtomicFileTest are aliases of it,
// so a test of either may create files without tidying up, and may count what the folder holds.
class ScratchFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the path, so that tests run side by side in separate
        // processes do not write into one folder.
        folder_ =
            fs::temp_directory_path() /
            ("antenna_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // No error if the folder is already there, for example after a run that was killed; files
        // left in it would then stay and be counted by the tests that count entries.
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string write(const std::string& name, const std::string& text) const {
        const fs::path path = folder_ / name;
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is returned.
        std::ofstream(path) << text;
        return path.string();
    }
    static std::string read(const std::string& path) {
        std::ostringstream text;
        // A file that is missing or empty gives an empty string, since inserting an empty buffer
        // only sets a failure flag on `text`.
        text << std::ifstream(path).rdbuf();
        return text.str();
    }

    fs::path folder_;
};

// The rows handed on while a design is read, and the problems.
struct Loaded {
    // Rows handed on before a problem was met stay here, so a test can count how far the reading
    // got.
    std::vector<CutListRow> rows;
    std::vector<InputProblem> problems;
};

// Runs text through the same call as a real design file: the bytes go to a temporary file, which
// is read back through readCutList. The name "design.csv" is only what the messages show; no such
// file is opened.
Loaded loadText(const std::string& text, const DesignReading& reading) {
    // The deleter closes the file on every way out, and a file from tmpfile is deleted when it is
    // closed.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), std::fclose);
    std::fwrite(text.data(), 1, text.size(), file.get());
    // Writing leaves the position at the end, so without this the reader would find no text. The C
    // standard also asks for a repositioning between writing to a stream and reading from it.
    std::rewind(file.get());
    Loaded loaded;
    // Each row is copied, because the callback is given only a reference. The callback fills
    // `rows` during the call, and `problems` is assigned once the call has returned.
    loaded.problems = readCutList(file.get(), "design.csv", reading,
                                  [&loaded](const CutListRow& row) { loaded.rows.push_back(row); });
    return loaded;
}

// Defaults that complete a design whose columns give only a name, a length, an element diameter
// and a place.
DesignReading bonded144() {
    DesignReading reading;
    reading.defaults.frequencyMHz = 144.3F;
    reading.defaults.boomDiameterMm = 20;
    reading.defaults.way = kalm::Way::Bonded;
    return reading;
}

// A design of `rows` elements whose lengths and end distances vary; `replaced` rows (from 0)
// are given as they stand.
std::string designOf(int rows, const std::vector<std::pair<int, std::string>>& replaced = {}) {
    std::string text = "name,length,element,end,freq\n";
    for (int i = 0; i < rows; ++i) {
        // The last comma leaves the freq cell empty, so the row takes the reading's default
        // frequency. Row 160, for example, is "E160,910,10,165,": 900 + 10, 3 + 7 and 5 + 160.
        std::string line = fmt::format("E{},{},{},{},", i, 900 + i % 150, 3 + i % 9, 5 + i % 390);
        for (const auto& [row, with] : replaced) {
            if (row == i) {
                // The whole line is replaced, so the given text must bring its own freq cell, but
                // no line end, which is added below. If a row is listed twice, the last entry
                // counts.
                line = with;
            }
        }
        text += line + "\n";
    }
    return text;
}

TEST(LoadTest, RowsCarryTheLibrarysCorrectionAndTheNearerEnd) {
    DesignReading reading;
    reading.defaults.frequencyMHz = 144.3F;
    reading.defaults.boomDiameterMm = 20;
    reading.defaults.boomLengthMm = 5500;
    // Way and gap are given by row here, as the reading sets no default way; only the "near"
    // element has a gap. R lies close to the start of the boom and D close to its far end, so the
    // two take their end distance from opposite ends.
    const Loaded loaded = loadText("name,length,element,position,way,gap\n"
                                   "R,1026,6,30,bonded,\n"
                                   "D,885,6,5460,near,2\n"
                                   "T,900,40,2000,insulated,\n",
                                   reading);
    // The message after << is evaluated only when the assertion fails, so front() is not called on
    // an empty vector. The other tests rely on this too.
    ASSERT_TRUE(loaded.problems.empty()) << problemText(loaded.problems.front());
    ASSERT_EQ(loaded.rows.size(), 3U);

    const CutListRow& far = loaded.rows[1];
    EXPECT_EQ(far.element.name, "D");
    // The position stays as typed, measured from the start of the boom, although the end distance
    // is taken from the other end.
    EXPECT_EQ(far.element.positionMm, 5460.0F);
    // From the far end to the surface that faces it: 5500 - 5460 - 6.
    EXPECT_EQ(far.element.design.endDistanceMm, 34.0F);
    EXPECT_EQ(far.element.design.gapMm, 2.0F);
    // The library is called directly with the design the reader filled in, so the exact
    // comparisons below show that the row carries its result unchanged.
    const auto direct = kalm::correct(far.element.design, kalm::kalmen);
    ASSERT_TRUE(direct);
    EXPECT_EQ(far.correction.lengtheningMm, direct->lengtheningMm);
    EXPECT_EQ(far.cutLengthMm, 885.0F + direct->lengtheningMm);

    EXPECT_TRUE(loaded.rows[0].outside.empty());
    // 40 mm is within the element's interval at 144.3 MHz, but too thick for a 20 mm boom.
    EXPECT_EQ(loaded.rows[2].outside, std::vector<Dimension>{Dimension::BoomDiameter});
    EXPECT_TRUE(loaded.rows[2].correction.endDistanceCapped);
}

TEST(LoadTest, RowsComeInFileOrderAsTheLibraryComputesThem) {
    constexpr int rows = 1000;
    const Loaded loaded = loadText(designOf(rows), bonded144());
    ASSERT_TRUE(loaded.problems.empty()) << problemText(loaded.problems.front());
    ASSERT_EQ(loaded.rows.size(), static_cast<std::size_t>(rows));
    // 37 shares no factor with 150, 9 or 390, the periods of the varying columns, so the 28 rows
    // sampled differ in their mix of values.
    for (int i = 0; i < rows; i += 37) {
        ElementDesign element;
        element.name = fmt::format("E{}", i);
        element.freeSpaceLengthMm = static_cast<float>(900 + i % 150);
        // Members are given by position: way, frequency, element diameter, boom diameter, end
        // distance, gap. Changing their order in the type would shift these values without an
        // error wherever the types still convert.
        element.design = {kalm::Way::Bonded,
                          144.3F,
                          static_cast<float>(3 + i % 9),
                          20,
                          static_cast<float>(5 + i % 390),
                          0};
        const auto expected = computeRow(element, kalm::kalmen);
        ASSERT_TRUE(expected);
        const CutListRow& row = loaded.rows.at(static_cast<std::size_t>(i));
        EXPECT_EQ(row.element.name, expected->element.name);
        // Exact equality of floats is right here, because both sides come from the same
        // calculation on the same inputs.
        EXPECT_EQ(row.cutLengthMm, expected->cutLengthMm) << row.element.name;
        EXPECT_EQ(row.correction.endDistanceUsedMm, expected->correction.endDistanceUsedMm);
    }
}

TEST(LoadTest, NoRowIsHandedOnAfterAProblem) {
    // The reader's problem, then a fault of the model (the wavelength of 1e-38 MHz overflows).
    for (const char* bad : {"B,1000,4,x,", "F,1000,4,30,1e-38"}) {
        const Loaded loaded = loadText(designOf(300, {{250, bad}}), bonded144());
        ASSERT_EQ(loaded.problems.size(), 1U) << bad;
        EXPECT_EQ(loaded.problems[0].line, 252);
        // The first letter tells the two cases apart: only the model's failure is marked as a
        // fault.
        EXPECT_EQ(loaded.problems[0].fault, bad[0] == 'F') << problemText(loaded.problems[0]);
        // Rows 0 to 249 come before the bad one. The 49 good rows after it are read but not handed
        // on.
        EXPECT_EQ(loaded.rows.size(), 250U) << bad;
    }
}

TEST(LoadTest, ReadersAndModelsProblemsInterleaveAndStopAtTheLimit) {
    // Every third row from row 100 on is malformed, every third one after it faults: 20 problems
    // end the reading at the row that makes them.
    std::vector<std::pair<int, std::string>> replaced;
    // Makes 100 pairs of bad rows, far more than the limit, so the reading must end by the limit
    // and not by running out of bad rows.
    for (int i = 100; i < 400; i += 3) {
        replaced.emplace_back(i, fmt::format("X{},1000,4x,30,", i));
        replaced.emplace_back(i + 1, fmt::format("F{},1000,4,30,1e-38", i + 1));
    }
    const Loaded loaded = loadText(designOf(2000, replaced), bonded144());
    const auto& problems = loaded.problems;
    // Twenty problems and one closing message that says the reading stopped.
    ASSERT_EQ(problems.size(), 21U);
    for (std::size_t i = 0; i < 20; ++i) {
        const long row = 100 + static_cast<long>(i / 2) * 3 + static_cast<long>(i % 2);
        EXPECT_EQ(problems[i].line, row + 2) << problemText(problems[i]);
        // Even entries come from the malformed cell and odd ones from the model, so the order of
        // the file holds between two different sources of problems.
        EXPECT_EQ(problems[i].fault, i % 2 == 1) << problemText(problems[i]);
    }
    EXPECT_EQ(problemText(problems[20]),
              "design.csv: error: too many errors (20); the rest of the file was not read");
    // Rows 0 to 99, all those before the first bad one.
    EXPECT_EQ(loaded.rows.size(), 100U);
}

// The number checks of a cell: its syntax by the file's delimiter, the value after the unit,
// and where in the file.
TEST(LoadTest, ACellsNumberIsCheckedAfterItsUnit) {
    struct Case {
        const char* design;
        LengthUnit unit;
        const char* message;
    };
    // The messages give file, line and the cell's place in its row, counted from 1. A semicolon as
    // delimiter leaves the comma free as a decimal sign, so the hint changes with it. In inches,
    // 3e38 fits a float as typed, but times 25.4 it is about 7.6e39 mm, above the largest float,
    // so the range must be checked after the conversion.
    const Case cases[] = {
        {"name,length,element,end\nA,1000,4,x\n", LengthUnit::Millimetre,
         "design.csv:2:4: error: end distance \"x\" is not a number (expected a number such as "
         "4.5 or 1.2E-3 (a point, not a comma; at most 18 digits))"},
        {"name;length;element;end\nA;1000;4,5x;30\n", LengthUnit::Millimetre,
         "design.csv:2:3: error: element diameter \"4,5x\" is not a number (expected a number "
         "such as 4.5, 4,5 or 1.2E-3 (at most 18 digits))"},
        {"name,length,element,end\nA,3e38,4,30\n", LengthUnit::Inch,
         "design.csv:2:2: error: free-space length \"3e38\" is too large (expected a number "
         "below 3.4E+38 mm)"},
        {"name,length,element,end\nA,-3e38,4,30\n", LengthUnit::Inch,
         "design.csv:2:2: error: free-space length \"-3e38\" is too large (expected a number "
         "below 3.4E+38 mm)"},
        {"name,length,element,end\nA,1000,0,30\n", LengthUnit::Millimetre,
         "design.csv:2:3: error: element diameter \"0\" must be above 0 (expected a number "
         "above 0)"},
        {"name,length,element,end,way,gap\nA,1000,4,30,near,-1\n", LengthUnit::Millimetre,
         "design.csv:2:6: error: gap \"-1\" must be 0 or more (expected a number of 0 or "
         "more)"},
    };
    for (const Case& c : cases) {
        DesignReading reading = bonded144();
        reading.unit = c.unit;
        const Loaded loaded = loadText(c.design, reading);
        ASSERT_EQ(loaded.problems.size(), 1U) << c.design;
        EXPECT_EQ(problemText(loaded.problems[0]), c.message);
        EXPECT_TRUE(loaded.rows.empty());
    }
}

// A design and its mirror image on a 1000 mm boom: each place column gives both elements
// 30 mm to their nearer end, and so one cut length.
TEST(LoadTest, APlaceAndItsMirrorImageHaveOneEndDistance) {
    // With a 10 mm element, 30 mm from the far end means a near surface at 1000 - 30 - 10 = 960
    // and a centre at 965. The spacing column counts from the centre before it, the first from the
    // start of the boom: 35 + 930 = 965. The end column gives the distance itself.
    const char* designs[] = {
        "name,length,element,position\nA,1000,10,30\nB,1000,10,960\n",
        "name,length,element,center\nA,1000,10,35\nB,1000,10,965\n",
        "name,length,element,spacing\nA,1000,10,35\nB,1000,10,930\n",
        "name,length,diameter,end\nA,1000,10,30\nB,1000,10,30\n",
    };
    for (const char* design : designs) {
        DesignReading reading = bonded144();
        // The far end can be measured only if the length of the boom is known.
        reading.defaults.boomLengthMm = 1000;
        const Loaded loaded = loadText(design, reading);
        ASSERT_TRUE(loaded.problems.empty()) << problemText(loaded.problems.front());
        ASSERT_EQ(loaded.rows.size(), 2U) << design;
        for (const CutListRow& row : loaded.rows) {
            EXPECT_EQ(row.element.design.endDistanceMm, 30.0F) << design << row.element.name;
        }
        EXPECT_EQ(loaded.rows[0].cutLengthMm, loaded.rows[1].cutLengthMm) << design;
        // The design with an end column may have no position, as an end distance does not tell
        // which end is meant. Where a position is known, it is that of the near surface, whichever
        // column gave the place.
        if (loaded.rows[1].element.positionMm) {
            EXPECT_EQ(*loaded.rows[1].element.positionMm, 960.0F) << design;
        }
    }
}

// A split element's half: half the cut length, less half the gap between the halves.
TEST(LoadTest, ASplitElementHasItsHalfCutLength) {
    DesignReading reading = bonded144();
    // DE is split by its name alone, with an empty split cell; D1 is split by its cell. REF has
    // neither and so gets no half.
    reading.defaults.splitNames = {"DE"};
    const Loaded loaded = loadText("name,length,element,end,split,center_gap\n"
                                   "REF,1000,6,30,,\n"
                                   "DE,976,6,300,,\n"
                                   "D1,936,6,600,yes,10\n",
                                   reading);
    ASSERT_TRUE(loaded.problems.empty()) << problemText(loaded.problems.front());
    ASSERT_EQ(loaded.rows.size(), 3U);
    EXPECT_FALSE(loaded.rows[0].halfCutLengthMm);
    ASSERT_TRUE(loaded.rows[1].halfCutLengthMm);
    // The empty center_gap cell counts as no gap, so nothing is taken off before halving.
    EXPECT_FLOAT_EQ(*loaded.rows[1].halfCutLengthMm, loaded.rows[1].cutLengthMm / 2);
    ASSERT_TRUE(loaded.rows[2].halfCutLengthMm);
    EXPECT_FLOAT_EQ(*loaded.rows[2].halfCutLengthMm, (loaded.rows[2].cutLengthMm - 10) / 2);
}

// The text is checked as UTF-8 across the reader's blocks: a character cut by the end of a
// block is whole in the next, and a bad byte is placed by its line and character column.
TEST(LoadTest, TextIsUtf8AcrossTheReadersBlocks) {
    const std::string header = "name,length,element,end\n";
    // "Ж" (two bytes) where the first block of 64 KiB ends.
    std::string longName(std::size_t{64} * 1024 - header.size() - 1, 'x');
    const std::string good = header + longName + "\xD0\x96,1000,4,30\n";
    const Loaded whole = loadText(good, bonded144());
    ASSERT_TRUE(whole.problems.empty()) << problemText(whole.problems.front());
    EXPECT_EQ(whole.rows.at(0).element.name, longName + "\xD0\x96");

    // The second row starts with the bytes of a byte-order mark, which is an ordinary character
    // away from the start of the file, then a two-byte character, then 0xCF with no continuation
    // byte after it. The bad byte is the sixth of the line but stands in character column 3.
    const Loaded bad = loadText(good + "\xEF\xBB\xBF\xD0\x96\xCF,1000,4,30\n", bonded144());
    ASSERT_EQ(bad.problems.size(), 1U);
    EXPECT_EQ(problemText(bad.problems[0]),
              "design.csv:3:3: error: byte 0xCF is not UTF-8 (expected UTF-8 text; for a file "
              "in another encoding give --encoding NAME, for example --encoding cp1251)");
    EXPECT_EQ(bad.rows.size(), 1U); // the row before it, as the rows stream

    // A byte-order mark at the start is not part of the first column's name.
    EXPECT_TRUE(loadText("\xEF\xBB\xBF" + header + "A,1000,4,30\n", bonded144()).problems.empty());
}

TEST(QuantityText, DecimalCommaOnlyWhereAskedAndOnlyOne) {
    struct Case {
        const char* text;
        bool decimalComma;
        std::optional<float> value;
    };
    // The whole text must be a number: a trailing space or an empty text is refused. Where a comma
    // is allowed, a second separator of either kind is still refused, so thousands separators are
    // not guessed at.
    const Case cases[] = {
        {"4.5", false, 4.5F},          {"4,5", true, 4.5F},           {"4,5", false, std::nullopt},
        {"1,2,3", true, std::nullopt}, {"4.5,0", true, std::nullopt}, {"4.5 ", false, std::nullopt},
        {"1E3", true, 1000.0F},        {"", true, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto parsed = parseNumber(c.text, c.decimalComma);
        if (c.value) {
            ASSERT_TRUE(parsed) << c.text;
            EXPECT_EQ(*parsed, *c.value) << c.text;
        } else {
            EXPECT_FALSE(parsed) << c.text;
        }
    }
}

TEST(QuantityText, InchesConvertOnceEachWay) {
    EXPECT_EQ(toMillimetres(1, LengthUnit::Inch), 25.4F);
    EXPECT_EQ(fromMillimetres(25.4F, LengthUnit::Inch), 1.0F);
    EXPECT_EQ(toMillimetres(3.5F, LengthUnit::Millimetre), 3.5F);
    // 2.15 has no exact float; the text is the shortest that reads back as the same float, not its
    // full decimal expansion.
    EXPECT_EQ(shortestText(2.15F), "2.15");
    // Fixed notation from 1e-4 to below 1e16, as scripts read the cut list.
    EXPECT_EQ(shortestText(1e8F), "100000000");
    EXPECT_EQ(shortestText(1e-4F), "0.0001");
    EXPECT_EQ(shortestText(1e-5F), "1e-05");
    EXPECT_EQ(shortestText(1e16), "1e+16");
    // Only the escape character is replaced; the printable rest of the sequence stays, so a
    // terminal shows it as text and does not obey it.
    EXPECT_EQ(printable("a\x1b[2Jb"), "a?[2Jb");
}

TEST(QuantityText, InchFractions) {
    // Each value is rounded to the nearest step and the fraction then reduced. 0.03 in 64ths is
    // 1.92, so 2/64 or 1/32; 2.99 in 16ths is 47.84, so 48/16, which carries into a whole 3. A
    // negative value has its sign once, in front.
    const struct {
        double inches;
        int denominator;
        const char* text;
    } cases[]{{17.3125, 16, "17 5/16"}, {0.5, 16, "1/2"},     {3, 64, "3"},
              {2.99, 16, "3"},          {0.03, 64, "1/32"},   {0, 32, "0"},
              {40.656, 32, "40 21/32"}, {-1.25, 16, "-1 1/4"}};
    for (const auto& test : cases) {
        EXPECT_EQ(inchFractionText(test.inches, test.denominator), test.text) << test.inches;
    }
}

// The three forms of a shown length: the dialogue's pattern, two decimals of the float (ties to
// even, as no pattern rounds), and three decimals in inches.
TEST(ShownLength, EachFormAsItsTextReads) {
    const auto edition = editionNamed("kalmen");
    const Presentation mm{*edition->edition, edition->name, LengthUnit::Millimetre, 0};
    const Presentation inches{*edition->edition, edition->name, LengthUnit::Inch, 0};
    // `shown` is a reference, so the two presentations above must outlive the table of cases.
    struct Case {
        std::string_view pattern;
        float valueMm;
        const Presentation& shown;
        const char* text;
    };
    // A value too wide for its pattern is written in full after a percent sign, and a small
    // negative one keeps its sign as "-0.00". 1000.125 and 0.375 are exact in binary and so true
    // ties: one goes down to 1000.12, the other up to 0.38. In inches the pattern is not used:
    // 983.5745 / 25.4 is 38.7234.
    const Case cases[] = {
        {"###.##", 2.0744653F, mm, "2.07"},     {" ####.##", -0.004F, mm, "-0.00"},
        {"###.##", 1234.5F, mm, "%1234.5"},     {{}, 983.5745F, mm, "983.57"},
        {{}, 1000.125F, mm, "1000.12"},         {{}, 0.375F, mm, "0.38"},
        {{}, 123456792.0F, mm, "123456792.00"}, {"###.##", 983.5745F, inches, "38.723"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shownLength(c.pattern, c.valueMm, c.shown), c.text)
            << c.pattern << " " << c.valueMm;
    }
}

using WriterTest = ScratchFolder;

// A long cut list, written as a stream in blocks of output, has each row as the row written
// alone would be.
TEST_F(WriterTest, EachRowOfALongListAsItsRowAlone) {
    std::string design = "name,length,element,end,way,gap,boom\n";
    const char* ways[] = {"near", "insulated", "bonded"};
    for (int i = 0; i < 6000; ++i) {
        // Runs of repeated values, then changes, in every column.
        const int run = i / 7;
        // Most columns change only every seventh row, while the end distance changes in two rows
        // of three, so repeated and fresh values stand side by side. The gap is filled in just for
        // "near" rows, and the boom changes every 250 rows.
        design +=
            fmt::format("E{},{},{},{},{},{},{}\n", i, 850 + run % 200 * 1.1, 3 + run % 9,
                        5 + (i % 3 == 0 ? run : i) % 395 * 1.3, ways[run % 3],
                        run % 3 == 0 ? fmt::format("{}", i % 11) : "", i % 500 < 250 ? 20 : 25);
    }
    DesignReading reading;
    reading.defaults.frequencyMHz = 144.3F;
    const Loaded loaded = loadText(design, reading);
    ASSERT_TRUE(loaded.problems.empty()) << problemText(loaded.problems.front());
    const auto edition = editionNamed("kalmen");
    const Presentation shown{*edition->edition, edition->name, LengthUnit::Millimetre,
                             edition->model.endDistanceCapRatio};

    const std::string listPath = (folder_ / "list.csv").string();
    std::FILE* list = std::fopen(listPath.c_str(), "wb");
    ASSERT_NE(list, nullptr);
    int mebibytes = 0;
    // The writer's last argument is called as output grows; the test counts the calls and compares
    // them with the size of the file.
    CutListWriter writer(list, OutputFormat::Csv, shown, [&mebibytes] { ++mebibytes; });
    for (const CutListRow& row : loaded.rows) {
        writer.add(row);
    }
    // finish must come before the file is closed, as the writer puts its output together in
    // blocks.
    ASSERT_TRUE(writer.finish());
    std::fclose(list);
    const std::string text = read(listPath);
    // One call for each whole mebibyte; a part left over at the end does not count.
    EXPECT_EQ(mebibytes, static_cast<int>(text.size() >> 20U));
    // Without this, a list shorter than a mebibyte would pass the check above with 0 on both
    // sides.
    ASSERT_GT(mebibytes, 0);

    std::istringstream lines(text);
    std::string header;
    std::getline(lines, header);
    std::string line;
    for (const CutListRow& row : loaded.rows) {
        std::FILE* alone = std::tmpfile();
        CutListWriter single(alone, OutputFormat::Csv, shown);
        single.add(row);
        ASSERT_TRUE(single.finish());
        std::rewind(alone);
        std::array<char, 4096> buffer{};
        // Header and row must fit in the buffer together, as a single read takes all that is
        // compared.
        const std::string aloneText(buffer.data(),
                                    std::fread(buffer.data(), 1, buffer.size(), alone));
        std::fclose(alone);
        ASSERT_TRUE(std::getline(lines, line));
        // A list of one row is the header and that row, so the header of the long list is put
        // before each of its lines. A value carried over wrongly from the row before would show up
        // here.
        ASSERT_EQ(fmt::format("{}\n{}\n", header, line), aloneText)
            << "element " << row.element.name;
    }
    // Nothing may follow the last row.
    EXPECT_FALSE(std::getline(lines, line));
}

// What a writer writes for the rows of `design`.
std::string written(const std::string& design, const DesignReading& reading,
                    const CutListForm& form, LengthUnit unit = LengthUnit::Millimetre) {
    const auto edition = editionNamed("kalmen");
    const Presentation shown{*edition->edition, edition->name, unit,
                             edition->model.endDistanceCapRatio};
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::tmpfile(), std::fclose);
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::tmpfile(), std::fclose);
    std::fwrite(design.data(), 1, design.size(), in.get());
    std::rewind(in.get());
    // The writer receives rows while the design is still being read, and the layout through a
    // second callback, so no list of rows is kept in between.
    CutListWriter writer(out.get(), form, shown);
    const auto problems = readCutList(
        in.get(), "design.csv", reading, [&writer](const CutListRow& row) { writer.add(row); },
        [&writer](const DesignLayout& layout) { writer.setLayout(layout); });
    EXPECT_TRUE(problems.empty()) << problemText(problems.front());
    // The last of the output is complete only after finish, so it must come before the rewind and
    // the reading back.
    EXPECT_TRUE(writer.finish());
    std::rewind(out.get());
    std::string text;
    std::array<char, 4096> buffer{};
    std::size_t size = 0;
    // Reads until fread gives nothing, so a table of any length comes back whole.
    while ((size = std::fread(buffer.data(), 1, buffer.size(), out.get())) > 0) {
        text.append(buffer.data(), size);
    }
    return text;
}

// The widest line in characters, not bytes; an empty text gives 0.
std::size_t widestLine(const std::string& text) {
    std::size_t widest = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        widest = std::max(
            widest, static_cast<std::size_t>(std::count_if(line.begin(), line.end(), [](char c) {
                // Continuation bytes of UTF-8 have the form 10xxxxxx and are left out. In the pair
                // 0xD0 0x96 only the first is counted, so the character is one column wide.
                return (static_cast<unsigned char>(c) & 0xC0U) != 0x80U;
            })));
    }
    return widest;
}

// Every table fits 80 columns, however many of its optional columns it has: several ways,
// split elements, inches with fractions, long names, inputs far outside their intervals.
TEST(TableTest, FitsEightyColumns) {
    // Each row adds something that widens the table: all three ways, gaps, split elements, names
    // longer than a column, and boom and element sizes far apart.
    const std::string many = "name,length,element,position,way,gap,split,center_gap,boom\n"
                             "REF,41.25,0.25,1,bonded,,no,,0.75\n"
                             "A radiator with a long name,38.5,0.25,12,near,0.1,yes,0.5,0.75\n"
                             "D1,37,1.75,30,insulated,,yes,,0.3\n"
                             "Director number two of the long boom,36.875,0.01,60,near,0.5,no,,9\n";
    DesignReading inches;
    inches.unit = LengthUnit::Inch;
    inches.defaults.frequencyMHz = 144.3F;
    inches.defaults.boomLengthMm = toMillimetres(216.5F, LengthUnit::Inch);
    CutListForm form;
    form.inchFraction = 64;
    // The heading takes the boom's length from the form, not from the reading. The second table
    // below sets it in the reading alone, and its heading shows none.
    form.boomLengthMm = inches.defaults.boomLengthMm;
    const std::string table = written(many, inches, form, LengthUnit::Inch);
    EXPECT_LE(widestLine(table), 80U) << table;
    std::istringstream lines(table);
    std::string heading;
    std::getline(lines, heading);
    // The comma at the end shows that the heading goes on in the next line, which keeps it within
    // the width.
    EXPECT_EQ(heading,
              "kalmen, lengths in inches: 144.3 MHz, several boom diameters, 216.5 in long,");
    // The line break right after the name means that a long name has a line to itself, with its
    // values on another.
    EXPECT_NE(table.find("A radiator with a long name\n"), std::string::npos) << table;
    EXPECT_NE(table.find("outside its interval: "), std::string::npos) << table;
    EXPECT_NE(table.find("rod to cut: "), std::string::npos) << table;

    // The example's table: one way, no halves, every column on the line of its element.
    DesignReading mm = bonded144();
    mm.defaults.boomLengthMm = 5500;
    const std::string plain =
        written("name,length,element,position\nREF,1026,6,30\nDE,976,6,445\n", mm, {});
    EXPECT_LE(widestLine(plain), 80U) << plain;
    EXPECT_EQ(plain.substr(0, plain.find('\n')),
              "kalmen, lengths in mm: 144.3 MHz, boom 20 mm, bonded");
    // 14.56 mm more than 1026 + 976 = 2002: the rod is reckoned from the cut lengths, not from the
    // lengths in the design.
    EXPECT_NE(plain.find("\nrod to cut: 2016.56 mm of 6 mm\n"), std::string::npos) << plain;
}

// The halves and fractions as a workshop reads them: 16ths of an inch beside the decimals.
TEST(TableTest, InchesAsFractionsBesideTheDecimals) {
    DesignReading inches;
    inches.unit = LengthUnit::Inch;
    inches.defaults.frequencyMHz = 144.3F;
    inches.defaults.boomDiameterMm = toMillimetres(0.75F, LengthUnit::Inch);
    inches.defaults.way = kalm::Way::Bonded;
    CutListForm form;
    form.inchFraction = 16;
    const std::string table = written("name,length,element,end,split\nDE,38.5,0.25,12,yes\n",
                                      inches, form, LengthUnit::Inch);
    std::istringstream lines(table);
    std::string line;
    std::getline(lines, line);
    // The first line read is the heading, which this test passes over; the second holds the names
    // of the columns.
    std::getline(lines, line);
    EXPECT_EQ(line, "name  length  lengthening     %     cut             half           end used");
    std::getline(lines, line);
    // The percentage is 0.270 / 38.5. The cut, 38.770, is 620.32 sixteenths and so 620, or 38 3/4;
    // the half is 310.16 and so 310, or 19 3/8. The star marks an end distance that was capped: 12
    // was typed and 5.250 used.
    EXPECT_EQ(line,
              "DE    38.500        0.270  0.70  38.770  38 3/4\"  19.385  19 3/8\"     5.250*");
}

using AtomicFileTest = ScratchFolder;

TEST_F(AtomicFileTest, UncommittedLeavesTheTargetAndNoTemporaryFile) {
    const std::string target = write("cut.txt", "old\n");
    {
        // The inner block ends the file object's life without a commit, which is how a run that
        // fails half way leaves it.
        auto file = AtomicOutputFile::create(target);
        ASSERT_TRUE(file) << file.error();
        std::fputs("half a cut list", (*file)->stream());
        (*file)->startWriteBack(); // on its way to the disk, still not the target
    }
    EXPECT_EQ(read(target), "old\n");
    // The target is the one entry left, so the temporary file is gone too.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

TEST_F(AtomicFileTest, CommitReplacesTheTarget) {
    const std::string target = write("cut.txt", "old\n");
    auto file = AtomicOutputFile::create(target);
    ASSERT_TRUE(file) << file.error();
    std::fputs("new\n", (*file)->stream());
    (*file)->startWriteBack();
    // The stream can still be written after the write-back has started, and both parts must reach
    // the target in order.
    std::fputs("and more\n", (*file)->stream());
    const auto committed = (*file)->commit();
    ASSERT_TRUE(committed) << committed.error();
    // The file object is still alive here, so commit alone must have brought all buffered text
    // into the target.
    EXPECT_EQ(read(target), "new\nand more\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);

    // A folder that does not exist is refused at creation, before any output has been made, and
    // the system's own reason is part of the error.
    const auto refused = AtomicOutputFile::create((folder_ / "no" / "cut.txt").string());
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("No such file or directory"), std::string::npos)
        << refused.error();
}

TEST_F(AtomicFileTest, ALinkKeepsPointingAtTheReplacedFile) {
    const std::string target = write("cut.txt", "old\n");
    const fs::path link = folder_ / "latest.txt";
    // The link is relative, so it resolves from the folder that holds it and not from the working
    // directory of the test.
    fs::create_symlink("cut.txt", link);
    auto file = AtomicOutputFile::create(link.string());
    ASSERT_TRUE(file) << file.error();
    std::fputs("new\n", (*file)->stream());
    const auto committed = (*file)->commit();
    ASSERT_TRUE(committed) << committed.error();
    // Renaming a new file onto the link's own path would put a plain file in its place and leave
    // the old target as it was; this and the next check rule that out.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(read(target), "new\n");
}

TEST(AtomicFile, ADeviceIsWrittenNotReplaced) {
    auto file = AtomicOutputFile::create("/dev/null");
    ASSERT_TRUE(file) << file.error();
    std::fputs("nothing\n", (*file)->stream());
    const auto committed = (*file)->commit();
    ASSERT_TRUE(committed) << committed.error();
    // Replacing the path would have left a regular file where the device was. The same create,
    // write and commit must work here without a rename.
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

} // namespace
} // namespace kalm::antenna
