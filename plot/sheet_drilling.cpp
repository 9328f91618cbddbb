// The boom's drilling plan: the whole boom with its length, then the boom to one scale on as
// many strips as it needs, each hole with its running dimensions from both ends and the
// spacing to its neighbour.

#include "plot/sheet_parts.h"

#include <algorithm>
#include <array>

namespace kalm::plot::sheet {
namespace {

constexpr TextStyle nameStyle{7.5, true, Align::Centre};
constexpr TextStyle dimensionStyle{7, false, Align::Centre};
constexpr TextStyle labelStyle{7, false, Align::Left};
constexpr double labelWidth = 58; // the row names left of the strips
constexpr double stripGap = 18;

// The scales a drawing is made at: 1:N.
constexpr std::array niceScales{1, 2, 5, 10, 20, 25, 50, 100, 200, 250, 500, 1000, 2000, 5000};

// Neighbouring strips share a boundary: one's toMm is the next one's fromMm.
struct Strip {
    double fromMm; // the rear end or a hole
    double toMm;   // a hole or the front end
};

struct DrillingLayout {
    std::vector<SheetElement> holes; // by their place from the rear end
    int scaleDenominator = 1;
    // Points on paper for one millimetre of boom, pointsPerMm divided by the denominator: about
    // 0.283 at 1:10.
    double pointsPerBoomMm = 1;
    double boomHeight = 0; // points
    std::vector<Strip> strips;
};

// The strips and the drawing of the whole boom both use this width, and the scale is chosen to fit
// it.
double stripWidth(const Context& context) {
    return context.portrait.width - 2 * margin - labelWidth;
}

// The largest 1:N at which neighbouring holes' dimensions do not touch and the longest gap
// between ends and holes fits on a strip.
int scaleFor(const Context& context, const std::vector<SheetElement>& holes, cairo_t* cr) {
    const Sheet& sheet = *context.sheet;
    // The boom's length stands in for the running dimensions, and the names are measured one by
    // one below.
    double widest = textWidth(cr, context.length(sheet.boomLengthMm), dimensionStyle);
    // With fewer than two holes there is no spacing to narrow this, so the boom's length remains.
    double closest = sheet.boomLengthMm;
    double longest = 0;
    double previous = 0;
    for (std::size_t i = 0; i < holes.size(); ++i) {
        const SheetElement& element = holes[i];
        widest = std::max(widest, textWidth(cr, element.name, nameStyle));
        // The distance from the rear end to the first hole is no spacing between holes, so it
        // counts towards longest but not towards closest. The differences are right only if the
        // holes are sorted by axis.
        if (i > 0) {
            closest = std::min(closest, static_cast<double>(element.axisMm) - previous);
        }
        longest = std::max(longest, element.axisMm - previous);
        previous = element.axisMm;
    }
    longest = std::max(longest, sheet.boomLengthMm - previous);
    // Points that each millimetre must get so that neighbouring texts keep 6 points apart. The
    // floor of 1e-3 avoids a division by zero when two holes share a place.
    const double needed = (widest + 6) / std::max(closest, 1e-3);
    const double allowed = stripWidth(context) / std::max(longest, 1e-3);
    int chosen = niceScales.front();
    // The scales ascend, so the last one that passes has the largest denominator. Texts 24 points
    // wide on holes 50 mm apart need 0.6 points per mm: 1:2 gives 1.42 and passes, 1:5 gives 0.57
    // and fails, so 2 is chosen. If none passes, 1:1 stays.
    for (const int denominator : niceScales) {
        if (pointsPerMm / denominator >= needed) {
            chosen = denominator;
        }
    }
    // Holes too close for a scale at which the longest gap fits: the longest gap wins.
    for (const int denominator : niceScales) {
        // Tested before each increase, so the drawing shrinks no further than the longest gap
        // demands. If 0.93 points per mm are allowed, 1:2 is too large with 1.42; the entries 1
        // and 2 change nothing, 5 raises the choice, and 0.57 then ends the loop.
        if (pointsPerMm / chosen <= allowed) {
            break;
        }
        chosen = std::max(chosen, denominator);
    }
    return chosen;
}

// Strips from end to end, each ending at the last hole that fits; the next begins there.
std::vector<Strip> stripsFor(const std::vector<SheetElement>& holes, double boomLengthMm,
                             double stripMm) {
    std::vector<double> stops;
    stops.reserve(holes.size() + 1);
    for (const SheetElement& element : holes) {
        stops.push_back(element.axisMm);
    }
    // The front end closes the list, but never before the last hole, so the stops stay in
    // ascending order.
    stops.push_back(std::max(boomLengthMm, stops.empty() ? 0 : stops.back()));
    std::vector<Strip> strips;
    double from = 0;
    std::size_t next = 0;
    while (next < stops.size()) {
        std::size_t last = next;
        // The stop at next is taken without a test, so each strip uses up at least one stop and
        // the loop ends. With stops at 300, 700, 900 and 1500 mm and strips of 800 mm, the first
        // runs from 0 to 700 and the second from 700 to 1500.
        while (last + 1 < stops.size() && stops[last + 1] - from <= stripMm) {
            ++last;
        }
        strips.push_back({from, stops[last]});
        from = stops[last];
        next = last + 1;
    }
    return strips;
}

// The order of the steps matters: the holes are sorted first, because the scale and the strips
// both rely on it, and the strips need the scale to know how much boom fits on one.
DrillingLayout drillingLayout(const Context& context) {
    const Measuring measuring;
    DrillingLayout layout;
    layout.holes = context.sheet->elements;
    // A stable sort keeps holes at the same place in the sheet's order.
    std::stable_sort(
        layout.holes.begin(), layout.holes.end(),
        [](const SheetElement& a, const SheetElement& b) { return a.axisMm < b.axisMm; });
    layout.scaleDenominator = scaleFor(context, layout.holes, measuring.get());
    layout.pointsPerBoomMm = pointsPerMm / layout.scaleDenominator;
    // To scale, but at least 5 points so that the boom stays visible: a 20 mm boom is 5.7 points
    // high at 1:10 and would be 2.8 at 1:20, where it is drawn with 5.
    layout.boomHeight = std::max(5.0, context.sheet->boomDiameterMm * layout.pointsPerBoomMm);
    layout.strips = stripsFor(layout.holes, context.sheet->boomLengthMm,
                              stripWidth(context) / layout.pointsPerBoomMm);
    return layout;
}

// Must cover what drawStrip uses: 30 points above the boom and 24 below it down to the last row's
// baseline. The 32 and 26 here leave 4 more, besides the gap.
double stripHeight(const DrillingLayout& layout) {
    return 32 + layout.boomHeight + 26 + stripGap;
}

// The tip lies at x and the body extends towards direction, so the left end of a dimension line
// takes 1 and the right end -1.
void arrowHead(cairo_t* cr, double x, double y, double direction) {
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + 5 * direction, y - 2);
    cairo_line_to(cr, x + 5 * direction, y + 2);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// A dimension line from x0 to x1 with arrows at both ends and its text centred above.
void dimension(cairo_t* cr, double x0, double x1, double y, const std::string& text) {
    cairo_set_line_width(cr, 0.5);
    strokeLine(cr, x0, y, x1, y);
    arrowHead(cr, x0, y, 1);
    arrowHead(cr, x1, y, -1);
    showText(cr, (x0 + x1) / 2, y - 3, text, dimensionStyle);
}

void drawBoom(cairo_t* cr, double x0, double x1, double top, double height, bool rearEnd,
              bool frontEnd) {
    cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
    cairo_rectangle(cr, x0, top, x1 - x0, height);
    cairo_fill(cr);
    setColour(cr, ink);
    cairo_set_line_width(cr, 0.8);
    strokeLine(cr, x0, top, x1, top);
    strokeLine(cr, x0, top + height, x1, top + height);
    const std::array<std::pair<double, bool>, 2> ends{{{x0, rearEnd}, {x1, frontEnd}}};
    for (const auto& [x, real] : ends) {
        // A dashed end means that the boom goes on in the neighbouring strip.
        if (!real) {
            const std::array<double, 2> dashes{2, 2};
            cairo_set_dash(cr, dashes.data(), 2, 0);
        }
        strokeLine(cr, x, top - 2, x, top + height + 2);
        // Without this reset the lines drawn afterwards would be dashed too.
        cairo_set_dash(cr, nullptr, 0, 0);
    }
}

// The whole boom across the width: where the holes are and how long it is.
double drawOverview(cairo_t* cr, const Context& context, double y) {
    const Sheet& sheet = *context.sheet;
    const double left = margin + labelWidth;
    // This scale fits the boom to the width and is independent of the strips' 1:N. The lower limit
    // of 1 mm guards against a boom of no length.
    const double scale = stripWidth(context) / std::max(sheet.boomLengthMm, 1.0F);
    setColour(cr, ink);
    showText(cr, left, y + 8, context.say(SheetText::RearEnd), {7, false, Align::Left});
    showText(cr, left + stripWidth(context), y + 8, context.say(SheetText::FrontEnd),
             {7, false, Align::Right});
    const double top = y + 14;
    drawBoom(cr, left, left + stripWidth(context), top, 6, true, true);
    cairo_set_line_width(cr, 0.8);
    for (const SheetElement& element : sheet.elements) {
        const double x = left + element.axisMm * scale;
        strokeLine(cr, x, top - 3, x, top + 9);
    }
    dimension(cr, left, left + stripWidth(context), top + 24, context.length(sheet.boomLengthMm));
    // Leaves 16 points below the dimension line and returns the y at which the strips begin.
    return top + 40;
}

// Sets the colour back to ink, which the drawing that follows expects.
void drawLabels(cairo_t* cr, const Context& context, double fromRearY, double spacingY,
                double fromFrontY) {
    setColour(cr, faint);
    showText(cr, margin, fromRearY, context.say(SheetText::FromRear), labelStyle);
    showText(cr, margin, spacingY, context.say(SheetText::Spacing), labelStyle);
    showText(cr, margin, fromFrontY, context.say(SheetText::FromFront), labelStyle);
    setColour(cr, ink);
}

void drawStrip(cairo_t* cr, const Context& context, const DrillingLayout& layout,
               const Strip& strip, double y) {
    const Sheet& sheet = *context.sheet;
    const double left = margin + labelWidth;
    const auto pageX = [&](double mm) {
        return left + (mm - strip.fromMm) * layout.pointsPerBoomMm;
    };
    const double nameY = y + 10;
    const double fromRearY = y + 22;
    const double top = y + 30;
    const double bottom = top + layout.boomHeight;
    const double chainY = bottom + 12;
    const double fromFrontY = chainY + 12;
    drawLabels(cr, context, fromRearY, chainY - 3, fromFrontY);
    // An end is solid only if it is the boom's own. Exact comparison works because stripsFor
    // starts at 0 and passes the boom's length on without arithmetic.
    drawBoom(cr, pageX(strip.fromMm), pageX(strip.toMm), top, layout.boomHeight, strip.fromMm == 0,
             strip.toMm == sheet.boomLengthMm);
    std::optional<double> previous;
    for (const SheetElement& element : layout.holes) {
        const double axis = element.axisMm;
        // Both limits are inclusive, so a hole on a boundary appears at the end of one strip and
        // at the start of the next.
        if (axis < strip.fromMm || axis > strip.toMm) {
            continue;
        }
        const double x = pageX(axis);
        cairo_set_line_width(cr, 0.4);
        strokeLine(cr, x, top - 6, x, chainY + 3);
        // Holes are drawn to scale with a radius of at least 1.5 points: one of 8 mm at 1:10 would
        // have 1.1.
        cairo_arc(cr, x, top + layout.boomHeight / 2,
                  std::max(1.5, element.diameterMm * layout.pointsPerBoomMm / 2), 0, 6.2832);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill_preserve(cr);
        setColour(cr, ink);
        cairo_stroke(cr);
        showText(cr, x, nameY, element.name, nameStyle);
        showText(cr, x, fromRearY, context.length(axis), dimensionStyle);
        showText(cr, x, fromFrontY, context.length(sheet.boomLengthMm - axis), dimensionStyle);
        // The first hole of a strip has no spacing to its left. On later strips it is the hole
        // that ended the strip before, where that spacing is already drawn.
        if (previous) {
            dimension(cr, pageX(*previous), x, chainY, context.length(axis - *previous));
        }
        previous = axis;
    }
}

} // namespace

// Works out the layout once, then gives each page a range of strips. The drawings run later and
// share the layout, which keeps the holes and strips alive for them.
void addDrillingPages(const Context& context, std::vector<SheetPage>& pages) {
    auto layout = std::make_shared<const DrillingLayout>(drillingLayout(context));
    const double bottom = context.portrait.height - margin;
    // The first page sets aside 33 + 56 = 89 points below its heading for the two lines of text
    // and the whole boom, which use 22 + 54 = 76 of them.
    const double firstTop = margin + 34 + 3 * 11 + 56;
    std::size_t begin = 0;
    while (begin < layout->strips.size() || begin == 0) {
        const double top = begin == 0 ? firstTop : margin + 34;
        // Rounded down to whole strips, but at least one, so that every page makes progress. With
        // 700 points free and strips of 32 + 5 + 26 + 18 = 81, eight fit.
        const auto fitting =
            static_cast<std::size_t>(std::max(1.0, (bottom - top) / stripHeight(*layout)));
        const std::size_t end = std::min(layout->strips.size(), begin + fitting);
        pages.push_back(
            {context.portrait, [context, layout, begin, end](cairo_t* cr) {
                 double y = startPage(cr, context, SheetText::DrillingHeading, begin > 0);
                 if (begin == 0) {
                     const Sheet& sheet = *context.sheet;
                     const TextStyle info{8, false, Align::Left};
                     showText(cr, margin, y,
                              context.say(SheetText::BoomLength, context.length(sheet.boomLengthMm),
                                          context.unitSymbol()) +
                                  ", " +
                                  context.say(SheetText::DrillingScale, layout->scaleDenominator) +
                                  ". " + context.say(SheetText::LengthsIn, context.unitSymbol()),
                              info);
                     showText(cr, margin, y + 11, context.say(SheetText::DrillingNote), info);
                     y = drawOverview(cr, context, y + 22);
                 }
                 // Advances by the same stripHeight that decided how many strips fit.
                 for (std::size_t i = begin; i < end; ++i) {
                     drawStrip(cr, context, *layout, layout->strips[i], y);
                     y += stripHeight(*layout);
                 }
             }});
        if (end >= layout->strips.size()) {
            break;
        }
        begin = end;
    }
}

} // namespace kalm::plot::sheet
