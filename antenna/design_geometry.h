#pragma once
// From the straight wires of a model to the elements of a Yagi: which way the elements run,
// where the boom axis lies, which pieces make one element, and which wire is the boom.

#include "antenna/design.h"

#include <string>
#include <vector>

namespace kalm::antenna {

struct Point {
    long double x = 0;
    long double y = 0;
    long double z = 0;
};

// One straight wire of the model, in metres.
struct WirePiece {
    int wire = 0;  // its number in messages, from 1
    long line = 0; // the line that made it
    Point a;
    Point b;
    long double radius = 0;
    bool driven = false;
};

// The elements in boom order (named, in mm) and the boom wire, if one runs along the axis.
// Pieces of one line that touch end to end are one element; pieces that join elements' tips
// (a folded dipole) or bend a tip make one element taken by its span, with a note. Refuses a
// wire that neither is an element crossing the boom axis at right angles nor the boom,
// elements that are not parallel or not on one axis, no wires, and too many elements.
Outcome<ImportedDesign, InputProblem> elementsFromWires(const std::vector<WirePiece>& pieces,
                                                        const std::string& fileName);

} // namespace kalm::antenna
