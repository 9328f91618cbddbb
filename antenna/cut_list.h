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

// One element of the design.
struct ElementDesign {
    std::string name;
    float freeSpaceLengthMm = 0;     // the element's length in free space
    kalm::Design design;             // way, frequency, d, D, end distance A, gap s
    std::optional<float> positionMm; // when A came from a position along the boom
};

// One element of the cut list: its design, the intervals and the correction.
struct CutListRow {
    ElementDesign element;
    kalm::Intervals intervals;
    kalm::Correction correction;    // lengtheningMm, lengtheningPercent, endDistanceUsedMm...
    float cutLengthMm = 0;          // free-space length plus lengthening, stored as a float
    std::vector<Dimension> outside; // the inputs outside their intervals, in this order
};

// The element's intervals and correction; an Error for an input the model refuses or an
// arithmetic fault (Error::status tells which).
kalm::Result<CutListRow> computeRow(const ElementDesign& element, const kalm::Parameters& model);

// "arithmetic overflow in the wavelength (error 6 at 100)" for a fault; the Error's own
// message for a refused input.
std::string errorText(const kalm::Error& error);

// The nearer end of the boom for a position measured from its first end.
float endDistanceFromPosition(float positionMm, float boomLengthMm);

} // namespace kalm::antenna
