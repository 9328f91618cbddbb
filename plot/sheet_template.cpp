// The full-scale drilling template: the boom at 1:1 on landscape pages laid end to end, each
// page's last band repeated at the start of the next to lay them over one another, with marks
// to align them and a calibration bar to check the printer's scaling.

#include "plot/sheet_parts.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kalm::plot::sheet {
namespace {

// Boom length that two neighbouring pages both show; the tiling, the grey band and the alignment
// marks all follow from it.
constexpr double overlapMm = 20;
constexpr double leadMm = 10; // boom shown before the rear end and after the front end
constexpr TextStyle nameStyle{10, true, Align::Centre};
constexpr TextStyle dimensionStyle{9, false, Align::Centre};
constexpr TextStyle rulerStyle{6, false, Align::Centre};

// The portrait page with its sides exchanged, so the boom runs along the paper's longer side.
PictureSize landscape(const Context& context) {
    return {context.portrait.height, context.portrait.width};
}

void crossMark(cairo_t* cr, double x, double y) {
    cairo_set_line_width(cr, 0.6);
    strokeLine(cr, x - 8, y, x + 8, y);
    strokeLine(cr, x, y - 8, x, y + 8);
    cairo_arc(cr, x, y, 4, 0, 2 * 3.14159265358979);
    cairo_stroke(cr);
}

// 100 mm, or 4 in for a sheet in inches, with a tick every tenth.
void drawCalibration(cairo_t* cr, const Context& context, double x, double y) {
    const bool inches = context.options.unit == antenna::LengthUnit::Inch;
    // 4 in are 101.6 mm, so the bar has a round length in either unit.
    const double lengthMm = inches ? 101.6 : 100;
    const double length = lengthMm * pointsPerMm;
    setColour(cr, calibrationColour);
    cairo_rectangle(cr, x, y, length, 3);
    cairo_fill(cr);
    cairo_set_line_width(cr, 0.5);
    for (int tick = 0; tick <= 10; ++tick) {
        const double tickX = x + length * tick / 10;
        // Ticks 0, 5 and 10 are taller and mark the ends and the middle.
        strokeLine(cr, tickX, y - (tick % 5 == 0 ? 6 : 3), tickX, y);
    }
    setColour(cr, ink);
    showText(cr, x + length + 8, y + 3,
             context.say(SheetText::TemplateCalibration,
                         fmt::format("{} {}", inches ? 4 : 100, context.unitSymbol())),
             {8, false, Align::Left});
}

// Ticks along the boom's upper edge: every 10 mm, labelled every 100 mm (in inches: every
// quarter, labelled every inch).
void drawRuler(cairo_t* cr, const Context& context, double fromMm, double toMm, const auto& pageX,
               double top) {
    const bool inches = context.options.unit == antenna::LengthUnit::Inch;
    // In inches the step is 6.35 mm, and four steps make a labelled inch.
    const double step = inches ? 25.4 / 4 : 10;
    const int labelled = inches ? 4 : 10;
    cairo_set_line_width(cr, 0.4);
    // The ruler ends with the boom, even where the page goes on past it.
    const double last = std::min(toMm, static_cast<double>(context.sheet->boomLengthMm));
    // Counting in whole steps from the rear end keeps the ticks in the same places on every page:
    // a page from 247 mm starts at ceil(24.7) = 25, which is 250 mm. Multiplying the index also
    // keeps rounding errors from adding up. Before the rear end there are no ticks.
    for (auto i = static_cast<int>(std::ceil(std::max(0.0, fromMm) / step));
         static_cast<double>(i) * step <= last; ++i) {
        const double x = pageX(static_cast<double>(i) * step);
        const bool major = i % labelled == 0;
        // Three heights: labelled ticks, those halfway between them (every 50 mm or half inch),
        // and the rest.
        strokeLine(cr, x, top, x, top - (major ? 7 : i % (labelled / 2) == 0 ? 5 : 3));
        if (major) {
            showText(cr, x, top - 9, context.length(static_cast<double>(i) * step, 0), rulerStyle);
        }
    }
}

void drawTemplatePage(cairo_t* cr, const Context& context, const TemplateTiling& tiling,
                      std::size_t page) {
    const Sheet& sheet = *context.sheet;
    const PictureSize size = landscape(context);
    fillBackground(cr, size.width, size.height);
    const double start = tiling.startsMm[page];
    const double end = start + tiling.lengthMm;
    // Maps a place on the boom to the page at full scale, with the page's start on the left
    // margin. No other scale may enter here, since holes are marked through the paper.
    const auto pageX = [&](double mm) { return margin + (mm - start) * pointsPerMm; };
    setColour(cr, ink);
    const double baseline = margin + 14;
    showText(cr, margin, baseline, context.say(SheetText::TemplateHeading),
             {15, true, Align::Left});
    showText(cr, size.width - margin, baseline,
             context.say(SheetText::TemplatePage, page + 1, tiling.startsMm.size()),
             {15, true, Align::Right});
    showText(cr, size.width / 2, baseline, sheet.title, {9, false, Align::Centre});
    // Only the height is limited, to between 8 and 200 points, so a boom thicker than about 70 mm
    // is drawn lower than it is; places along the boom stay at full scale.
    const double boomHeight = std::clamp(sheet.boomDiameterMm * pointsPerMm, 8.0, 200.0);
    const double top = size.height / 2 - boomHeight / 2;
    cairo_save(cr);
    // Cuts everything up to the restore at the side margins, so that holes and marks reaching past
    // the page's stretch of boom end there.
    cairo_rectangle(cr, margin, 0, size.width - 2 * margin, size.height);
    cairo_clip(cr);
    if (page + 1 < tiling.startsMm.size()) { // the band the next page is laid over
        setColour(cr, band);
        cairo_rectangle(cr, pageX(end - tiling.overlapMm), margin + 24,
                        tiling.overlapMm * pointsPerMm, size.height - 2 * margin - 24);
        cairo_fill(cr);
        setColour(cr, faint);
        // Between the lower alignment mark and the page's foot.
        showUpwardText(cr, pageX(end - tiling.overlapMm / 2),
                       (top + boomHeight + 78 + size.height - margin) / 2,
                       context.say(SheetText::TemplateOverlap), {6.5, false, Align::Centre});
    }
    // The bar is limited to the boom itself, so the lead at either end stays blank.
    const double boomFrom = std::max(start, 0.0);
    const double boomTo = std::min(end, static_cast<double>(sheet.boomLengthMm));
    cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
    cairo_rectangle(cr, pageX(boomFrom), top, (boomTo - boomFrom) * pointsPerMm, boomHeight);
    cairo_fill(cr);
    setColour(cr, ink);
    cairo_set_line_width(cr, 0.8);
    strokeLine(cr, pageX(boomFrom), top, pageX(boomTo), top);
    strokeLine(cr, pageX(boomFrom), top + boomHeight, pageX(boomTo), top + boomHeight);
    cairo_set_line_width(cr, 1.5);
    if (start <= 0) {
        strokeLine(cr, pageX(0), top - 12, pageX(0), top + boomHeight + 12);
        showText(cr, pageX(0), top + boomHeight + 24, context.say(SheetText::RearEnd),
                 {8, false, Align::Left});
    }
    // This can hold on two pages: if the page before the last ends within 10 mm after the front
    // end, both show it.
    if (end >= sheet.boomLengthMm) {
        strokeLine(cr, pageX(sheet.boomLengthMm), top - 12, pageX(sheet.boomLengthMm),
                   top + boomHeight + 12);
        showText(cr, pageX(sheet.boomLengthMm), top + boomHeight + 24,
                 context.say(SheetText::FrontEnd), {8, false, Align::Right});
    }
    drawRuler(cr, context, start, end, pageX, top);
    for (const SheetElement& element : sheet.elements) {
        // Holes are kept up to a whole diameter beyond the page's stretch, so one whose axis lies
        // just outside still shows the part that reaches in. Holes in a shared band appear on both
        // pages.
        if (element.axisMm < start - element.diameterMm ||
            element.axisMm > end + element.diameterMm) {
            continue;
        }
        const double x = pageX(element.axisMm);
        const double y = top + boomHeight / 2;
        cairo_set_line_width(cr, 0.5);
        strokeLine(cr, x, top - 30, x, top + boomHeight + 30);
        strokeLine(cr, x - 10, y, x + 10, y);
        cairo_arc(cr, x, y, element.diameterMm * pointsPerMm / 2, 0, 2 * 3.14159265358979);
        cairo_stroke(cr);
        showText(cr, x, top - 34, element.name, nameStyle);
        showText(cr, x, top + boomHeight + 42, context.length(element.axisMm), dimensionStyle);
    }
    // Alignment marks in the middle of each shared band: the same boom place on both pages.
    const std::array<double, 2> bands{start + tiling.overlapMm / 2, end - tiling.overlapMm / 2};
    for (std::size_t side = 0; side < 2; ++side) {
        // The first page has no band on its left and the last none on its right. With pages of 270
        // mm starting at -10 and 240, the right mark of the first and the left mark of the second
        // both lie at 250 mm.
        const bool shared = side == 0 ? page > 0 : page + 1 < tiling.startsMm.size();
        if (shared) {
            crossMark(cr, pageX(bands[side]), top - 70);
            crossMark(cr, pageX(bands[side]), top + boomHeight + 70);
        }
    }
    // Ends the clipping before the trim line, which lies right on the margin and would lose half
    // its width.
    cairo_restore(cr);
    if (page > 0) { // where this page is trimmed before it is laid over the one before
        const std::array<double, 2> dashes{4, 3};
        cairo_set_dash(cr, dashes.data(), 2, 0);
        cairo_set_line_width(cr, 0.5);
        setColour(cr, faint);
        strokeLine(cr, margin, margin + 24, margin, size.height - margin);
        cairo_set_dash(cr, nullptr, 0, 0);
    }
    drawCalibration(cr, context, margin + 10, size.height - margin - 8);
}

} // namespace

// The tiling is computed once and shared, since each drawing needs its own start and the number of
// pages.
void addTemplatePages(const Context& context, std::vector<SheetPage>& pages) {
    auto tiling =
        std::make_shared<const TemplateTiling>(templateTiling(*context.sheet, context.options));
    for (std::size_t page = 0; page < tiling->startsMm.size(); ++page) {
        pages.push_back({landscape(context), [context, tiling, page](cairo_t* cr) {
                             drawTemplatePage(cr, context, *tiling, page);
                         }});
    }
}

} // namespace kalm::plot::sheet

namespace kalm::plot {

TemplateTiling templateTiling(const Sheet& sheet, const SheetOptions& options) {
    TemplateTiling tiling;
    // The paper's height is the printed length because the pages are landscape: 842 points less
    // two margins of 36 leave 770, or 271.6 mm.
    tiling.lengthMm = (paperSize(options.paper).height - 2 * sheet::margin) / sheet::pointsPerMm;
    tiling.overlapMm = sheet::overlapMm;
    // New boom length that each further page adds. It must be positive, so the paper has to be
    // longer than its margins and the overlap together.
    const double advance = tiling.lengthMm - tiling.overlapMm;
    const double covered = static_cast<double>(sheet.boomLengthMm) + 2 * sheet::leadMm;
    // Pages needed after the first. With 271.6 mm per page, a 1000 mm boom with its leads covers
    // 1020 mm, and (1020 - 271.6) / 251.6 = 2.97 rounds up to 3. A boom that fits on one page
    // gives 0.
    const auto more =
        static_cast<std::size_t>(std::ceil(std::max(0.0, covered - tiling.lengthMm) / advance));
    // Includes more itself, so there is at least one page. The first starts 10 mm before the rear
    // end, hence the negative start; in the example the others start at 241.6, 493.2 and 744.8 mm.
    for (std::size_t page = 0; page <= more; ++page) {
        tiling.startsMm.push_back(-sheet::leadMm + static_cast<double>(page) * advance);
    }
    return tiling;
}

} // namespace kalm::plot
