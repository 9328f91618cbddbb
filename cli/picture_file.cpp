#include "cli/picture_file.h"

#include "antenna/atomic_file.h"
#include "antenna/quantity_text.h"
#include "cli/problem.h"

#include <fmt/format.h>

#include <cstdio>

namespace kalm::cli {

bool writeWholeFile(const std::string& option, const std::string& path, const std::string& bytes) {
    auto file = antenna::AtomicOutputFile::create(path);
    if (!file) {
        reportOptionProblem(
            fmt::format("{} \"{}\": {}", option, antenna::printable(path), file.error()));
        return false;
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), (*file)->stream()) != bytes.size()) {
        reportOptionProblem(fmt::format("{} \"{}\": the file could not be written", option,
                                        antenna::printable(path)));
        return false;
    }
    const auto committed = (*file)->commit();
    if (!committed) {
        reportOptionProblem(
            fmt::format("{} \"{}\": {}", option, antenna::printable(path), committed.error()));
        return false;
    }
    return true;
}

bool writePictureFile(const std::string& option, const std::string& path,
                      plot::PictureFormat format, plot::PictureSize size,
                      const plot::Drawing& draw) {
    const plot::RenderedPicture picture = plot::renderPicture(format, size, draw);
    if (!picture.error.empty()) {
        reportOptionProblem(fmt::format("{} \"{}\": the picture could not be drawn: {}", option,
                                        antenna::printable(path), picture.error));
        return false;
    }
    return writeWholeFile(option, path, picture.bytes);
}

std::string notAPictureName(const std::string& option, const std::string& path) {
    return fmt::format("{} \"{}\": not a picture's file name (expected a name ending in .svg, "
                       ".png or .pdf)",
                       option, antenna::printable(path));
}

} // namespace kalm::cli
