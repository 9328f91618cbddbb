// A 2,000-point curve of the three ways (boom diameter 4 to 110 mm at 144 MHz) drawn to SVG
// and to PNG, beside the 6,000 library computations behind it alone and the sampling (which
// adds the interval checks). The pictures are rendered into memory: no file system in the
// figures.

#include "kalm/kalm.hpp"
#include "plot/curve_picture.h"
#include "plot/curves.h"
#include "plot/picture.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace kalm::plot {
namespace {

constexpr int points = 2000;

CurveRequest curveRequest() {
    CurveRequest request;
    request.x = Quantity::Boom;
    request.fixed = {Way::Near, 144, 6, 20, 100, 5};
    request.gapKnown = true;
    request.designX = 20.0F;
    request.from = 4.0F;
    request.to = 110.0F;
    request.samples = points;
    return request;
}

void computationsAlone(benchmark::State& state) {
    const CurveRequest request = curveRequest();
    std::vector<float> xs;
    xs.reserve(points);
    for (int i = 0; i < points; ++i) {
        xs.push_back(4.0F + 106.0F * static_cast<float>(i) / (points - 1));
    }
    for (auto _ : state) {
        for (const float x : xs) {
            for (const Way way : {Way::Near, Way::Insulated, Way::Bonded}) {
                benchmark::DoNotOptimize(correct(designAt(request, way, x), kalmen));
            }
        }
    }
}
BENCHMARK(computationsAlone)->Name("6000 computations alone")->Unit(benchmark::kMillisecond);

void sampling(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(sampleCurves(curveRequest()));
    }
}
BENCHMARK(sampling)->Name("2000-point curves, sampled")->Unit(benchmark::kMillisecond);

void picture(benchmark::State& state, PictureFormat format) {
    for (auto _ : state) {
        const Curves curves = sampleCurves(curveRequest());
        benchmark::DoNotOptimize(
            renderPicture(format, curvePictureSize, [&](cairo_t* cr) { drawCurves(cr, curves); }));
    }
}
BENCHMARK_CAPTURE(picture, svg, PictureFormat::Svg)
    ->Name("2000-point curves, sampled and drawn to SVG")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(picture, png, PictureFormat::Png)
    ->Name("2000-point curves, sampled and drawn to PNG")
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kalm::plot

BENCHMARK_MAIN();
