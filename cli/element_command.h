#pragma once
// kalm element: the correction of one element, as text, CSV or JSON.

#include <CLI/CLI.hpp>

#include <string>

namespace kalm::cli {

struct ElementArguments {
    std::string way;
    std::string frequency;
    std::string elementDiameter;
    std::string boomDiameter;
    std::string endDistance;
    std::string gap;
    std::string edition = "kalmen";
    std::string format = "text";
    std::string units = "mm";
    bool strict = false;
};

CLI::App* addElementCommand(CLI::App& app, ElementArguments& arguments);
int runElementCommand(const ElementArguments& arguments);

} // namespace kalm::cli
