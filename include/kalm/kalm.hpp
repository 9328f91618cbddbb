#pragma once
// kalm for C++: how much longer a half-wave antenna element must be when it is fixed to a
// metal boom, with the numbers of the KALMEN and KALMIR programs to the last digit.
//
// A thin layer over the C API of kalm.h (see there for the model and the units: MHz and mm,
// quantities in single precision). Errors are values: every call returns a Result that holds
// either the value or an Error; nothing throws. No state, no allocation except in
// Error::message(); safe from any number of threads; the caller's floating-point
// environment is left as found.
//
//     kalm::Design design{kalm::Way::Insulated, 432, 4, 15, 30, 0};
//     if (const auto result = kalm::correct(design, kalm::kalmen)) {
//         std::printf("%.2f mm\n", result->lengtheningMm); // 2.15 mm
//     } else {
//         std::puts(result.error().message().c_str());
//     }

#include "kalm/kalm.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace kalm {

enum class Way : int {
    Near = KALM_NEAR,           // beside the boom, with a gap s
    Insulated = KALM_INSULATED, // through the boom, no electrical contact
    Bonded = KALM_BONDED,       // through the boom, good electrical contact
};

enum class Status : int {
    Ok = KALM_OK,
    InvalidInput = KALM_INVALID_INPUT,
    Overflow = KALM_OVERFLOW,
    DivisionByZero = KALM_DIVISION_BY_ZERO,
    InvalidOperation = KALM_INVALID_OPERATION,
};

// The two numbers in which the programs' models differ.
struct Parameters {
    int endDistanceCapRatio;    // the fits see an end distance of at most this many boom diameters
    double intervalToleranceMm; // slack of every out-of-interval test
};

// KALMEN, the English program, caps the end distance at 7 boom diameters and lets a value lie
// 0.01 mm beyond a bound; KALMIR, the Russian one, caps at 5 and takes every bound strictly.
inline constexpr Parameters kalmen{7, 0.01};
inline constexpr Parameters kalmir{5, 0.0};

// One element: frequency in MHz, the rest in mm. The gap is read for Way::Near only.
struct Design {
    Way way = Way::Near;
    float frequencyMHz = 0;
    float elementDiameterMm = 0;
    float boomDiameterMm = 0;
    float endDistanceMm = 0; // from the element to the nearer end of the boom
    float gapMm = 0;
};

struct Interval {
    std::optional<float> lowerMm; // absent: no lower bound
    std::optional<float> upperMm; // absent: no upper bound
    bool outside = false;         // the design's value lies outside
};

struct Intervals {
    Interval elementDiameter;
    Interval boomDiameter;
    Interval endDistance; // a lower bound only
    Interval gap;         // an upper bound only, for Way::Near; no bounds otherwise
    int outsideCount = 0;
};

struct Correction {
    float wavelengthMm = 0;
    float correctionCoefficient = 0; // k; may be negative
    float shorteningFactor = 0;      // K
    float lengtheningMm = 0;         // add to the free-space length; never negative
    float lengtheningFraction = 0;   // of the resonant length K x wavelength / 2
    double lengtheningPercent = 0;
    float endDistanceUsedMm = 0; // after the cap
    bool endDistanceCapped = false;
};

struct Error {
    Status status = Status::Ok;
    std::string_view subject;  // the input refused, or the quantity that faulted
    std::string_view expected; // for an invalid input: what was expected
    int faultCode = 0;         // the programs' error number of a fault (5, 6, 11)
    int faultLocation = 0;     // and its location

    // "frequency: not a valid input; expected a finite number above 0", or
    // "wavelength: arithmetic overflow".
    std::string message() const {
        std::string text(subject);
        text += ": ";
        text += kalm_status_message(static_cast<kalm_status>(status));
        if (!expected.empty()) {
            text += "; expected ";
            text += expected;
        }
        return text;
    }
};

template <class T>
class Result {
public:
    Result(T value) : value_(std::move(value)) {}     // NOLINT: implicit by design
    Result(Error error) : error_(std::move(error)) {} // NOLINT: implicit by design
    explicit operator bool() const { return value_.has_value(); }
    const T& operator*() const { return *value_; }
    const T* operator->() const { return &*value_; }
    const T& value() const { return *value_; }
    const Error& error() const { return error_; }

private:
    std::optional<T> value_;
    Error error_;
};

namespace detail {

inline kalm_design toC(const Design& d) {
    return {static_cast<int>(d.way), d.frequencyMHz,  d.elementDiameterMm,
            d.boomDiameterMm,        d.endDistanceMm, d.gapMm};
}

inline kalm_parameters toC(const Parameters& p) {
    return {p.endDistanceCapRatio, p.intervalToleranceMm};
}

inline Error fromC(const kalm_error& e) {
    return {static_cast<Status>(e.status), e.subject != nullptr ? e.subject : "",
            e.expected != nullptr ? e.expected : "", e.fault_code, e.fault_location};
}

inline Interval fromC(const kalm_interval& i) {
    Interval interval;
    if (i.has_lower != 0) {
        interval.lowerMm = i.lower_mm;
    }
    if (i.has_upper != 0) {
        interval.upperMm = i.upper_mm;
    }
    interval.outside = i.outside != 0;
    return interval;
}

} // namespace detail

// The recommended interval of each dimension, and which of the design's values lie outside.
inline Result<Intervals> check(const Design& design, const Parameters& parameters) {
    const kalm_design d = detail::toC(design);
    const kalm_parameters p = detail::toC(parameters);
    kalm_intervals out{};
    kalm_error error{};
    if (kalm_check(&d, &p, &out, &error) != KALM_OK) {
        return detail::fromC(error);
    }
    return Intervals{detail::fromC(out.element_diameter), detail::fromC(out.boom_diameter),
                     detail::fromC(out.end_distance), detail::fromC(out.gap), out.outside_count};
}

// The lengthening of the design's element.
inline Result<Correction> correct(const Design& design, const Parameters& parameters) {
    const kalm_design d = detail::toC(design);
    const kalm_parameters p = detail::toC(parameters);
    kalm_correction out{};
    kalm_error error{};
    if (kalm_correct(&d, &p, &out, &error) != KALM_OK) {
        return detail::fromC(error);
    }
    return Correction{out.wavelength_mm,        out.correction_coefficient,
                      out.shortening_factor,    out.lengthening_mm,
                      out.lengthening_fraction, out.lengthening_percent,
                      out.end_distance_used_mm, out.end_distance_capped != 0};
}

// A typed number as the programs store it; the whole text must be the number.
inline Result<float> parseQuantity(std::string_view text) {
    float value = 0;
    kalm_error error{};
    if (kalm_parse_quantity(text.data(), text.size(), &value, &error) != KALM_OK) {
        return detail::fromC(error);
    }
    return value;
}

inline std::string_view version() {
    return kalm_version();
}

} // namespace kalm
