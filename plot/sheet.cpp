/*
 * Builds the pages of a workshop sheet and writes them to files. sheetPages gathers the sheet,
 * options, language and paper size into a Context, from which the page builders append pages that
 * each hold a deferred drawing. writeSheet renders the pages in memory, as one PDF or one picture
 * per page, and then writes them under the names from sheetFileNames. Pages are drawn in points
 * whatever the format.
 */
#include "plot/sheet.h"

#include "antenna/atomic_file.h"
#include "plot/sheet_parts.h"

#include <cairo-pdf.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace kalm::plot {
namespace sheet {

std::string_view Context::unitSymbol() const {
    return sheetText(options.unit == antenna::LengthUnit::Inch ? SheetText::Inches
                                                               : SheetText::Millimetres,
                     language);
}

// mmDecimals counts for millimetres alone; inches come as a fraction when inchFraction is above 0,
// otherwise with three decimals. 38.1 mm is 38.1 / 25.4 = 1.5 inches.
std::string Context::length(double mm, int mmDecimals) const {
    if (options.unit == antenna::LengthUnit::Millimetre) {
        return fixedText(mm, mmDecimals);
    }
    const double inches = mm / 25.4;
    return options.inchFraction > 0 ? antenna::inchFractionText(inches, options.inchFraction)
                                    : fixedText(inches, 3);
}

// One pixel is enough, as text is measured here and not drawn. cr_ is created from surface_, so
// surface_ must be declared first in the class: members are initialised in declaration order.
Measuring::Measuring()
    : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1)), cr_(cairo_create(surface_)) {
}

Measuring::~Measuring() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

// Fills lines greedily at spaces: a word joins the current line unless that makes it wider than
// width. A word that is too wide by itself is not broken, so a width of 0 gives one word per line.
// Empty text gives no lines.
std::vector<std::string> wrapped(cairo_t* cr, std::string_view text, double width,
                                 TextStyle style) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find(' ', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view word = text.substr(start, end - start);
        std::string longer = line.empty() ? std::string(word) : line + " " + std::string(word);
        if (!line.empty() && textWidth(cr, longer, style) > width) {
            lines.push_back(std::move(line));
            longer = std::string(word);
        }
        line = std::move(longer);
        start = end + 1;
    }
    if (!line.empty()) {
        lines.push_back(std::move(line));
    }
    return lines;
}

void strokeLine(cairo_t* cr, double x0, double y0, double x1, double y1) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
}

// Returns margin + 34, the y where the content begins. addCutListPages plans its pages with the
// same 34, so the two must change together. The ink colour stays set for what is drawn next.
double startPage(cairo_t* cr, const Context& context, SheetText text, bool continued) {
    fillBackground(cr, context.portrait.width, context.portrait.height);
    std::string heading = context.say(text);
    if (continued) {
        heading += " " + context.say(SheetText::Continued);
    }
    setColour(cr, ink);
    const double baseline = margin + 14;
    showText(cr, margin, baseline, heading, {15, true, Align::Left});
    showText(cr, context.portrait.width - margin, baseline, context.sheet->title,
             {9, false, Align::Right});
    return baseline + 20;
}

} // namespace sheet

PictureSize paperSize(Paper paper) {
    return paper == Paper::Letter ? PictureSize{612, 792}
                                  : PictureSize{210 * sheet::pointsPerMm, 297 * sheet::pointsPerMm};
}

std::vector<SheetPage> sheetPages(const Sheet& sheet, const SheetOptions& options) {
    // The Context holds its own copy of the sheet through a shared pointer, so a drawing that
    // keeps a Context can outlive the argument.
    const sheet::Context context{std::make_shared<const Sheet>(sheet), options,
                                 sheetLanguageOf(sheet.editionName), paperSize(options.paper)};
    std::vector<SheetPage> pages;
    sheet::addCutListPages(context, pages);
    sheet::addDrillingPages(context, pages);
    if (options.fullScaleTemplate) {
        sheet::addTemplatePages(context, pages);
    }
    if (sheet.cuttingPlan) {
        sheet::addCuttingPages(context, pages);
    }
    return pages;
}

namespace {

cairo_status_t appendTo(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

constexpr double pngDotsPerInch = 150;

RenderedPicture renderPage(PictureFormat format, const SheetPage& page) {
    if (format != PictureFormat::Png) {
        return renderPicture(format, page.size, page.draw);
    }
    const double scale = pngDotsPerInch / 72;
    // Rounded up because the image surface drops fractions of a pixel. A Letter page, 612 points
    // wide, becomes 612 * 150 / 72 = 1275 pixels; scaling the context by the same factor lets the
    // drawing go on working in points.
    return renderPicture(format,
                         {std::ceil(page.size.width * scale), std::ceil(page.size.height * scale)},
                         [&](cairo_t* cr) {
                             cairo_scale(cr, scale, scale);
                             page.draw(cr);
                         });
}

} // namespace

RenderedPicture renderSheetPdf(const std::vector<SheetPage>& pages) {
    std::string bytes;
    const PictureSize first = pages.empty() ? PictureSize{1, 1} : pages.front().size;
    cairo_surface_t* surface =
        cairo_pdf_surface_create_for_stream(appendTo, &bytes, first.width, first.height);
    cairo_t* cr = cairo_create(surface);
    for (const SheetPage& page : pages) {
        // The size has to be set before anything is drawn on the page. Save and restore keep one
        // page's scale, clip or colour from reaching the next.
        cairo_pdf_surface_set_size(surface, page.size.width, page.size.height);
        cairo_save(cr);
        page.draw(cr);
        cairo_restore(cr);
        cairo_show_page(cr);
    }
    // Read before the context is destroyed. Finishing the surface writes the rest of the PDF, so
    // the surface's own status is asked for after that.
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS) {
        status = cairo_surface_status(surface);
    }
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        return {{}, cairo_status_to_string(status)};
    }
    return {std::move(bytes), {}};
}

std::vector<std::string> sheetFileNames(const std::string& path, PictureFormat format,
                                        std::size_t pageCount) {
    if (format == PictureFormat::Pdf || pageCount == 1) {
        return {path};
    }
    const auto slash = path.rfind('/');
    auto dot = path.rfind('.');
    // Without an extension, or with the dot in a directory name, the number goes at the end:
    // "out.d/build" becomes "out.d/build-1".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        dot = path.size();
    }
    std::vector<std::string> names;
    for (std::size_t page = 1; page <= pageCount; ++page) {
        names.push_back(path.substr(0, dot) + "-" + std::to_string(page) + path.substr(dot));
    }
    return names;
}

antenna::Outcome<void> writeSheet(const std::string& path, PictureFormat format,
                                  const std::vector<SheetPage>& pages) {
    const std::vector<std::string> names = sheetFileNames(path, format, pages.size());
    std::vector<RenderedPicture> files;
    if (format == PictureFormat::Pdf) {
        files.push_back(renderSheetPdf(pages));
    } else {
        for (const SheetPage& page : pages) {
            files.push_back(renderPage(format, page));
        }
    }
    // names and files run in parallel, one entry per page or a single one for a PDF. A drawing
    // error returns before any file is created.
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!files[i].error.empty()) {
            return antenna::failure(names[i] + ": cannot draw the sheet: " + files[i].error);
        }
    }
    // A failure here ends the loop; files committed in earlier rounds stay in place.
    for (std::size_t i = 0; i < files.size(); ++i) {
        auto file = antenna::AtomicOutputFile::create(names[i]);
        if (!file) {
            return antenna::failure(names[i] + ": " + file.error());
        }
        if (std::fwrite(files[i].bytes.data(), 1, files[i].bytes.size(), (*file)->stream()) !=
            files[i].bytes.size()) {
            return antenna::failure(names[i] + ": cannot write");
        }
        if (const antenna::Outcome<void> committed = (*file)->commit(); !committed) {
            return antenna::failure(names[i] + ": " + committed.error());
        }
    }
    return {};
}

} // namespace kalm::plot
