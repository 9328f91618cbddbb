#pragma once
// kalm cutlist: the cut list of a whole antenna from its design file.

#include "antenna/design_files.h"
#include "antenna/writers.h"
#include "cli/design_options.h"

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <vector>

namespace kalm::cli {

struct CutListArguments {
    std::string design; // the design file; "-" reads stdin
    std::string output; // empty: stdout
    antenna::OutputFormat format = antenna::OutputFormat::Table;
    DesignOptions defaults;           // for every element whose row leaves them out
    std::string plot;                 // the antenna drawn to scale into this picture; empty: none
    std::string encoding;             // the design file's; empty: UTF-8
    std::optional<char> delimiter;    // the CSV form's; absent: the design's
    std::optional<bool> decimalComma; // the CSV form's; absent: the design's
    std::vector<std::string> split;   // the elements cut as two halves
    int fraction = 0;                 // inches in the table as 16ths, 32nds or 64ths
    std::optional<antenna::DesignFormat> from; // else by the design's extension, else CSV
    std::string overhang; // "R[,F]": the boom beyond the rear and front elements' axes
};

CLI::App* addCutListCommand(CLI::App& app, CutListArguments& arguments);
int runCutListCommand(const CutListArguments& arguments);

} // namespace kalm::cli
