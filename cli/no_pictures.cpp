// The kalm command built without Cairo, which has no Windows build here: no --plot for the cut
// list, and kalm plot only says that it is not there.
#include "cli/kalm_cli.h"

#include "antenna/translation.h"
#include "cli/pictures.h"
#include "cli/plot_command.h"
#include "cli/sheet_command.h"

#include <cstdio>
#include <string>

namespace kalm::cli {

namespace {

#ifdef _WIN32
constexpr const char* noPictures =
    antenna::trNoop("not available in the Windows build (Cairo is not built for Windows)");
#else
constexpr const char* noPictures =
    antenna::trNoop("not available in this build (built without Cairo)");
#endif

} // namespace

void addAntennaPictureOption(CLI::App& /*command*/, std::string& /*path*/) {}

antenna::Outcome<void> checkAntennaPictureName(const std::string& /*path*/) {
    return {};
}

antenna::Outcome<PendingFile> pendingAntennaPicture(const std::string& /*path*/,
                                                    AntennaDrawing&& /*drawing*/,
                                                    const antenna::Presentation& /*shown*/) {
    return antenna::failure(std::string(antenna::tr("--plot: pictures are ")) +
                            antenna::tr(noPictures));
}

CLI::App* addPlotCommand(CLI::App& app, PlotArguments& /*arguments*/) {
    CLI::App* command = app.add_subcommand("plot", std::string(antenna::tr("Pictures: ")) +
                                                       antenna::tr(noPictures));
    command->allow_extras();
    return command;
}

int runPlotCommand(const PlotArguments& /*arguments*/) {
    std::fprintf(stderr, "kalm: error: %s%s\n", antenna::tr("plot is "), antenna::tr(noPictures));
    return exitBadInput;
}

CLI::App* addSheetCommand(CLI::App& app, SheetArguments& /*arguments*/) {
    CLI::App* command = app.add_subcommand("sheet", std::string("Workshop sheet: ") + noPictures);
    command->allow_extras();
    return command;
}

int runSheetCommand(const SheetArguments& /*arguments*/) {
    std::fprintf(stderr, "kalm: error: sheet is %s\n", noPictures);
    return exitBadInput;
}

} // namespace kalm::cli
