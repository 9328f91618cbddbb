#pragma once
// The workshop sheet: what a builder prints and builds an antenna from. The cut list with a
// title block, the boom's drilling plan to scale, optionally a full-scale drilling template
// tiled over pages and the cutting plan of the stock rods. Drawn from a plain description, so
// that it does not care where the numbers came from.

#include "antenna/cutting_plan.h"
#include "antenna/quantity_text.h"
#include "plot/picture.h"

#include <optional>
#include <string>
#include <vector>

namespace kalm::plot {

// One element, in boom order from the rear end. Lengths in mm.
struct SheetElement {
    std::string name;
    float diameterMm = 0;
    float freeSpaceLengthMm = 0;
    float lengtheningMm = 0;
    double lengtheningPercent = 0;
    std::string cutLength;                 // as the cut list writes it, in the sheet's unit
    std::optional<std::string> halfLength; // a split element: each half's cut length, so too
    float axisMm = 0;                      // the element's axis from the boom's rear end
    float endDistanceUsedMm = 0;
    bool endDistanceCapped = false;
    std::vector<std::string> outside; // the inputs outside their intervals, by name
};

struct Sheet {
    std::string title;
    float frequencyMHz = 0;
    float boomDiameterMm = 0;
    float boomLengthMm = 0;
    std::vector<std::string> ways; // the mounting ways used, as the cut list names them
    std::string editionName;       // "kalmen", "kalmir": also the sheet's language
    int endDistanceCapRatio = 0;   // the model's cap of the end distance, in boom diameters
    double intervalToleranceMm = 0;
    std::string kalmVersion;
    std::string date; // as it is to be printed
    std::vector<SheetElement> elements;
    std::optional<antenna::CuttingPlan> cuttingPlan;
};

enum class Paper { A4, Letter };

struct SheetOptions {
    Paper paper = Paper::A4;
    antenna::LengthUnit unit = antenna::LengthUnit::Millimetre;
    int inchFraction = 0;           // 16, 32 or 64: inches as whole fractions; 0: decimals
    bool fullScaleTemplate = false; // the 1:1 drilling template pages
};

// Portrait, in points.
PictureSize paperSize(Paper paper);

// One page: its size (points) and how it is drawn.
struct SheetPage {
    PictureSize size;
    Drawing draw;
};

std::vector<SheetPage> sheetPages(const Sheet& sheet, const SheetOptions& options);

// How the full-scale template covers the boom: page k shows the boom from startsMm[k] for
// lengthMm; neighbours share an overlap band of overlapMm to lay one over the other.
struct TemplateTiling {
    std::vector<double> startsMm;
    double lengthMm = 0;
    double overlapMm = 0;
};

TemplateTiling templateTiling(const Sheet& sheet, const SheetOptions& options);

// Every page in one PDF.
RenderedPicture renderSheetPdf(const std::vector<SheetPage>& pages);

// The sheet as `path` in `format`: one PDF, or for SVG and PNG one file per page beside it
// ("build.svg" -> "build-1.svg", "build-2.svg"...; a single page keeps the name; PNG at 150
// dots per inch). Everything is
// rendered before the first file is written, each file whole or not at all; the failure says
// which file and why.
antenna::Outcome<void> writeSheet(const std::string& path, PictureFormat format,
                                  const std::vector<SheetPage>& pages);

// The names of the files writeSheet writes.
std::vector<std::string> sheetFileNames(const std::string& path, PictureFormat format,
                                        std::size_t pageCount);

} // namespace kalm::plot
