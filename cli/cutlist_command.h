#pragma once
// kalm cutlist: the cut list of a whole antenna from its design file.

#include <CLI/CLI.hpp>

#include <string>

namespace kalm::cli {

struct CutListArguments {
    std::string design; // the design file; "-" reads stdin
    std::string output; // empty: stdout
    std::string format = "table";
    std::string frequency;
    std::string boomDiameter;
    std::string boomLength;
    std::string way;
    std::string elementDiameter;
    std::string gap;
    std::string edition = "kalmen";
    std::string units = "mm";
    bool strict = false;
    std::string plot; // the antenna drawn to scale into this picture; empty: none
};

CLI::App* addCutListCommand(CLI::App& app, CutListArguments& arguments);
int runCutListCommand(const CutListArguments& arguments);

} // namespace kalm::cli
