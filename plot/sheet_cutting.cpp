// The cutting plan: for each diameter how many rods to buy, and each rod drawn to scale with
// the pieces cut from it, the kerfs and the off-cut, each also listed in words.

#include "plot/sheet_parts.h"

#include <algorithm>

namespace kalm::plot::sheet {
namespace {

// The heights depend on one another: drawRod puts the label's baseline at y + 8, the bar from y +
// 12 to y + 26 and the list's baseline at y + 36, which leaves 10 of rodStep's 46 points before
// the next line.
constexpr double rodHeight = 14;
constexpr double rodStep = 46; // a rod's label, its bar and its list
constexpr double diameterStep = 22;
constexpr TextStyle pieceStyle{6.5, false, Align::Centre};
constexpr TextStyle listStyle{7, false, Align::Left};
constexpr Colour pieceColour = rgb(196, 222, 240);

// One line of the page: a diameter's summary or a rod.
struct CuttingLine {
    // Exactly one of the two pointers is set, and the page code tells the kinds apart by testing
    // rod. Both point into the sheet's cutting plan, so the sheet must outlive the lines.
    const antenna::DiameterSummary* diameter = nullptr;
    const antenna::StockRod* rod = nullptr;
    std::size_t number = 0; // the rod's, counted within its diameter
};

// Each piece brings its own trailing separator, so the kerfs can follow directly and a rod without
// pieces still reads properly.
std::string rodList(const Context& context, const antenna::StockRod& rod) {
    std::string text;
    for (const antenna::CutPiece& piece : rod.pieces) {
        text += piece.name + " " + context.length(piece.lengthMm, 2) + " · ";
    }
    return text + context.say(SheetText::CuttingKerfs, context.length(rod.kerfsMm, 2)) + " · " +
           context.say(SheetText::CuttingOffcut, context.length(rod.offcutMm, 2));
}

void drawRod(cairo_t* cr, const Context& context, const antenna::StockRod& rod, std::size_t number,
             double scale, double y) {
    setColour(cr, ink);
    showText(cr, margin, y + 8,
             context.say(SheetText::CuttingRod, number, context.length(rod.stockMm, 0),
                         context.unitSymbol()),
             {8, true, Align::Left});
    const double top = y + 12;
    double x = margin;
    // The plan gives only the rod's total kerf, so it is shared out evenly with one gap after each
    // piece: 6 mm over three pieces draws three gaps of 2 mm. A rod without pieces would divide by
    // zero, hence the test.
    const double kerf =
        rod.pieces.empty() ? 0 : rod.kerfsMm / static_cast<double>(rod.pieces.size());
    cairo_set_line_width(cr, 0.6);
    for (const antenna::CutPiece& piece : rod.pieces) {
        const double width = piece.lengthMm * scale;
        setColour(cr, pieceColour);
        cairo_rectangle(cr, x, top, width, rodHeight);
        cairo_fill_preserve(cr);
        setColour(cr, ink);
        cairo_stroke(cr);
        // A name that would touch the piece's edges is left out of the bar; the list below still
        // gives it.
        if (textWidth(cr, piece.name, pieceStyle) < width - 2) {
            showText(cr, x + width / 2, top + rodHeight / 2 + 2.5, piece.name, pieceStyle);
        }
        x += width + kerf * scale;
    }
    cairo_set_source_rgb(cr, 0.8, 0.8, 0.8);
    const double offcut = rod.offcutMm * scale;
    // Measured back from the rod's far end rather than from x: a 500 mm off-cut of a 6000 mm rod
    // starts at 5500 mm.
    cairo_rectangle(cr, margin + (rod.stockMm - rod.offcutMm) * scale, top, offcut, rodHeight);
    cairo_fill(cr);
    setColour(cr, ink);
    // The rod's outline comes last so that the fills do not cover it.
    cairo_rectangle(cr, margin, top, rod.stockMm * scale, rodHeight);
    cairo_stroke(cr);
    showText(cr, margin, top + rodHeight + 10, rodList(context, rod), listStyle);
}

// Rods are taken from plan.rods in one running order, so they must be grouped by diameter in the
// order of plan.diameters, and the counts must not add up to more than there are. Counts of 2 and
// 1 give a summary, rods 1 and 2, a summary and rod 1, from indices 0, 1 and 2.
std::vector<CuttingLine> cuttingLines(const antenna::CuttingPlan& plan) {
    std::vector<CuttingLine> lines;
    std::size_t rod = 0;
    for (const antenna::DiameterSummary& diameter : plan.diameters) {
        lines.push_back({&diameter, nullptr, 0});
        for (std::size_t number = 1; number <= diameter.rods; ++number) {
            lines.push_back({nullptr, &plan.rods[rod++], number});
        }
    }
    return lines;
}

void drawDiameter(cairo_t* cr, const Context& context, const antenna::DiameterSummary& diameter,
                  double y) {
    setColour(cr, ink);
    showText(cr, margin, y + 12,
             context.say(
                 SheetText::CuttingDiameter, context.length(diameter.diameterMm, 1),
                 context.unitSymbol(), diameter.rods,
                 context.say(diameter.exact ? SheetText::CuttingExact : SheetText::CuttingBestFit)),
             {10, true, Align::Left});
}

} // namespace

// Pages are divided here by adding up steps, and drawn later by lambdas that each hold their own
// range of lines. The sheet's cutting plan must be set.
void addCuttingPages(const Context& context, std::vector<SheetPage>& pages) {
    const antenna::CuttingPlan& plan = *context.sheet->cuttingPlan;
    // Shared by the drawings of all the pages; the plan its pointers lead into stays with the
    // sheet that each captured context holds.
    auto lines = std::make_shared<const std::vector<CuttingLine>>(cuttingLines(plan));
    // Starting at 1 keeps the scale finite for a plan without rods.
    double longest = 1;
    for (const antenna::StockRod& rod : plan.rods) {
        longest = std::max(longest, static_cast<double>(rod.stockMm));
    }
    // One scale serves every diameter, so rods can be compared across pages; the longest spans the
    // width between the margins.
    const double scale = (context.portrait.width - 2 * margin) / longest;
    const double bottom = context.portrait.height - margin - 20;
    std::size_t begin = 0;
    // The body runs before the test, so a plan without lines still gets a page with its heading
    // and waste.
    do {
        double y = margin + 34;
        std::size_t end = begin;
        while (end < lines->size()) {
            const double step = (*lines)[end].rod != nullptr ? rodStep : diameterStep;
            // The first line of a page is accepted even if it is too tall, otherwise begin would
            // never advance.
            if (y + step > bottom && end > begin) {
                break;
            }
            y += step;
            ++end;
        }
        const bool last = end == lines->size();
        pages.push_back(
            {context.portrait, [context, lines, begin, end, last, scale](cairo_t* cr) {
                 double y = startPage(cr, context, SheetText::CuttingHeading, begin > 0) - 14;
                 // These steps must match those of the loop that divided the pages, or lines would
                 // run past the foot.
                 for (std::size_t i = begin; i < end; ++i) {
                     const CuttingLine& line = (*lines)[i];
                     if (line.rod != nullptr) {
                         drawRod(cr, context, *line.rod, line.number, scale, y);
                         y += rodStep;
                     } else {
                         drawDiameter(cr, context, *line.diameter, y);
                         y += diameterStep;
                     }
                 }
                 if (last) {
                     const auto& plan = *context.sheet->cuttingPlan;
                     showText(cr, margin, y + 12,
                              context.say(SheetText::CuttingWaste, context.length(plan.wasteMm, 1),
                                          context.unitSymbol()),
                              {9, true, Align::Left});
                 }
             }});
        begin = end;
    } while (begin < lines->size());
}

} // namespace kalm::plot::sheet
