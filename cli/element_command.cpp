#include "cli/element_command.h"

#include "antenna/editions.h"
#include "antenna/writers.h"
#include "cli/kalm_cli.h"
#include "cli/option_values.h"
#include "cli/problem.h"

#include <fmt/format.h>

#include <cstdio>

namespace kalm::cli {

namespace {

antenna::OutputFormat formatNamed(const std::string& name) {
    if (name == "json") {
        return antenna::OutputFormat::Json;
    }
    return name == "csv" ? antenna::OutputFormat::Csv : antenna::OutputFormat::Text;
}

bool readNumber(const NumberOption& option, const std::string& text, antenna::LengthUnit unit,
                float& into) {
    const auto value = numberOption(option, text, unit);
    if (!value) {
        reportOptionProblem(value.error());
        return false;
    }
    into = *value;
    return true;
}

} // namespace

CLI::App* addElementCommand(CLI::App& app, ElementArguments& arguments) {
    CLI::App* command = app.add_subcommand(
        "element", "The lengthening of one element, with the interval of each input");
    command->add_option("--way", arguments.way, "How the element is mounted")
        ->required()
        ->check(CLI::IsMember({"near", "insulated", "bonded"}, CLI::ignore_case));
    command->add_option("--freq", arguments.frequency, "Frequency in MHz")
        ->required()
        ->type_name("MHZ");
    command->add_option("--element", arguments.elementDiameter, "Element diameter")
        ->required()
        ->type_name("MM");
    command->add_option("--boom", arguments.boomDiameter, "Boom diameter")
        ->required()
        ->type_name("MM");
    command
        ->add_option("--end", arguments.endDistance,
                     "Distance from the element to the nearer end of the boom")
        ->required()
        ->type_name("MM");
    command
        ->add_option("--gap", arguments.gap,
                     "Space between element and boom: required for near, refused otherwise")
        ->type_name("MM");
    command->add_option("--edition", arguments.edition, "Whose model: cap and tolerance")
        ->check(CLI::IsMember({"kalmen", "kalmir"}))
        ->capture_default_str();
    command->add_option("--format", arguments.format, "Output form")
        ->check(CLI::IsMember({"text", "json", "csv"}))
        ->capture_default_str();
    command->add_option("--units", arguments.units, "Unit of every length in and out")
        ->check(CLI::IsMember({"mm", "in"}))
        ->capture_default_str();
    command->add_flag("--strict", arguments.strict,
                      "Exit with status 1 when an input lies outside its interval");
    return command;
}

int runElementCommand(const ElementArguments& arguments) {
    const auto way = antenna::wayFromWord(arguments.way);
    const auto edition = antenna::editionNamed(arguments.edition);
    if (!way || !edition) {
        reportOptionProblem("--way or --edition: not one of the choices");
        return exitBadInput;
    }
    const antenna::LengthUnit unit =
        arguments.units == "in" ? antenna::LengthUnit::Inch : antenna::LengthUnit::Millimetre;
    antenna::ElementDesign element;
    kalm::Design& design = element.design;
    design.way = *way;
    bool good = readNumber(frequencyOption, arguments.frequency, unit, design.frequencyMHz);
    good = readNumber(elementOption, arguments.elementDiameter, unit, design.elementDiameterMm) &&
           good;
    good = readNumber(boomOption, arguments.boomDiameter, unit, design.boomDiameterMm) && good;
    good = readNumber(endOption, arguments.endDistance, unit, design.endDistanceMm) && good;
    if (*way == kalm::Way::Near) {
        if (arguments.gap.empty()) {
            reportOptionProblem("--gap is required for --way near (expected the space between "
                                "element and boom, 0 or more)");
            good = false;
        } else {
            good = readNumber(gapOption, arguments.gap, unit, design.gapMm) && good;
        }
    } else if (!arguments.gap.empty()) {
        reportOptionProblem(fmt::format("--gap is refused for --way {}: only an element near the "
                                        "boom has a gap (expected no --gap)",
                                        arguments.way));
        good = false;
    }
    if (!good) {
        return exitBadInput;
    }
    const auto row = antenna::computeRow(element, edition->model);
    if (!row) {
        reportOptionProblem(antenna::errorText(row.error()));
        return row.error().status == kalm::Status::InvalidInput ? exitBadInput : exitFault;
    }
    const antenna::Presentation shown{*edition->edition, edition->name, unit,
                                      edition->model.endDistanceCapRatio};
    const std::string report = antenna::elementReport(*row, shown, formatNamed(arguments.format));
    if (std::fwrite(report.data(), 1, report.size(), stdout) != report.size() ||
        std::fflush(stdout) != 0) {
        reportOptionProblem("the output could not be written");
        return exitBadInput;
    }
    return arguments.strict && !row->outside.empty() ? exitOutside : exitComputed;
}

} // namespace kalm::cli
