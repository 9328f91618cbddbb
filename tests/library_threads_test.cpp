// The published shared library from many threads at once: each of 16 threads computes the
// same 10,000 random designs, in its own order, and must get exactly the single-threaded
// results. Run under ThreadSanitizer too (make test-tsan).
#include "kalm/kalm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <thread>
#include <vector>

namespace {

// Carries what both library calls produced for one design, so a thread's run can be compared with
// the stored single-threaded run. The error record comes from the kalm_check call alone.
struct Outcome {
    kalm_status correctStatus;
    kalm_correction correction;
    kalm_status checkStatus;
    kalm_intervals intervals;
    kalm_error error;
};

// Inside and far outside every interval, now and then a faulting frequency or a refused gap.
std::vector<kalm_design> randomDesigns(std::size_t count) {
    // The fixed seed repeats the engine's sequence on each run, so a mismatch can be reproduced.
    std::mt19937 random(20261222);
    std::uniform_real_distribution<float> exponent(-1.5f, 1.5f);
    // The exponent runs from -1.5 to 1.5, which scales a value by about 0.032 to 31.6. A centre of
    // 144 MHz therefore spreads over roughly 4.6 to 4550 MHz, evenly on a logarithmic scale.
    const auto around = [&](float value) { return value * std::pow(10.0f, exponent(random)); };
    std::vector<kalm_design> designs(count);
    for (kalm_design& design : designs) {
        design.way = static_cast<int>(random() % 3) + 1;
        // One design in 97 on average, about 100 of the 10,000, gets a subnormal frequency.
        design.frequency_mhz = random() % 97 == 0 ? 1e-39f : around(144);
        design.element_diameter_mm = around(6);
        design.boom_diameter_mm = around(20);
        design.end_distance_mm = around(100);
        design.gap_mm = random() % 89 == 0 ? -1.0f : around(5);
    }
    return designs;
}

bool same(const kalm_interval& a, const kalm_interval& b) {
    // The bounds are compared even when their flags are false, so an absent bound must also hold
    // the same value in both runs.
    return a.has_lower == b.has_lower && a.lower_mm == b.lower_mm && a.has_upper == b.has_upper &&
           a.upper_mm == b.upper_mm && a.outside == b.outside;
}

// Every field, exactly.
bool same(const Outcome& a, const Outcome& b) {
    const kalm_correction& x = a.correction;
    const kalm_correction& y = b.correction;
    return a.correctStatus == b.correctStatus && a.checkStatus == b.checkStatus &&
           x.wavelength_mm == y.wavelength_mm &&
           x.correction_coefficient == y.correction_coefficient &&
           x.shortening_factor == y.shortening_factor && x.lengthening_mm == y.lengthening_mm &&
           x.lengthening_fraction == y.lengthening_fraction &&
           x.lengthening_percent == y.lengthening_percent &&
           x.end_distance_used_mm == y.end_distance_used_mm &&
           x.end_distance_capped == y.end_distance_capped &&
           same(a.intervals.element_diameter, b.intervals.element_diameter) &&
           same(a.intervals.boom_diameter, b.intervals.boom_diameter) &&
           same(a.intervals.end_distance, b.intervals.end_distance) &&
           same(a.intervals.gap, b.intervals.gap) &&
           a.intervals.outside_count == b.intervals.outside_count &&
           a.error.status == b.error.status && a.error.subject == b.error.subject &&
           a.error.fault_code == b.error.fault_code &&
           a.error.fault_location == b.error.fault_location;
}

Outcome compute(const kalm_design& design, const kalm_parameters& parameters) {
    // Zeroing first gives any field a failing call leaves unwritten the same value in both runs,
    // so the comparison never reads indeterminate data.
    Outcome outcome{};
    outcome.correctStatus = kalm_correct(&design, &parameters, &outcome.correction, nullptr);
    outcome.checkStatus = kalm_check(&design, &parameters, &outcome.intervals, &outcome.error);
    return outcome;
}

TEST(LibraryThreads, SixteenThreadsGetTheSingleThreadedResults) {
    const std::vector<kalm_design> designs = randomDesigns(10000);
    const kalm_parameters parameters[] = {kalm_kalmen_parameters(), kalm_kalmir_parameters()};
    std::vector<Outcome> expected;
    for (std::size_t i = 0; i < designs.size(); ++i) {
        // The parity of the index picks the parameter set. The threads must use the same rule, or
        // they would compare results of different editions.
        expected.push_back(compute(designs[i], parameters[i % 2]));
    }
    int faults = 0;
    int refusals = 0;
    for (const Outcome& outcome : expected) {
        faults += outcome.correctStatus == KALM_OVERFLOW ? 1 : 0;
        refusals += outcome.correctStatus == KALM_INVALID_INPUT ? 1 : 0;
    }
    // Without at least one fault and one refusal in the sample, the threads would exercise only
    // the successful path.
    EXPECT_GT(faults, 0);
    EXPECT_GT(refusals, 0);

    constexpr int threadCount = 16;
    // One counter per thread, sized before the threads start: they write to different elements and
    // the vector is not resized, so no lock is needed.
    std::vector<int> mismatches(threadCount, 0);
    std::vector<std::thread> threads;
    threads.reserve(threadCount);
    for (int t = 0; t < threadCount; ++t) {
        // The index t is copied because the loop goes on changing it. The rest is captured by
        // reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            // Starts lie 625 designs apart: thread 3 begins at 1875, runs to 9999, wraps to 0 and
            // ends at 1874. Threads thus work on different designs at any one moment while each
            // still covers all of them.
            const std::size_t start = designs.size() * static_cast<std::size_t>(t) / threadCount;
            for (std::size_t n = 0; n < designs.size(); ++n) {
                const std::size_t i = (start + n) % designs.size();
                const Outcome outcome = compute(designs[i], parameters[i % 2]);
                if (!same(outcome, expected[i])) {
                    ++mismatches[static_cast<std::size_t>(t)];
                }
            }
        });
    }
    // The counters may be read only after the joins, which order the threads' writes before the
    // checks.
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < threadCount; ++t) {
        EXPECT_EQ(mismatches[static_cast<std::size_t>(t)], 0) << "thread " << t;
    }
}

} // namespace
