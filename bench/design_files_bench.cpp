// Reading a design file of a modelling program against reading the same design as CSV: a
// 1,000-element Yagi as a NEC deck, a .maa file and a .yag file, each read from memory and
// placed on the boom, beside the CSV design read by the design reader (which also computes
// each row). The *Rows cases take each format the whole way the cut list does, to computed
// rows, through the one function for any design. Time per element is the figure: items/s in
// the output.

#include "antenna/design_files.h"
#include "antenna/design_reader.h"
#include "antenna/design_rows.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdio>
#include <memory>
#include <string>

namespace kalm::antenna {
namespace {

constexpr int elements = 1000;
constexpr double spacingM = 0.2;

// The element's half length in metres: the reflector longest, then shorter towards the front.
double halfLength(int i) {
    return 0.52 - 0.0001 * i;
}

std::string necDeck() {
    std::string text = "CM a long Yagi\nCE\n";
    for (int i = 0; i < elements; ++i) {
        const double x = spacingM * i;
        text += fmt::format("GW {} 11 {:.4f} {:.5f} 0 {:.4f} {:.5f} 0 0.003\n", i + 1, x,
                            -halfLength(i), x, halfLength(i));
    }
    text += "GE 0\nEX 0 2 6 0 1 0\nFR 0 1 0 0 144.3 0\nEN\n";
    return text;
}

std::string maaFile() {
    std::string text = fmt::format("a long Yagi\r\n*\r\n144.3\r\n***Wires***\r\n{}\r\n", elements);
    for (int i = 0; i < elements; ++i) {
        const double x = spacingM * i;
        text += fmt::format("{:.4f},\t{:.5f},\t0.0,\t{:.4f},\t{:.5f},\t0.0,\t0.003,\t-1\r\n", x,
                            -halfLength(i), x, halfLength(i));
    }
    text += "***Source***\r\n1,\t1\r\nw2c,\t0.0,\t1.0\r\n***Load***\r\n0,\t1\r\n"
            "***Segmentation***\r\n800,\t80,\t2.0,\t2\r\n***G/H/M/R/Az/El/X***\r\n"
            "0,\t2.0,\t0,\t50.0,\t120,\t60,\t0.0\r\n";
    return text;
}

std::string yagFile() {
    std::string text = fmt::format("a long Yagi\n144.0 144.3 146.0 MHz\n{} elements, meters\n"
                                   "0.006\n",
                                   elements);
    for (int i = 0; i < elements; ++i) {
        text += fmt::format("{:.4f} {:.5f}\n", spacingM * i, halfLength(i));
    }
    return text;
}

// The same elements with their end distances (a 100 mm overhang at both ends).
std::string csvDesign() {
    std::string text = "name,length,element,end\n";
    for (int i = 0; i < elements; ++i) {
        const double end = std::min(spacingM * i, spacingM * (elements - 1 - i)) * 1000 + 100 - 3;
        text += fmt::format("E{},{:.2f},6,{:.1f}\n", i + 1, 2000 * halfLength(i), end);
    }
    return text;
}

template <Outcome<ImportedDesign, InputProblem> (*reader)(std::string_view, const std::string&)>
void readAndPlace(benchmark::State& state, const std::string& text) {
    const std::string fileName = "design";
    for (auto _ : state) {
        const auto design = reader(text, fileName);
        if (!design || design->elements.size() != elements) {
            state.SkipWithError("the design did not read whole");
            return;
        }
        const auto placed = placeOnBoom(*design, Overhang{100, 100}, std::nullopt, fileName);
        benchmark::DoNotOptimize(placed);
    }
    state.SetItemsProcessed(state.iterations() * elements);
}

void necDeckRead(benchmark::State& state) {
    readAndPlace<readNecDeck>(state, necDeck());
}
void maaFileRead(benchmark::State& state) {
    readAndPlace<readMaaFile>(state, maaFile());
}
void yagFileRead(benchmark::State& state) {
    readAndPlace<readYagFile>(state, yagFile());
}

void csvDesignRead(benchmark::State& state) {
    std::string text = csvDesign();
    DesignReading reading;
    reading.defaults.frequencyMHz = 144.3F;
    reading.defaults.boomDiameterMm = 20.0F;
    reading.defaults.way = kalm::Way::Insulated;
    long count = 0;
    for (auto _ : state) {
        const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(
            fmemopen(text.data(), text.size(), "rb"), std::fclose);
        const auto problems =
            readCutList(in.get(), "design", reading, [&count](const CutListRow&) { ++count; });
        benchmark::DoNotOptimize(problems);
    }
    state.SetItemsProcessed(state.iterations() * elements);
    if (count != state.iterations() * elements) {
        state.SkipWithError("the design did not read whole");
    }
}

// Any format through readDesignRows, read from memory as the command reads its file.
void designRows(benchmark::State& state, std::string text, DesignFormat format) {
    DesignReading reading;
    reading.defaults.frequencyMHz = 144.3F;
    reading.defaults.boomDiameterMm = 20.0F;
    reading.defaults.way = kalm::Way::Insulated;
    const DesignSource source{format, format == DesignFormat::Csv
                                          ? std::nullopt
                                          : std::optional<Overhang>(Overhang{100, 100})};
    long count = 0;
    for (auto _ : state) {
        const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(
            fmemopen(text.data(), text.size(), "rb"), std::fclose);
        const auto rows = readDesignRows(in.get(), "design", source, reading,
                                         [&count](const CutListRow&) { ++count; });
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(state.iterations() * elements);
    if (count != state.iterations() * elements) {
        state.SkipWithError("the design did not read whole");
    }
}

void csvDesignRows(benchmark::State& state) {
    designRows(state, csvDesign(), DesignFormat::Csv);
}
void necDeckRows(benchmark::State& state) {
    designRows(state, necDeck(), DesignFormat::Nec);
}
void maaFileRows(benchmark::State& state) {
    designRows(state, maaFile(), DesignFormat::Maa);
}
void yagFileRows(benchmark::State& state) {
    designRows(state, yagFile(), DesignFormat::Yag);
}

BENCHMARK(csvDesignRead)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(necDeckRead)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(maaFileRead)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(yagFileRead)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(csvDesignRows)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(necDeckRows)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(maaFileRows)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(yagFileRows)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

} // namespace
} // namespace kalm::antenna

BENCHMARK_MAIN();
