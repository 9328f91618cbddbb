#pragma once
// kalm cutlist: the cut list of a whole antenna from its design file.

#include "antenna/writers.h"
#include "cli/design_options.h"

#include <CLI/CLI.hpp>

#include <string>

namespace kalm::cli {

struct CutListArguments {
    std::string design; // the design file; "-" reads stdin
    std::string output; // empty: stdout
    antenna::OutputFormat format = antenna::OutputFormat::Table;
    DesignOptions defaults; // for every element whose row leaves them out
    std::string plot;       // the antenna drawn to scale into this picture; empty: none
};

CLI::App* addCutListCommand(CLI::App& app, CutListArguments& arguments);
int runCutListCommand(const CutListArguments& arguments);

} // namespace kalm::cli
