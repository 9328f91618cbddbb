#include "cli/kalm_cli.h"

#include "antenna/atomic_file.h"
#include "antenna/editions.h"
#include "antenna/quantity_text.h"
#include "antenna/translation.h"
#include "cli/cutlist_command.h"
#include "cli/element_command.h"
#include "cli/picture_program.h"
#include "cli/language.h"
#include "cli/plot_command.h"
#include "cli/sheet_command.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>

namespace kalm::cli {

namespace {

constexpr const char* statusFooter = antenna::trNoop(
    "Exit status: 0 computed; 1 computed, but an input lies outside its interval and --strict "
    "was given; 2 a usage or input error; 3 an arithmetic fault.");

// As kalmen and kalmir end when their help cannot be written.
constexpr int helpNotWritten = 1;

int runCommand(int argc, char** argv) {
    chooseLanguage(argc, argv);
    CLI::App app{
        antenna::tr("kalm: how much longer each half-wave element must be on a metal boom"),
        "kalm"};
    translateHelpWords(app);
    app.footer(std::string(antenna::tr(statusFooter)) + "\n" +
               antenna::tr("The model is KALMEN's in every language; --edition kalmir chooses "
                           "KALMIR's."));
    // The same options on every platform: on Windows CLI11 would also take /x for an option, and
    // a design file such as /data/yagi.csv for one. Set before the subcommands, which copy it.
    app.allow_windows_style_options(false);
    app.set_version_flag("--version", std::string("kalm ") + std::string(kalm::version()),
                         antenna::tr("Display program version information and exit"));
    app.require_subcommand(1);

    ElementArguments element;
    CLI::App* elementCommand = addElementCommand(app, element);
    elementCommand->footer(antenna::tr(statusFooter));
    CutListArguments cutList;
    CLI::App* cutListCommand = addCutListCommand(app, cutList);
    cutListCommand->footer(antenna::tr(statusFooter));
    PlotArguments plot;
    CLI::App* plotCommand = addPlotCommand(app, plot);
    SheetArguments sheet;
    CLI::App* sheetCommand = addSheetCommand(app, sheet);
    sheetCommand->footer(statusFooter);

    addLanguageOption(app);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
            app.exit(error);
            // --help or --version: a text that does not reach stdout is a failure.
            if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
                std::fprintf(stderr, "kalm: error: %s: %s\n",
                             antenna::tr("stdout could not be written"), std::strerror(errno));
                return helpNotWritten;
            }
            return exitComputed;
        }
        // The message may quote an argument: its control characters are not sent as such.
        std::fprintf(stderr, "kalm: error: %s\n%s\n", antenna::printable(error.what()).c_str(),
                     antenna::tr("Run \"kalm --help\" for the usage."));
        return exitBadInput;
    }
    if (elementCommand->parsed()) {
        return runElementCommand(element);
    }
    if (cutListCommand->parsed()) {
        return runCutListCommand(cutList);
    }
    if (plotCommand->parsed()) {
        return runPlotCommand(plot);
    }
    if (sheetCommand->parsed()) {
        return runSheetCommand(sheet);
    }
    return exitBadInput;
}

} // namespace

int runKalm(int argc, char** argv) {
    handOverPictures(argc, argv);
    antenna::holdClosedStandardStreams();
    // One line and status 2 for what no command foresaw; the unwinding removes every
    // temporary file on its way.
    try {
        return runCommand(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "kalm: error: %s\n", antenna::tr("out of memory"));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kalm: error: %s\n", antenna::printable(error.what()).c_str());
    }
    return exitBadInput;
}

} // namespace kalm::cli
