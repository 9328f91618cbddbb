// computeCorrection for each mounting method beside its floor: the power and logl calls that
// its fit and the shortening factor make, on the same ratios, and nothing else. The rest of
// the model (ratios, sums, roundings and a fault check after every statement) should cost
// little beside them. The library's kalm_correct adds the input checks and the saving and
// restoring of the caller's floating-point environment; its throughput from 16 threads is
// set against one thread's.

#include "kalm/kalm.h"
#include "model/correction.h"
#include "model/fits.h"
#include "model/rounded_power.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <span>
#include <vector>

namespace kalm {
namespace {

const ModelParameters& parameters = kalmirParameters;

DesignInputs inputsFor(std::int16_t method) {
    DesignInputs inputs;
    inputs.method = method;
    inputs.frequencyMHz = 144;
    inputs.elementDiameterMm = 6;
    inputs.boomDiameterMm = 20;
    inputs.endDistanceMm = 100;
    inputs.gapMm = method == NearBoom ? 5.0f : 0.0f;
    return inputs;
}

void correction(benchmark::State& state, std::int16_t method) {
    FaultState faults;
    setArithmeticMode(faults);
    const DesignInputs inputs = inputsFor(method);
    for (auto _ : state) {
        DesignInputs record = inputs; // the cap may write into it
        benchmark::DoNotOptimize(record);
        CorrectionResult result = computeCorrection(faults, record, parameters);
        benchmark::DoNotOptimize(result);
    }
}

struct LibraryCall {
    float x;
    int p; // 0: logl
    int q;
};

// Every row of the tables that leaves the multiplications for the library.
void collectCalls(std::span<const FitRow> table, const ModelRatios& ratios,
                  std::vector<LibraryCall>& calls) {
    for (const FitRow& row : table) {
        const float x = ratioValue(ratios, row.ratio);
        if (row.term == FitTerm::Logarithm) {
            calls.push_back({x, 0, 1});
        } else if (row.term == FitTerm::Power && row.p % row.q != 0 && x != 0) {
            calls.push_back({x, row.p, row.q});
        }
    }
}

std::vector<LibraryCall> callsFor(std::int16_t method) {
    FaultState faults;
    setArithmeticMode(faults);
    DesignInputs record = inputsFor(method);
    ModelRatios ratios;
    (void)computeCorrection(faults, record, parameters, ratios);
    const std::span<const FitRow> fit = method == NearBoom           ? nearBoomFit
                                        : method == ThroughInsulated ? throughInsulatedFit
                                                                     : throughBondedFit;
    std::vector<LibraryCall> calls;
    collectCalls(fit, ratios, calls);
    collectCalls(shorteningFactorFit, ratios, calls);
    return calls;
}

// The calls summed, so that none can be left out; a result that is not a positive number
// means the floor timed an error path, and the benchmark says so instead of a figure.
template <class Power>
void floorOf(benchmark::State& state, std::int16_t method, Power power) {
    const std::vector<LibraryCall> calls = callsFor(method);
    state.counters["calls"] = static_cast<double>(calls.size());
    long double sum = 0;
    for (auto _ : state) {
        for (const LibraryCall& call : calls) {
            sum += call.p == 0 ? logl(call.x) : power(call.x, call.p, call.q);
        }
        benchmark::DoNotOptimize(sum);
    }
    if (!(sum > 0) || !std::isfinite(sum)) {
        state.SkipWithError("the floor's calls did not give finite positive results");
    }
}

// The model's own correctly rounded powers, which every platform shares.
void libraryFloor(benchmark::State& state, std::int16_t method) {
    floorOf(state, method, [](float x, int p, int q) { return roundedRationalPower(x, p, q); });
}

// The C library's powl for the same calls.
void powlFloor(benchmark::State& state, std::int16_t method) {
    floorOf(state, method,
            [](float x, int p, int q) { return powl(x, static_cast<long double>(p) / q); });
}

// The same design as the library takes it.
kalm_design designFor(std::int16_t method) {
    const DesignInputs inputs = inputsFor(method);
    return {method,
            inputs.frequencyMHz,
            inputs.elementDiameterMm,
            inputs.boomDiameterMm,
            inputs.endDistanceMm,
            inputs.gapMm};
}

void libraryCall(benchmark::State& state, std::int16_t method) {
    const kalm_design design = designFor(method);
    const kalm_parameters kalmir = kalm_kalmir_parameters();
    for (auto _ : state) {
        kalm_correction correction;
        benchmark::DoNotOptimize(kalm_correct(&design, &kalmir, &correction, nullptr));
        benchmark::DoNotOptimize(correction);
    }
}

// The three ways in turn, from as many threads as the benchmark runs; real time, so that the
// items per second of 16 threads compare with one thread's.
void libraryThroughput(benchmark::State& state) {
    const kalm_design designs[3] = {designFor(NearBoom), designFor(ThroughInsulated),
                                    designFor(ThroughBonded)};
    const kalm_parameters kalmir = kalm_kalmir_parameters();
    std::size_t next = 0;
    for (auto _ : state) {
        kalm_correction correction;
        benchmark::DoNotOptimize(kalm_correct(&designs[next], &kalmir, &correction, nullptr));
        benchmark::DoNotOptimize(correction);
        next = next == 2 ? 0 : next + 1;
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK_CAPTURE(correction, NearBoom, NearBoom);
BENCHMARK_CAPTURE(libraryCall, NearBoom, NearBoom);
BENCHMARK_CAPTURE(libraryFloor, NearBoom, NearBoom);
BENCHMARK_CAPTURE(powlFloor, NearBoom, NearBoom);
BENCHMARK_CAPTURE(correction, ThroughInsulated, ThroughInsulated);
BENCHMARK_CAPTURE(libraryCall, ThroughInsulated, ThroughInsulated);
BENCHMARK_CAPTURE(libraryFloor, ThroughInsulated, ThroughInsulated);
BENCHMARK_CAPTURE(powlFloor, ThroughInsulated, ThroughInsulated);
BENCHMARK_CAPTURE(correction, ThroughBonded, ThroughBonded);
BENCHMARK_CAPTURE(libraryCall, ThroughBonded, ThroughBonded);
BENCHMARK_CAPTURE(libraryFloor, ThroughBonded, ThroughBonded);
BENCHMARK_CAPTURE(powlFloor, ThroughBonded, ThroughBonded);
BENCHMARK(libraryThroughput)->Threads(1)->Threads(16)->UseRealTime();

} // namespace
} // namespace kalm

BENCHMARK_MAIN();
