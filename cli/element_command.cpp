/*
 * Computes and prints the correction of a single element described wholly on the command line.
 * addElementCommand binds the options to an ElementArguments, and after a successful parse
 * runElementCommand checks them through readElement, computes one row, formats it and writes it to
 * stdout. Each stage that fails puts its message on stderr and ends the run with its own exit
 * status, so a report is written only for an element that was computed.
 */
#include "cli/element_command.h"

#include "antenna/cut_list.h"
#include "antenna/translation.h"
#include "cli/kalm_cli.h"
#include "cli/option_values.h"
#include "cli/problem.h"

#include <fmt/format.h>

#include <array>
#include <cstdio>

namespace kalm::cli {

namespace {

// The words --format accepts here, also used backwards to find the word shown as its default.
// OutputFormat::Table is left out, so this command refuses it.
constexpr std::array<Choice<antenna::OutputFormat>, 3> formats{{
    {"text", antenna::OutputFormat::Text},
    {"json", antenna::OutputFormat::Json},
    {"csv", antenna::OutputFormat::Csv},
}};

// The element the options describe; every option is required, the gap for the near way only.
antenna::Outcome<antenna::ElementDesign, Problems> readElement(const DesignOptions& options) {
    const antenna::LengthUnit unit = options.units;
    // Dereferenced without a test because --way is marked required: a command line without it
    // fails in the parse and never gets here. Making the option optional would need a check at
    // this point.
    const kalm::Way way = *options.way;
    Problems problems;
    antenna::ElementDesign element;
    kalm::Design& design = element.design;
    design.way = way;
    // On failure take records the reason and returns a zero value, so the remaining options are
    // still checked. With a bad --freq and a bad --boom, both messages are gathered in one run.
    // The placeholder zeros never leave the function, since any problem makes it fail below.
    design.frequencyMHz = problems.take(numberOption(frequencyOption, options.frequency, unit));
    design.elementDiameterMm =
        problems.take(numberOption(elementOption, options.elementDiameter, unit));
    design.boomDiameterMm = problems.take(numberOption(boomOption, options.boomDiameter, unit));
    design.endDistanceMm = problems.take(numberOption(endOption, options.endDistance, unit));
    // The parser cannot express that --gap depends on --way, so it is settled here. Way::Near
    // without a gap is a problem, and so is Way::Bonded with --gap 5; Way::Bonded without a gap
    // passes and leaves gapMm at its initial value.
    if (way == kalm::Way::Near) {
        if (options.gap.empty()) {
            problems.add(
                antenna::tr("--gap is required for --way near (expected the space between element "
                            "and boom, 0 or more)"));
        } else {
            design.gapMm = problems.take(numberOption(gapOption, options.gap, unit));
        }
    } else if (!options.gap.empty()) {
        problems.add(fmt::format(
            fmt::runtime(antenna::tr("--gap is refused for --way {}: only an element near the boom "
                                     "has a gap (expected no --gap)")),
            antenna::wordOf(way)));
    }
    if (!problems.empty()) {
        return antenna::failure(std::move(problems));
    }
    return element;
}

} // namespace

// `arguments` is filled during the parse through references, so it must live until then.
CLI::App* addElementCommand(CLI::App& app, ElementArguments& arguments) {
    CLI::App* command = app.add_subcommand(
        "element", antenna::tr("The lengthening of one element, with the interval of each input"));
    DesignOptions& design = arguments.design;
    addDesignOptions(
        *command, design,
        {{DesignOption::Way, antenna::tr("How the element is mounted"), Need::Required},
         {DesignOption::Frequency, antenna::tr("Frequency in MHz"), Need::Required},
         {DesignOption::Element, antenna::tr("Element diameter"), Need::Required},
         {DesignOption::Boom, antenna::tr("Boom diameter"), Need::Required},
         {DesignOption::End, antenna::tr("Distance from the element to the nearer end of the boom"),
          Need::Required},
         {DesignOption::Gap,
          antenna::tr("Space between element and boom: required for near, refused otherwise")},
         {DesignOption::Edition, {}}});
    takeChoices(command->add_option("--format", arguments.format, antenna::tr("Output form")),
                formats, WordCase::Exact)
        ->default_str(std::string(wordOf(formats, arguments.format)));
    // A second call, because the help follows the order of registration: this places --units and
    // --strict after --format.
    addDesignOptions(*command, design, {{DesignOption::Units, {}}, {DesignOption::Strict, {}}});
    return command;
}

int runElementCommand(const ElementArguments& arguments) {
    const auto element = readElement(arguments.design);
    if (!element) {
        element.error().report();
        return exitBadInput;
    }
    const antenna::EditionChoice edition = editionOf(arguments.design.edition);
    const auto row = antenna::computeRow(*element, edition.model);
    if (!row) {
        reportOptionProblem(antenna::errorText(row.error()));
        // InvalidInput means the given numbers were refused, so it ends like any other bad option.
        // Every other status counts as an arithmetic fault.
        return row.error().status == kalm::Status::InvalidInput ? exitBadInput : exitFault;
    }
    const antenna::Presentation shown{*edition.edition, edition.name, arguments.design.units,
                                      edition.model.endDistanceCapRatio};
    const std::string report = antenna::elementReport(*row, shown, arguments.format);
    // fwrite may only fill the buffer, so a full disk can show up first in fflush. Both are
    // tested, or a lost report could end with a success status.
    if (std::fwrite(report.data(), 1, report.size(), stdout) != report.size() ||
        std::fflush(stdout) != 0) {
        reportOptionProblem(antenna::tr("the output could not be written"));
        return exitBadInput;
    }
    // Reached after the report is written, so --strict changes the status and never the output.
    // With one input outside its interval the result is exitOutside under --strict and
    // exitComputed without it.
    return arguments.design.strict && !row->outside.empty() ? exitOutside : exitComputed;
}

} // namespace kalm::cli
