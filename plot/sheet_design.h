#pragma once
// The sheet's description made from a computed cut list: what the sheet needs of each row,
// as the cut list shows it.

#include "antenna/cut_list.h"
#include "antenna/fields.h"
#include "plot/sheet.h"

#include <optional>
#include <string>
#include <vector>

namespace kalm::plot {

// The row's element; its axis is its position plus half its diameter, since a position is
// measured to the element's near surface. Without a position the axis is 0.
SheetElement sheetElementOf(const antenna::CutListRow& row, const antenna::Presentation& shown);

struct SheetHeading {
    std::string title;
    float boomLengthMm = 0;
    std::string kalmVersion;
    std::string date;
};

// The whole sheet but its cutting plan, from rows in any order; the frequency and the boom's
// diameter are the first row's.
Sheet sheetOf(const std::vector<antenna::CutListRow>& rows, const antenna::Presentation& shown,
              const kalm::Parameters& model, SheetHeading heading);

} // namespace kalm::plot
