#pragma once
// The lengthening of each mounting way sampled against one input, the others held fixed: the
// numbers behind a curve picture and its CSV.

#include "kalm/kalm.hpp"
#include "plot/quantity.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace kalm::plot {

struct CurveRequest {
    Quantity x = Quantity::Boom;
    Design fixed;                 // the inputs held fixed; its way and its x field are not read
    std::optional<float> designX; // the design's own value of x, marked in the picture
    bool gapKnown = false;        // without a gap the near way is left out (except --x gap)
    Parameters parameters = kalmen;
    std::optional<float> from; // absent: around the recommended interval
    std::optional<float> to;
    int samples = 1000; // evenly spaced, before the exact points are added
};

// One way's value at one x: absent where the model refuses the input or faults.
struct WayValue {
    std::optional<Correction> correction;
    bool outside = false; // x lies outside its recommended interval, for this way
};

struct Sample {
    float x = 0;
    std::array<WayValue, 3> ways; // in the order of Curves::ways
};

// The recommended interval of x; for the frequency, where every fixed dimension lies inside
// its own interval. A missing bound is open.
struct Band {
    std::optional<float> lower;
    std::optional<float> upper;
    bool empty = false; // no x lies inside
};

struct Curves {
    CurveRequest request;
    std::vector<Way> ways; // the ways drawn, near first
    float from = 0;
    float to = 0;
    Band band;
    std::vector<Sample> samples;                          // x ascending, no two alike
    std::array<std::optional<Correction>, 3> designPoint; // at designX, as ways
};

struct CurveError {
    std::string option;  // "--from", "--to", "--samples", or the design option at fault
    std::string message; // what was found and what was expected
};

// Everything a picture or a CSV needs. Refuses a range that is empty or below 0 and a sample
// count below 2 or above 100000.
std::optional<CurveError> checkRequest(const CurveRequest& request);
Curves sampleCurves(const CurveRequest& request); // after checkRequest found nothing

// The design with x set to the given value, for one way.
Design designAt(const CurveRequest& request, Way way, float x);

int wayIndex(Way way); // 0, 1, 2
std::string_view wayName(Way way);

} // namespace kalm::plot
