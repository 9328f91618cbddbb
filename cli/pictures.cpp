/*
 * Connects the cut list's --plot option to the antenna drawing: the name is taken by CLI11, its
 * ending is checked separately, and the picture is then rendered into a file that the caller still
 * has to commit.
 */
#include "cli/pictures.h"

#include "cli/paper_locale.h"
#include "antenna/translation.h"

#include "cli/picture_file.h"
#include "plot/antenna_picture.h"
#include "plot/picture.h"

namespace kalm::cli {

void addAntennaPictureOption(CLI::App& command, std::string& path) {
    command
        .add_option("--plot", path,
                    antenna::tr("Draw the antenna to scale into FILE.svg, FILE.png or FILE.pdf"))
        ->type_name("FILE")
        ->check(fileNameCheck());
}

antenna::Outcome<void> checkAntennaPictureName(const std::string& path) {
    if (!plot::pictureFormatOf(path)) {
        return antenna::failure(notAPictureName("--plot", path));
    }
    return {};
}

// Needs a path that checkAntennaPictureName has accepted, since the format is dereferenced
// unchecked. The rows and source are moved out of `drawing`, which the caller should not use
// afterwards.
antenna::Outcome<PendingFile> pendingAntennaPicture(const std::string& path,
                                                    AntennaDrawing&& drawing,
                                                    const antenna::Presentation& shown) {
    const plot::AntennaPicture picture{std::move(drawing.rows), drawing.boomLengthMm, &shown,
                                       std::move(drawing.source)};
    // The lambda may hold `picture` by reference because the rendering ends before this call
    // returns.
    return pendingPictureFile(
        "--plot", path, *plot::pictureFormatOf(path), plot::antennaLayout(picture).size,
        [&](cairo_t* cr) { plot::drawAntenna(cr, picture); }, plotPaper(localePaper()));
}

} // namespace kalm::cli
