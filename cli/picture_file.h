#pragma once
// Output files of the kalm command that are written whole or not at all: a picture, or any
// bytes made in memory.

#include "antenna/outcome.h"
#include "cli/paper_locale.h"
#include "plot/picture.h"
#include "plot/sheet.h"

#include <string>

namespace kalm::cli {

inline plot::Paper plotPaper(PaperName paper) {
    return paper == PaperName::Letter ? plot::Paper::Letter : plot::Paper::A4;
}

// The bytes into `path` through a temporary file beside it, or a message naming the option and
// the path (nothing is then left behind).
antenna::Outcome<void> writeWholeFile(const std::string& option, const std::string& path,
                                      const std::string& bytes);

// The drawing in `format`: SVG and PNG at its own size; a PDF as a page of the paper, turned
// to the drawing's orientation, with the drawing scaled to fit inside the margins and centred.
plot::RenderedPicture renderOnPaper(plot::PictureFormat format, plot::PictureSize size,
                                    const plot::Drawing& draw, plot::Paper paper);

// The drawing rendered as renderOnPaper does and written whole.
antenna::Outcome<void> writePictureFile(const std::string& option, const std::string& path,
                                        plot::PictureFormat format, plot::PictureSize size,
                                        const plot::Drawing& draw, plot::Paper paper);

// A message for a name that is not FILE.svg, FILE.png or FILE.pdf, naming the option.
std::string notAPictureName(const std::string& option, const std::string& path);

} // namespace kalm::cli
