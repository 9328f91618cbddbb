/*
 * Samples the model along one input and works out where that input lies inside its interval.
 * sampleCurves settles the ways, then the band, then the range, which by default is built around
 * the band, and then evaluates each way at every x. designAt turns the request, a way and an x
 * into the design that the model and the interval check are asked about. checkRequest reports the
 * first unusable option and belongs before sampleCurves, which relies on a count of at least 2.
 */
#include "plot/curves.h"

#include "antenna/quantity_text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kalm::plot {
namespace {

// Each sample costs a correction and an interval check per way, so the count is bounded.
constexpr int maximumSamples = 100000;

// For a dimension, just its own interval decides, even if another input is outside. The frequency
// has no flag of its own here, so it counts as outside as soon as any interval is violated.
bool outsideFor(Quantity x, const Intervals& intervals) {
    switch (x) {
    case Quantity::Boom:
        return intervals.boomDiameter.outside;
    case Quantity::End:
        return intervals.endDistance.outside;
    case Quantity::Element:
        return intervals.elementDiameter.outside;
    case Quantity::Gap:
        return intervals.gap.outside;
    case Quantity::Frequency:
        break;
    }
    return intervals.outsideCount > 0;
}

// The frequency does not get this far, because bandOf hands it to frequencyBand. The result refers
// into intervals, which the caller has to keep alive.
const Interval& intervalFor(Quantity x, const Intervals& intervals) {
    switch (x) {
    case Quantity::Boom:
        return intervals.boomDiameter;
    case Quantity::End:
        return intervals.endDistance;
    case Quantity::Element:
        return intervals.elementDiameter;
    case Quantity::Gap:
    case Quantity::Frequency:
        break;
    }
    return intervals.gap;
}

// The way whose check decides the band: near for the gap, else one without a gap, so that
// the band of the frequency is that of the three dimensions every way shares.
Way bandWay(Quantity x) {
    return x == Quantity::Gap ? Way::Near : Way::Insulated;
}

bool insideAt(const CurveRequest& request, float x) {
    const auto intervals = check(designAt(request, bandWay(request.x), x), request.parameters);
    // A design the check rejects counts as outside, so the searches need no separate error path.
    return intervals && !outsideFor(request.x, *intervals);
}

// The last float on the inside's side of a boundary between an inside and an outside value.
float boundaryBetween(const CurveRequest& request, float inside, float outside) {
    // Halves the gap until the middle rounds to one of its ends, which means the two are
    // neighbouring floats. inside may be the larger or the smaller one, so the same loop finds
    // lower and upper edges; the sum is formed in double to keep it from overflowing.
    for (;;) {
        const auto middle = static_cast<float>((double{inside} + double{outside}) / 2);
        if (middle == inside || middle == outside) {
            return inside;
        }
        (insideAt(request, middle) ? inside : outside) = middle;
    }
}

// The frequencies at which the fixed dimensions lie inside their intervals: a scan from
// 10^-4 to 10^8 MHz, 40 steps a decade, then each edge to the last float inside.
Band frequencyBand(const CurveRequest& request) {
    constexpr int perDecade = 40;
    constexpr int decades = 12;
    constexpr double first = 1e-4;
    std::optional<float> previous;
    bool previousInside = false;
    Band band;
    for (int step = 0; step <= perDecade * decades; ++step) {
        const auto f = static_cast<float>(first * std::pow(10.0, double(step) / perDecade));
        const bool inside = insideAt(request, f);
        // The band takes the first stretch found inside. If the scan already starts inside there
        // is no outside value to search against, and the first frequency itself becomes the bound.
        if (inside && !previousInside && !band.lower) {
            band.lower = previous ? boundaryBetween(request, f, *previous) : f;
        }
        if (!inside && previousInside && band.lower && !band.upper) {
            band.upper = boundaryBetween(request, *previous, f);
        }
        previous = f;
        previousInside = inside;
    }
    // A missing upper bound alone does not make the band empty: the scan then ended while still
    // inside.
    band.empty = !band.lower;
    return band;
}

Band bandOf(const CurveRequest& request) {
    if (request.x == Quantity::Frequency) {
        return frequencyBand(request);
    }
    const float somewhere = request.x == Quantity::Gap ? 0.0F : 1.0F;
    const auto intervals =
        check(designAt(request, bandWay(request.x), somewhere), request.parameters);
    if (!intervals) {
        return {std::nullopt, std::nullopt, true};
    }
    const Interval& interval = intervalFor(request.x, *intervals);
    Band band{interval.lowerMm, interval.upperMm, false};
    // Each bound may be absent, and then that side is open; the band is empty if both exist and
    // have crossed.
    band.empty = band.lower && band.upper && *band.lower > *band.upper;
    return band;
}

// Around the band: a quarter of its width beyond each bound; from half the lower bound, or
// from 0 where x has no lower bound; the end distance to twice its cap, so that the cap shows.
std::pair<float, float> defaultRange(const CurveRequest& request, const Band& band) {
    double from = 0;
    double to = 0;
    // Without a usable band the range spans half to twice the design's x: 10 gives 5 to 20.
    if (band.empty || (!band.lower && !band.upper)) {
        const double x = request.designX.value_or(1.0F);
        from = x / 2;
        to = x * 2;
    } else if (band.lower && band.upper) {
        const double width = double{*band.upper} - *band.lower;
        // A band from 4 to 12 gives 2 to 14. Half the lower bound is the floor for wide bands, so
        // from stays above 0 for a positive lower bound.
        from = std::max(*band.lower - width / 4, double{*band.lower} / 2);
        to = *band.upper + width / 4;
    } else if (band.upper) {
        to = *band.upper * 1.25;
    } else {
        from = *band.lower / 2.0;
        const double cap =
            double{request.fixed.boomDiameterMm} * request.parameters.endDistanceCapRatio;
        // With a boom of 20, a cap of 10 and a lower bound of 50, this is the larger of 400 and
        // 200, and the range runs from 25 to 400.
        to = std::max(2 * cap, 4.0 * *band.lower);
    }
    // Widens the range where needed so that the design's point stands a tenth of its value clear
    // of the edges.
    if (request.designX) {
        from = std::min(from, *request.designX * 0.9);
        to = std::max(to, *request.designX * 1.1);
    }
    return {static_cast<float>(from), static_cast<float>(to)};
}

// The x values at which the curves change their course or style: the bounds of the band,
// the cap of the end distance (boom = A / cap, end = cap x D) and the design's own value.
std::vector<float> exactPoints(const CurveRequest& request, const Band& band) {
    std::vector<float> points;
    if (!band.empty) {
        for (const auto& bound : {band.lower, band.upper}) {
            if (bound) {
                points.push_back(*bound);
            }
        }
    }
    // The curve can bend sharply at the cap, and without a sample exactly there a straight segment
    // would cut the corner.
    const auto cap = static_cast<float>(request.parameters.endDistanceCapRatio);
    if (request.x == Quantity::End) {
        points.push_back(request.fixed.boomDiameterMm * cap);
    } else if (request.x == Quantity::Boom) {
        points.push_back(request.fixed.endDistanceMm / cap);
    }
    if (request.designX) {
        points.push_back(*request.designX);
    }
    return points;
}

std::vector<float> sampleXs(const CurveRequest& request, float from, float to, const Band& band) {
    std::vector<float> xs;
    const int count = request.samples;
    // The 4 covers the most exactPoints can add: two bounds, the cap and the design's x.
    xs.reserve(static_cast<std::size_t>(count) + 4);
    for (int i = 0; i < count; ++i) {
        // Dividing by count - 1 makes the last sample fall on to, and needs a count of at least 2.
        // Five samples from 0 to 10 give 0, 2.5, 5, 7.5 and 10.
        const long double t = static_cast<long double>(i) / (count - 1);
        xs.push_back(static_cast<float>(from + (static_cast<long double>(to) - from) * t));
    }
    for (const float x : exactPoints(request, band)) {
        // The ends are samples already, and points beyond them are not part of the picture.
        if (x > from && x < to) {
            xs.push_back(x);
        }
    }
    std::sort(xs.begin(), xs.end());
    // Equal neighbours are adjacent after the sort, so x rises strictly from here on; the number
    // of samples can differ from the count asked for.
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    return xs;
}

// The order returned here is the index order of Sample::ways and designPoint, and of the CSV
// columns. The near way needs a gap, so it is included when the gap is the variable or is known.
std::vector<Way> waysDrawn(const CurveRequest& request) {
    if (request.x == Quantity::Gap) {
        return {Way::Near};
    }
    if (request.gapKnown) {
        return {Way::Near, Way::Insulated, Way::Bonded};
    }
    return {Way::Insulated, Way::Bonded};
}

// The reason for a failure is dropped; the empty value becomes a break in the curve and empty
// cells in the CSV.
std::optional<Correction> correctionOrNothing(const Design& design, const Parameters& p) {
    const auto result = correct(design, p);
    return result ? std::optional<Correction>(*result) : std::nullopt;
}

} // namespace

Design designAt(const CurveRequest& request, Way way, float x) {
    Design design = request.fixed;
    design.way = way;
    // Written after the fixed inputs are copied, so x replaces whatever value the request held for
    // that quantity.
    valueIn(design, request.x) = x;
    return design;
}

int wayIndex(Way way) {
    // Shifts the enumeration's values to start at 0; wayColours has three entries, so they must
    // run from 1 to 3.
    return static_cast<int>(way) - 1;
}

// These words become column names such as near_mm and are left untranslated, so the header does
// not change with the language.
std::string_view wayName(Way way) {
    switch (way) {
    case Way::Near:
        return "near";
    case Way::Insulated:
        return "insulated";
    case Way::Bonded:
        break;
    }
    return "bonded";
}

std::optional<CurveError> checkRequest(const CurveRequest& request) {
    if (request.samples < 2 || request.samples > maximumSamples) {
        return CurveError{"--samples", "expected a count from 2 to " +
                                           std::to_string(maximumSamples) + ", found " +
                                           std::to_string(request.samples)};
    }
    for (const auto& [bound, option] : {std::pair{request.from, "--from"}, {request.to, "--to"}}) {
        // The negated test also rejects NaN, which fails every comparison.
        if (bound && !(*bound >= 0 && std::isfinite(*bound))) {
            return CurveError{option, "expected a value of 0 or more"};
        }
    }
    if (request.from && request.to && !(*request.from < *request.to)) {
        return CurveError{"--from", "the range " + antenna::shortestText(*request.from) + " to " +
                                        antenna::shortestText(*request.to) +
                                        " is empty (expected --from below --to)"};
    }
    // The fixed inputs, with x at a value every quantity accepts.
    const Design probe = designAt(request, waysDrawn(request).front(), 1.0F);
    if (const auto checked = check(probe, request.parameters); !checked) {
        return CurveError{std::string(checked.error().subject), checked.error().message()};
    }
    return std::nullopt;
}

Curves sampleCurves(const CurveRequest& request) {
    Curves curves;
    curves.request = request;
    curves.ways = waysDrawn(request);
    curves.band = bandOf(request);
    const auto [defaultFrom, defaultTo] = defaultRange(request, curves.band);
    // With just --to given, from drops to at most half of it, so a positive end stays above the
    // start: a default of 8 and --to 10 give 5 to 10.
    curves.from =
        request.from.value_or(request.to ? std::min(defaultFrom, *request.to / 2) : defaultFrom);
    // The same care for --from alone: a start of 30 with a default end of 12 gives 30 to 60.
    curves.to = request.to.value_or(std::max(defaultTo, curves.from * 2));
    for (const float x : sampleXs(request, curves.from, curves.to, curves.band)) {
        Sample sample{x, {}};
        for (std::size_t i = 0; i < curves.ways.size(); ++i) {
            const Design design = designAt(request, curves.ways[i], x);
            sample.ways[i].correction = correctionOrNothing(design, request.parameters);
            const auto intervals = check(design, request.parameters);
            // A failed check is marked outside as well, so a value that still exists there is
            // drawn dashed.
            sample.ways[i].outside = !intervals || outsideFor(request.x, *intervals);
        }
        curves.samples.push_back(sample);
    }
    // The design's values are computed at its exact x and not looked up in the samples, so they
    // exist even when x lies outside the range.
    if (request.designX) {
        for (std::size_t i = 0; i < curves.ways.size(); ++i) {
            curves.designPoint[i] = correctionOrNothing(
                designAt(request, curves.ways[i], *request.designX), request.parameters);
        }
    }
    return curves;
}

} // namespace kalm::plot
