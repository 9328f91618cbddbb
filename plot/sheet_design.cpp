/*
 * Turns computed cut-list rows into the description that the sheet is drawn from. sheetOf takes
 * over the heading and the model's settings, then sends each row through sheetElementOf, which
 * turns the cut lengths into finished text and keeps the other measures as numbers for the
 * drawings to scale.
 */
#include "plot/sheet_design.h"

#include <algorithm>

namespace kalm::plot {

SheetElement sheetElementOf(const antenna::CutListRow& row, const antenna::Presentation& shown) {
    const kalm::Design& design = row.element.design;
    // The values are matched to SheetElement's fields by position, so the two orders must change
    // together. A position of 100 mm and a diameter of 8 mm give an axis of 104 mm.
    SheetElement element{
        row.element.name,
        design.elementDiameterMm,
        row.element.freeSpaceLengthMm,
        row.correction.lengtheningMm,
        row.correction.lengtheningPercent,
        antenna::shownLength({}, row.cutLengthMm, shown),
        row.halfCutLengthMm
            ? std::optional<std::string>(antenna::shownLength({}, *row.halfCutLengthMm, shown))
            : std::nullopt,
        row.element.positionMm ? *row.element.positionMm + design.elementDiameterMm / 2 : 0,
        row.correction.endDistanceUsedMm,
        row.correction.endDistanceCapped,
        {}};
    for (const kalm::Dimension dimension : row.outside) {
        element.outside.emplace_back(antenna::namesOf(dimension).words);
    }
    return element;
}

Sheet sheetOf(const std::vector<antenna::CutListRow>& rows, const antenna::Presentation& shown,
              const kalm::Parameters& model, SheetHeading heading) {
    Sheet sheet;
    sheet.title = std::move(heading.title);
    sheet.editionName = std::string(shown.editionName);
    sheet.endDistanceCapRatio = model.endDistanceCapRatio;
    sheet.intervalToleranceMm = model.intervalToleranceMm;
    sheet.kalmVersion = std::move(heading.kalmVersion);
    sheet.date = std::move(heading.date);
    for (const antenna::CutListRow& row : rows) {
        sheet.elements.push_back(sheetElementOf(row, shown));
        const std::string way(antenna::wordOf(row.element.design.way));
        // Each way is listed once, in the order of its first row.
        if (std::find(sheet.ways.begin(), sheet.ways.end(), way) == sheet.ways.end()) {
            sheet.ways.push_back(way);
        }
    }
    // Without rows, the frequency and the boom's diameter keep Sheet's defaults.
    if (!rows.empty()) {
        sheet.frequencyMHz = rows.front().element.design.frequencyMHz;
        sheet.boomDiameterMm = rows.front().element.design.boomDiameterMm;
    }
    sheet.boomLengthMm = heading.boomLengthMm;
    return sheet;
}

} // namespace kalm::plot
