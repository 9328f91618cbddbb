/*
 * Turns the shared design options and a design path into what a reading command needs, with
 * failures carried as a Stop instead of printed on the spot. designReadingOf converts the option
 * texts into defaults for the rows, openDesign yields the open file with its display name, and
 * readDesignRows runs the reader over both and collects the rows. Nothing reaches stderr until
 * reported writes a Stop's text and hands back its status, which the caller can return as the exit
 * status.
 */
#include "cli/design_input.h"

#include "antenna/translation.h"

#include "cli/kalm_cli.h"
#include "cli/option_values.h"
#include "cli/problem.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kalm::cli {

// Only the text is given, so the status keeps Stop's default, exitBadInput.
Stop refused(const std::string& message) {
    return {optionProblemLine(message)};
}

// Joins the messages in the order they were found. With no problems the text is empty but the
// status is still exitBadInput, so callers must test problems.empty() first.
Stop refused(const Problems& problems) {
    Stop stop;
    for (const std::string& message : problems.messages()) {
        stop.told += refused(message).told;
    }
    return stop;
}

// fputs adds no line end, so every text put into a Stop must already carry its own.
int reported(const Stop& stop) {
    std::fputs(stop.told.c_str(), stderr);
    return stop.status;
}

// None of these is marked required, because they are only defaults for rows that leave a value
// out. The distance to the boom end is not offered here. Units and Strict pass an empty help and
// so get the common text from helpOf.
void addDesignFileOptions(CLI::App& command, DesignOptions& options,
                          std::string_view boomLengthHelp, std::string_view editionHelp) {
    addDesignOptions(command, options,
                     {{DesignOption::Frequency, "Frequency of every element, MHz"},
                      {DesignOption::Boom, "Boom diameter"},
                      {DesignOption::BoomLength, boomLengthHelp},
                      {DesignOption::Way, "Mounting way of every element"},
                      {DesignOption::Element, "Element diameter"},
                      {DesignOption::Gap, "Gap of every element near the boom"},
                      {DesignOption::Edition, editionHelp},
                      {DesignOption::Units, {}},
                      {DesignOption::Strict, {}}});
}

// A value that fails to parse is left absent, exactly like an option not given, so the result may
// be used only once the caller has found `problems` empty.
antenna::DesignReading designReadingOf(const DesignOptions& options, Problems& problems) {
    const antenna::LengthUnit unit = options.units;
    antenna::DesignReading reading;
    reading.unit = unit;
    reading.model = editionOf(options.edition).model;
    antenna::DesignDefaults& defaults = reading.defaults;
    defaults.frequencyMHz = problems.take(givenNumber(frequencyOption, options.frequency, unit));
    defaults.elementDiameterMm =
        problems.take(givenNumber(elementOption, options.elementDiameter, unit));
    defaults.boomDiameterMm = problems.take(givenNumber(boomOption, options.boomDiameter, unit));
    defaults.gapMm = problems.take(givenNumber(gapOption, options.gap, unit));
    defaults.boomLengthMm = problems.take(givenNumber(boomLengthOption, options.boomLength, unit));
    defaults.way = options.way;
    // A gap is refused only when --way itself names another mounting. With no --way the gap is
    // kept, since the mounting is then not settled by the options.
    if (options.way && *options.way != kalm::Way::Near && !options.gap.empty()) {
        problems.add(
            fmt::format(fmt::runtime(antenna::tr(
                            "--gap is refused with --way {}: only an element near the boom "
                            "has a gap (expected no --gap)")),
                        antenna::wordOf(*options.way)));
    }
    return reading;
}

antenna::Outcome<DesignFile, Stop> openDesign(const std::string& path) {
    const bool fromStdin = path == "-";
    // Closed, its number is held by a file that cannot be read (see holdClosedStandardStreams).
    if (fromStdin && antenna::standardInputClosed()) {
        return antenna::failure(
            Stop{std::string("<stdin>: error: ") + antenna::tr("standard input is closed") + "\n"});
    }
    // FilePointer calls its deleter in both cases, so stdin gets one that does nothing and stays
    // open after the design is dropped. A named file is closed with fclose.
    DesignFile design{antenna::FilePointer(fromStdin ? stdin : std::fopen(path.c_str(), "rb"),
                                           fromStdin ? [](std::FILE*) { return 0; } : std::fclose),
                      fromStdin ? "<stdin>" : antenna::printable(path)};
    if (!design.file) {
        return antenna::failure(
            Stop{fmt::format("{}: error: {}{}\n", design.name,
                             antenna::tr("cannot open the design file: "), std::strerror(errno))});
    }
    return design;
}

// Starts at exitFault and drops to exitBadInput at the first problem that is not a fault; a later
// fault does not raise it again. So fault, bad input, fault ends with exitBadInput, and only a
// list made wholly of faults keeps exitFault. An empty list would also give exitFault, so call it
// only with problems.
Stop stopFor(const std::vector<antenna::InputProblem>& problems) {
    Stop stop{{}, exitFault};
    for (const antenna::InputProblem& problem : problems) {
        stop.told += antenna::problemText(problem) + "\n";
        if (!problem.fault) {
            stop.status = exitBadInput;
        }
    }
    return stop;
}

antenna::Outcome<std::vector<antenna::CutListRow>, Stop>
readDesignRows(DesignFile& design, const antenna::DesignReading& reading) {
    std::vector<antenna::CutListRow> rows;
    const auto problems =
        antenna::readCutList(design.file.get(), design.name, reading,
                             [&rows](const antenna::CutListRow& row) { rows.push_back(row); });
    // One problem is enough to discard the rows already gathered, so a caller gets the whole
    // design or none of it.
    if (!problems.empty()) {
        return antenna::failure(stopFor(problems));
    }
    return rows;
}

} // namespace kalm::cli
