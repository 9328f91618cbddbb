#pragma once
// One drawing, three kinds of file: SVG, PNG and PDF through Cairo's surfaces, rendered into
// memory so that a file is written whole or not at all.

#include <cairo.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kalm::plot {

enum class PictureFormat { Svg, Png, Pdf };

// From the file name's extension, in any case: "antenna.PNG" -> Png; none of the three: none.
std::optional<PictureFormat> pictureFormatOf(std::string_view path);

struct PictureSize {
    double width = 0; // pixels for PNG, points for SVG and PDF
    double height = 0;
};

using Drawing = std::function<void(cairo_t*)>;

struct RenderedPicture {
    std::string bytes;
    std::string error; // Cairo's status text when rendering failed; bytes are then empty
};

RenderedPicture renderPicture(PictureFormat format, PictureSize size, const Drawing& draw);

// The fonts every picture's text is set in.
inline constexpr const char* pictureFont = "DejaVu Sans";

} // namespace kalm::plot
