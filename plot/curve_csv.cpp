/*
 * Writes the curves as comma-separated rows, matching sample.ways[i] to curves.ways[i] so that the
 * cells follow the header's order.
 */
#include "plot/curve_csv.h"

#include "antenna/quantity_text.h"

namespace kalm::plot {
void writeCurveCsv(std::ostream& out, const Curves& curves) {
    out << infoOf(curves.request.x).csvColumn;
    for (const Way way : curves.ways) {
        out << ',' << wayName(way) << "_mm," << wayName(way) << "_percent";
    }
    out << '\n';
    for (const Sample& sample : curves.samples) {
        out << antenna::shortestText(sample.x);
        for (std::size_t i = 0; i < curves.ways.size(); ++i) {
            const auto& correction = sample.ways[i].correction;
            out << ',';
            if (correction) {
                out << antenna::shortestText(correction->lengtheningMm) << ','
                    << antenna::shortestText(correction->lengtheningPercent);
            } else {
                // One comma is already out, so this second one leaves both of the way's cells
                // empty and keeps the later columns in place.
                out << ',';
            }
        }
        out << '\n';
    }
}

} // namespace kalm::plot
