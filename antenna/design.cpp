/*
 * Names the elements of an imported design by their place relative to the driven one, and measures
 * each element's place from the boom's ends. Both functions count on the elements standing in boom
 * order, rear first. placeOnBoom copies the names into its result and its messages as they stand,
 * so naming has to come before placing.
 */
#include "antenna/design.h"

#include "antenna/cut_list.h"

#include <fmt/format.h>

#include <algorithm>

namespace kalm::antenna {
namespace {

InputProblem problemOf(const std::string& fileName, long line, std::string message) {
    return InputProblem{fileName, line, 0, std::move(message), false};
}

// Both ends are in the elements' axis coordinate, whose zero need not be the rear end of the boom.
struct BoomEnds {
    float rearMm = 0;
    float frontMm = 0;
};

} // namespace

Outcome<PlacedDesign, InputProblem> placeOnBoom(const ImportedDesign& design,
                                                const std::optional<Overhang>& overhang,
                                                std::optional<float> boomDiameterMm,
                                                const std::string& fileName) {
    if (design.elements.empty()) {
        return failure(problemOf(fileName, 0, "the design has no elements"));
    }
    BoomEnds ends;
    if (overhang) {
        // With axes from 0 to 2000 and an overhang of 50,60 the ends are -50 and 2060, so the boom
        // is 2110 mm long and the first axis stands 50 mm from its rear end.
        ends.rearMm = design.elements.front().axisMm - overhang->rearMm;
        ends.frontMm = design.elements.back().axisMm + overhang->frontMm;
    } else if (design.boom) {
        ends.rearMm = design.boom->rearMm;
        ends.frontMm = design.boom->frontMm;
    } else {
        return failure(problemOf(
            fileName, 0,
            "the design has no boom wire, so the boom's ends are unknown: give --overhang R[,F], "
            "how far the boom reaches beyond the rear and the front element's axis"));
    }
    PlacedDesign placed;
    placed.boomLengthMm = ends.frontMm - ends.rearMm;
    placed.boomDiameterMm = boomDiameterMm;
    // The wire's diameter serves even when the overhang sets the ends; a diameter of 0 counts as
    // unknown.
    if (!placed.boomDiameterMm && design.boom && design.boom->diameterMm > 0) {
        placed.boomDiameterMm = design.boom->diameterMm;
    }
    for (const ImportedElement& element : design.elements) {
        const float centerMm = element.axisMm - ends.rearMm;
        // Used only in the message: the distance from the axis, where the end distance runs from
        // the surface, half a diameter less.
        const float nearerMm = std::min(centerMm, ends.frontMm - element.axisMm);
        const float endDistanceMm =
            placeByCenter(centerMm, element.diameterMm, placed.boomLengthMm).endDistanceMm;
        // Written as a negation so that NaN is refused as well. A 10 mm element with an overhang
        // of 5 has an end distance of 0 and fails.
        if (!(endDistanceMm > 0)) {
            const std::string cause =
                overhang ? fmt::format("--overhang leaves element {} without an end distance (its "
                                       "axis is {} mm from the boom's end); give an overhang "
                                       "beyond half its diameter ({} mm)",
                                       element.name, nearerMm, element.diameterMm / 2)
                         : fmt::format("the boom wire ends at or inside element {}, which leaves "
                                       "it without an end distance; give --overhang R[,F], how "
                                       "far the boom reaches beyond the rear and the front "
                                       "element's axis",
                                       element.name);
            // Without an overhang the boom wire is present, as the branch above has returned
            // otherwise, and its line is the one to point at.
            return failure(problemOf(fileName, overhang ? element.line : design.boom->line, cause));
        }
        placed.elements.push_back({element.name, centerMm, endDistanceMm});
    }
    return placed;
}

void nameElements(ImportedDesign& design) {
    auto& elements = design.elements;
    const auto firstDriven = std::find_if(elements.begin(), elements.end(),
                                          [](const ImportedElement& e) { return e.driven; });
    if (firstDriven == elements.end()) {
        for (std::size_t i = 0; i < elements.size(); ++i) {
            elements[i].name = fmt::format("E{}", i + 1);
        }
        design.notes.emplace_back(
            "no element carries a source: the elements are named by their place on the boom, "
            "rear first");
        return;
    }
    const auto driven = static_cast<std::size_t>(firstDriven - elements.begin());
    // Counts down towards the driven element: with five elements and the source on the third, the
    // names are REF2, REF, DE, D1, D2.
    for (std::size_t i = 0; i < driven; ++i) {
        const std::size_t behind = driven - i;
        elements[i].name = behind == 1 ? std::string("REF") : fmt::format("REF{}", behind);
    }
    // Separate counters, so a later source does not use up a director's number: DE, D1, DE2, D2.
    int sources = 0;
    int directors = 0;
    for (std::size_t i = driven; i < elements.size(); ++i) {
        if (elements[i].driven) {
            ++sources;
            elements[i].name = sources == 1 ? std::string("DE") : fmt::format("DE{}", sources);
        } else {
            elements[i].name = fmt::format("D{}", ++directors);
        }
    }
}

} // namespace kalm::antenna
