#pragma once
// The cut list of an antenna: each element as the design gives it, and what the model makes of
// it. Every length here is in mm (inches are converted where they are read and written).

#include "dialogue/edition.h"
#include "kalm/kalm.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kalm::antenna {

// The words of an input that has a recommended interval (kalm::Dimension).
struct DimensionNames {
    const char* words;      // "element diameter", for people (in English: tr translates it)
    std::string_view field; // "element_diameter", for the CSV and JSON forms
};

DimensionNames namesOf(Dimension dimension);

// The mounting way's word on the command line and in a design file.
std::string_view wordOf(kalm::Way way);
std::optional<kalm::Way> wayFromWord(std::string_view word); // case-insensitive

// One section of a tapered half element, from the boom outwards.
struct ElementSection {
    float lengthMm = 0;
    float diameterMm = 0;
};

// The numbers of an element as their cells were typed, so that the machine forms give them
// back as they came ("12.126", not 12.125999); empty: not typed (an option's, or computed).
struct TypedNumbers {
    std::string frequency;
    std::string length;
    std::string elementDiameter;
    std::string boomDiameter;
    std::string position;
    std::string endDistance;
    std::string gap;
    std::string centerGap;
};

// One element of the design.
struct ElementDesign {
    std::string name;
    float freeSpaceLengthMm = 0;     // the element's length in free space
    kalm::Design design;             // way, frequency, d, D, end distance A, gap s
    std::optional<float> positionMm; // when A came from a place along the boom
    bool split = false;              // cut as two halves, a gap between them at the centre
    float centerGapMm = 0;           // that gap, when split
    TypedNumbers typed;
    std::vector<std::string> otherCells;  // the design's columns kalm does not read, in order
    std::vector<ElementSection> sections; // a tapered element's half, from the boom outwards
};

// One element of the cut list: its design, the intervals and the correction.
struct CutListRow {
    ElementDesign element;
    kalm::Intervals intervals;
    kalm::Correction correction;          // lengtheningMm, lengtheningPercent, endDistanceUsedMm...
    float cutLengthMm = 0;                // free-space length plus lengthening, stored as a float
    std::optional<float> halfCutLengthMm; // a split element's half: (cut - centre gap) / 2
    std::vector<Dimension> outside;       // the inputs outside their intervals, in this order
    // A tapered element's tip section as cut: the lengthening goes half onto each tip.
    std::optional<float> tipCutLengthMm;
};

// The element's intervals and correction; an Error for an input the model refuses or an
// arithmetic fault (Error::status tells which).
kalm::Result<CutListRow> computeRow(const ElementDesign& element, const kalm::Parameters& model);

// "arithmetic overflow in the wavelength (error 6 at 100)" for a fault; the Error's own
// message for a refused input.
std::string errorText(const kalm::Error& error);

// Where an element stands on a boom. The end distance runs from the element's surface to the
// nearer boom end: at the rear, the position itself; at the front, what is left of the boom
// beyond the element, boom length - position - element diameter. So a design and its mirror
// image have the same end distances.
struct BoomPlace {
    float positionMm = 0;    // the element's rear surface from the rear boom end
    float endDistanceMm = 0; // 0 or less: the element is not wholly on the boom
};

BoomPlace placeByPosition(float positionMm, float elementDiameterMm, float boomLengthMm);

// The same for an element whose axis stands `centerMm` from the rear boom end, as modelling
// programs and drawings give it: the end distance is the axis distance to the nearer end minus
// half the diameter.
BoomPlace placeByCenter(float centerMm, float elementDiameterMm, float boomLengthMm);

} // namespace kalm::antenna
