#pragma once
// kalm plot: the lengthening of the three ways against one input, as a picture or as CSV.
// Built without pictures, the command is there only to say so (no_pictures.cpp).

#include "cli/design_options.h"
#include "plot/quantity.h"

#include <CLI/CLI.hpp>

#include <string>

namespace kalm::cli {

enum class PlotFormat { Picture, Csv };

struct PlotArguments {
    plot::Quantity x = plot::Quantity::Boom;
    DesignOptions design;
    std::string from;
    std::string to;
    int samples = 1000;
    std::string output;
    PlotFormat format = PlotFormat::Picture;
};

CLI::App* addPlotCommand(CLI::App& app, PlotArguments& arguments);
int runPlotCommand(const PlotArguments& arguments);

} // namespace kalm::cli
