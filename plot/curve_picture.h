#pragma once
// The curves of the lengthening against one input: millimetres in the upper panel, percent of
// the resonant length in the lower one, over the same x axis.

#include "plot/chart.h"
#include "plot/curves.h"
#include "plot/picture.h"

namespace kalm::plot {

inline constexpr PictureSize curvePictureSize{960, 720};

// The ways' colours (Okabe and Ito's, which colour-blind readers tell apart), by wayIndex.
inline constexpr std::array<Colour, 3> wayColours{rgb(0, 114, 178), rgb(230, 159, 0),
                                                  rgb(0, 158, 115)};
inline constexpr Colour bandColour = rgb(226, 236, 226);

struct CurveLayout {
    Frame millimetres;
    Frame percent;
};

CurveLayout curveLayout(const Curves& curves);
void drawCurves(cairo_t* cr, const Curves& curves);

} // namespace kalm::plot
