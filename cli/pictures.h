#pragma once
// The picture kalm cutlist --plot draws of the antenna, where the build has pictures (Cairo).
// Built without them the option is not there; the build picks pictures.cpp or no_pictures.cpp.

#include "antenna/cut_list.h"
#include "antenna/fields.h"
#include "antenna/outcome.h"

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

// The antenna drawn to scale into `path`, written whole or not at all.
antenna::Outcome<void> writeAntennaPicture(const std::string& path, AntennaDrawing&& drawing,
                                           const antenna::Presentation& shown);

} // namespace kalm::cli
