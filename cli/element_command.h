#pragma once
// kalm element: the correction of one element, as text, CSV or JSON.

#include "antenna/writers.h"
#include "cli/design_options.h"

#include <CLI/CLI.hpp>

namespace kalm::cli {

struct ElementArguments {
    DesignOptions design;
    antenna::OutputFormat format = antenna::OutputFormat::Text;
};

CLI::App* addElementCommand(CLI::App& app, ElementArguments& arguments);
int runElementCommand(const ElementArguments& arguments);

} // namespace kalm::cli
