#include "cli/cutlist_command.h"

#include "antenna/atomic_file.h"
#include "antenna/design_reader.h"
#include "antenna/editions.h"
#include "antenna/writers.h"
#include "cli/kalm_cli.h"
#include "cli/option_values.h"
#include "cli/problem.h"
#if KALM_PICTURES
#include "cli/picture_file.h"
#include "plot/antenna_picture.h"
#endif

#include <fmt/format.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

namespace kalm::cli {

namespace {

using FilePointer = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

antenna::OutputFormat formatNamed(const std::string& name) {
    if (name == "json") {
        return antenna::OutputFormat::Json;
    }
    return name == "csv" ? antenna::OutputFormat::Csv : antenna::OutputFormat::Table;
}

bool optionalNumber(const NumberOption& option, const std::string& text, antenna::LengthUnit unit,
                    std::optional<float>& into) {
    if (text.empty()) {
        return true;
    }
    const auto value = numberOption(option, text, unit);
    if (!value) {
        reportOptionProblem(value.error());
        return false;
    }
    into = *value;
    return true;
}

bool readDefaults(const CutListArguments& arguments, antenna::LengthUnit unit,
                  antenna::DesignDefaults& defaults) {
    bool good = optionalNumber(frequencyOption, arguments.frequency, unit, defaults.frequencyMHz);
    good = optionalNumber(elementOption, arguments.elementDiameter, unit,
                          defaults.elementDiameterMm) &&
           good;
    good =
        optionalNumber(boomOption, arguments.boomDiameter, unit, defaults.boomDiameterMm) && good;
    good = optionalNumber(gapOption, arguments.gap, unit, defaults.gapMm) && good;
    good =
        optionalNumber(boomLengthOption, arguments.boomLength, unit, defaults.boomLengthMm) && good;
    if (!arguments.way.empty()) {
        defaults.way = antenna::wayFromWord(arguments.way);
        if (defaults.way != kalm::Way::Near && !arguments.gap.empty()) {
            reportOptionProblem(fmt::format("--gap is refused with --way {}: only an element near "
                                            "the boom has a gap (expected no --gap)",
                                            arguments.way));
            good = false;
        }
    }
    return good;
}

// Where the cut list goes while it is written: the temporary file of -o, or a scratch file
// copied to stdout once the whole input has proved good.
struct Destination {
    std::unique_ptr<antenna::AtomicOutputFile> file;
    FilePointer scratch{nullptr, std::fclose};

    std::FILE* stream() const { return file ? file->stream() : scratch.get(); }
};

bool copyToStdout(std::FILE* scratch) {
    std::rewind(scratch);
    std::array<char, std::size_t{64} * 1024> buffer{};
    std::size_t size = 0;
    while ((size = std::fread(buffer.data(), 1, buffer.size(), scratch)) > 0) {
        if (std::fwrite(buffer.data(), 1, size, stdout) != size) {
            return false;
        }
    }
    return std::ferror(scratch) == 0 && std::fflush(stdout) == 0;
}

bool deliver(Destination& destination, const std::string& outputName) {
    if (destination.file) {
        const auto committed = destination.file->commit();
        if (!committed) {
            reportOptionProblem(fmt::format("{}: {}", outputName, committed.error()));
            return false;
        }
        return true;
    }
    if (!copyToStdout(destination.scratch.get())) {
        reportOptionProblem(
            fmt::format("the cut list could not be written to stdout: {}", std::strerror(errno)));
        return false;
    }
    return true;
}

bool openDestination(const CutListArguments& arguments, Destination& destination) {
    if (!arguments.output.empty()) {
        auto file = antenna::AtomicOutputFile::create(arguments.output);
        if (!file) {
            reportOptionProblem(
                fmt::format("-o {}: {}", antenna::printable(arguments.output), file.error()));
            return false;
        }
        destination.file = std::move(*file);
        return true;
    }
    destination.scratch.reset(std::tmpfile());
    if (!destination.scratch) {
        reportOptionProblem(
            fmt::format("cannot make a scratch file for the cut list: {}", std::strerror(errno)));
        return false;
    }
    return true;
}

// -o onto the design file itself would replace the design by its cut list.
bool isTheDesign(const CutListArguments& arguments) {
    std::error_code error;
    return !arguments.output.empty() && arguments.design != "-" &&
           std::filesystem::equivalent(arguments.design, arguments.output, error);
}

int statusOf(const std::vector<antenna::InputProblem>& problems) {
    for (const antenna::InputProblem& problem : problems) {
        if (!problem.fault) {
            return exitBadInput;
        }
    }
    return exitFault;
}

} // namespace

CLI::App* addCutListCommand(CLI::App& app, CutListArguments& arguments) {
    CLI::App* command =
        app.add_subcommand("cutlist", "The cut list of a whole antenna from its design file (CSV)");
    command->add_option("design", arguments.design, "The design file; - reads stdin")
        ->required()
        ->type_name("DESIGN.csv");
    command
        ->add_option("-o,--output", arguments.output,
                     "Write the cut list to this file, whole or not at all")
        ->type_name("OUT");
    command->add_option("--format", arguments.format, "Output form")
        ->check(CLI::IsMember({"table", "csv", "json"}))
        ->capture_default_str();
    command->add_option("--freq", arguments.frequency, "Frequency of every element, MHz")
        ->type_name("MHZ");
    command->add_option("--boom", arguments.boomDiameter, "Boom diameter")->type_name("MM");
    command
        ->add_option("--boom-length", arguments.boomLength,
                     "Boom length: a position then gives the distance to the nearer end")
        ->type_name("MM");
    command->add_option("--way", arguments.way, "Mounting way of every element")
        ->check(CLI::IsMember({"near", "insulated", "bonded"}, CLI::ignore_case));
    command->add_option("--element", arguments.elementDiameter, "Element diameter")
        ->type_name("MM");
    command->add_option("--gap", arguments.gap, "Gap of every element near the boom")
        ->type_name("MM");
    command->add_option("--edition", arguments.edition, "Whose model: cap and tolerance")
        ->check(CLI::IsMember({"kalmen", "kalmir"}))
        ->capture_default_str();
    command->add_option("--units", arguments.units, "Unit of every length in and out")
        ->check(CLI::IsMember({"mm", "in"}))
        ->capture_default_str();
    command->add_flag("--strict", arguments.strict,
                      "Exit with status 1 when an input lies outside its interval");
#if KALM_PICTURES
    command
        ->add_option("--plot", arguments.plot,
                     "Draw the antenna to scale into FILE.svg, FILE.png or FILE.pdf")
        ->type_name("FILE");
#endif
    return command;
}

int runCutListCommand(const CutListArguments& arguments) {
    const auto edition = antenna::editionNamed(arguments.edition);
    const antenna::LengthUnit unit =
        arguments.units == "in" ? antenna::LengthUnit::Inch : antenna::LengthUnit::Millimetre;
    antenna::DesignReading reading;
    reading.unit = unit;
    reading.model = edition->model;
    if (!readDefaults(arguments, unit, reading.defaults)) {
        return exitBadInput;
    }
#if KALM_PICTURES
    const auto pictureFormat = plot::pictureFormatOf(arguments.plot);
    if (!arguments.plot.empty() && !pictureFormat) {
        reportOptionProblem(notAPictureName("--plot", arguments.plot));
        return exitBadInput;
    }
    std::vector<antenna::CutListRow> drawn; // kept only for a picture
#endif
    const bool fromStdin = arguments.design == "-";
    const std::string designName = fromStdin ? "<stdin>" : antenna::printable(arguments.design);
    FilePointer design(fromStdin ? stdin : std::fopen(arguments.design.c_str(), "rb"),
                       fromStdin ? [](std::FILE*) { return 0; } : std::fclose);
    if (!design) {
        std::fprintf(stderr, "%s: error: cannot open the design file: %s\n", designName.c_str(),
                     std::strerror(errno));
        return exitBadInput;
    }
    if (isTheDesign(arguments)) {
        reportOptionProblem(fmt::format("-o {}: is the design file itself (expected another file "
                                        "for the cut list)",
                                        antenna::printable(arguments.output)));
        return exitBadInput;
    }
    Destination destination;
    if (!openDestination(arguments, destination)) {
        return exitBadInput;
    }
    const antenna::Presentation shown{*edition->edition, edition->name, unit,
                                      edition->model.endDistanceCapRatio};
    antenna::CutListWriter writer(destination.stream(), formatNamed(arguments.format), shown,
                                  [&destination] {
                                      if (destination.file) {
                                          destination.file->startWriteBack();
                                      }
                                  });
    const auto problems = antenna::readCutList(design.get(), designName, reading,
                                               [&](const antenna::CutListRow& row) {
                                                   writer.add(row);
#if KALM_PICTURES
                                                   if (!arguments.plot.empty()) {
                                                       drawn.push_back(row);
                                                   }
#endif
                                               });
    for (const antenna::InputProblem& problem : problems) {
        std::fprintf(stderr, "%s\n", antenna::problemText(problem).c_str());
    }
    if (!problems.empty()) {
        return statusOf(problems);
    }
    if (!writer.finish()) {
        reportOptionProblem(
            fmt::format("the cut list could not be written: {}", std::strerror(errno)));
        return exitBadInput;
    }
#if KALM_PICTURES
    // The picture before the cut list: when it cannot be written, neither is the cut list.
    if (!arguments.plot.empty()) {
        const plot::AntennaPicture picture{std::move(drawn), reading.defaults.boomLengthMm, &shown,
                                           designName};
        if (!writePictureFile("--plot", arguments.plot, *pictureFormat,
                              plot::antennaLayout(picture).size,
                              [&](cairo_t* cr) { plot::drawAntenna(cr, picture); })) {
            return exitBadInput;
        }
    }
#endif
    if (!deliver(destination, antenna::printable(arguments.output))) {
        return exitBadInput;
    }
    const antenna::CutListSummary& summary = writer.summary();
    if (arguments.format == "csv") {
        std::fprintf(stderr, "kalm: %s", antenna::summaryLine(summary).c_str());
    }
    return arguments.strict && summary.outside > 0 ? exitOutside : exitComputed;
}

} // namespace kalm::cli
