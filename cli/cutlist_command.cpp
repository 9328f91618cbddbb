#include "cli/cutlist_command.h"

#include "antenna/atomic_file.h"
#include "antenna/design_reader.h"
#include "antenna/translation.h"
#include "cli/kalm_cli.h"
#include "cli/option_values.h"
#include "cli/pictures.h"
#include "cli/problem.h"

#include <fmt/format.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

namespace kalm::cli {

namespace {

using FilePointer = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

constexpr std::array<Choice<antenna::OutputFormat>, 3> formats{{
    {"table", antenna::OutputFormat::Table},
    {"csv", antenna::OutputFormat::Csv},
    {"json", antenna::OutputFormat::Json},
}};

// Why the cut list stops: the text for stderr and the exit status.
struct Stop {
    std::string told;
    int status = exitBadInput;
};

Stop refused(const std::string& message) {
    return {optionProblemLine(message)};
}

Stop refused(const Problems& problems) {
    Stop stop;
    for (const std::string& message : problems.messages()) {
        stop.told += refused(message).told;
    }
    return stop;
}

// What the options say for every row, checked before the design is opened.
antenna::Outcome<antenna::DesignReading, Stop> readOptions(const CutListArguments& arguments) {
    const DesignOptions& options = arguments.defaults;
    const antenna::LengthUnit unit = options.units;
    antenna::DesignReading reading;
    reading.unit = unit;
    reading.model = editionOf(options.edition).model;
    antenna::DesignDefaults& defaults = reading.defaults;
    Problems problems;
    defaults.frequencyMHz = problems.take(givenNumber(frequencyOption, options.frequency, unit));
    defaults.elementDiameterMm =
        problems.take(givenNumber(elementOption, options.elementDiameter, unit));
    defaults.boomDiameterMm = problems.take(givenNumber(boomOption, options.boomDiameter, unit));
    defaults.gapMm = problems.take(givenNumber(gapOption, options.gap, unit));
    defaults.boomLengthMm = problems.take(givenNumber(boomLengthOption, options.boomLength, unit));
    defaults.way = options.way;
    if (options.way && *options.way != kalm::Way::Near && !options.gap.empty()) {
        problems.add(
            fmt::format(fmt::runtime(antenna::tr(
                            "--gap is refused with --way {}: only an element near the boom "
                            "has a gap (expected no --gap)")),
                        antenna::wordOf(*options.way)));
    }
    if (!problems.empty()) {
        return antenna::failure(refused(problems));
    }
    if (!arguments.plot.empty()) {
        if (const auto named = checkAntennaPictureName(arguments.plot); !named) {
            return antenna::failure(refused(named.error()));
        }
    }
    return reading;
}

struct DesignFile {
    FilePointer file;
    std::string name; // in messages
};

antenna::Outcome<DesignFile, Stop> openDesign(const std::string& path) {
    const bool fromStdin = path == "-";
    DesignFile design{FilePointer(fromStdin ? stdin : std::fopen(path.c_str(), "rb"),
                                  fromStdin ? [](std::FILE*) { return 0; } : std::fclose),
                      fromStdin ? "<stdin>" : antenna::printable(path)};
    if (!design.file) {
        return antenna::failure(
            Stop{fmt::format("{}: error: {}{}\n", design.name,
                             antenna::tr("cannot open the design file: "), std::strerror(errno))});
    }
    return design;
}

// Where the cut list goes while it is written: the temporary file of -o, or a scratch file
// copied to stdout once the whole input has proved good.
struct Destination {
    std::unique_ptr<antenna::AtomicOutputFile> file;
    FilePointer scratch{nullptr, std::fclose};

    std::FILE* stream() const { return file ? file->stream() : scratch.get(); }
};

// -o onto the design file itself would replace the design by its cut list.
bool isTheDesign(const CutListArguments& arguments) {
    std::error_code error;
    return !arguments.output.empty() && arguments.design != "-" &&
           std::filesystem::equivalent(arguments.design, arguments.output, error);
}

antenna::Outcome<Destination, Stop> openDestination(const CutListArguments& arguments) {
    if (isTheDesign(arguments)) {
        return antenna::failure(refused(fmt::format(
            fmt::runtime(antenna::tr(
                "-o {}: is the design file itself (expected another file for the cut list)")),
            antenna::printable(arguments.output))));
    }
    Destination destination;
    if (!arguments.output.empty()) {
        auto file = antenna::AtomicOutputFile::create(arguments.output);
        if (!file) {
            return antenna::failure(refused(
                fmt::format("-o {}: {}", antenna::printable(arguments.output), file.error())));
        }
        destination.file = std::move(*file);
        return destination;
    }
    destination.scratch.reset(std::tmpfile());
    if (!destination.scratch) {
        return antenna::failure(refused(fmt::format(
            fmt::runtime(antenna::tr("cannot make a scratch file for the cut list: {}")),
            std::strerror(errno))));
    }
    return destination;
}

int statusOf(const std::vector<antenna::InputProblem>& problems) {
    for (const antenna::InputProblem& problem : problems) {
        if (!problem.fault) {
            return exitBadInput;
        }
    }
    return exitFault;
}

struct Written {
    antenna::CutListSummary summary;
    std::vector<antenna::CutListRow> rows; // kept only for a picture
};

// Every row read, computed and written as it comes; the input's problems stop it.
antenna::Outcome<Written, Stop>
writeCutList(DesignFile& design, const antenna::DesignReading& reading, Destination& destination,
             const CutListArguments& arguments, const antenna::Presentation& shown) {
    antenna::CutListWriter writer(destination.stream(), arguments.format, shown, [&destination] {
        if (destination.file) {
            destination.file->startWriteBack();
        }
    });
    Written written;
    const bool keepRows = !arguments.plot.empty();
    const auto problems = antenna::readCutList(design.file.get(), design.name, reading,
                                               [&](const antenna::CutListRow& row) {
                                                   writer.add(row);
                                                   if (keepRows) {
                                                       written.rows.push_back(row);
                                                   }
                                               });
    if (!problems.empty()) {
        Stop stop{{}, statusOf(problems)};
        for (const antenna::InputProblem& problem : problems) {
            stop.told += antenna::problemText(problem) + "\n";
        }
        return antenna::failure(std::move(stop));
    }
    if (!writer.finish()) {
        return antenna::failure(
            refused(fmt::format(fmt::runtime(antenna::tr("the cut list could not be written: {}")),
                                std::strerror(errno))));
    }
    written.summary = writer.summary();
    return written;
}

// The scratch file's cut list, once it has proved good, onto stdout.
antenna::Outcome<void> copyToStdout(std::FILE* scratch) {
    std::rewind(scratch);
    std::array<char, std::size_t{64} * 1024> buffer{};
    std::size_t size = 0;
    while ((size = std::fread(buffer.data(), 1, buffer.size(), scratch)) > 0) {
        if (std::fwrite(buffer.data(), 1, size, stdout) != size) {
            return antenna::failure(std::string(std::strerror(errno)));
        }
    }
    if (std::ferror(scratch) != 0 || std::fflush(stdout) != 0) {
        return antenna::failure(std::string(std::strerror(errno)));
    }
    return {};
}

antenna::Outcome<void, Stop> deliver(Destination& destination, const std::string& output) {
    if (destination.file) {
        const auto committed = destination.file->commit();
        if (!committed) {
            return antenna::failure(
                refused(fmt::format("{}: {}", antenna::printable(output), committed.error())));
        }
        return {};
    }
    if (const auto copied = copyToStdout(destination.scratch.get()); !copied) {
        return antenna::failure(
            refused(antenna::tr("the cut list could not be written to stdout: ") + copied.error()));
    }
    return {};
}

// The antenna into the picture file of --plot, when there is one.
antenna::Outcome<void, Stop> draw(const std::string& path, std::vector<antenna::CutListRow> rows,
                                  const antenna::DesignReading& reading, const std::string& source,
                                  const antenna::Presentation& shown) {
    if (path.empty()) {
        return {};
    }
    const auto drawn =
        writeAntennaPicture(path, {std::move(rows), reading.defaults.boomLengthMm, source}, shown);
    if (!drawn) {
        return antenna::failure(refused(drawn.error()));
    }
    return {};
}

antenna::Outcome<antenna::CutListSummary, Stop> makeCutList(const CutListArguments& arguments) {
    const auto reading = readOptions(arguments);
    if (!reading) {
        return antenna::failure(reading.error());
    }
    auto design = openDesign(arguments.design);
    if (!design) {
        return antenna::failure(design.error());
    }
    auto destination = openDestination(arguments);
    if (!destination) {
        return antenna::failure(destination.error());
    }
    const antenna::EditionChoice edition = editionOf(arguments.defaults.edition);
    const antenna::Presentation shown{*edition.edition, edition.name, reading->unit,
                                      edition.model.endDistanceCapRatio};
    auto written = writeCutList(*design, *reading, *destination, arguments, shown);
    if (!written) {
        return antenna::failure(written.error());
    }
    // The picture before the cut list: when it cannot be written, neither is the cut list.
    if (const auto drawn =
            draw(arguments.plot, std::move(written->rows), *reading, design->name, shown);
        !drawn) {
        return antenna::failure(drawn.error());
    }
    if (const auto delivered = deliver(*destination, arguments.output); !delivered) {
        return antenna::failure(delivered.error());
    }
    return written->summary;
}

} // namespace

CLI::App* addCutListCommand(CLI::App& app, CutListArguments& arguments) {
    CLI::App* command = app.add_subcommand(
        "cutlist", antenna::tr("The cut list of a whole antenna from its design file (CSV)"));
    command->add_option("design", arguments.design, antenna::tr("The design file; - reads stdin"))
        ->required()
        ->type_name("DESIGN.csv");
    command
        ->add_option("-o,--output", arguments.output,
                     antenna::tr("Write the cut list to this file, whole or not at all"))
        ->type_name("OUT");
    takeChoices(command->add_option("--format", arguments.format, antenna::tr("Output form")),
                formats, WordCase::Exact)
        ->default_str(std::string(wordOf(formats, arguments.format)));
    addDesignOptions(
        *command, arguments.defaults,
        {{DesignOption::Frequency, antenna::tr("Frequency of every element, MHz")},
         {DesignOption::Boom, antenna::tr("Boom diameter")},
         {DesignOption::BoomLength,
          antenna::tr("Boom length: a position then gives the distance to the nearer end")},
         {DesignOption::Way, antenna::tr("Mounting way of every element")},
         {DesignOption::Element, antenna::tr("Element diameter")},
         {DesignOption::Gap, antenna::tr("Gap of every element near the boom")},
         {DesignOption::Edition, {}},
         {DesignOption::Units, {}},
         {DesignOption::Strict, {}}});
    addAntennaPictureOption(*command, arguments.plot);
    return command;
}

int runCutListCommand(const CutListArguments& arguments) {
    const auto summary = makeCutList(arguments);
    if (!summary) {
        std::fputs(summary.error().told.c_str(), stderr);
        return summary.error().status;
    }
    if (arguments.format == antenna::OutputFormat::Csv) {
        std::fprintf(stderr, "kalm: %s", antenna::summaryLine(*summary).c_str());
    }
    return arguments.defaults.strict && summary->outside > 0 ? exitOutside : exitComputed;
}

} // namespace kalm::cli
