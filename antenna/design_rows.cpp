/*
 * Turns an antenna design, either a CSV cut list or a modelling program's file, into computed rows
 * and a list of problems. CSV input is passed straight to readCutList, which streams its rows.
 * Other formats are parsed whole, placed on the boom, joined with the options all elements share,
 * and then computed element by element. Those rows are held back until every element has passed,
 * so the caller gets either all of them or none. A failure before the element loop ends the run
 * with that single problem, while failures inside the loop are collected.
 */
#include "antenna/design_rows.h"
#include "antenna/translation.h"

#include <fmt/format.h>

#include <cmath>

namespace kalm::antenna {
namespace {

// Column 0 because a problem here concerns a whole row, or the whole file when line is 0 too. The
// fault flag stays false: these are input problems, not arithmetic ones.
InputProblem problemOf(const std::string& fileName, long line, std::string message) {
    return InputProblem{fileName, line, 0, std::move(message), false};
}

// The one frequency of every element: --freq, else the file's own.
Outcome<float, InputProblem> frequencyOf(const ImportedDesign& design,
                                         const DesignDefaults& defaults,
                                         const std::string& fileName) {
    // Tested first, so --freq also settles a file that sweeps a range or gives no frequency at
    // all.
    if (defaults.frequencyMHz) {
        return *defaults.frequencyMHz;
    }
    if (design.sweep) {
        return failure(problemOf(fileName, 0,
                                 tr("the file sweeps a range of frequencies, none of them the "
                                    "design's (expected --freq MHZ, the design frequency)")));
    }
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (!(design.frequencyMHz > 0)) {
        return failure(problemOf(fileName, 0,
                                 tr("the file gives no frequency (expected --freq MHZ, the design "
                                    "frequency)")));
    }
    return design.frequencyMHz;
}

// What the options must give, since a modelling program's file does not: the mounting way, a
// near element's gap, and the boom diameter unless a boom wire gives it.
Outcome<kalm::Design, InputProblem> commonDesign(const ImportedDesign& design,
                                                 const PlacedDesign& placed,
                                                 const DesignDefaults& defaults,
                                                 const std::string& fileName) {
    // Filled only with what all elements share; elementDesign later adds each element's diameter
    // and end distance to a copy. The checks run in order and the first one to fail is the only
    // one reported.
    kalm::Design common;
    if (!defaults.way) {
        return failure(problemOf(fileName, 0,
                                 tr("a design file does not say how its elements are mounted "
                                    "(expected --way near, insulated or bonded)")));
    }
    common.way = *defaults.way;
    // The gap is required and copied for this way alone; with another way a given --gap is not
    // used here.
    if (common.way == kalm::Way::Near) {
        if (!defaults.gapMm) {
            return failure(problemOf(fileName, 0,
                                     tr("a design file does not give the gap of elements near the "
                                        "boom (expected --gap)")));
        }
        common.gapMm = *defaults.gapMm;
    }
    if (!placed.boomDiameterMm) {
        // Points at the boom wire's own line if the file has one, else at the whole file.
        return failure(problemOf(fileName, design.boom ? design.boom->line : 0,
                                 tr("the design gives no boom diameter (expected --boom)")));
    }
    common.boomDiameterMm = *placed.boomDiameterMm;
    auto frequency = frequencyOf(design, defaults, fileName);
    if (!frequency) {
        return failure(frequency.error());
    }
    common.frequencyMHz = *frequency;
    return common;
}

ElementDesign elementDesign(const ImportedElement& element, const PlacedElement& place,
                            const kalm::Design& common, const DesignDefaults& defaults) {
    ElementDesign design;
    design.name = element.name;
    design.freeSpaceLengthMm = element.lengthMm;
    design.design = common;
    design.design.elementDiameterMm = defaults.elementDiameterMm.value_or(element.diameterMm);
    design.design.endDistanceMm = place.endDistanceMm;
    design.positionMm = static_cast<float>(static_cast<long double>(place.centerMm) -
                                           static_cast<long double>(element.diameterMm) / 2);
    // A list of fewer than two sections is not passed on; the length and diameter set above then
    // describe the element alone.
    if (element.sections.size() >= 2) {
        design.sections = element.sections;
    }
    return design;
}

// A file's coordinates may be finite yet give a span or a place beyond a float's range.
bool finite(const ElementDesign& element) {
    const kalm::Design& d = element.design;
    // An element without a position counts as finite, since 0 stands in for the missing value.
    return std::isfinite(element.freeSpaceLengthMm) && std::isfinite(d.elementDiameterMm) &&
           std::isfinite(d.endDistanceMm) && std::isfinite(element.positionMm.value_or(0));
}

DesignRows importedRows(std::FILE* in, const std::string& fileName, const DesignSource& source,
                        const DesignReading& reading,
                        const std::function<void(const CutListRow&)>& onRow) {
    DesignRows rows;
    const DesignDefaults& defaults = reading.defaults;
    // Refused before anything is read from the file, as the option conflicts with the way these
    // elements are placed.
    if (defaults.boomLengthMm) {
        rows.problems.push_back(problemOf(
            fileName, 0,
            tr("--boom-length cannot place a design file's elements on the boom (expected "
               "--overhang R[,F], how far the boom reaches beyond the rear and the front element's "
               "axis)")));
        return rows;
    }
    auto design = readDesignFile(in, source.format, fileName);
    if (!design) {
        rows.problems.push_back(design.error());
        return rows;
    }
    rows.notes = design->notes;
    // The note appears only if the assumed frequency is really used; with --freq given it would
    // mislead.
    if (design->frequencyDefaulted && !defaults.frequencyMHz) {
        rows.notes.push_back(
            fmt::format(fmt::runtime(tr("the deck has no FR card: its frequency is NEC's {} MHz")),
                        shortestText(design->frequencyMHz)));
    }
    const auto placed = placeOnBoom(*design, source.overhang, defaults.boomDiameterMm, fileName);
    if (!placed) {
        rows.problems.push_back(placed.error());
        return rows;
    }
    // Set before the remaining checks, so the boom length is returned even if a later step fails.
    rows.boomLengthMm = placed->boomLengthMm;
    const auto common = commonDesign(*design, *placed, defaults, fileName);
    if (!common) {
        rows.problems.push_back(common.error());
        return rows;
    }
    // Rows wait here because a later element may still fail. Memory therefore grows with the
    // number of elements, unlike the CSV path.
    std::vector<CutListRow> computed;
    computed.reserve(design->elements.size());
    // Ends early once maxProblems are collected: with a limit of 20 and 25 bad elements, the last
    // 5 are not examined. The index also pairs each element with its place, so both lists must
    // keep the same order.
    for (std::size_t i = 0;
         i < design->elements.size() && rows.problems.size() < reading.maxProblems; ++i) {
        const ImportedElement& element = design->elements[i];
        const ElementDesign wanted = elementDesign(element, placed->elements[i], *common, defaults);
        // Checked before computeRow so that an infinite or NaN value gets a message naming the
        // element and its line. The loop then goes on, to report further bad elements in the same
        // run.
        if (!finite(wanted)) {
            rows.problems.push_back(problemOf(
                fileName, element.line,
                fmt::format(
                    fmt::runtime(tr("element {}: its length, diameter or place is too large "
                                    "(expected lengths below 3.4E+38 mm)")),
                    element.name)));
            continue;
        }
        const auto row = computeRow(wanted, reading.model);
        if (!row) {
            const kalm::Error& error = row.error();
            // Any status but InvalidInput marks the problem as an arithmetic fault, so the caller
            // can tell it from a bad design.
            rows.problems.push_back(
                {fileName, element.line, 0,
                 fmt::format(fmt::runtime(tr("element {}: {}")), element.name, errorText(error)),
                 error.status != kalm::Status::InvalidInput});
        } else if (rows.problems.empty()) {
            // After the first problem, later elements are still computed, but only to find their
            // errors; their rows are dropped.
            computed.push_back(*row);
        }
    }
    if (rows.problems.empty()) {
        for (const CutListRow& row : computed) {
            onRow(row);
        }
    }
    return rows;
}

} // namespace

// The caller must check the problems even after receiving rows: a CSV may hand on good rows before
// a bad one turns up. onLayout is called for CSV only, as the other formats have no header row.
DesignRows readDesignRows(std::FILE* in, const std::string& fileName, const DesignSource& source,
                          const DesignReading& reading,
                          const std::function<void(const CutListRow&)>& onRow,
                          const std::function<void(const DesignLayout&)>& onLayout) {
    if (source.format != DesignFormat::Csv) {
        return importedRows(in, fileName, source, reading, onRow);
    }
    DesignRows rows;
    rows.problems = readCutList(in, fileName, reading, onRow, onLayout);
    rows.boomLengthMm = reading.defaults.boomLengthMm;
    return rows;
}

} // namespace kalm::antenna
