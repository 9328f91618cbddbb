#pragma once
// A design brought in from an antenna modelling program's file (NEC deck, .maa, .yag), the same
// whichever format it came from, and its placing on the boom. Every length is in mm.

#include "antenna/design_reader.h"
#include "antenna/outcome.h"

#include <optional>
#include <string>
#include <vector>

namespace kalm::antenna {

// The most elements a design file may hold.
inline constexpr std::size_t maxImportedElements = 10000;

struct ImportedElement {
    std::string name;
    float lengthMm = 0;   // free-space length, tip to tip
    float diameterMm = 0; // where the element meets the boom
    float axisMm = 0;     // the element's axis along the boom axis, growing from rear to front
    bool driven = false;
    std::vector<ElementSection> sections; // one half element, from the boom outwards
    bool clampPlate = false; // the first section is the clamp plate, not the element's tube
    bool straight = true;    // false: taken by its span (a folded or bent element)
    long line = 0;           // where the element starts in the file
};

// A wire along the boom axis: it gives the boom's ends and diameter.
struct BoomWire {
    float rearMm = 0; // its ends on the boom axis, in the elements' axis coordinate
    float frontMm = 0;
    float diameterMm = 0;
    long line = 0;
};

struct ImportedDesign {
    std::string title; // UTF-8
    float frequencyMHz = 0;
    bool frequencyDefaulted = false; // a NEC deck without an FR card: 299.8 MHz
    bool sweep = false;              // a range of frequencies, none of them the design's
    std::optional<BoomWire> boom;
    std::vector<ImportedElement> elements; // in boom order, rear first
    std::vector<std::string> notes;        // for stderr
};

// How far the boom reaches beyond the rear and the front element's axis.
struct Overhang {
    float rearMm = 0;
    float frontMm = 0;
};

struct PlacedElement {
    std::string name;
    float centerMm = 0;      // the axis position from the rear boom end
    float endDistanceMm = 0; // from the element's near surface to the nearer boom end
};

struct PlacedDesign {
    float boomLengthMm = 0;
    std::optional<float> boomDiameterMm; // the option's, else the boom wire's
    std::vector<PlacedElement> elements;
};

// The boom's ends from `overhang` if given, else from the boom wire; `boomDiameterMm` wins over
// the wire's. Fails, naming `fileName`, when neither gives the ends or when an end lies at or
// inside an element.
Outcome<PlacedDesign, InputProblem> placeOnBoom(const ImportedDesign& design,
                                                const std::optional<Overhang>& overhang,
                                                std::optional<float> boomDiameterMm,
                                                const std::string& fileName);

// Names by the driven element: DE, behind it REF, REF2... nearest first, ahead D1, D2...; a
// second source is DE2. Without one: E and the number in boom order, and a note.
void nameElements(ImportedDesign& design);

} // namespace kalm::antenna
