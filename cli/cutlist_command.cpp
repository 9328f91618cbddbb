/*
 * Turns a whole antenna's design into a cut list: options are checked first, then rows are read,
 * computed and written one after another, and the finished result is put in place last.
 * makeCutList drives the steps, and a failure at any of them comes back as a Stop holding the
 * message and the exit status that runCutListCommand reports. Until the input has been read
 * without problems, the list lives only in a Destination, either the pending file of -o or a
 * scratch file for stdout. addCutListCommand ties the command-line options to the CutListArguments
 * that the other functions read, so parsing must come before runCutListCommand.
 */
#include "cli/cutlist_command.h"

#include "antenna/atomic_file.h"
#include "antenna/design_rows.h"
#include "antenna/text_encoding.h"
#include "cli/design_input.h"
#include "antenna/translation.h"
#include "cli/kalm_cli.h"
#include "cli/option_values.h"
#include "cli/output_files.h"
#include "cli/pictures.h"
#include "cli/problem.h"
#include "cli/stock_options.h"

#include <fmt/format.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

namespace kalm::cli {

namespace {

using antenna::FilePointer;

constexpr std::array<Choice<antenna::OutputFormat>, 3> formats{{
    {"table", antenna::OutputFormat::Table},
    {"csv", antenna::OutputFormat::Csv},
    {"json", antenna::OutputFormat::Json},
}};

constexpr std::array<Choice<antenna::DesignFormat>, 4> designFormats{{
    {"csv", antenna::DesignFormat::Csv},
    {"nec", antenna::DesignFormat::Nec},
    {"maa", antenna::DesignFormat::Maa},
    {"yag", antenna::DesignFormat::Yag},
}};

constexpr NumberOption overhangOption{"--overhang", antenna::trNoop("overhang"), true, false};

// The numeric values of these enumerators index delimiterChars, so both must keep the same order.
enum class Delimiter { Comma, Semicolon, Tab };

constexpr std::array<Choice<Delimiter>, 3> delimiters{{
    {"comma", Delimiter::Comma},
    {"semicolon", Delimiter::Semicolon},
    {"tab", Delimiter::Tab},
}};

// Indexed by Delimiter: Semicolon has the value 1 and gives ';'. A delimiter added to the enum
// needs its character here at the same place, or the at() in addCutListCommand throws.
constexpr std::array<char, 3> delimiterChars{',', ';', '\t'};

// The value answers "is the mark a comma?" and goes unchanged into arguments.decimalComma.
constexpr std::array<Choice<bool>, 2> decimalMarks{{
    {"point", false},
    {"comma", true},
}};

// The value is the denominator itself. Zero is not among the choices, which lets readDesignOptions
// take a fraction above 0 as the sign that --fraction was given.
constexpr std::array<Choice<int>, 3> fractions{{
    {"16", 16},
    {"32", 32},
    {"64", 64},
}};

// What the options say for every row, checked before the design is opened, and the rods of
// the cutting plan.
struct Reading {
    antenna::DesignReading design;
    antenna::DesignSource source;
    // Left empty by readDesignOptions and filled by readOptions; when set, writeCutList keeps the
    // rows and adds a cutting plan.
    std::optional<antenna::CuttingRequest> stock;
};

// An explicit --from wins over the extension, and a name whose extension tells no format is read
// as CSV.
antenna::DesignFormat formatOf(const CutListArguments& arguments) {
    if (arguments.from) {
        return *arguments.from;
    }
    return antenna::formatFromExtension(arguments.design).value_or(antenna::DesignFormat::Csv);
}

// "R[,F]": one value is both overhangs.
antenna::Outcome<std::optional<antenna::Overhang>> overhangOf(const std::string& text,
                                                              antenna::LengthUnit unit) {
    // An option not given is a success holding no overhang, which differs from a failure and from
    // an overhang of zero.
    if (text.empty()) {
        return std::optional<antenna::Overhang>{};
    }
    const auto comma = text.find(',');
    // Without a comma, find gives npos and substr(0, npos) is the whole text, so the same line
    // serves both forms. With "300,150" the comma is at 3: the rear is "300" and the front, from
    // position 4, is "150".
    const auto rear = numberOption(overhangOption, text.substr(0, comma), unit);
    if (!rear) {
        return antenna::failure(rear.error());
    }
    if (comma == std::string::npos) {
        return std::optional<antenna::Overhang>{antenna::Overhang{*rear, *rear}};
    }
    const auto front = numberOption(overhangOption, text.substr(comma + 1), unit);
    if (!front) {
        return antenna::failure(front.error());
    }
    return std::optional<antenna::Overhang>{antenna::Overhang{*rear, *front}};
}

// Problems are gathered in one list rather than returned at the first, so that one run can tell
// the user about several wrong options. Nothing here opens the design; that waits until
// readOptions has succeeded.
antenna::Outcome<Reading, Stop> readDesignOptions(const CutListArguments& arguments) {
    Problems problems;
    antenna::DesignReading reading = designReadingOf(arguments.defaults, problems);
    const antenna::LengthUnit unit = arguments.defaults.units;
    reading.defaults.splitNames = arguments.split;
    reading.encoding = arguments.encoding;
    const antenna::DesignSource source{formatOf(arguments),
                                       problems.take(overhangOf(arguments.overhang, unit))};
    // Tested on the resolved format, not on --from alone, so a design that falls back to CSV is
    // refused an overhang as well.
    if (source.format == antenna::DesignFormat::Csv && !arguments.overhang.empty()) {
        problems.add(
            antenna::tr("--overhang is for a modelling program's design (--from nec, maa or yag on "
                        "stdin; a CSV design gives positions or end distances, or --boom-length)"));
    }
    if (arguments.fraction > 0 && unit != antenna::LengthUnit::Inch) {
        problems.add(fmt::format(
            fmt::runtime(antenna::tr("--fraction {} is refused with --units mm: fractions are of "
                                     "an inch (expected --units in, or no --fraction)")),
            arguments.fraction));
    }
    // The converter is made only to learn whether the encoding can be converted, and is dropped at
    // the end of the block. The reading carries just the name, so a bad one is refused before the
    // design is opened.
    if (!arguments.encoding.empty()) {
        if (const auto converter = antenna::converterFrom(arguments.encoding); !converter) {
            problems.add("--encoding " + antenna::printable(arguments.encoding) + ": " +
                         antenna::printable(converter.error()));
        }
    }
    if (!problems.empty()) {
        return antenna::failure(refused(problems));
    }
    // Reached only when the options above raised no problem, so a bad picture name is told alone
    // and not together with them.
    if (!arguments.plot.empty()) {
        if (const auto named = checkAntennaPictureName(arguments.plot); !named) {
            return antenna::failure(refused(named.error()));
        }
    }
    return Reading{reading, source, {}};
}

// Where the cut list goes while it is written: the file of -o, or a scratch file copied to
// stdout once the whole input has proved good.
struct Destination {
    // After openDestination exactly one of the two members is set. Both deliver and stream() take
    // a set file as the sign that -o was given, and otherwise use the scratch file.
    PendingFile file;
    antenna::FilePointer scratch{nullptr, std::fclose};

    std::FILE* stream() const { return file ? file->stream() : scratch.get(); }
};

// Neither -o nor --plot may replace the design, nor write where the other writes.
antenna::Outcome<void, Stop> checkTargets(const CutListArguments& arguments,
                                          const DesignFile& design) {
    // The three checks in the list are all evaluated before the loop starts, and the first failure
    // in list order is the one told. A check that does not apply is a default Outcome<void>, which
    // counts as passed. Without -o the picture is compared with /dev/stdout, since that is where
    // the cut list will go.
    const std::string output = "-o " + antenna::printable(arguments.output);
    const std::string plot = "--plot \"" + antenna::printable(arguments.plot) + "\"";
    const bool toFile = !arguments.output.empty();
    const bool drawn = !arguments.plot.empty();
    for (const auto& checked : {
             toFile ? checkNotTheDesign(output, arguments.output, design.file.get(),
                                        antenna::trNoop("cut list"))
                    : antenna::Outcome<void>(),
             drawn ? checkNotTheDesign(plot, arguments.plot, design.file.get(),
                                       antenna::trNoop("picture"))
                   : antenna::Outcome<void>(),
             drawn
                 ? checkNotTheSame(plot, arguments.plot, toFile ? arguments.output : "/dev/stdout",
                                   toFile ? antenna::trNoop("the file of -o")
                                          : antenna::trNoop("stdout, where the cut list goes"))
                 : antenna::Outcome<void>(),
         }) {
        if (!checked) {
            return antenna::failure(refused(checked.error()));
        }
    }
    return {};
}

// Opens where the rows are written, not yet where the user sees them: the -o file appears under
// its name only at the commit in deliver, and the scratch file reaches stdout only through
// copyToStdout.
antenna::Outcome<Destination, Stop> openDestination(const CutListArguments& arguments) {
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
    auto scratch = antenna::openScratchFile();
    if (!scratch) {
        return antenna::failure(
            refused(antenna::tr("the cut list has no scratch file: ") + scratch.error()));
    }
    destination.scratch = std::move(*scratch);
    return destination;
}

// What writeCutList hands on once the list is complete. The rows are moved out by draw when a
// picture is asked for, while the summary must stay valid until makeCutList returns it.
struct Written {
    antenna::CutListSummary summary;
    std::vector<antenna::CutListRow> rows; // kept only for a picture
    std::optional<float> boomLengthMm;
};

// Every row read, computed and written as it comes; the input's problems stop it.
antenna::Outcome<Written, Stop> writeCutList(DesignFile& design, const Reading& options,
                                             Destination& destination,
                                             const CutListArguments& arguments,
                                             const antenna::Presentation& shown) {
    const antenna::DesignReading& reading = options.design;
    antenna::CutListForm form;
    form.format = arguments.format;
    form.delimiter = arguments.delimiter;
    form.decimalComma = arguments.decimalComma;
    form.inchFraction = arguments.fraction;
    form.boomLengthMm = reading.defaults.boomLengthMm;
    // The callback holds destination by reference, which is sound because the writer is local and
    // ends before the caller's destination does. It acts only on a file of -o; for the scratch
    // file it does nothing.
    antenna::CutListWriter writer(destination.stream(), form, shown, [&destination] {
        if (destination.file) {
            destination.file->startWriteBack();
        }
    });
    Written written;
    // Rows are kept for a picture or for the cutting plan, as both need the whole antenna at once.
    // Otherwise each row is written and let go, so this function's memory does not grow with the
    // design.
    const bool keepRows = !arguments.plot.empty() || options.stock;
    antenna::DesignRows read;
    // The handler covers the row callbacks too, so running out of memory while keeping a row ends
    // in the same message as running out while reading.
    try {
        read = antenna::readDesignRows(
            design.file.get(), design.name, options.source, options.design,
            [&](const antenna::CutListRow& row) {
                writer.add(row);
                if (keepRows) {
                    written.rows.push_back(row);
                }
            },
            [&writer](const antenna::DesignLayout& layout) { writer.setLayout(layout); });
    } catch (const std::bad_alloc&) {
        return antenna::failure(refused(antenna::tr("out of memory reading ") + design.name));
    }
    // Printed before the problems are looked at, so the notes are seen even when the design is
    // then refused. They go to stderr, apart from a cut list on stdout.
    for (const std::string& note : read.notes) {
        std::fprintf(stderr, "%s: note: %s\n", design.name.c_str(), note.c_str());
    }
    // Rows may already have been written by now. Returning before finish and deliver is what keeps
    // a partial list from reaching the user.
    const auto& problems = read.problems;
    if (!problems.empty()) {
        return antenna::failure(stopFor(problems));
    }
    // Stays an empty object unless --stock was given, and readOptions lets --stock through only
    // with the JSON form, so the other forms are never handed a plan.
    nlohmann::ordered_json members = nlohmann::ordered_json::object();
    if (options.stock) {
        // Planning has to wait for the last row, since rods are shared out over all the pieces. If
        // it fails, the list is left unfinished and is not delivered.
        const auto plan = planRows(*options.stock, written.rows);
        if (!plan) {
            return antenna::failure(refused(plan.error()));
        }
        members["cutting_plan"] = antenna::cuttingPlanJson(*plan, reading.unit);
    }
    // Output errors of the writer are picked up here, and the summary is taken only after finish
    // has succeeded.
    if (const auto finished = writer.finish(members); !finished) {
        return antenna::failure(refused(antenna::tr("the cut list could not be written: ") + finished.error()));
    }
    written.summary = writer.summary();
    written.boomLengthMm = read.boomLengthMm;
    return written;
}

// The scratch file's cut list, once it has proved good, onto stdout.
antenna::Outcome<void> copyToStdout(std::FILE* scratch) {
    // The stream has just been written to, and C requires a repositioning between writing and
    // reading the same stream. It also puts the copy at the first byte.
    std::rewind(scratch);
    std::array<char, std::size_t{64} * 1024> buffer{};
    std::size_t size = 0;
    // Copies in blocks of 65,536 bytes: a list of 150,000 bytes takes reads of 65,536, 65,536 and
    // 18,928, then a read of 0 ends the loop.
    while ((size = std::fread(buffer.data(), 1, buffer.size(), scratch)) > 0) {
        if (std::fwrite(buffer.data(), 1, size, stdout) != size) {
            return antenna::failure(std::string(std::strerror(errno)));
        }
    }
    // A read of 0 means either the end or an error, and only ferror tells them apart. The flush
    // matters because fwrite may merely have filled stdout's buffer; a full disk or a closed pipe
    // can show up only now.
    if (std::ferror(scratch) != 0 || std::fflush(stdout) != 0) {
        return antenna::failure(std::string(std::strerror(errno)));
    }
    return {};
}

// The step that makes the list visible, so makeCutList calls it only after the rows and the
// picture have succeeded. A file is committed under its name; the scratch file is copied out.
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

// The antenna drawn into the file of --plot, not yet in place; none without --plot.
antenna::Outcome<Reading, Stop> readOptions(const CutListArguments& arguments) {
    auto design = readDesignOptions(arguments);
    if (!design) {
        return antenna::failure(design.error());
    }
    Reading reading = std::move(*design);
    // Read after the design options, so a bad --stock is told only once those have passed.
    auto stock = stockRequest(arguments.stock, arguments.defaults.units);
    if (!stock) {
        return antenna::failure(refused(stock.error()));
    }
    reading.stock = std::move(*stock);
    if (reading.stock && arguments.format != antenna::OutputFormat::Json) {
        return antenna::failure(refused("--stock: the cutting plan is written in the JSON form "
                                        "only (expected --format json)"));
    }
    return reading;
}

// Draws the picture into a pending file that makeCutList commits later. An empty path gives an
// empty PendingFile, which the caller tests before committing. The rows are moved, not copied, so
// written.rows must not be used after this call.
antenna::Outcome<PendingFile, Stop> draw(const std::string& path, Written& written,
                                         const std::string& source,
                                         const antenna::Presentation& shown) {
    if (path.empty()) {
        return PendingFile();
    }
    auto drawn =
        pendingAntennaPicture(path, {std::move(written.rows), written.boomLengthMm, source}, shown);
    if (!drawn) {
        return antenna::failure(refused(drawn.error()));
    }
    return std::move(*drawn);
}

antenna::Outcome<antenna::CutListSummary, Stop> makeCutList(const CutListArguments& arguments) {
    const auto reading = readOptions(arguments);
    if (!reading) {
        return antenna::failure(reading.error());
    }
    // Opened before the outputs, because checkTargets compares their names with the open design
    // file, and no output may be opened until it is known not to be the design.
    auto design = openDesign(arguments.design);
    if (!design) {
        return antenna::failure(design.error());
    }
    if (const auto checked = checkTargets(arguments, *design); !checked) {
        return antenna::failure(checked.error());
    }
    // Held here until the function returns, as writeCutList fills it and deliver empties it. Any
    // return in between leaves it undelivered, and a scratch file is closed with it.
    auto destination = openDestination(arguments);
    if (!destination) {
        return antenna::failure(destination.error());
    }
    const antenna::EditionChoice edition = editionOf(arguments.defaults.edition);
    const antenna::Presentation shown{*edition.edition, edition.name, reading->design.unit,
                                      edition.model.endDistanceCapRatio};
    auto written = writeCutList(*design, *reading, *destination, arguments, shown);
    if (!written) {
        return antenna::failure(written.error());
    }
    // The picture is drawn before the cut list is put in place, and put in place after it:
    // when either cannot be written, the picture is not.
    auto picture = draw(arguments.plot, *written, design->name, shown);
    if (!picture) {
        return antenna::failure(picture.error());
    }
    if (const auto delivered = deliver(*destination, arguments.output); !delivered) {
        return antenna::failure(delivered.error());
    }
    // False when no --plot was given. Should this commit fail, the command reports the failure,
    // but the cut list delivered above stays where it is.
    if (*picture) {
        if (const auto committed = commitFile("--plot", arguments.plot, **picture); !committed) {
            return antenna::failure(refused(committed.error()));
        }
    }
    return written->summary;
}

} // namespace

// CLI11 keeps references to the fields of arguments and fills them while parsing, and the lambdas
// below hold one as well, so arguments must outlive app's parsing.
CLI::App* addCutListCommand(CLI::App& app, CutListArguments& arguments) {
    CLI::App* command = app.add_subcommand(
        "cutlist", antenna::tr("The cut list of a whole antenna from its design file (CSV, NEC "
                               "deck, .maa or .yag)"));
    command
        ->add_option("design", arguments.design,
                     antenna::tr("The design file, its format by its extension; - reads stdin"))
        ->required()
        ->type_name("DESIGN");
    // Set through a function so that arguments.from stays empty when the option is absent, which
    // is how formatOf knows to look at the extension. Case is ignored here, so NEC is taken as
    // nec.
    takeChoices(command->add_option_function<antenna::DesignFormat>(
                    "--from",
                    [&arguments](const antenna::DesignFormat& format) { arguments.from = format; },
                    antenna::tr("The design's format, whatever its name (needed for - but CSV)")),
                designFormats, WordCase::Ignored);
    command
        ->add_option("--overhang", arguments.overhang,
                     antenna::tr("A modelling program's design: how far the boom reaches beyond "
                                 "the rear and the front element's axis (one value: both)"))
        ->type_name("R[,F]");
    command
        ->add_option("-o,--output", arguments.output,
                     antenna::tr("Write the cut list to this file, whole or not at all"))
        ->type_name("OUT")
        ->check(fileNameCheck());
    // The default shown in the help is the word for the value arguments.format holds at this
    // moment, so any default must be set before this function is called.
    takeChoices(command->add_option("--format", arguments.format, antenna::tr("Output form")),
                formats, WordCase::Exact)
        ->default_str(std::string(wordOf(formats, arguments.format)));
    addDesignOptions(*command, arguments.defaults,
                     {{DesignOption::Frequency, antenna::tr("Frequency of every element, MHz")},
                      {DesignOption::Boom, antenna::tr("Boom diameter")},
                      {DesignOption::BoomLength,
                       antenna::tr("Boom length, for a column position, center or spacing")},
                      {DesignOption::Way, antenna::tr("Mounting way of every element")},
                      {DesignOption::Element, antenna::tr("Element diameter")},
                      {DesignOption::Gap, antenna::tr("Gap of every element near the boom")},
                      {DesignOption::Edition, {}},
                      {DesignOption::Units, {}},
                      {DesignOption::Strict, {}}});
    command
        ->add_option(
            "--encoding", arguments.encoding,
            antenna::tr("The design file's encoding, converted to UTF-8 first (any iconv name)"))
        ->type_name("NAME");
    // The word becomes a character in two steps: semicolon gives Delimiter::Semicolon, whose value
    // 1 picks ';' from delimiterChars. Without the option the function is not called and
    // arguments.delimiter keeps its value.
    takeChoices(command->add_option_function<Delimiter>(
                    "--delimiter",
                    [&arguments](const Delimiter& d) {
                        arguments.delimiter = delimiterChars.at(static_cast<std::size_t>(d));
                    },
                    antenna::tr("Delimiter of the CSV form (default: the design's)")),
                delimiters, WordCase::Exact);
    takeChoices(command->add_option_function<bool>(
                    "--decimal",
                    [&arguments](const bool& comma) { arguments.decimalComma = comma; },
                    antenna::tr("Decimal mark of the CSV form (default: a comma after ; or tabs)")),
                decimalMarks, WordCase::Exact);
    // One argument is split at its commas, so "DE,REF" gives two names; a name holding a comma
    // cannot be given this way.
    command
        ->add_option(
            "--split", arguments.split,
            antenna::tr("Elements cut as two halves, by name, for a design without a column split"))
        ->delimiter(',')
        ->type_name("NAME[,NAME...]");
    takeChoices(command->add_option("--fraction", arguments.fraction,
                                    antenna::tr("With --units in, the table's cut lengths also as "
                                                "fractions of an inch")),
                fractions, WordCase::Exact);
    addStockOptions(*command, arguments.stock);
    addAntennaPictureOption(*command, arguments.plot);
    return command;
}

int runCutListCommand(const CutListArguments& arguments) {
    const auto summary = makeCutList(arguments);
    if (!summary) {
        // Written with fputs because the message can quote the user's text, where a percent sign
        // would be taken as a format by fprintf.
        std::fputs(summary.error().told.c_str(), stderr);
        return summary.error().status;
    }
    // Told on stderr so that a CSV list on stdout holds nothing but the list.
    if (arguments.format == antenna::OutputFormat::Csv) {
        std::fprintf(stderr, "kalm: %s", antenna::summaryLine(*summary).c_str());
    }
    // With --strict, a single element counted as outside changes the exit status, though the cut
    // list has been delivered by then; without it the same list ends in exitComputed.
    return arguments.defaults.strict && summary->outside > 0 ? exitOutside : exitComputed;
}

} // namespace kalm::cli
