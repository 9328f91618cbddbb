#pragma once
// kalm cutlist: the cut list of a whole antenna from its design file.

#include "antenna/design_files.h"
#include "antenna/writers.h"
#include "cli/design_options.h"

#include <CLI/CLI.hpp>

#include <optional>
#include <string>

namespace kalm::cli {

struct CutListArguments {
    std::string design; // the design file; "-" reads stdin
    std::string output; // empty: stdout
    antenna::OutputFormat format = antenna::OutputFormat::Table;
    DesignOptions defaults; // for every element whose row leaves them out
    std::string plot;       // the antenna drawn to scale into this picture; empty: none
    std::optional<antenna::DesignFormat> from; // else by the design's extension, else CSV
    std::string overhang; // "R[,F]": the boom beyond the rear and front elements' axes
};

CLI::App* addCutListCommand(CLI::App& app, CutListArguments& arguments);
int runCutListCommand(const CutListArguments& arguments);

} // namespace kalm::cli
