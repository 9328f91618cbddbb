#pragma once
// The pieces every picture is drawn from: a frame mapping values to the page, tick steps,
// text set in the pictures' font, colours.

#include <cairo.h>

#include <string>
#include <string_view>
#include <vector>

namespace kalm::plot {

struct Colour {
    double red;
    double green;
    double blue;
};

// Eight-bit steps, so that a test can find each colour in a PNG.
constexpr Colour rgb(int red, int green, int blue) {
    return {red / 255.0, green / 255.0, blue / 255.0};
}

void setColour(cairo_t* cr, Colour colour);

// A rectangle of the page and the values it shows; y grows upwards.
struct Frame {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    double xMin = 0;
    double xMax = 1;
    double yMin = 0;
    double yMax = 1;

    double pageX(double x) const { return left + (x - xMin) / (xMax - xMin) * width; }
    double pageY(double y) const { return top + height - (y - yMin) / (yMax - yMin) * height; }
    double right() const { return left + width; }
    double bottom() const { return top + height; }
};

// Steps of 1, 2 or 5 times a power of ten, about `count` of them over the range.
struct Ticks {
    double step = 1;
    std::vector<double> values;
    int decimals = 0; // enough to tell two neighbours apart
};
Ticks ticksFor(double low, double high, int count);

// The range widened to whole tick steps.
struct Range {
    double low;
    double high;
};
Range roundedOut(Range range, int count);

// Fixed-point text, independent of the locale: 12.5 with 2 decimals -> "12.50".
std::string fixedText(double value, int decimals);

enum class Align { Left, Centre, Right };

struct TextStyle {
    double size = 12;
    bool bold = false;
    Align align = Align::Left;
};

// The text's baseline starts, centres or ends at (x, y); returns its width.
double showText(cairo_t* cr, double x, double y, std::string_view text, TextStyle style);
double textWidth(cairo_t* cr, std::string_view text, TextStyle style);

// Turned a quarter left, centred at (x, y): for a vertical axis.
void showUpwardText(cairo_t* cr, double x, double y, std::string_view text, TextStyle style);

void fillBackground(cairo_t* cr, double width, double height);

} // namespace kalm::plot
