#pragma once
// The inputs a curve can be drawn against, as a table: how each is named on the command line,
// in a picture and in a CSV header, and where it lives in a design.

#include "antenna/translation.h"
#include "kalm/kalm.hpp"

#include <array>
#include <optional>
#include <string_view>

namespace kalm::plot {

enum class Quantity { Boom, End, Frequency, Element, Gap };

struct QuantityInfo {
    Quantity quantity;
    std::string_view option;    // the value of --x
    const char* name;           // on the x axis and in the title (translated where drawn)
    std::string_view symbol;    // in the title's list of fixed inputs
    const char* unit;           // "mm" or "MHz" (translated where drawn)
    std::string_view csvColumn; // the CSV header of the x column
};

inline constexpr std::array<QuantityInfo, 5> quantities{{
    {Quantity::Boom, "boom", antenna::trNoop("boom diameter D"), "D", antenna::trNoop("mm"),
     "boom_mm"},
    {Quantity::End, "end", antenna::trNoop("end distance A"), "A", antenna::trNoop("mm"), "end_mm"},
    {Quantity::Frequency, "freq", antenna::trNoop("frequency F"), "F", antenna::trNoop("MHz"),
     "frequency_mhz"},
    {Quantity::Element, "element", antenna::trNoop("element diameter d"), "d",
     antenna::trNoop("mm"), "element_mm"},
    {Quantity::Gap, "gap", antenna::trNoop("gap s"), "s", antenna::trNoop("mm"), "gap_mm"},
}};

constexpr const QuantityInfo& infoOf(Quantity quantity) {
    for (const QuantityInfo& info : quantities) {
        if (info.quantity == quantity) {
            return info;
        }
    }
    return quantities[0];
}

constexpr std::optional<Quantity> quantityNamed(std::string_view option) {
    for (const QuantityInfo& info : quantities) {
        if (info.option == option) {
            return info.quantity;
        }
    }
    return std::nullopt;
}

constexpr float& valueIn(Design& design, Quantity quantity) {
    switch (quantity) {
    case Quantity::Boom:
        return design.boomDiameterMm;
    case Quantity::End:
        return design.endDistanceMm;
    case Quantity::Frequency:
        return design.frequencyMHz;
    case Quantity::Element:
        return design.elementDiameterMm;
    case Quantity::Gap:
        break;
    }
    return design.gapMm;
}

static_assert(quantityNamed("freq") == Quantity::Frequency);
static_assert(infoOf(Quantity::Gap).csvColumn == "gap_mm");

} // namespace kalm::plot
