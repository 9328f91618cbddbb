#pragma once
// kalm plot: the lengthening of the three ways against one input, as a picture or as CSV.
// Built without pictures, the command is there only to say so (no_pictures.cpp).

#include "cli/design_options.h"
#include "cli/paper_locale.h"
#include "plot/quantity.h"

#include <CLI/CLI.hpp>

#include <optional>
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
    std::optional<PaperName> paper; // a PDF's page; absent: the locale's
};

CLI::App* addPlotCommand(CLI::App& app, PlotArguments& arguments);
int runPlotCommand(const PlotArguments& arguments);

} // namespace kalm::cli
