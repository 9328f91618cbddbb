#include "cli/picture_file.h"

#include "antenna/atomic_file.h"
#include "antenna/quantity_text.h"
#include "antenna/translation.h"

#include <fmt/format.h>

#include <cstdio>

namespace kalm::cli {

antenna::Outcome<PendingFile> pendingPictureFile(const std::string& option, const std::string& path,
                                                 plot::PictureFormat format, plot::PictureSize size,
                                                 const plot::Drawing& draw) {
    const plot::RenderedPicture picture = plot::renderPicture(format, size, draw);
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
