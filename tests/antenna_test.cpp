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

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

namespace kalm::antenna {
namespace {

namespace fs = std::filesystem;

class ScratchFolder : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ =
            fs::temp_directory_path() /
            ("antenna_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string write(const std::string& name, const std::string& text) const {
        const fs::path path = folder_ / name;
        std::ofstream(path) << text;
        return path.string();
    }
    static std::string read(const std::string& path) {
        std::ostringstream text;
        text << std::ifstream(path).rdbuf();
        return text.str();
    }

    fs::path folder_;
};

using LoadTest = ScratchFolder;

TEST_F(LoadTest, RowsCarryTheLibrarysCorrectionAndTheNearerEnd) {
    const std::string path = write("design.csv", "name,length,element,position,way,gap\n"
                                                 "R,1026,6,30,bonded,\n"
                                                 "D,885,6,5460,near,2\n"
                                                 "T,900,40,2000,insulated,\n");
    DesignReading reading;
    reading.defaults.frequencyMHz = 144.3F;
    reading.defaults.boomDiameterMm = 20;
    reading.defaults.boomLengthMm = 5500;
    const LoadedCutList loaded = loadCutList(path, reading);
    ASSERT_TRUE(loaded.problems.empty()) << problemText(loaded.problems.front());
    ASSERT_EQ(loaded.rows.size(), 3U);

    const CutListRow& far = loaded.rows[1];
    EXPECT_EQ(far.element.name, "D");
    EXPECT_EQ(far.element.positionMm, 5460.0F);
    EXPECT_EQ(far.element.design.endDistanceMm, 40.0F); // from the far end
    EXPECT_EQ(far.element.design.gapMm, 2.0F);
    const auto direct = kalm::correct(far.element.design, kalm::kalmen);
    ASSERT_TRUE(direct);
    EXPECT_EQ(far.correction.lengtheningMm, direct->lengtheningMm);
    EXPECT_EQ(far.cutLengthMm, 885.0F + direct->lengtheningMm);

    EXPECT_TRUE(loaded.rows[0].outside.empty());
    // 40 mm is within the element's interval at 144.3 MHz, but too thick for a 20 mm boom.
    EXPECT_EQ(loaded.rows[2].outside, std::vector<Dimension>{Dimension::BoomDiameter});
    EXPECT_TRUE(loaded.rows[2].correction.endDistanceCapped);
}

TEST_F(LoadTest, AProblemAnywhereGivesNoRows) {
    const std::string path = write("design.csv", "name,length,element,end\nA,1000,4,30\n"
                                                 "B,1000,4,x\n");
    DesignReading reading;
    reading.defaults.frequencyMHz = 144;
    reading.defaults.boomDiameterMm = 20;
    reading.defaults.way = kalm::Way::Bonded;
    const LoadedCutList loaded = loadCutList(path, reading);
    EXPECT_TRUE(loaded.rows.empty());
    ASSERT_EQ(loaded.problems.size(), 1U);
    EXPECT_EQ(loaded.problems[0].line, 3);
    EXPECT_EQ(loaded.problems[0].column, 4);
    EXPECT_FALSE(loaded.problems[0].fault);

    const LoadedCutList missing = loadCutList((folder_ / "none.csv").string(), reading);
    ASSERT_EQ(missing.problems.size(), 1U);
    EXPECT_NE(problemText(missing.problems[0]).find("cannot open the file"), std::string::npos);
}

TEST(QuantityText, DecimalCommaOnlyWhereAskedAndOnlyOne) {
    struct Case {
        const char* text;
        bool decimalComma;
        std::optional<float> value;
    };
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
    EXPECT_EQ(shortestText(2.15F), "2.15");
    EXPECT_EQ(printable("a\x1b[2Jb"), "a?[2Jb");
}

// Against {fmt}'s own "{:.2f}": every float from 512 to 2048 (the cut lengths of VHF and UHF
// elements), and every 4099th bit pattern of all floats, signs, zeros, subnormals, the largest,
// infinities and NaNs among them.
TEST(QuantityText, TwoDecimalsAsFmtWritesThem) {
    long wrong = 0;
    const auto check = [&wrong](float value) {
        std::array<char, 48> out{};
        const std::string_view ours(
            out.data(), static_cast<std::size_t>(writeTwoDecimals(value, out.data()) - out.data()));
        const std::string expected = fmt::format("{:.2f}", value);
        if (ours != expected && ++wrong <= 5) {
            ADD_FAILURE() << fmt::format("{:a} ({}): \"{}\", fmt \"{}\"", value, value, ours,
                                         expected);
        }
    };
    for (float x = 512; x < 2048; x = std::nextafter(x, 2048.0F)) {
        check(x);
    }
    for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFU; bits += 4099) {
        check(std::bit_cast<float>(static_cast<std::uint32_t>(bits)));
    }
    for (const float x : {0.0F, -0.0F, 0.125F, 0.375F, -2.625F, 1e9F, -1e9F, 16777216.0F,
                          33554436.0F, std::numeric_limits<float>::max()}) {
        check(x);
    }
    EXPECT_EQ(wrong, 0);
}

using WriterTest = ScratchFolder;

// A long cut list, written as a stream through the kept texts of repeated values and the
// blocks of output, has each row as the row written alone would be.
TEST_F(WriterTest, EachRowOfALongListAsItsRowAlone) {
    std::string design = "name,length,element,end,way,gap,boom\n";
    const char* ways[] = {"near", "insulated", "bonded"};
    for (int i = 0; i < 6000; ++i) {
        // Runs of repeated values, then changes, in every column.
        const int run = i / 7;
        design +=
            fmt::format("E{},{},{},{},{},{},{}\n", i, 850 + run % 200 * 1.1, 3 + run % 9,
                        5 + (i % 3 == 0 ? run : i) % 395 * 1.3, ways[run % 3],
                        run % 3 == 0 ? fmt::format("{}", i % 11) : "", i % 500 < 250 ? 20 : 25);
    }
    DesignReading reading;
    reading.defaults.frequencyMHz = 144.3F;
    const LoadedCutList loaded = loadCutList(write("design.csv", design), reading);
    ASSERT_TRUE(loaded.problems.empty()) << problemText(loaded.problems.front());
    const auto edition = editionNamed("kalmen");
    const Presentation shown{*edition->edition, edition->name, LengthUnit::Millimetre,
                             edition->model.endDistanceCapRatio};

    const std::string listPath = (folder_ / "list.csv").string();
    std::FILE* list = std::fopen(listPath.c_str(), "wb");
    ASSERT_NE(list, nullptr);
    int mebibytes = 0;
    CutListWriter writer(list, OutputFormat::Csv, shown, [&mebibytes] { ++mebibytes; });
    for (const CutListRow& row : loaded.rows) {
        writer.add(row);
    }
    ASSERT_TRUE(writer.finish());
    std::fclose(list);
    const std::string text = read(listPath);
    EXPECT_EQ(mebibytes, static_cast<int>(text.size() >> 20U));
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
        const std::string aloneText(buffer.data(),
                                    std::fread(buffer.data(), 1, buffer.size(), alone));
        std::fclose(alone);
        ASSERT_TRUE(std::getline(lines, line));
        ASSERT_EQ(fmt::format("{}\n{}\n", header, line), aloneText)
            << "element " << row.element.name;
    }
    EXPECT_FALSE(std::getline(lines, line));
}

using AtomicFileTest = ScratchFolder;

TEST_F(AtomicFileTest, UncommittedLeavesTheTargetAndNoTemporaryFile) {
    const std::string target = write("cut.txt", "old\n");
    {
        std::string error;
        auto file = AtomicOutputFile::create(target, error);
        ASSERT_TRUE(file) << error;
        std::fputs("half a cut list", file->stream());
        file->startWriteBack(); // on its way to the disk, still not the target
    }
    EXPECT_EQ(read(target), "old\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

TEST_F(AtomicFileTest, CommitReplacesTheTarget) {
    const std::string target = write("cut.txt", "old\n");
    std::string error;
    auto file = AtomicOutputFile::create(target, error);
    ASSERT_TRUE(file) << error;
    std::fputs("new\n", file->stream());
    file->startWriteBack();
    std::fputs("and more\n", file->stream());
    ASSERT_TRUE(file->commit(error)) << error;
    EXPECT_EQ(read(target), "new\nand more\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);

    EXPECT_FALSE(AtomicOutputFile::create((folder_ / "no" / "cut.txt").string(), error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

TEST_F(AtomicFileTest, ALinkKeepsPointingAtTheReplacedFile) {
    const std::string target = write("cut.txt", "old\n");
    const fs::path link = folder_ / "latest.txt";
    fs::create_symlink("cut.txt", link);
    std::string error;
    auto file = AtomicOutputFile::create(link.string(), error);
    ASSERT_TRUE(file) << error;
    std::fputs("new\n", file->stream());
    ASSERT_TRUE(file->commit(error)) << error;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(read(target), "new\n");
}

TEST(AtomicFile, ADeviceIsWrittenNotReplaced) {
    std::string error;
    auto file = AtomicOutputFile::create("/dev/null", error);
    ASSERT_TRUE(file) << error;
    std::fputs("nothing\n", file->stream());
    ASSERT_TRUE(file->commit(error)) << error;
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

} // namespace
} // namespace kalm::antenna
