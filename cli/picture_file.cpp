/*
 * Renders a drawing to bytes in memory first and creates the output file only once that has
 * succeeded, so a failed drawing leaves no file behind. PDFs are fitted to a paper page on the
 * way; other formats keep the drawing's own size.
 */
#include "cli/picture_file.h"

#include "antenna/atomic_file.h"
#include "antenna/quantity_text.h"
#include "antenna/translation.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace kalm::cli {

plot::RenderedPicture renderOnPaper(plot::PictureFormat format, plot::PictureSize size,
                                    const plot::Drawing& draw, plot::Paper paper) {
    // A size of zero or less also goes straight to renderPicture, because the scale below divides
    // by both sides.
    if (format != plot::PictureFormat::Pdf || size.width <= 0 || size.height <= 0) {
        return plot::renderPicture(format, size, draw);
    }
    plot::PictureSize page = plot::paperSize(paper);
    // Turns the page to the drawing's orientation. A square drawing counts as upright.
    if ((size.width > size.height) != (page.width > page.height)) {
        std::swap(page.width, page.height);
    }
    constexpr double marginPoints = 36; // half an inch: inside what printers reach
    // The tighter side decides, so proportions are kept. A 1000 by 500 drawing on an 800 by 600
    // page gets min(728/1000, 528/500) = 0.728.
    const double scale = std::min((page.width - 2 * marginPoints) / size.width,
                                  (page.height - 2 * marginPoints) / size.height);
    return plot::renderPicture(format, page, [&](cairo_t* cr) {
        // The offset is in page points, so it must come before the scaling. In the same example it
        // is 36 across and 118 down, which centres the drawing.
        cairo_translate(cr, (page.width - size.width * scale) / 2,
                        (page.height - size.height * scale) / 2);
        cairo_scale(cr, scale, scale);
        draw(cr);
    });
}

antenna::Outcome<PendingFile> pendingPictureFile(const std::string& option, const std::string& path,
                                                 plot::PictureFormat format, plot::PictureSize size,
                                                 const plot::Drawing& draw, plot::Paper paper) {
    const plot::RenderedPicture picture = renderOnPaper(format, size, draw, paper);
    if (!picture.error.empty()) {
        return antenna::failure(
            fmt::format(fmt::runtime(antenna::tr("{} \"{}\": the picture could not be drawn: {}")),
                        option, antenna::printable(path), picture.error));
    }
    return pendingFileWith(option, path, picture.bytes);
}

std::string notAPictureName(const std::string& option, const std::string& path) {
    return fmt::format(fmt::runtime(antenna::tr(
                           "{} \"{}\": not a picture's file name (expected a name ending in .svg, "
                           ".png or .pdf)")),
                       option, antenna::printable(path));
}

} // namespace kalm::cli
