#pragma once
// kalm plot: the lengthening of the three ways against one input, as a picture or as CSV.

#include <CLI/CLI.hpp>

#include <string>

namespace kalm::cli {

struct PlotArguments {
    std::string x;
    std::string frequency;
    std::string elementDiameter;
    std::string boomDiameter;
    std::string endDistance;
    std::string gap;
    std::string edition = "kalmen";
    std::string from;
    std::string to;
    int samples = 1000;
    std::string output;
    std::string format = "picture";
};

CLI::App* addPlotCommand(CLI::App& app, PlotArguments& arguments);
int runPlotCommand(const PlotArguments& arguments);

} // namespace kalm::cli
