#pragma once
// The pictures of the kalm command, rendered into their files.

#include "antenna/outcome.h"
#include "cli/output_files.h"
#include "plot/picture.h"

#include <string>

namespace kalm::cli {

// The drawing rendered in `format` into the file of `path`, not yet in place.
antenna::Outcome<PendingFile> pendingPictureFile(const std::string& option, const std::string& path,
                                                 plot::PictureFormat format, plot::PictureSize size,
                                                 const plot::Drawing& draw);

// A message for a name that is not FILE.svg, FILE.png or FILE.pdf, naming the option.
std::string notAPictureName(const std::string& option, const std::string& path);

} // namespace kalm::cli
