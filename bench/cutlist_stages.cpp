// Where kalm cutlist's time per row goes, inside one process: the library's check and
// correction alone, the design file read and computed (libcsv, the library's number
// conversion, the row), and the CSV cut list written (34 fields of each row). Ten thousand
// designs like those of cutlist_throughput.py (the three ways in turn, 144.3 MHz, a 20 mm
// boom); the file is read from memory and the cut list goes to /dev/null, so no disk is in
// the figures. Divide each by computeOnly for its share of the library's own time.

#include "antenna/design_reader.h"
#include "antenna/editions.h"
#include "antenna/writers.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace kalm::antenna {
namespace {

constexpr int designRows = 10000;

std::string designText() {
    std::mt19937 generator(12);
    const auto uniform = [&generator](double from, double to) {
        return std::uniform_real_distribution<double>(from, to)(generator);
    };
    const char* ways[] = {"near", "insulated", "bonded"};
    std::string text = "name,length,element,end,way,gap\n";
    for (int i = 0; i < designRows; ++i) {
        const bool near = i % 3 == 0;
        const std::string gap = near ? fmt::format("{:.2f}", uniform(0, 10)) : "";
        text += fmt::format("E{},{:.1f},{:.2f},{:.1f},{},{}\n", i, uniform(850, 1050),
                            uniform(3, 12), uniform(5, 400), ways[i % 3], gap);
    }
    return text;
}

DesignReading designReading() {
    DesignReading reading;
    reading.model = kalm::kalmen;
    reading.defaults.frequencyMHz = 144.3F;
    reading.defaults.boomDiameterMm = 20.0F;
    return reading;
}

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

File inMemory(std::string& text) {
    return {fmemopen(text.data(), text.size(), "rb"), std::fclose};
}

std::vector<CutListRow> designRowsRead() {
    std::string text = designText();
    const File in = inMemory(text);
    std::vector<CutListRow> rows;
    readCutList(in.get(), "design", designReading(),
                [&rows](const CutListRow& row) { rows.push_back(row); });
    return rows;
}

void computeOnly(benchmark::State& state) {
    const std::vector<CutListRow> rows = designRowsRead();
    for (auto _ : state) {
        for (const CutListRow& row : rows) {
            benchmark::DoNotOptimize(computeRow(row.element, kalm::kalmen));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(rows.size()));
}

void readAndCompute(benchmark::State& state) {
    std::string text = designText();
    const DesignReading reading = designReading();
    long count = 0;
    for (auto _ : state) {
        const File in = inMemory(text);
        const auto problems =
            readCutList(in.get(), "design", reading, [&count](const CutListRow&) { ++count; });
        benchmark::DoNotOptimize(problems);
    }
    state.SetItemsProcessed(state.iterations() * designRows);
    if (count != state.iterations() * designRows) {
        state.SkipWithError("the design did not read whole");
    }
}

void writeCsv(benchmark::State& state) {
    const std::vector<CutListRow> rows = designRowsRead();
    const auto edition = editionNamed("kalmen");
    const Presentation shown{*edition->edition, edition->name, LengthUnit::Millimetre,
                             edition->model.endDistanceCapRatio};
    const File out(std::fopen("/dev/null", "wb"), std::fclose);
    for (auto _ : state) {
        CutListWriter writer(out.get(), OutputFormat::Csv, shown);
        for (const CutListRow& row : rows) {
            writer.add(row);
        }
        benchmark::DoNotOptimize(writer.finish());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(rows.size()));
}

BENCHMARK(computeOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(readAndCompute)->Unit(benchmark::kMillisecond);
BENCHMARK(writeCsv)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kalm::antenna

BENCHMARK_MAIN();
