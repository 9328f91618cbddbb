/*
 * Computes one row of the cut list from one element's design, and places an element on a boom.
 * computeRow asks kalm for the intervals first and the correction second, returns the first error
 * it meets, and derives the cut lengths only when both succeed. Nothing here keeps state between
 * calls. Lengths are worked out in long double and rounded to float when stored.
 */
#include "antenna/cut_list.h"

#include "antenna/translation.h"

#include <algorithm>
#include <array>

namespace kalm::antenna {

namespace {

struct WayWord {
    kalm::Way way;
    std::string_view word;
};

constexpr std::array<WayWord, 3> wayWords{{
    {kalm::Way::Near, "near"},
    {kalm::Way::Insulated, "insulated"},
    {kalm::Way::Bonded, "bonded"},
}};

// namesOf indexes this table with the numeric value of Dimension, so the rows must stand in the
// enum's order: a misplaced row would give another input's words without an error.
constexpr std::array<DimensionNames, 4> dimensionNames{{
    {trNoop("element diameter"), "element_diameter"},
    {trNoop("boom diameter"), "boom_diameter"},
    {trNoop("end distance"), "end_distance"},
    {trNoop("gap"), "gap"},
}};

// The words are ASCII, and kalm keeps the C locale, in which only A to Z have other cases.
char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameWord(std::string_view a, std::string_view b) {
    // Both ends are passed, so lengths must match too: "near" does not equal "nearer".
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

std::vector<Dimension> outsideOf(const kalm::Intervals& intervals) {
    std::vector<Dimension> outside;
    const std::array<std::pair<Dimension, const kalm::Interval*>, 4> all{{
        {Dimension::ElementDiameter, &intervals.elementDiameter},
        {Dimension::BoomDiameter, &intervals.boomDiameter},
        {Dimension::EndDistance, &intervals.endDistance},
        {Dimension::Gap, &intervals.gap},
    }};
    for (const auto& [dimension, interval] : all) {
        if (interval->outside) {
            outside.push_back(dimension);
        }
    }
    return outside;
}

} // namespace

DimensionNames namesOf(Dimension dimension) {
    return dimensionNames.at(static_cast<std::size_t>(dimension));
}

std::string_view wordOf(kalm::Way way) {
    for (const WayWord& entry : wayWords) {
        if (entry.way == way) {
            return entry.word;
        }
    }
    return "unknown";
}

std::optional<kalm::Way> wayFromWord(std::string_view word) {
    for (const WayWord& entry : wayWords) {
        if (sameWord(word, entry.word)) {
            return entry.way;
        }
    }
    return std::nullopt;
}

kalm::Result<CutListRow> computeRow(const ElementDesign& element, const kalm::Parameters& model) {
    const auto intervals = kalm::check(element.design, model);
    if (!intervals) {
        return intervals.error();
    }
    const auto correction = kalm::correct(element.design, model);
    if (!correction) {
        return correction.error();
    }
    // The initialisers go by the order of CutListRow's members; the 0 and the empty optionals hold
    // the places of the cut lengths set below.
    CutListRow row{element,     *intervals, *correction, 0, std::nullopt, outsideOf(*intervals),
                   std::nullopt};
    // The sum in extended precision, stored once, as every named quantity is.
    const long double cut = static_cast<long double>(element.freeSpaceLengthMm) +
                            static_cast<long double>(correction->lengtheningMm);
    row.cutLengthMm = static_cast<float>(cut);
    if (element.split) {
        // Works from the unrounded sum, not from cutLengthMm. A cut of 1006 mm with a centre gap
        // of 10 gives halves of 498.
        row.halfCutLengthMm =
            static_cast<float>((cut - static_cast<long double>(element.centerGapMm)) / 2);
    }
    if (!element.sections.empty()) {
        // The sections run from the boom outwards, so the last is the tip. With a lengthening of 6
        // mm, a 300 mm tip is cut at 303.
        row.tipCutLengthMm =
            static_cast<float>(static_cast<long double>(element.sections.back().lengthMm) +
                               static_cast<long double>(correction->lengtheningMm) / 2);
    }
    return row;
}

std::string errorText(const kalm::Error& error) {
    if (error.status == kalm::Status::InvalidInput) {
        return error.message();
    }
    // The cast relies on kalm::Status and the C enum kalm_status having the same values.
    return std::string(kalm_status_message(static_cast<kalm_status>(error.status))) + " in the " +
           std::string(error.subject) + " (error " + std::to_string(error.faultCode) + " at " +
           std::to_string(error.faultLocation) + ")";
}

BoomPlace placeByPosition(float positionMm, float elementDiameterMm, float boomLengthMm) {
    const auto toFront = static_cast<float>(static_cast<long double>(boomLengthMm) -
                                            static_cast<long double>(positionMm) -
                                            static_cast<long double>(elementDiameterMm));
    // On a 1000 mm boom, a 10 mm element at 950 has 40 mm left in front, so its end distance is
    // 40; at 100 the rear is nearer and it is 100.
    return {positionMm, std::min(positionMm, toFront)};
}

BoomPlace placeByCenter(float centerMm, float elementDiameterMm, float boomLengthMm) {
    // From the axis to the rear surface: an axis at 955 with a diameter of 10 gives position 950.
    const auto position = static_cast<float>(static_cast<long double>(centerMm) -
                                             static_cast<long double>(elementDiameterMm) / 2);
    return placeByPosition(position, elementDiameterMm, boomLengthMm);
}

} // namespace kalm::antenna
