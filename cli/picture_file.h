#pragma once
// The pictures of the kalm command, rendered into their files.

#include "antenna/outcome.h"
#include "cli/output_files.h"
#include "cli/paper_locale.h"
#include "plot/picture.h"
#include "plot/sheet.h"

#include <string>

namespace kalm::cli {

inline plot::Paper plotPaper(PaperName paper) {
    return paper == PaperName::Letter ? plot::Paper::Letter : plot::Paper::A4;
}

// The drawing in `format`: SVG and PNG at its own size; a PDF as a page of the paper, turned
// to the drawing's orientation, with the drawing scaled to fit inside the margins and centred.
plot::RenderedPicture renderOnPaper(plot::PictureFormat format, plot::PictureSize size,
                                    const plot::Drawing& draw, plot::Paper paper);

// The drawing rendered as renderOnPaper does into the file of `path`, not yet in place.
antenna::Outcome<PendingFile> pendingPictureFile(const std::string& option, const std::string& path,
                                                 plot::PictureFormat format, plot::PictureSize size,
                                                 const plot::Drawing& draw, plot::Paper paper);

// A message for a name that is not FILE.svg, FILE.png or FILE.pdf, naming the option.
std::string notAPictureName(const std::string& option, const std::string& path);

} // namespace kalm::cli
