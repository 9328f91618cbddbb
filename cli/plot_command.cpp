/*
 * Runs kalm plot: samples curves against one chosen input and writes them as a picture or as CSV.
 * addPlotCommand binds the options to a PlotArguments, which CLI11 fills while parsing;
 * runPlotCommand then turns it into a CurveRequest, checks that, samples the curves and sends the
 * bytes to a file or stdout. Both formats share the same request and samples and part only at the
 * output.
 */
#include "cli/plot_command.h"

#include "antenna/translation.h"

#include "cli/kalm_cli.h"
#include "cli/option_values.h"
#include "cli/output_files.h"
#include "cli/paper_locale.h"
#include "cli/picture_file.h"
#include "cli/problem.h"
#include "plot/curve_csv.h"
#include "plot/curve_picture.h"
#include "plot/curves.h"
#include "plot/picture.h"

#include <fmt/format.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace kalm::cli {

namespace {

using plot::Quantity;

// Ties a quantity to its option's name and rules and to the DesignOptions member that holds its
// text, so that readRequest can treat all inputs in one loop.
struct QuantityOption {
    Quantity quantity;
    const NumberOption& option;
    std::string DesignOptions::*text;
};

// The order here is the order in which readRequest meets problems. An input missing from this
// table would be neither read nor asked for.
const std::array<QuantityOption, 5> quantityOptions{{
    {Quantity::Frequency, frequencyOption, &DesignOptions::frequency},
    {Quantity::Element, elementOption, &DesignOptions::elementDiameter},
    {Quantity::Boom, boomOption, &DesignOptions::boomDiameter},
    {Quantity::End, endOption, &DesignOptions::endDistance},
    {Quantity::Gap, gapOption, &DesignOptions::gap},
}};

constexpr std::array<Choice<PlotFormat>, 2> formats{{
    {"picture", PlotFormat::Picture},
    {"csv", PlotFormat::Csv},
}};

// The ends of the range are in x's own unit, which may be MHz, so isLength is false for both. Zero
// is accepted, unlike for most design inputs.
constexpr NumberOption fromOption{"--from", antenna::trNoop("start of the range"), false, true};
constexpr NumberOption toOption{"--to", antenna::trNoop("end of the range"), false, true};

// Built from plot::quantities, so the words --x accepts follow that table.
std::array<Choice<Quantity>, plot::quantities.size()> quantityChoices() {
    std::array<Choice<Quantity>, plot::quantities.size()> choices{};
    for (std::size_t i = 0; i < plot::quantities.size(); ++i) {
        choices.at(i) = {plot::quantities.at(i).option, plot::quantities.at(i).quantity};
    }
    return choices;
}

// Every input but x is required (the gap only draws the near way); x's own value, if given,
// is the design's point.
antenna::Outcome<plot::CurveRequest, Problems> readRequest(const PlotArguments& arguments) {
    // Problems are gathered instead of ending at the first, so one run can report several wrong
    // options.
    plot::CurveRequest request;
    request.x = arguments.x;
    request.parameters = editionOf(arguments.design.edition).model;
    request.samples = arguments.samples;
    Problems problems;
    for (const QuantityOption& design : quantityOptions) {
        const std::string& text = arguments.design.*design.text;
        const std::optional<float> value =
            problems.take(givenNumber(design.option, text, antenna::LengthUnit::Millimetre));
        // x's own value may be absent. The gap counts as known when it is the x axis, even without
        // --gap: `--x gap` alone sets gapKnown and leaves designX empty.
        if (design.quantity == request.x) {
            request.designX = value;
            request.gapKnown = request.gapKnown || design.quantity == Quantity::Gap;
        } else if (value) {
            plot::valueIn(request.fixed, design.quantity) = *value;
            request.gapKnown = request.gapKnown || design.quantity == Quantity::Gap;
        } else if (design.quantity != Quantity::Gap && text.empty()) {
            // Reached only for empty text, so a value that was given but is wrong is not also
            // called missing. A missing gap adds no problem; it just leaves gapKnown false.
            problems.add(fmt::format(
                fmt::runtime(antenna::tr("{} is required for --x {} (expected the {})")),
                design.option.name, plot::infoOf(request.x).option,
                antenna::tr(design.option.words)));
        }
    }
    request.from =
        problems.take(givenNumber(fromOption, arguments.from, antenna::LengthUnit::Millimetre));
    request.to =
        problems.take(givenNumber(toOption, arguments.to, antenna::LengthUnit::Millimetre));
    // CSV may go to stdout, so it needs no -o and its file name may have any ending.
    if (arguments.format == PlotFormat::Picture) {
        if (arguments.output.empty()) {
            problems.add(
                antenna::tr("-o is required for a picture (expected a file name ending in .svg, "
                            ".png or .pdf, or --format csv)"));
        } else if (!plot::pictureFormatOf(arguments.output)) {
            problems.add(notAPictureName("-o", arguments.output));
        }
    }
    if (!problems.empty()) {
        return antenna::failure(std::move(problems));
    }
    return request;
}

// Returns the exit status and reports its own failures. No name, or "-", means stdout.
int writeOut(const PlotArguments& arguments, const std::string& bytes) {
    if (arguments.output.empty() || arguments.output == "-") {
        // stdout is buffered, so a full disk or a closed pipe may show only at the flush; without
        // it the command could report success for lost output.
        if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
            std::fflush(stdout) != 0) {
            reportOptionProblem(std::string(antenna::tr("the output could not be written: ")) +
                                std::strerror(errno));
            return exitBadInput;
        }
        return exitComputed;
    }
    const auto written = writeWholeFile("-o", arguments.output, bytes);
    if (!written) {
        reportOptionProblem(written.error());
        return exitBadInput;
    }
    return exitComputed;
}

} // namespace

// CLI11 keeps references into `arguments`, so it must outlive the parsing.
CLI::App* addPlotCommand(CLI::App& app, PlotArguments& arguments) {
    CLI::App* command = app.add_subcommand(
        "plot",
        antenna::tr("The lengthening of the three ways against one input, drawn or as CSV"));
    command->footer(antenna::tr("Exit status: 0 drawn or written; 2 a usage or input error."));
    takeChoices(command->add_option("--x", arguments.x, antenna::tr("The input along the x axis")),
                quantityChoices(), WordCase::Exact)
        ->required();
    // None of these is marked required, because which ones are needed depends on --x; readRequest
    // decides that after parsing.
    addDesignOptions(
        *command, arguments.design,
        {{DesignOption::Frequency, antenna::tr("Frequency in MHz")},
         {DesignOption::Element, antenna::tr("Element diameter in mm")},
         {DesignOption::Boom, antenna::tr("Boom diameter in mm")},
         {DesignOption::End,
          antenna::tr("Distance from the element to the nearer end of the boom, in mm")},
         {DesignOption::Gap,
          antenna::tr("Space between element and boom, in mm; without it no near curve")},
         {DesignOption::Edition, {}}});
    command
        ->add_option("--from", arguments.from,
                     antenna::tr("Start of the x range (default: around the recommended interval)"))
        ->type_name("A");
    command->add_option("--to", arguments.to, antenna::tr("End of the x range"))->type_name("B");
    // capture_default_str copies the value `samples` holds at this moment into the help, so the
    // default must be set before this call.
    command
        ->add_option("--samples", arguments.samples,
                     antenna::tr("Evenly spaced samples, 2 to 100000"))
        ->capture_default_str();
    command
        ->add_option(
            "-o,--output", arguments.output,
            antenna::tr("The picture: FILE.svg, FILE.png or FILE.pdf (CSV: a file, or stdout)"))
        ->type_name("FILE")
        ->check(fileNameCheck());
    // The default is given as its word, looked up in the same table that parses it.
    takeChoices(command->add_option("--format", arguments.format,
                                    antenna::tr("A picture, or the sampled points as CSV")),
                formats, WordCase::Exact)
        ->default_str(std::string(wordOf(formats, arguments.format)));
    addPaperOption(*command, arguments.paper,
                   "A PDF's page, the drawing scaled to fit (default: the locale's LC_PAPER, "
                   "else a4)");
    return command;
}

int runPlotCommand(const PlotArguments& arguments) {
    const auto request = readRequest(arguments);
    if (!request) {
        request.error().report();
        return exitBadInput;
    }
    // Runs on values that are each readable by themselves, and reports one problem, not a list.
    if (const auto problem = plot::checkRequest(*request)) {
        reportOptionProblem(problem->option + ": " + problem->message);
        return exitBadInput;
    }
    const plot::Curves curves = plot::sampleCurves(*request);
    if (arguments.format == PlotFormat::Csv) {
        std::ostringstream text;
        plot::writeCurveCsv(text, curves);
        return writeOut(arguments, text.str());
    }
    // The dereference relies on readRequest, which refuses a picture whose -o has no known ending.
    // Without --paper the locale's paper is taken, and it affects PDFs alone.
    const plot::RenderedPicture picture = renderOnPaper(
        *plot::pictureFormatOf(arguments.output), plot::curvePictureSize,
        [&](cairo_t* cr) { plot::drawCurves(cr, curves); }, plotPaper(paperOf(arguments.paper)));
    // Checked before writeOut, so a failed drawing never replaces an existing file.
    if (!picture.error.empty()) {
        reportOptionProblem(antenna::tr("the picture could not be drawn: ") + picture.error);
        return exitBadInput;
    }
    return writeOut(arguments, picture.bytes);
}

} // namespace kalm::cli
