// A design read on one thread, computed on a second and handed on from a third: the rows and
// the problems come out as a reading of one row after another gives them, however the threads
// run. Also run under ThreadSanitizer.

#include "antenna/cut_list.h"
#include "antenna/design_reader.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace kalm::antenna {
namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

File fileOf(const std::string& text) {
    File file(std::tmpfile(), std::fclose);
    std::fwrite(text.data(), 1, text.size(), file.get());
    std::rewind(file.get());
    return file;
}

DesignReading bonded144() {
    DesignReading reading;
    reading.defaults.frequencyMHz = 144.3F;
    reading.defaults.boomDiameterMm = 20;
    reading.defaults.way = kalm::Way::Bonded;
    return reading;
}

// Row i (from 0) of a design of many batches: lengths and end distances that vary.
ElementDesign elementOf(int i) {
    ElementDesign element;
    element.name = fmt::format("E{}", i);
    element.freeSpaceLengthMm = static_cast<float>(900 + i % 150);
    element.design.way = kalm::Way::Bonded;
    element.design.frequencyMHz = 144.3F;
    element.design.boomDiameterMm = 20;
    element.design.elementDiameterMm = static_cast<float>(3 + i % 9);
    element.design.endDistanceMm = static_cast<float>(5 + i % 390);
    return element;
}

std::string designOf(int rows, const std::vector<std::pair<int, std::string>>& replaced = {}) {
    std::string text = "name,length,element,end,freq\n";
    for (int i = 0; i < rows; ++i) {
        const ElementDesign e = elementOf(i);
        std::string line = fmt::format("{},{},{},{},", e.name, e.freeSpaceLengthMm,
                                       e.design.elementDiameterMm, e.design.endDistanceMm);
        for (const auto& [row, with] : replaced) {
            if (row == i) {
                line = with;
            }
        }
        text += line + "\n";
    }
    return text;
}

TEST(DesignPipeline, RowsComeInFileOrderAsTheLibraryComputesThem) {
    constexpr int rows = 5000; // many batches in flight
    const File in = fileOf(designOf(rows));
    std::vector<CutListRow> handed;
    const auto problems = readCutList(in.get(), "design.csv", bonded144(),
                                      [&handed](const CutListRow& row) { handed.push_back(row); });
    ASSERT_TRUE(problems.empty()) << problemText(problems.front());
    ASSERT_EQ(handed.size(), static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; i += 37) {
        const auto expected = computeRow(elementOf(i), kalm::kalmen);
        ASSERT_TRUE(expected);
        const CutListRow& row = handed.at(static_cast<std::size_t>(i));
        EXPECT_EQ(row.element.name, expected->element.name);
        EXPECT_EQ(row.cutLengthMm, expected->cutLengthMm) << row.element.name;
        EXPECT_EQ(row.correction.endDistanceUsedMm, expected->correction.endDistanceUsedMm);
    }
}

TEST(DesignPipeline, NoRowIsHandedOnAfterAProblem) {
    // A fault of the model (the wavelength of 1e-38 MHz overflows) late in the file.
    const File in = fileOf(designOf(3000, {{2500, "F,1000,4,30,1e-38"}}));
    long handed = 0;
    const auto problems = readCutList(in.get(), "design.csv", bonded144(),
                                      [&handed](const CutListRow&) { ++handed; });
    ASSERT_EQ(problems.size(), 1U);
    EXPECT_EQ(problems[0].line, 2502);
    EXPECT_TRUE(problems[0].fault);
    EXPECT_EQ(handed, 2500);
}

TEST(DesignPipeline, ReadersAndModelsProblemsInterleaveAndStopAtTheLimit) {
    // Every third row from row 100 on is malformed, every third one after it faults: 20 problems
    // end the reading at the row that makes them, wherever the threads are.
    std::vector<std::pair<int, std::string>> replaced;
    for (int i = 100; i < 400; i += 3) {
        replaced.emplace_back(i, fmt::format("X{},1000,4x,30,", i));
        replaced.emplace_back(i + 1, fmt::format("F{},1000,4,30,1e-38", i + 1));
    }
    const File in = fileOf(designOf(2000, replaced));
    const auto problems =
        readCutList(in.get(), "design.csv", bonded144(), [](const CutListRow&) {});
    ASSERT_EQ(problems.size(), 21U);
    for (std::size_t i = 0; i < 20; ++i) {
        const long row = 100 + static_cast<long>(i / 2) * 3 + static_cast<long>(i % 2);
        EXPECT_EQ(problems[i].line, row + 2) << problemText(problems[i]);
        EXPECT_EQ(problems[i].fault, i % 2 == 1) << problemText(problems[i]);
    }
    EXPECT_EQ(problemText(problems[20]),
              "design.csv: error: too many errors (20); the rest of the file was not read");
}

TEST(DesignPipeline, AFailureWhileHandingOnReachesTheCaller) {
    const File in = fileOf(designOf(4000));
    long handed = 0;
    EXPECT_THROW(readCutList(in.get(), "design.csv", bonded144(),
                             [&handed](const CutListRow&) {
                                 if (++handed == 1000) {
                                     throw std::runtime_error("disk full");
                                 }
                             }),
                 std::runtime_error);
    EXPECT_EQ(handed, 1000);
}

} // namespace
} // namespace kalm::antenna
