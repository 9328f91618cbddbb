#include "cli/plot_command.h"

#include "antenna/editions.h"
#include "cli/kalm_cli.h"
#include "cli/option_values.h"
#include "cli/picture_file.h"
#include "cli/problem.h"
#include "plot/curve_csv.h"
#include "plot/curve_picture.h"
#include "plot/curves.h"
#include "plot/picture.h"

#include <fmt/format.h>

#include <array>
#include <cstdio>
#include <sstream>

namespace kalm::cli {

namespace {

using plot::Quantity;

struct DesignOption {
    Quantity quantity;
    const NumberOption& option;
    std::string PlotArguments::*text;
};

const std::array<DesignOption, 5> designOptions{{
    {Quantity::Frequency, frequencyOption, &PlotArguments::frequency},
    {Quantity::Element, elementOption, &PlotArguments::elementDiameter},
    {Quantity::Boom, boomOption, &PlotArguments::boomDiameter},
    {Quantity::End, endOption, &PlotArguments::endDistance},
    {Quantity::Gap, gapOption, &PlotArguments::gap},
}};

constexpr NumberOption fromOption{"--from", "start of the range", false, true};
constexpr NumberOption toOption{"--to", "end of the range", false, true};

bool readOptional(const NumberOption& option, const std::string& text, std::optional<float>& into) {
    if (text.empty()) {
        return true;
    }
    const auto value = numberOption(option, text, antenna::LengthUnit::Millimetre);
    if (!value) {
        reportOptionProblem(value.error());
        return false;
    }
    into = *value;
    return true;
}

// Every input but x is required (the gap only draws the near way); x's own value, if given,
// is the design's point.
bool readDesign(const PlotArguments& arguments, plot::CurveRequest& request) {
    bool good = true;
    for (const DesignOption& design : designOptions) {
        std::optional<float> value;
        const std::string& text = arguments.*design.text;
        good = readOptional(design.option, text, value) && good;
        if (design.quantity == request.x) {
            request.designX = value;
            request.gapKnown = request.gapKnown || design.quantity == Quantity::Gap;
        } else if (value) {
            plot::valueIn(request.fixed, design.quantity) = *value;
            request.gapKnown = request.gapKnown || design.quantity == Quantity::Gap;
        } else if (design.quantity != Quantity::Gap && text.empty()) {
            reportOptionProblem(fmt::format("{} is required for --x {} (expected the {})",
                                            design.option.name, arguments.x, design.option.words));
            good = false;
        }
    }
    return good;
}

int writeOut(const PlotArguments& arguments, const std::string& bytes) {
    if (arguments.output.empty() || arguments.output == "-") {
        if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
            std::fflush(stdout) != 0) {
            reportOptionProblem("the output could not be written");
            return exitBadInput;
        }
        return exitComputed;
    }
    return writeWholeFile("-o", arguments.output, bytes) ? exitComputed : exitBadInput;
}

} // namespace

CLI::App* addPlotCommand(CLI::App& app, PlotArguments& arguments) {
    CLI::App* command = app.add_subcommand(
        "plot", "The lengthening of the three ways against one input, drawn or as CSV");
    std::vector<std::string> names;
    names.reserve(plot::quantities.size());
    for (const auto& info : plot::quantities) {
        names.emplace_back(info.option);
    }
    command->add_option("--x", arguments.x, "The input along the x axis")
        ->required()
        ->check(CLI::IsMember(names));
    command->add_option("--freq", arguments.frequency, "Frequency in MHz")->type_name("MHZ");
    command->add_option("--element", arguments.elementDiameter, "Element diameter in mm")
        ->type_name("MM");
    command->add_option("--boom", arguments.boomDiameter, "Boom diameter in mm")->type_name("MM");
    command
        ->add_option("--end", arguments.endDistance,
                     "Distance from the element to the nearer end of the boom, in mm")
        ->type_name("MM");
    command
        ->add_option("--gap", arguments.gap,
                     "Space between element and boom, in mm; without it no near curve")
        ->type_name("MM");
    command->add_option("--edition", arguments.edition, "Whose model: cap and tolerance")
        ->check(CLI::IsMember({"kalmen", "kalmir"}))
        ->capture_default_str();
    command
        ->add_option("--from", arguments.from,
                     "Start of the x range (default: around the "
                     "recommended interval)")
        ->type_name("A");
    command->add_option("--to", arguments.to, "End of the x range")->type_name("B");
    command->add_option("--samples", arguments.samples, "Evenly spaced samples, 2 to 100000")
        ->capture_default_str();
    command
        ->add_option("-o,--output", arguments.output,
                     "The picture: FILE.svg, FILE.png or FILE.pdf (CSV: a file, or stdout)")
        ->type_name("FILE");
    command->add_option("--format", arguments.format, "A picture, or the sampled points as CSV")
        ->check(CLI::IsMember({"picture", "csv"}))
        ->capture_default_str();
    return command;
}

int runPlotCommand(const PlotArguments& arguments) {
    const auto x = plot::quantityNamed(arguments.x);
    const auto edition = antenna::editionNamed(arguments.edition);
    if (!x || !edition) {
        reportOptionProblem("--x or --edition: not one of the choices");
        return exitBadInput;
    }
    plot::CurveRequest request;
    request.x = *x;
    request.parameters = edition->model;
    request.samples = arguments.samples;
    bool good = readDesign(arguments, request);
    good = readOptional(fromOption, arguments.from, request.from) && good;
    good = readOptional(toOption, arguments.to, request.to) && good;
    const bool csv = arguments.format == "csv";
    const auto pictureFormat = plot::pictureFormatOf(arguments.output);
    if (!csv && arguments.output.empty()) {
        reportOptionProblem("-o is required for a picture (expected a file name ending in .svg, "
                            ".png or .pdf, or --format csv)");
        good = false;
    } else if (!csv && !pictureFormat) {
        reportOptionProblem(notAPictureName("-o", arguments.output));
        good = false;
    }
    if (!good) {
        return exitBadInput;
    }
    if (const auto problem = plot::checkRequest(request)) {
        reportOptionProblem(problem->option + ": " + problem->message);
        return exitBadInput;
    }
    const plot::Curves curves = plot::sampleCurves(request);
    if (csv) {
        std::ostringstream text;
        plot::writeCurveCsv(text, curves);
        return writeOut(arguments, text.str());
    }
    const plot::RenderedPicture picture = plot::renderPicture(
        *pictureFormat, plot::curvePictureSize, [&](cairo_t* cr) { plot::drawCurves(cr, curves); });
    if (!picture.error.empty()) {
        reportOptionProblem("the picture could not be drawn: " + picture.error);
        return exitBadInput;
    }
    return writeOut(arguments, picture.bytes);
}

} // namespace kalm::cli
