#pragma once
// The sampled points as CSV: a header, then one row per x, the x value first, then each way's
// lengthening in mm and in percent; a cell is empty where the model gives no value.

#include "plot/curves.h"

#include <ostream>
#include <string>

namespace kalm::plot {

void writeCurveCsv(std::ostream& out, const Curves& curves);

// The shortest text that reads back as the same value.
std::string shortestText(float value);
std::string shortestText(double value);

} // namespace kalm::plot
