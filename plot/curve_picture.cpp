/*
 * Draws the sampled curves as two stacked panels with a title and a legend. curveLayout fixes both
 * frames and their value ranges first, and drawCurves then paints from back to front: background,
 * texts, and for each panel the band, cap line, axes, curves and design point. The panels share
 * one set of functions, told apart by a percent flag or a ValueOf that picks the number to plot.
 * Colour, line width and dash live in the cairo context and outlast a call, so each function sets
 * what it needs and clears its dashes when done.
 */
#include "plot/curve_picture.h"

#include "antenna/quantity_text.h"
#include "antenna/translation.h"
#include "console/number_format.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace kalm::plot {
namespace {

constexpr double lineWidth = 2.5;
// Nine units drawn, six left blank; the legend and the curves share the pattern so that the key
// matches what it explains.
constexpr std::array<double, 2> dashes{9, 6};
constexpr Colour ink = rgb(40, 40, 40);
constexpr Colour grid = rgb(215, 215, 215);
// The x axis aims at this many steps, the y axes at half of it plus one, which is 5; valueRange
// rounds with the same 5 as drawAxes.
constexpr int tickCount = 8;

using ValueOf = std::function<std::optional<double>(const WayValue&)>;

// Passed as a ValueOf to valueRange and drawCurve, as percentOf is for the other panel. An empty
// result means there is nothing to plot, which is not the same as a lengthening of 0.
std::optional<double> millimetresOf(const WayValue& value) {
    if (!value.correction) {
        return std::nullopt;
    }
    return value.correction->lengtheningMm;
}

std::optional<double> percentOf(const WayValue& value) {
    if (!value.correction) {
        return std::nullopt;
    }
    return value.correction->lengtheningPercent;
}

// The range starts as 0 to 0 and can only grow, so the zero line is part of the panel even when
// all values lie to one side. Values from 1.2 to 4 give 0 to 4, then 4.32 with the headroom, then
// 0 to 5 after rounding to steps of 1.
Range valueRange(const Curves& curves, const ValueOf& valueOf) {
    Range range{0, 0};
    for (const Sample& sample : curves.samples) {
        for (std::size_t i = 0; i < curves.ways.size(); ++i) {
            if (const auto value = valueOf(sample.ways[i]); value && std::isfinite(*value)) {
                range.low = std::min(range.low, *value);
                range.high = std::max(range.high, *value);
            }
        }
    }
    // Without values, or with nothing but zeros, the range would have no height and pageY would
    // divide by zero. Here it becomes 0 to 1, and 0 to 1.2 after the headroom and the rounding.
    if (range.high <= range.low) {
        range.high = range.low + 1;
    }
    range.high += (range.high - range.low) * 0.08; // room for the design's labels
    return roundedOut(range, tickCount / 2 + 1);
}

std::string wayLabel(Way way) {
    switch (way) {
    case Way::Near:
        return antenna::trUtf8("near the boom");
    case Way::Insulated:
        return antenna::trUtf8("through the boom, insulated");
    case Way::Bonded:
        break;
    }
    return antenna::trUtf8("through the boom, bonded");
}

// The result as the dialogue shows it, two decimals.
std::string shownValue(double value) {
    // Blanks in front of the number are removed, so that the label starts right beside its
    // coloured square.
    std::string text = formatUsing("#####.##", value);
    text.erase(0, text.find_first_not_of(' '));
    return text;
}

std::string modelText(const Parameters& parameters) {
    const char* name = antenna::trUtf8("model");
    // The name follows from the two parameters alone: both must equal those of a known model, and
    // a change to either one gives the plain word "model".
    if (parameters.endDistanceCapRatio == kalmen.endDistanceCapRatio &&
        parameters.intervalToleranceMm == kalmen.intervalToleranceMm) {
        name = antenna::trUtf8("KALMEN model");
    } else if (parameters.endDistanceCapRatio == kalmir.endDistanceCapRatio &&
               parameters.intervalToleranceMm == kalmir.intervalToleranceMm) {
        name = antenna::trUtf8("KALMIR model");
    }
    return fmt::format(fmt::runtime(antenna::trUtf8("{}: end distance capped at {} D, tolerance "
                                                    "{} mm")),
                       name, parameters.endDistanceCapRatio,
                       fixedText(parameters.intervalToleranceMm, 2));
}

std::string fixedInputsText(const CurveRequest& request) {
    std::string text;
    for (const Quantity quantity :
         {Quantity::Frequency, Quantity::Element, Quantity::Boom, Quantity::End, Quantity::Gap}) {
        // The quantity on the x axis has no fixed value to show, and a gap that was not given is
        // left out instead of being shown as a number.
        if (quantity == request.x || (quantity == Quantity::Gap && !request.gapKnown)) {
            continue;
        }
        const QuantityInfo& info = infoOf(quantity);
        // The request is const, while designAt assigns through what valueIn returns, so valueIn is
        // handed a copy.
        Design fixed = request.fixed;
        // The separator goes before every entry but the first, whichever quantities were skipped.
        text += text.empty() ? "" : ", ";
        text += std::string(info.symbol) + " = " + antenna::shortestText(valueIn(fixed, quantity)) +
                " " + antenna::trUtf8(info.unit);
    }
    return text;
}

void drawTitle(cairo_t* cr, const Curves& curves) {
    const QuantityInfo& x = infoOf(curves.request.x);
    setColour(cr, ink);
    showText(cr, 24, 30,
             fmt::format(fmt::runtime(antenna::trUtf8("Lengthening against the {}")),
                         antenna::trUtf8(x.name)),
             {18, true});
    showText(cr, 24, 52,
             fixedInputsText(curves.request) + "; " + modelText(curves.request.parameters), {12.5});
}

// Entries left to right, wrapped onto a second row where the page ends.
void drawLegend(cairo_t* cr, const Curves& curves) {
    const double pageEnd = curvePictureSize.width - 24;
    const TextStyle style{12.5};
    double x = 24;
    double y = 80;
    // The lambdas share x and y by reference: entry moves them, and the swatches draw at wherever
    // they stand. The width is 34 for the swatch, 28 wide with a gap of 6, plus the text.
    const auto entry = [&](const std::string& text, const std::function<void()>& swatch) {
        const double width = 34 + textWidth(cr, text, style);
        // The wrap has to come before the swatch is drawn, or the swatch would stay on the old row
        // while its text moved to the next.
        if (x + width > pageEnd) {
            x = 24;
            y += 20;
        }
        swatch();
        // The swatch has left its own colour in the context, so the text needs ink again.
        setColour(cr, ink);
        showText(cr, x + 34, y, text, style);
        x += width + 22;
    };
    const auto line = [&](Colour colour, bool dashed) {
        setColour(cr, colour);
        cairo_set_line_width(cr, lineWidth);
        cairo_set_dash(cr, dashed ? dashes.data() : nullptr, dashed ? 2 : 0, 0);
        // Four units above the baseline puts the line near the middle of the letters' height.
        cairo_move_to(cr, x, y - 4);
        cairo_line_to(cr, x + 28, y - 4);
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
    };
    for (const Way way : curves.ways) {
        entry(wayLabel(way),
              [&] { line(wayColours[static_cast<std::size_t>(wayIndex(way))], false); });
    }
    // Dashing can happen to any way's curve, so its key is drawn in ink and not in one way's
    // colour.
    entry(antenna::trUtf8("outside the interval"), [&] { line(ink, true); });
    entry(fmt::format(fmt::runtime(antenna::trUtf8("recommended interval of {}")),
                      infoOf(curves.request.x).symbol),
          [&] {
              setColour(cr, bandColour);
              cairo_rectangle(cr, x, y - 11, 28, 14);
              cairo_fill(cr);
          });
}

void drawBand(cairo_t* cr, const Frame& frame, const Band& band) {
    if (band.empty) {
        return;
    }
    // A missing bound runs to the frame's edge, and a bound beyond the frame is cut back to it.
    // With a lower bound of 5, no upper one and a frame from 0 to 20, the band covers 5 to 20.
    const double low = std::max(frame.xMin, double(band.lower.value_or(float(frame.xMin))));
    const double high = std::min(frame.xMax, double(band.upper.value_or(float(frame.xMax))));
    // After clamping, a band that lies wholly to one side of the frame has low at or above high
    // and would give a rectangle of negative width.
    if (!(low < high)) {
        return;
    }
    setColour(cr, bandColour);
    cairo_rectangle(cr, frame.pageX(low), frame.top, frame.pageX(high) - frame.pageX(low),
                    frame.height);
    cairo_fill(cr);
}

void drawAxes(cairo_t* cr, const Frame& frame, const std::string& yLabel, bool xLabels,
              const std::string& xLabel) {
    const Ticks xTicks = ticksFor(frame.xMin, frame.xMax, tickCount);
    const Ticks yTicks = ticksFor(frame.yMin, frame.yMax, tickCount / 2 + 1);
    cairo_set_line_width(cr, 1);
    // The grid is stroked first so that the outline in ink covers its ends; drawPanel has filled
    // the band before this, since a later fill would hide the grid.
    setColour(cr, grid);
    for (const double y : yTicks.values) {
        // A line one unit wide centred on a half covers exactly one row of pixels, where a whole
        // number would smear it over two. A page position of 200.3 becomes 200.5.
        cairo_move_to(cr, frame.left, std::round(frame.pageY(y)) + 0.5);
        cairo_line_to(cr, frame.right(), std::round(frame.pageY(y)) + 0.5);
    }
    cairo_stroke(cr);
    setColour(cr, ink);
    cairo_rectangle(cr, frame.left + 0.5, frame.top + 0.5, frame.width, frame.height);
    cairo_stroke(cr);
    for (const double x : xTicks.values) {
        const double px = std::round(frame.pageX(x)) + 0.5;
        cairo_move_to(cr, px, frame.bottom());
        cairo_line_to(cr, px, frame.bottom() + 5);
        cairo_stroke(cr);
        // Both panels get the tick marks, but the numbers and the axis label appear just where
        // xLabels is set, because the two share their x axis.
        if (xLabels) {
            showText(cr, px, frame.bottom() + 19, fixedText(x, xTicks.decimals),
                     {11.5, false, Align::Centre});
        }
    }
    for (const double y : yTicks.values) {
        const double py = std::round(frame.pageY(y)) + 0.5;
        cairo_move_to(cr, frame.left - 5, py);
        cairo_line_to(cr, frame.left, py);
        cairo_stroke(cr);
        // Right-aligned text ends 8 units left of the frame, so numbers of different lengths line
        // up, and the 4 lowers the baseline to centre the digits on the tick.
        showText(cr, frame.left - 8, py + 4, fixedText(y, yTicks.decimals),
                 {11.5, false, Align::Right});
    }
    showUpwardText(cr, frame.left - 58, frame.top + frame.height / 2, yLabel, {12.5});
    if (xLabels) {
        showText(cr, frame.left + frame.width / 2, frame.bottom() + 42, xLabel,
                 {12.5, false, Align::Centre});
    }
}

// One way's curve: consecutive samples with values joined, solid inside the interval and
// dashed where either end of a segment lies outside; a sample without a value breaks it.
void drawCurve(cairo_t* cr, const Frame& frame, const Curves& curves, std::size_t way,
               const ValueOf& valueOf) {
    setColour(cr, wayColours[static_cast<std::size_t>(wayIndex(curves.ways[way]))]);
    cairo_set_line_width(cr, lineWidth);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // open tells that a path is under way and not yet stroked, openDashed which style it will get.
    bool open = false;
    bool openDashed = false;
    const auto finish = [&] {
        if (open) {
            // Cairo applies the dash pattern when it strokes, to the whole path at once, so solid
            // and dashed stretches have to be separate paths.
            cairo_set_dash(cr, openDashed ? dashes.data() : nullptr, openDashed ? 2 : 0, 0);
            cairo_stroke(cr);
        }
        open = false;
    };
    // Each step looks at a pair of neighbours, so a single sample, or a value with gaps on both
    // sides, leaves no mark.
    for (std::size_t i = 1; i < curves.samples.size(); ++i) {
        const WayValue& a = curves.samples[i - 1].ways[way];
        const WayValue& b = curves.samples[i].ways[way];
        const auto va = valueOf(a);
        const auto vb = valueOf(b);
        if (!va || !vb || !std::isfinite(*va) || !std::isfinite(*vb)) {
            finish();
            continue;
        }
        const bool dashed = a.outside || b.outside;
        if (open && dashed != openDashed) {
            finish();
        }
        // A new path starts at the earlier sample of the pair, which is also where the previous
        // path ended, so a change of style leaves no hole in the curve.
        if (!open) {
            cairo_move_to(cr, frame.pageX(curves.samples[i - 1].x), frame.pageY(*va));
            open = true;
            openDashed = dashed;
        }
        cairo_line_to(cr, frame.pageX(curves.samples[i].x), frame.pageY(*vb));
    }
    // The last run has no gap or change of style after it to trigger its stroke.
    finish();
    cairo_set_dash(cr, nullptr, 0, 0);
}

// Each way's value at the design's x: a dot, and its value beside it, the labels kept apart.
void drawDesignPoint(cairo_t* cr, const Frame& frame, const Curves& curves, bool percent) {
    const auto& designX = curves.request.designX;
    // The design's x may lie outside when the range was given by hand; pageX would then put the
    // dots beyond the frame.
    if (!designX || *designX < frame.xMin || *designX > frame.xMax) {
        return; // outside the range asked for
    }
    const double x = frame.pageX(*curves.request.designX);
    setColour(cr, ink);
    cairo_set_line_width(cr, 1);
    // Cairo copies the pattern, so the temporary array need only last for this call.
    cairo_set_dash(cr, std::array<double, 2>{2, 3}.data(), 2, 0);
    cairo_move_to(cr, std::round(x) + 0.5, frame.top);
    cairo_line_to(cr, std::round(x) + 0.5, frame.bottom());
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    struct Label {
        double y;
        std::string text;
        Colour colour;
    };
    std::vector<Label> labels;
    for (std::size_t i = 0; i < curves.ways.size(); ++i) {
        // designPoint is indexed like curves.ways; a way the model gives no value for gets neither
        // dot nor label.
        const auto& point = curves.designPoint[i];
        if (!point) {
            continue;
        }
        const double value = percent ? point->lengtheningPercent : point->lengtheningMm;
        const double y = frame.pageY(value);
        const Colour colour = wayColours[static_cast<std::size_t>(wayIndex(curves.ways[i]))];
        cairo_arc(cr, x, y, 4.5, 0, 2 * 3.14159265358979);
        setColour(cr, colour);
        // The path is kept after the fill so that the same circle can be outlined in ink.
        cairo_fill_preserve(cr);
        setColour(cr, ink);
        cairo_stroke(cr);
        labels.push_back(
            {y, shownValue(value) + (percent ? " %" : " " + std::string(antenna::trUtf8("mm"))),
             colour});
    }
    // From the lowest label up, each at least a line above the one below, none below the frame.
    std::sort(labels.begin(), labels.end(),
              [](const Label& a, const Label& b) { return a.y > b.y; });
    // The 15 added here is taken off again in the loop, so the lowest label may sit at most 3
    // units above the frame's bottom. With the bottom at 418 and dots at 400 and 395, the labels
    // land at 394 and 379: the second would like 389 but must clear the first by 15.
    double below = frame.bottom() - 3 + 15;
    // In the right fifth of the frame the labels go to the left of the dots, as there is little
    // page left on the other side.
    const bool leftSide = x > frame.left + frame.width * 0.8;
    for (Label& label : labels) {
        label.y = std::min(label.y - 6, below - 15);
        below = label.y;
        // A square of the way's colour tells which curve the value belongs to.
        const double square = leftSide ? x - 17 : x + 9;
        setColour(cr, label.colour);
        cairo_rectangle(cr, square, label.y - 8, 8, 8);
        cairo_fill(cr);
        setColour(cr, ink);
        showText(cr, leftSide ? x - 21 : x + 21, label.y, label.text,
                 {12, true, leftSide ? Align::Right : Align::Left});
    }
    // The x value is written once, above the upper panel, since the dotted line stands at the same
    // x in both.
    if (!percent) {
        const QuantityInfo& info = infoOf(curves.request.x);
        showText(cr, x, frame.top - 6,
                 std::string(info.symbol) + " = " + antenna::shortestText(*curves.request.designX) +
                     " " + antenna::trUtf8(info.unit),
                 {11.5, false, Align::Centre});
    }
}

// Where the end distance reaches the cap, beyond which the fits see the cap instead.
void drawCap(cairo_t* cr, const Frame& frame, const Curves& curves, bool labelled) {
    const CurveRequest& request = curves.request;
    const int cap = request.parameters.endDistanceCapRatio;
    double x = 0;
    if (request.x == Quantity::End) {
        // With a boom of 20 mm and a cap of 10, the line stands at an end distance of 200 mm.
        x = double{request.fixed.boomDiameterMm} * cap;
    } else if (request.x == Quantity::Boom) {
        // The same relation solved for the boom: an end distance of 200 mm and a cap of 10 put the
        // line at 20 mm.
        x = double{request.fixed.endDistanceMm} / cap;
    } else {
        return;
    }
    // The comparison is strict, so a cap exactly on the frame's side is not drawn over the
    // outline.
    if (!(x > frame.xMin && x < frame.xMax)) {
        return;
    }
    const double px = std::round(frame.pageX(x)) + 0.5;
    setColour(cr, rgb(150, 150, 150));
    cairo_set_line_width(cr, 1);
    cairo_set_dash(cr, std::array<double, 2>{1, 3}.data(), 2, 0);
    cairo_move_to(cr, px, frame.top);
    cairo_line_to(cr, px, frame.bottom());
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    if (labelled) {
        setColour(cr, ink);
        showText(cr, px + 4, frame.top + 14, "A = " + std::to_string(cap) + " D", {11});
    }
}

// The order is the stacking order: the band's fill lies under the grid, and the curves and dots
// lie over both. The cap's label goes into the millimetre panel and the x axis texts into the
// percent panel, so neither is repeated.
void drawPanel(cairo_t* cr, const Frame& frame, const Curves& curves, bool percent) {
    drawBand(cr, frame, curves.band);
    drawCap(cr, frame, curves, !percent);
    const QuantityInfo& x = infoOf(curves.request.x);
    drawAxes(cr, frame,
             percent ? antenna::trUtf8("lengthening, %") : antenna::trUtf8("lengthening ΔL, mm"),
             percent, std::string(antenna::trUtf8(x.name)) + ", " + antenna::trUtf8(x.unit));
    // A clip can only be narrowed, so save and restore are what lift it again. It has to be gone
    // before drawDesignPoint, which writes above the frame and may put labels past its side.
    cairo_save(cr);
    cairo_rectangle(cr, frame.left, frame.top, frame.width, frame.height);
    cairo_clip(cr);
    for (std::size_t way = 0; way < curves.ways.size(); ++way) {
        drawCurve(cr, frame, curves, way, percent ? ValueOf(percentOf) : ValueOf(millimetresOf));
    }
    cairo_restore(cr);
    drawDesignPoint(cr, frame, curves, percent);
}

} // namespace

// Both frames get the same left, width and x range, so a given x stands at the same place in each.
// The left margin of 96 holds the tick numbers and the upright label 58 units out; the lower frame
// ends at 642, leaving room for the axis text 42 below it on a page 720 high.
CurveLayout curveLayout(const Curves& curves) {
    CurveLayout layout;
    const double left = 96;
    const double width = curvePictureSize.width - left - 30;
    for (Frame* frame : {&layout.millimetres, &layout.percent}) {
        frame->left = left;
        frame->width = width;
        frame->xMin = curves.from;
        frame->xMax = curves.to;
    }
    layout.millimetres.top = 128;
    layout.millimetres.height = 290;
    layout.percent.top = 452;
    layout.percent.height = 190;
    // Each panel has its own y range, because millimetres and percent differ in scale.
    const Range mm = valueRange(curves, millimetresOf);
    const Range percent = valueRange(curves, percentOf);
    layout.millimetres.yMin = mm.low;
    layout.millimetres.yMax = mm.high;
    layout.percent.yMin = percent.low;
    layout.percent.yMax = percent.high;
    return layout;
}

void drawCurves(cairo_t* cr, const Curves& curves) {
    // This paints the whole page and so has to come first.
    fillBackground(cr, curvePictureSize.width, curvePictureSize.height);
    const CurveLayout layout = curveLayout(curves);
    drawTitle(cr, curves);
    drawLegend(cr, curves);
    drawPanel(cr, layout.millimetres, curves, false);
    drawPanel(cr, layout.percent, curves, true);
}

} // namespace kalm::plot
