#pragma once
// The picture kalm cutlist --plot draws of the antenna, where the build has pictures (Cairo).
// Built without them the option is not there; the build picks pictures.cpp or no_pictures.cpp.

#include "antenna/cut_list.h"
#include "antenna/fields.h"
#include "antenna/outcome.h"
#include "cli/output_files.h"

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <vector>

namespace kalm::cli {

void addAntennaPictureOption(CLI::App& command, std::string& path);

// Checked before the design is read: a name that is not FILE.svg, FILE.png or FILE.pdf.
antenna::Outcome<void> checkAntennaPictureName(const std::string& path);

struct AntennaDrawing {
    std::vector<antenna::CutListRow> rows;
    std::optional<float> boomLengthMm; // absent: from the first end to the last element
    std::string source;                // the design file's name, for the title
};

// The antenna drawn to scale into the file of `path`, not yet in place (see output_files.h).
antenna::Outcome<PendingFile> pendingAntennaPicture(const std::string& path,
                                                    AntennaDrawing&& drawing,
                                                    const antenna::Presentation& shown);

} // namespace kalm::cli
