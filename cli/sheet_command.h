#pragma once
// kalm sheet: the workshop sheet of a design, to print and build from. Built without pictures,
// the command is there only to say so (no_pictures.cpp).

#include "cli/design_options.h"
#include "cli/paper_locale.h"
#include "cli/stock_options.h"

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <vector>

namespace kalm::cli {

enum class SheetFormat { Pdf, Svg, Png };

struct SheetArguments {
    std::string design; // the design file; "-" reads stdin
    std::string output;
    std::optional<SheetFormat> format; // absent: by the output's extension
    DesignOptions defaults;
    std::optional<PaperName> paper; // absent: the locale's
    std::string title;              // empty: the design file's name
    int fraction = 0;               // inches as 16ths, 32nds or 64ths; 0: decimals
    bool fullScaleTemplate = false;
    StockOptions stock;
    std::vector<std::string> split; // the elements cut as two halves
};

CLI::App* addSheetCommand(CLI::App& app, SheetArguments& arguments);
int runSheetCommand(const SheetArguments& arguments);

} // namespace kalm::cli
