/*
 * Turns values into round tick positions and number text, and sets text and colours on a cairo
 * context. ticksFor picks the step, and roundedOut reuses that step to widen a range. showText
 * measures through textWidth, which also selects the font, then aligns and draws; showUpwardText
 * does the same in a rotated frame.
 */
#include "plot/chart.h"

#include "plot/picture.h"

#include <array>
#include <charconv>
#include <cmath>
#include <numbers>
#include <string>

namespace kalm::plot {

void setColour(cairo_t* cr, Colour colour) {
    cairo_set_source_rgb(cr, colour.red, colour.green, colour.blue);
}

Ticks ticksFor(double low, double high, int count) {
    Ticks ticks;
    const double span = high - low;
    // Written as a negation so that NaN is caught along with an empty or reversed range; step
    // stays 1 and low is the one tick.
    if (!(span > 0) || !std::isfinite(span)) {
        ticks.values.push_back(low);
        return ticks;
    }
    const double rough = span / count;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    const double fraction = rough / power;
    // From 0 to 1 with a count of 5, rough is 0.2, power 0.1 and fraction 2, so the step is 0.2
    // with one decimal.
    const double mantissa = fraction < 1.5 ? 1 : fraction < 3.5 ? 2 : fraction < 7.5 ? 5 : 10;
    ticks.step = mantissa * power;
    ticks.decimals = std::max(0, static_cast<int>(-std::floor(std::log10(ticks.step) + 1e-9)));
    const double first = std::ceil(low / ticks.step - 1e-9);
    // Each tick is a multiple of the step rather than a running sum, so rounding errors do not
    // pile up; the 1e-9 keeps a last tick that lands a hair above high.
    for (double i = first; i * ticks.step <= high + ticks.step * 1e-9; ++i) {
        ticks.values.push_back(i * ticks.step);
    }
    return ticks;
}

Range roundedOut(Range range, int count) {
    const Ticks ticks = ticksFor(range.low, range.high, count);
    // The 1e-9 stops a bound already on a step from moving out by another one. With a step of 1,
    // -0.3 to 4.32 becomes -1 to 5.
    return {std::floor(range.low / ticks.step + 1e-9) * ticks.step,
            std::ceil(range.high / ticks.step - 1e-9) * ticks.step};
}

std::string fixedText(double value, int decimals) {
    if (std::abs(value) < 0.5 * std::pow(10.0, -decimals)) {
        value = 0; // no "-0.0"
    }
    std::array<char, 64> text{};
    // Beyond a dozen digits either side of the point, the exponent form: 2.5e-20, 1e+38.
    const bool plain = decimals <= 12 && std::abs(value) < 1e12;
    const auto result = plain ? std::to_chars(text.data(), text.data() + text.size(), value,
                                              std::chars_format::fixed, decimals)
                              : std::to_chars(text.data(), text.data() + text.size(), value,
                                              std::chars_format::general, 6);
    return {text.data(), result.ptr};
}

namespace {

void selectFont(cairo_t* cr, TextStyle style) {
    cairo_select_font_face(cr, pictureFont, CAIRO_FONT_SLANT_NORMAL,
                           style.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, style.size);
}

double alignedStart(double x, double width, Align align) {
    switch (align) {
    case Align::Centre:
        return x - width / 2;
    case Align::Right:
        return x - width;
    case Align::Left:
        break;
    }
    return x;
}

} // namespace

double textWidth(cairo_t* cr, std::string_view text, TextStyle style) {
    selectFont(cr, style);
    const std::string owned(text);
    cairo_text_extents_t extents{};
    cairo_text_extents(cr, owned.c_str(), &extents);
    // The advance, unlike the inked width, counts spaces at the ends.
    return extents.x_advance;
}

double showText(cairo_t* cr, double x, double y, std::string_view text, TextStyle style) {
    const double width = textWidth(cr, text, style);
    const std::string owned(text);
    cairo_move_to(cr, alignedStart(x, width, style.align), y);
    cairo_show_text(cr, owned.c_str());
    // Drops the current point cairo leaves after the text, which a following arc would otherwise
    // be joined to.
    cairo_new_path(cr);
    return width;
}

void showUpwardText(cairo_t* cr, double x, double y, std::string_view text, TextStyle style) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, -std::numbers::pi / 2);
    style.align = Align::Centre;
    showText(cr, 0, 0, text, style);
    cairo_restore(cr);
}

void fillBackground(cairo_t* cr, double width, double height) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);
}

} // namespace kalm::plot
