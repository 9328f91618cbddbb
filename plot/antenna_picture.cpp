/*
 * Draws a cut list as a picture to scale on a cairo context. antennaLayout turns the rows and the
 * boom length into one scale, a page size and the boom's place on it. drawAntenna computes that
 * layout once and hands it to each drawing step, so boom, elements and scale bar agree. The
 * helpers read the first row and dereference the presentation without checking, so drawAntenna
 * returns before calling them when there are no rows or no presentation. Lengths stay in
 * millimetres until they are drawn or printed.
 */
#include "plot/antenna_picture.h"

#include "antenna/translation.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace kalm::plot {
namespace {

constexpr Colour ink = rgb(40, 40, 40);
// Kept free on both sides, which leaves 1200 - 2 * 70 = 1060 units for the boom.
constexpr double marginX = 70;
constexpr double titleHeight = 96; // title, subtitle and the names above the elements
constexpr double footHeight = 118; // the labels below, the scale bar, the notes

double longestCut(const AntennaPicture& picture) {
    double longest = 0;
    for (const auto& row : picture.rows) {
        longest = std::max(longest, double{row.cutLengthMm});
    }
    return longest;
}

std::string lengthText(float mm, const AntennaPicture& picture) {
    return antenna::shownLength({}, mm, *picture.shown) + " " +
           std::string(antenna::trUtf8(antenna::symbolOf(picture.shown->unit)));
}

// Takes only the unit from the presentation; the digits come from shortestText, not from
// shownLength as for the cut lengths.
std::string sizeText(float mm, const AntennaPicture& picture) {
    return antenna::shortestText(antenna::fromMillimetres(mm, picture.shown->unit)) + " " +
           antenna::trUtf8(antenna::symbolOf(picture.shown->unit));
}

// The fixed inputs the rows share: one frequency and one boom diameter in a normal design.
std::string subtitle(const AntennaPicture& picture, const AntennaLayout& layout) {
    const auto& first = picture.rows.front().element.design;
    // Exact comparison against the first row: a single differing row drops the value from the
    // subtitle, since one number would then not hold for the whole antenna.
    const auto same = [&](auto member) {
        return std::all_of(picture.rows.begin(), picture.rows.end(), [&](const auto& row) {
            return row.element.design.*member == first.*member;
        });
    };
    std::string text =
        fmt::format(fmt::runtime(antenna::trUtf8("{} elements")), picture.rows.size());
    if (same(&kalm::Design::frequencyMHz)) {
        text += ", " + antenna::shortestText(first.frequencyMHz) + " " + antenna::trUtf8("MHz");
    }
    if (same(&kalm::Design::boomDiameterMm)) {
        text += fmt::format(fmt::runtime(antenna::trUtf8(", boom {} across")),
                            sizeText(first.boomDiameterMm, picture));
    }
    text += fmt::format(fmt::runtime(antenna::trUtf8(", {} long")),
                        sizeText(static_cast<float>(layout.boomLengthMm), picture));
    std::string edition(picture.shown->editionName);
    // The unsigned char parameter matters: toupper is undefined for a negative char other than
    // EOF.
    std::transform(edition.begin(), edition.end(), edition.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text + fmt::format(fmt::runtime(antenna::trUtf8("; {} model; to scale")), edition);
}

void drawBoom(cairo_t* cr, const AntennaPicture& picture, const AntennaLayout& layout) {
    const double diameter = picture.rows.front().element.design.boomDiameterMm * layout.scale;
    // At least 4 units thick so that a thin boom stays visible; below that the thickness is no
    // longer to scale.
    const double thickness = std::max(4.0, diameter);
    setColour(cr, boomColour);
    cairo_rectangle(cr, layout.pageX(0), layout.boomY - thickness / 2,
                    layout.boomLengthMm * layout.scale, thickness);
    cairo_fill(cr);
}

void drawElement(cairo_t* cr, const AntennaPicture& picture, const AntennaLayout& layout,
                 const antenna::CutListRow& row) {
    const bool outside = !row.outside.empty();
    const double x = layout.pageX(placeOf(row));
    const double half = row.cutLengthMm * layout.scale / 2;
    setColour(cr, outside ? outsideColour : elementColour);
    cairo_set_line_width(cr, std::max(3.0, row.element.design.elementDiameterMm * layout.scale));
    // Butt caps end the stroke exactly at half the cut length; round or square caps would add half
    // the line width at each end.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_move_to(cr, x, layout.boomY - half);
    cairo_line_to(cr, x, layout.boomY + half);
    cairo_stroke(cr);
    setColour(cr, outside ? outsideColour : ink);
    showText(cr, x, layout.boomY - half - 8, row.element.name + (outside ? " !" : ""),
             {12.5, true, Align::Centre});
    // The cut length beside the element's upper half, reading upwards.
    cairo_save(cr);
    // Moving before rotating makes the text's origin a point just right of the element and above
    // the boom. Page y grows downwards, so a negative quarter turn makes the text read upwards.
    // The restore keeps the turn from reaching the next element.
    cairo_translate(cr, x + 17, layout.boomY - 10);
    cairo_rotate(cr, -std::numbers::pi / 2);
    setColour(cr, ink);
    showText(cr, 0, 0, lengthText(row.cutLengthMm, picture), {11.5});
    cairo_restore(cr);
}

// About a fifth of the boom, in a round number of the unit shown.
void drawScaleBar(cairo_t* cr, const AntennaPicture& picture, const AntennaLayout& layout) {
    const double unitMm = picture.shown->unit == antenna::LengthUnit::Inch ? 25.4 : 1.0;
    const Ticks ticks = ticksFor(0, layout.boomLengthMm / unitMm, 5);
    // The step is in the unit shown and goes back to millimetres for drawing: a step of 10 inches
    // is 254 mm, or about 108 page units at a scale of 0.426.
    const double lengthMm = ticks.step * unitMm;
    const double y = layout.size.height - 58;
    const double left = marginX;
    const double right = left + lengthMm * layout.scale;
    setColour(cr, ink);
    cairo_set_line_width(cr, 3);
    cairo_move_to(cr, left, y);
    cairo_line_to(cr, right, y);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 1.5);
    for (const double end : {left, right}) {
        cairo_move_to(cr, end, y - 7);
        cairo_line_to(cr, end, y + 7);
    }
    cairo_stroke(cr);
    showText(cr, right + 10, y + 5,
             fixedText(ticks.step, ticks.decimals) + " " +
                 std::string(antenna::trUtf8(antenna::symbolOf(picture.shown->unit))),
             {12.5});
}

void drawNotes(cairo_t* cr, const AntennaPicture& picture, const AntennaLayout& layout) {
    std::string text;
    for (const auto& row : picture.rows) {
        if (row.outside.empty()) {
            continue;
        }
        // Empty text means no row has been reported yet, so the heading comes once and later rows
        // are joined with a semicolon.
        text += text.empty() ? std::string(antenna::trUtf8("! outside an interval: ")) : "; ";
        text += row.element.name + " (";
        for (std::size_t i = 0; i < row.outside.size(); ++i) {
            text += (i == 0 ? "" : ", ") +
                    std::string(antenna::trUtf8(antenna::namesOf(row.outside[i]).words));
        }
        text += ")";
    }
    if (text.empty()) {
        text = antenna::trUtf8("Every element's inputs lie inside their intervals.");
    }
    // The leading "!" selects the warning colour, so a translation of the heading has to keep it
    // first.
    setColour(cr, text.front() == '!' ? outsideColour : ink);
    showText(cr, marginX, layout.size.height - 22, text, {12.5});
}

} // namespace

float placeOf(const antenna::CutListRow& row) {
    return row.element.positionMm.value_or(row.element.design.endDistanceMm);
}

AntennaLayout antennaLayout(const AntennaPicture& picture) {
    AntennaLayout layout;
    double lastPlace = 0;
    for (const auto& row : picture.rows) {
        lastPlace = std::max(lastPlace, double{placeOf(row)});
    }
    layout.boomLengthMm = picture.boomLengthMm.value_or(static_cast<float>(lastPlace));
    // Written as a negation so that NaN is caught along with zero and negative lengths; the scale
    // below divides by this length.
    if (!(layout.boomLengthMm > 0)) {
        layout.boomLengthMm = 1;
    }
    const double width = antennaPictureWidth - 2 * marginX;
    const double longest = std::max(longestCut(picture), 1.0);
    // The tighter direction decides. For a 2000 mm boom and a longest cut of 1000 mm, 1060 / 2000
    // = 0.53 and 426 / 1000 = 0.426, so 0.426 is used; the boom is then 852 units long and starts
    // at 70 + (1060 - 852) / 2 = 174.
    layout.scale = std::min(width / layout.boomLengthMm,
                            (antennaPictureMaxHeight - titleHeight - footHeight) / longest);
    // The floor keeps a long boom with short elements from giving a very flat picture; it adds
    // space without changing the scale.
    const double height = std::max(longest * layout.scale, 160.0);
    layout.size = {antennaPictureWidth, titleHeight + height + footHeight};
    layout.boomLeft = marginX + (width - layout.boomLengthMm * layout.scale) / 2;
    layout.boomY = titleHeight + height / 2;
    return layout;
}

void drawAntenna(cairo_t* cr, const AntennaPicture& picture) {
    if (picture.rows.empty() || picture.shown == nullptr) {
        return;
    }
    const AntennaLayout layout = antennaLayout(picture);
    fillBackground(cr, layout.size.width, layout.size.height);
    setColour(cr, ink);
    showText(cr, 24, 30, antenna::trUtf8("Cut list: ") + picture.source, {18, true});
    showText(cr, 24, 52, subtitle(picture, layout), {12.5});
    // The boom goes first because later strokes cover earlier ones, and the elements are to lie
    // over it.
    drawBoom(cr, picture, layout);
    for (const auto& row : picture.rows) {
        drawElement(cr, picture, layout, row);
    }
    drawScaleBar(cr, picture, layout);
    drawNotes(cr, picture, layout);
}

} // namespace kalm::plot
