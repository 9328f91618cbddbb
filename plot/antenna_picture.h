#pragma once
// The antenna to scale: the boom with each element at its place, each drawn at its cut length
// and labelled with it, the elements with an input outside its interval marked, a scale bar.

#include "antenna/cut_list.h"
#include "antenna/fields.h"
#include "plot/chart.h"
#include "plot/picture.h"

#include <optional>
#include <string>
#include <vector>

namespace kalm::plot {

// The picture is this wide; its height follows from the scale, up to a limit.
inline constexpr double antennaPictureWidth = 1200;
inline constexpr double antennaPictureMaxHeight = 640;
inline constexpr Colour elementColour = rgb(0, 114, 178);
inline constexpr Colour outsideColour = rgb(213, 94, 0);
inline constexpr Colour boomColour = rgb(110, 110, 110);

struct AntennaPicture {
    std::vector<antenna::CutListRow> rows;
    std::optional<float> boomLengthMm; // absent: from the first end to the last element
    const antenna::Presentation* shown = nullptr;
    std::string source; // the design file's name, for the title
};

// Where an element stands along the boom: its position, or without one its end distance
// from the first end.
float placeOf(const antenna::CutListRow& row);

// mm to page: one scale along and across the boom, so that the picture is to scale.
struct AntennaLayout {
    double scale = 1;    // page units per mm
    double boomLeft = 0; // the boom's first end on the page
    double boomY = 0;    // the boom's axis on the page
    double boomLengthMm = 0;
    PictureSize size; // the whole picture

    double pageX(double alongMm) const { return boomLeft + alongMm * scale; }
};

AntennaLayout antennaLayout(const AntennaPicture& picture);
void drawAntenna(cairo_t* cr, const AntennaPicture& picture);

} // namespace kalm::plot
