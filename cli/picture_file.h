#pragma once
// Output files of the kalm command that are written whole or not at all: a picture, or any
// bytes made in memory.

#include "antenna/outcome.h"
#include "plot/picture.h"

#include <string>

namespace kalm::cli {

// The bytes into `path` through a temporary file beside it, or a message naming the option and
// the path (nothing is then left behind).
antenna::Outcome<void> writeWholeFile(const std::string& option, const std::string& path,
                                      const std::string& bytes);

// The drawing rendered in `format` and written whole.
antenna::Outcome<void> writePictureFile(const std::string& option, const std::string& path,
                                        plot::PictureFormat format, plot::PictureSize size,
                                        const plot::Drawing& draw);

// A message for a name that is not FILE.svg, FILE.png or FILE.pdf, naming the option.
std::string notAPictureName(const std::string& option, const std::string& path);

} // namespace kalm::cli
