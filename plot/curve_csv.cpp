#include "plot/curve_csv.h"

#include <array>
#include <charconv>

namespace kalm::plot {
namespace {

template <class T>
std::string shortest(T value) {
    std::array<char, 64> text{};
    const auto end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
    return {text.data(), end};
}

} // namespace

std::string shortestText(float value) {
    return shortest(value);
}

std::string shortestText(double value) {
    return shortest(value);
}

void writeCurveCsv(std::ostream& out, const Curves& curves) {
    out << infoOf(curves.request.x).csvColumn;
    for (const Way way : curves.ways) {
        out << ',' << wayName(way) << "_mm," << wayName(way) << "_percent";
    }
    out << '\n';
    for (const Sample& sample : curves.samples) {
        out << shortestText(sample.x);
        for (std::size_t i = 0; i < curves.ways.size(); ++i) {
            const auto& correction = sample.ways[i].correction;
            out << ',';
            if (correction) {
                out << shortestText(correction->lengtheningMm) << ','
                    << shortestText(correction->lengtheningPercent);
            } else {
                out << ',';
            }
        }
        out << '\n';
    }
}

} // namespace kalm::plot
