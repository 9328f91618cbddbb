/*
 * Declares the options of the sheet command and runs it: options are checked first, then the
 * design is opened, its rows are read and checked, a sheet is assembled from them, and its pages
 * are written last. readOptions gathers its problems and refuses them together, while the later
 * steps in makeSheet stop at the first failure. Failures travel up as a Stop, which
 * runSheetCommand alone reports. Because writing comes last, a refused option or design leaves the
 * output untouched.
 */
#include "cli/sheet_command.h"

#include "antenna/translation.h"

#include "cli/design_input.h"
#include "cli/kalm_cli.h"
#include "cli/paper_locale.h"
#include "cli/picture_file.h"
#include "plot/sheet.h"
#include "plot/sheet_design.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>

namespace kalm::cli {

namespace {

constexpr std::array<Choice<SheetFormat>, 3> formats{{
    {"pdf", SheetFormat::Pdf},
    {"svg", SheetFormat::Svg},
    {"png", SheetFormat::Png},
}};

plot::PictureFormat pictureFormatOf(SheetFormat format) {
    switch (format) {
    case SheetFormat::Svg:
        return plot::PictureFormat::Svg;
    case SheetFormat::Png:
        return plot::PictureFormat::Png;
    // Pdf leaves the switch for the return below it, so a value outside the enum would give a PDF
    // too.
    case SheetFormat::Pdf:
        break;
    }
    return plot::PictureFormat::Pdf;
}

// What the options say, checked before the design is opened.
struct SheetReading {
    antenna::DesignReading design;
    std::optional<antenna::CuttingRequest> stock;
    plot::PictureFormat format = plot::PictureFormat::Pdf;
    plot::SheetOptions options;
};

// Goes on after a problem, so one run can tell the user about several bad options. The reading may
// be half filled until the problems.empty() test; only a reading that passed it is returned.
antenna::Outcome<SheetReading, Stop> readOptions(const SheetArguments& arguments) {
    Problems problems;
    SheetReading reading{designReadingOf(arguments.defaults, problems), {}, {}, {}};
    reading.design.defaults.splitNames = arguments.split;
    reading.stock = problems.take(stockRequest(arguments.stock, arguments.defaults.units));
    // makeSheet dereferences the boom length without testing it again, so this check must stay
    // ahead of the successful return.
    if (!reading.design.defaults.boomLengthMm) {
        problems.add("--boom-length is required for the sheet's drilling plan (expected the "
                     "boom's length)");
    }
    // An explicit --format wins over the name: -o plan.png with --format svg writes SVG. The
    // extension is consulted only without it, and is then the one source left, so an unknown one
    // is a problem.
    if (arguments.format) {
        reading.format = pictureFormatOf(*arguments.format);
    } else if (const auto byName = plot::pictureFormatOf(arguments.output)) {
        reading.format = *byName;
    } else {
        problems.add(fmt::format("-o \"{}\": not a sheet's file name (expected a name ending in "
                                 ".pdf, .svg or .png, or --format)",
                                 antenna::printable(arguments.output)));
    }
    // Zero is the default and means the option was not given, so it passes with any unit.
    if (arguments.fraction != 0 && arguments.defaults.units != antenna::LengthUnit::Inch) {
        problems.add("--fraction is for inches (expected --units in with it)");
    }
    if (!problems.empty()) {
        return antenna::failure(refused(problems));
    }
    reading.options = {plotPaper(paperOf(arguments.paper)), arguments.defaults.units,
                       arguments.fraction, arguments.fullScaleTemplate};
    return reading;
}

// Today, or the day of SOURCE_DATE_EPOCH, so that a build of the sheet can be repeated.
std::string today() {
    auto now = std::chrono::system_clock::now();
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
        char* end = nullptr;
        const long long seconds = std::strtoll(epoch, &end, 10);
        // The whole text must be a number: "86400" gives 1970-01-02, while "86400x" or an empty
        // value is ignored and the clock's time stays.
        if (end != epoch && *end == '\0') {
            now = std::chrono::system_clock::time_point(std::chrono::seconds(seconds));
        }
    }
    // Rounding down to days before formatting gives the UTC day, not the local one, so the printed
    // date does not depend on the machine's time zone.
    return fmt::format("{:%Y-%m-%d}", std::chrono::floor<std::chrono::days>(now));
}

std::string titleOf(const SheetArguments& arguments) {
    if (!arguments.title.empty()) {
        return arguments.title;
    }
    if (arguments.design == "-") {
        return "kalm";
    }
    // Only the directory and the last extension go: designs/long.v2.csv gives long.v2.
    return antenna::printable(std::filesystem::path(arguments.design).stem().string());
}

// The drilling plan places every element: each row needs its position along the boom.
antenna::Outcome<void, Stop> checkPositions(const std::vector<antenna::CutListRow>& rows,
                                            const std::string& designName) {
    for (const antenna::CutListRow& row : rows) {
        if (!row.element.positionMm) {
            return antenna::failure(Stop{fmt::format(
                "{}: error: element {} has no position along the boom (expected a position "
                "column for the sheet's drilling plan)\n",
                designName, antenna::printable(row.element.name))});
        }
    }
    // A design without rows passes the loop above without complaint, so it needs a refusal of its
    // own.
    if (rows.empty()) {
        return antenna::failure(
            Stop{fmt::format("{}: error: the design has no element\n", designName)});
    }
    return {};
}

// Gives the exit status of a written sheet, or the Stop of the first step that failed. The order
// matters: the design is read with the units and defaults settled by readOptions, and the sheet is
// built only from rows that have positions.
antenna::Outcome<int, Stop> makeSheet(const SheetArguments& arguments) {
    const auto reading = readOptions(arguments);
    if (!reading) {
        return antenna::failure(reading.error());
    }
    auto design = openDesign(arguments.design);
    if (!design) {
        return antenna::failure(design.error());
    }
    const auto rows = readDesignRows(*design, reading->design);
    if (!rows) {
        return antenna::failure(rows.error());
    }
    if (const auto placed = checkPositions(*rows, design->name); !placed) {
        return antenna::failure(placed.error());
    }
    const antenna::EditionChoice edition = editionOf(arguments.defaults.edition);
    const antenna::Presentation shown{*edition.edition, edition.name, reading->design.unit,
                                      edition.model.endDistanceCapRatio};
    plot::Sheet sheet = plot::sheetOf(*rows, shown, edition.model,
                                      {titleOf(arguments), *reading->design.defaults.boomLengthMm,
                                       std::string(kalm::version()), today()});
    // Without --stock the sheet keeps the cuttingPlan that sheetOf left in it. With it, a plan
    // that cannot be made refuses the whole sheet instead of leaving the plan out.
    if (reading->stock) {
        auto plan = planRows(*reading->stock, *rows);
        if (!plan) {
            return antenna::failure(refused(plan.error()));
        }
        sheet.cuttingPlan = std::move(*plan);
    }
    const auto written = plot::writeSheet(arguments.output, reading->format,
                                          plot::sheetPages(sheet, reading->options));
    if (!written) {
        return antenna::failure(refused("-o " + written.error()));
    }
    const bool outside =
        std::any_of(rows->begin(), rows->end(),
                    [](const antenna::CutListRow& row) { return !row.outside.empty(); });
    // The sheet is already written here, so with strict set a row with a non-empty outside changes
    // the exit status but not the file.
    return arguments.defaults.strict && outside ? exitOutside : exitComputed;
}

} // namespace

// The options are bound to the fields of arguments by reference and filled when the command line
// is parsed, so arguments must outlive the parsing.
CLI::App* addSheetCommand(CLI::App& app, SheetArguments& arguments) {
    CLI::App* command = app.add_subcommand(
        "sheet",
        antenna::tr(
            "The workshop sheet of a design: cut list, drilling plan, template, cutting plan"));
    command->add_option("design", arguments.design, "The design file; - reads stdin")
        ->required()
        ->type_name("DESIGN.csv");
    command->add_option("-o,--output", arguments.output, "The sheet: FILE.pdf, FILE.svg, FILE.png")
        ->required()
        ->type_name("FILE");
    takeChoices(command->add_option("--format", arguments.format,
                                    "The kind of file (default: by the name's extension); SVG "
                                    "and PNG write one file per page"),
                formats, WordCase::Exact);
    addDesignFileOptions(*command, arguments.defaults, "Boom length, for the drilling plan",
                         "Whose model, and the sheet's language (kalmir: Russian)");
    addPaperOption(*command, arguments.paper,
                   "Paper size (default: the locale's LC_PAPER, else a4)");
    command->add_option("--title", arguments.title, "Title (default: the design file's name)");
    // The check accepts 16, 32 and 64 only; a typed 0 is refused, and decimals are had by leaving
    // the option out.
    command
        ->add_option("--fraction", arguments.fraction,
                     "Inches as whole 16ths, 32nds or 64ths (with --units in)")
        ->check(CLI::IsMember({16, 32, 64}));
    command->add_flag("--template", arguments.fullScaleTemplate,
                      "Add the boom's drilling template at full scale, tiled over pages");
    // The delimiter splits one value into several names, so "A,B" puts two entries in the vector.
    command
        ->add_option("--split", arguments.split,
                     "Elements cut as two halves, by name, for a design without a column split")
        ->delimiter(',')
        ->type_name("NAME[,NAME...]");
    addStockOptions(*command, arguments.stock);
    return command;
}

// Both ways out give the process status: reported turns a failure into one, and a sheet that was
// written brings its own from makeSheet.
int runSheetCommand(const SheetArguments& arguments) {
    const auto status = makeSheet(arguments);
    if (!status) {
        return reported(status.error());
    }
    return *status;
}

} // namespace kalm::cli
