/*
 * Translates a model fault location into a short phrase for the quantity being computed. A
 * constant table pairs locations with phrases and faultSubject scans it, so a new location needs a
 * row of its own to get more than the general answer. Several locations can share a phrase, as the
 * four for the boom diameter minimum do, so the phrase alone does not identify the statement.
 */
#include "model/fault_subjects.h"

#include "model/correction.h"

#include <array>
#include <utility>

namespace kalm {

namespace {

// clang-format off
constexpr std::array<std::pair<FaultLocation, std::string_view>, 41> subjects{{
    {LOC_MODEL_WAVELENGTH, "wavelength"},
    {LOC_MODEL_ELEMENT_DIAMETER_MIN, "element diameter minimum"},
    {LOC_MODEL_ELEMENT_DIAMETER_MAX, "element diameter maximum"},
    {LOC_MODEL_BOOM_MIN_BY_ELEMENT, "boom diameter minimum"},
    {LOC_MODEL_BOOM_MIN_BY_WAVELENGTH, "boom diameter minimum"},
    {LOC_MODEL_BOOM_MIN_CHOICE, "boom diameter minimum"},
    {LOC_MODEL_BOOM_MIN, "boom diameter minimum"},
    {LOC_MODEL_BOOM_MAX_BY_ELEMENT, "boom diameter maximum"},
    {LOC_MODEL_BOOM_MAX_BY_WAVELENGTH, "boom diameter maximum"},
    {LOC_MODEL_BOOM_MAX_CHOICE, "boom diameter maximum"},
    {LOC_MODEL_BOOM_MAX, "boom diameter maximum"},
    {LOC_MODEL_END_MIN_BY_BOOM, "end distance minimum"},
    {LOC_MODEL_END_MIN_BY_WAVELENGTH, "end distance minimum"},
    {LOC_MODEL_END_MIN_CHOICE, "end distance minimum"},
    {LOC_MODEL_END_MIN, "end distance minimum"},
    {LOC_MODEL_GAP_MAX_BY_BOOM, "gap maximum"},
    {LOC_MODEL_GAP_MAX_BY_WAVELENGTH, "gap maximum"},
    {LOC_MODEL_GAP_MAX_CHOICE, "gap maximum"},
    {LOC_MODEL_GAP_MAX, "gap maximum"},
    {LOC_MODEL_CORRECTION_WAVELENGTH, "wavelength"},
    {LOC_MODEL_ELEMENT_PER_WAVELENGTH, "ratio d/L"},
    {LOC_MODEL_BOOM_PER_WAVELENGTH, "ratio D/L"},
    {LOC_MODEL_WAVELENGTH_PER_ELEMENT, "ratio L/d"},
    {LOC_MODEL_END_PER_WAVELENGTH, "ratio A/L"},
    {LOC_MODEL_GAP_PER_BOOM, "ratio s/D"},
    {LOC_MODEL_GAP_PER_WAVELENGTH, "ratio s/L"},
    {LOC_MODEL_ELEMENT_PER_BOOM, "ratio d/D"},
    {LOC_MODEL_END_PER_BOOM, "ratio A/D"},
    {LOC_MODEL_CAP_TEST, "end distance cap"},
    {LOC_MODEL_CAPPED_END_DISTANCE, "capped end distance"},
    {LOC_MODEL_CORRECTION_COEFFICIENT, "correction coefficient k"},
    {LOC_MODEL_SHORTENING_FACTOR, "shortening factor K"},
    {LOC_MODEL_LENGTHENING, "lengthening"},
    {LOC_MODEL_LENGTHENING_CLAMP, "lengthening"},
    {LOC_MODEL_LENGTHENING_FRACTION, "lengthening fraction"},
    {LOC_MODEL_LENGTHENING_PERCENT, "lengthening percent"},
    {LOC_MODEL_ELEMENT_DIAMETER_TEST, "element diameter interval test"},
    {LOC_MODEL_BOOM_DIAMETER_TEST, "boom diameter interval test"},
    {LOC_MODEL_END_DISTANCE_TEST, "end distance interval test"},
    {LOC_MODEL_GAP_TEST, "gap interval test"},
    {LOC_MODEL_PARSED_QUANTITY, "text"},
}};
// clang-format on

} // namespace

// The view refers to a string literal, so it stays valid for the whole run and the caller has
// nothing to free.
std::string_view faultSubject(FaultLocation location) {
    // The first match wins, so a second row for the same location would never be seen. The table's
    // length is written out: a row too many fails to compile, but a removed row leaves location 0
    // with an empty phrase unless the count is lowered too.
    for (const auto& [at, subject] : subjects) {
        if (at == location) {
            return subject;
        }
    }
    return "model";
}

} // namespace kalm
