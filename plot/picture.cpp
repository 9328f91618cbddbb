/*
 * Turns one drawing callback into the finished bytes of an SVG, PDF or PNG, held in a string.
 * renderPicture opens a Cairo surface for the format, lets the callback draw on it and collects
 * the output through appendTo. The vector surfaces stream into the string themselves, while a PNG
 * is encoded after the drawing. Cairo records errors in the context and the surface, so their
 * status is read after each stage.
 */
#include "plot/picture.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace kalm::plot {
namespace {

cairo_status_t appendTo(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
    void operator()(cairo_t* context) const { cairo_destroy(context); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;

// For SVG and PDF, bytes must outlive the returned surface, because the stream keeps its address.
// The PNG surface does not use it, and its size is cut to whole pixels: 10.9 becomes 10.
Surface surfaceFor(PictureFormat format, PictureSize size, std::string& bytes) {
    switch (format) {
    case PictureFormat::Svg:
        return Surface(
            cairo_svg_surface_create_for_stream(appendTo, &bytes, size.width, size.height));
    case PictureFormat::Pdf:
        return Surface(
            cairo_pdf_surface_create_for_stream(appendTo, &bytes, size.width, size.height));
    case PictureFormat::Png:
        break;
    }
    return Surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(size.width),
                                              static_cast<int>(size.height)));
}

RenderedPicture failed(cairo_status_t status) {
    return {{}, cairo_status_to_string(status)};
}

} // namespace

std::optional<PictureFormat> pictureFormatOf(std::string_view path) {
    const auto dot = path.rfind('.');
    // A dot before the last slash belongs to a directory, so "out.d/antenna" has no format.
    if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos) {
        return std::nullopt;
    }
    std::string extension(path.substr(dot + 1));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == "svg") {
        return PictureFormat::Svg;
    }
    if (extension == "png") {
        return PictureFormat::Png;
    }
    if (extension == "pdf") {
        return PictureFormat::Pdf;
    }
    return std::nullopt;
}

RenderedPicture renderPicture(PictureFormat format, PictureSize size, const Drawing& draw) {
    // Declared before the surface and so destroyed after it: on an early return the surface may
    // still write here while it is being destroyed.
    std::string bytes;
    const Surface surface = surfaceFor(format, size, bytes);
    if (const auto status = cairo_surface_status(surface.get()); status != CAIRO_STATUS_SUCCESS) {
        return failed(status);
    }
    {
        // The inner scope releases the context before the surface is encoded or finished.
        const Context context(cairo_create(surface.get()));
        draw(context.get());
        if (const auto status = cairo_status(context.get()); status != CAIRO_STATUS_SUCCESS) {
            return failed(status);
        }
    }
    if (format == PictureFormat::Png) {
        const auto status = cairo_surface_write_to_png_stream(surface.get(), appendTo, &bytes);
        if (status != CAIRO_STATUS_SUCCESS) {
            return failed(status);
        }
    }
    // The vector surfaces write their last bytes when finished.
    cairo_surface_finish(surface.get());
    if (const auto status = cairo_surface_status(surface.get()); status != CAIRO_STATUS_SUCCESS) {
        return failed(status);
    }
    return {std::move(bytes), {}};
}

} // namespace kalm::plot
