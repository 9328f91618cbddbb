#pragma once
// Every text of the workshop sheet, in English and in Russian: one table, read by sheetText.

#include <string_view>

namespace kalm::plot {

enum class SheetLanguage { English, Russian };

// Russian for the KALMIR edition, whose dialogue is Russian; English for any other.
SheetLanguage sheetLanguageOf(std::string_view editionName);

enum class SheetText {
    Frequency, // {} = MHz
    Boom,      // {0} diameter, {1} length, {2} unit
    Mounting,  // {} = the ways
    Model,     // {0} edition, {1} cap ratio, {2} tolerance in mm
    Made,      // {0} version, {1} date
    CutListHeading,
    ColumnName,
    ColumnDiameter,
    ColumnFreeSpace,
    ColumnLengtheningMm,
    ColumnLengtheningPercent,
    ColumnCut,
    ColumnHalf,
    ColumnAxis,
    ColumnSpacing,
    ColumnEndUsed,
    ColumnOutside,
    LengthsIn,  // {} = unit
    CappedNote, // {} = cap ratio
    ApplyWhole,
    ApplySplit,
    Continued,
    DrillingHeading,
    DrillingScale, // {} = the scale's denominator
    FromRear,
    Spacing,
    FromFront,
    BoomLength, // {0} length, {1} unit
    RearEnd,
    FrontEnd,
    DrillingNote,
    TemplateHeading,
    TemplatePage, // {0} page, {1} pages
    TemplateOverlap,
    TemplateCalibration, // {} = "100 mm" or "4 in"
    CuttingHeading,
    CuttingDiameter, // {0} diameter, {1} unit, {2} rods, {3} how
    CuttingExact,
    CuttingBestFit,
    CuttingRod,    // {0} number, {1} stock, {2} unit
    CuttingOffcut, // {} = length
    CuttingKerfs,  // {} = length
    CuttingWaste,  // {0} length, {1} unit
    Millimetres,
    Inches,
};

std::string_view sheetText(SheetText text, SheetLanguage language);

} // namespace kalm::plot
