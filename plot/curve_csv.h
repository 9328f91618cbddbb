#pragma once
// The sampled points as CSV: a header, then one row per x, the x value first, then each way's
// lengthening in mm and in percent; a cell is empty where the model gives no value.

#include "plot/curves.h"

#include <ostream>

namespace kalm::plot {

void writeCurveCsv(std::ostream& out, const Curves& curves);

} // namespace kalm::plot
