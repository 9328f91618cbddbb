/*
 * Defines the columns of a cut list and writes their numbers as text. Each column pairs a name
 * with a function that makes a FieldValue from a row and a Presentation, and the value's kind
 * tells which of its members count. appendNumber writes plain numbers and appendShown writes
 * rounded or patterned ones, both at the end of a TextBuffer. A default FieldValue stands for a
 * cell with nothing to give. Lengths arrive in millimetres and are converted when the FieldValue
 * is made.
 */
#include "antenna/fields.h"

#include "console/number_format.h"

#include <fmt/compile.h>
#include <fmt/format.h>

#include <array>
#include <iterator>

namespace kalm::antenna {

namespace {

using Kind = FieldValue::Kind;

FieldValue number(float value) {
    FieldValue field;
    // Keeps the value's precision on record, so that appendNumber narrows it again before writing:
    // 0.1f then comes out as 0.1, without the extra digits it would show as a double.
    field.kind = Kind::Float;
    field.number = value;
    return field;
}

// For a value computed as a double, whose further digits would be lost through number().
FieldValue wide(double value) {
    FieldValue field;
    field.kind = Kind::Double;
    field.number = value;
    return field;
}

FieldValue length(float valueMm, const Presentation& shown) {
    return number(fromMillimetres(valueMm, shown.unit));
}

// A number read from a cell, which goes out as it was typed; in the file's unit, which is the
// output's.
FieldValue asTyped(FieldValue value, std::string_view typed) {
    value.typed = typed;
    return value;
}

FieldValue text(std::string_view value) {
    FieldValue field;
    field.kind = Kind::Text;
    field.text = value;
    return field;
}

FieldValue boolean(bool value) {
    FieldValue field;
    field.kind = Kind::Boolean;
    field.truth = value;
    return field;
}

// The pattern matters only with ShownForm::Pattern; the two fixed forms ignore it when the text is
// written.
FieldValue shownAs(ShownForm form, std::string_view pattern, double value) {
    FieldValue field;
    field.kind = Kind::Shown;
    field.form = form;
    field.text = pattern;
    field.number = value;
    return field;
}

// A length through `pattern` (empty: a length the dialogue does not show).
FieldValue shownLengthValue(std::string_view pattern, float valueMm, const Presentation& shown) {
    // In inches the pattern is dropped for three decimals, so one inch is shown as 1.000, whatever
    // the edition.
    if (shown.unit == LengthUnit::Inch) {
        return shownAs(ShownForm::ThreeDecimals, {}, fromMillimetres(valueMm, LengthUnit::Inch));
    }
    // In millimetres the value needs no conversion. With an empty pattern 12.5 is shown as 12.50.
    return shownAs(pattern.empty() ? ShownForm::TwoDecimals : ShownForm::Pattern, pattern, valueMm);
}

// A percentage has no length unit, so the edition's pattern applies to inch output as well.
FieldValue shownPercentValue(double percent, const Presentation& shown) {
    return shownAs(ShownForm::Pattern, shown.edition.percentPattern, percent);
}

// An absent bound gives an empty field rather than a zero, which would read as a real limit.
FieldValue bound(const std::optional<float>& valueMm, const Presentation& shown) {
    return valueMm ? length(*valueMm, shown) : FieldValue{};
}

FieldValue boundText(const std::optional<float>& valueMm, Dimension dimension, Bound end,
                     const Presentation& shown) {
    // The pattern depends on the edition, the dimension and which end of the interval is meant,
    // but shownLengthValue uses it only for output that is not in inches.
    return valueMm ? shownLengthValue(boundPattern(shown.edition, dimension, end), *valueMm, shown)
                   : FieldValue{};
}

// Decides whether the gap column has a value; for the other ways it is left empty even if the
// design holds a number.
bool near(const CutListRow& row) {
    return row.element.design.way == kalm::Way::Near;
}

// The lambdas capture nothing and take all they need from the row and the Presentation. The size
// is written out, so a new column needs a new count: too small a number does not compile, and too
// large a one adds blank columns at the end. A column ending in _text gives the rounded or
// patterned form of the value whose name it extends.
const std::array<FieldColumn, 40> columns{{
    {"name", true, [](const CutListRow& r, const Presentation&) { return text(r.element.name); }},
    {"way", false,
     [](const CutListRow& r, const Presentation&) { return text(wordOf(r.element.design.way)); }},
    {"frequency_mhz", false,
     [](const CutListRow& r, const Presentation&) {
         // Not a length, so it is not converted to the output unit.
         return asTyped(number(r.element.design.frequencyMHz), r.element.typed.frequency);
     }},
    {"length", true,
     [](const CutListRow& r, const Presentation& s) {
         return asTyped(length(r.element.freeSpaceLengthMm, s), r.element.typed.length);
     }},
    {"element_diameter", false,
     [](const CutListRow& r, const Presentation& s) {
         return asTyped(length(r.element.design.elementDiameterMm, s),
                        r.element.typed.elementDiameter);
     }},
    {"boom_diameter", false,
     [](const CutListRow& r, const Presentation& s) {
         return asTyped(length(r.element.design.boomDiameterMm, s), r.element.typed.boomDiameter);
     }},
    {"position", true,
     [](const CutListRow& r, const Presentation& s) {
         // The position is optional and must be tested before it is dereferenced.
         return r.element.positionMm
                    ? asTyped(length(*r.element.positionMm, s), r.element.typed.position)
                    : FieldValue{};
     }},
    {"end_distance", false,
     [](const CutListRow& r, const Presentation& s) {
         return asTyped(length(r.element.design.endDistanceMm, s), r.element.typed.endDistance);
     }},
    {"gap", false,
     [](const CutListRow& r, const Presentation& s) {
         return near(r) ? asTyped(length(r.element.design.gapMm, s), r.element.typed.gap)
                        : FieldValue{};
     }},
    {"lengthening", false,
     [](const CutListRow& r, const Presentation& s) {
         return length(r.correction.lengtheningMm, s);
     }},
    {"lengthening_text", false,
     [](const CutListRow& r, const Presentation& s) {
         // The same length as the column before, but through the edition's own pattern.
         return shownLengthValue(s.edition.lengtheningPattern, r.correction.lengtheningMm, s);
     }},
    {"lengthening_percent", false,
     [](const CutListRow& r, const Presentation&) {
         return wide(r.correction.lengtheningPercent);
     }},
    {"lengthening_percent_text", false,
     [](const CutListRow& r, const Presentation& s) {
         return shownPercentValue(r.correction.lengtheningPercent, s);
     }},
    {"cut_length", true,
     [](const CutListRow& r, const Presentation& s) { return length(r.cutLengthMm, s); }},
    {"cut_length_text", true,
     [](const CutListRow& r, const Presentation& s) {
         // No pattern is given, so a cut length has two decimals in millimetres and three in
         // inches.
         return shownLengthValue({}, r.cutLengthMm, s);
     }},
    {"split", true,
     [](const CutListRow& r, const Presentation&) { return boolean(r.element.split); }},
    {"center_gap", true,
     [](const CutListRow& r, const Presentation& s) {
         // An element in one piece gets an empty cell, not a gap of 0.
         return r.element.split
                    ? asTyped(length(r.element.centerGapMm, s), r.element.typed.centerGap)
                    : FieldValue{};
     }},
    {"half_cut_length", true,
     [](const CutListRow& r, const Presentation& s) { return bound(r.halfCutLengthMm, s); }},
    {"half_cut_length_text", true,
     [](const CutListRow& r, const Presentation& s) {
         // The test comes first because the half length may be absent, and reading an empty
         // optional is undefined.
         return r.halfCutLengthMm ? shownLengthValue({}, *r.halfCutLengthMm, s) : FieldValue{};
     }},
    {"end_distance_used", false,
     [](const CutListRow& r, const Presentation& s) {
         // Taken from the correction, not from the element, so it may differ from the end_distance
         // column.
         return length(r.correction.endDistanceUsedMm, s);
     }},
    {"end_distance_capped", false,
     [](const CutListRow& r, const Presentation&) {
         return boolean(r.correction.endDistanceCapped);
     }},
    {"wavelength", false,
     [](const CutListRow& r, const Presentation& s) {
         return length(r.correction.wavelengthMm, s);
     }},
    {"correction_coefficient", false,
     [](const CutListRow& r, const Presentation&) {
         // This and the next two columns go through number(), not length(), so they are the same
         // in either unit.
         return number(r.correction.correctionCoefficient);
     }},
    {"shortening_factor", false,
     [](const CutListRow& r, const Presentation&) {
         return number(r.correction.shorteningFactor);
     }},
    {"lengthening_fraction", false,
     [](const CutListRow& r, const Presentation&) {
         return number(r.correction.lengtheningFraction);
     }},
    {"element_diameter_min", false,
     [](const CutListRow& r, const Presentation& s) {
         return bound(r.intervals.elementDiameter.lowerMm, s);
     }},
    {"element_diameter_min_text", false,
     [](const CutListRow& r, const Presentation& s) {
         // Absent exactly when the numeric bound before it is absent, since both test the same
         // optional.
         return boundText(r.intervals.elementDiameter.lowerMm, Dimension::ElementDiameter,
                          Bound::Lower, s);
     }},
    {"element_diameter_max", false,
     [](const CutListRow& r, const Presentation& s) {
         return bound(r.intervals.elementDiameter.upperMm, s);
     }},
    {"element_diameter_max_text", false,
     [](const CutListRow& r, const Presentation& s) {
         return boundText(r.intervals.elementDiameter.upperMm, Dimension::ElementDiameter,
                          Bound::Upper, s);
     }},
    {"boom_diameter_min", false,
     [](const CutListRow& r, const Presentation& s) {
         return bound(r.intervals.boomDiameter.lowerMm, s);
     }},
    {"boom_diameter_min_text", false,
     [](const CutListRow& r, const Presentation& s) {
         return boundText(r.intervals.boomDiameter.lowerMm, Dimension::BoomDiameter, Bound::Lower,
                          s);
     }},
    {"boom_diameter_max", false,
     [](const CutListRow& r, const Presentation& s) {
         return bound(r.intervals.boomDiameter.upperMm, s);
     }},
    {"boom_diameter_max_text", false,
     [](const CutListRow& r, const Presentation& s) {
         return boundText(r.intervals.boomDiameter.upperMm, Dimension::BoomDiameter, Bound::Upper,
                          s);
     }},
    {"end_distance_min", false,
     [](const CutListRow& r, const Presentation& s) {
         return bound(r.intervals.endDistance.lowerMm, s);
     }},
    {"end_distance_min_text", false,
     [](const CutListRow& r, const Presentation& s) {
         // The table gives an end distance a lower bound only, and the gap below an upper bound
         // only.
         return boundText(r.intervals.endDistance.lowerMm, Dimension::EndDistance, Bound::Lower, s);
     }},
    {"gap_max", false,
     [](const CutListRow& r, const Presentation& s) { return bound(r.intervals.gap.upperMm, s); }},
    {"gap_max_text", false,
     [](const CutListRow& r, const Presentation& s) {
         return boundText(r.intervals.gap.upperMm, Dimension::Gap, Bound::Upper, s);
     }},
    {"outside", false,
     [](const CutListRow& r, const Presentation&) {
         FieldValue list;
         // Set even when nothing is outside, so a reader of the value sees an empty list. Empty
         // sections, below, keep the default kind instead.
         list.kind = Kind::List;
         list.items = r.outside;
         return list;
     }},
    {"sections", true,
     [](const CutListRow& r, const Presentation& s) {
         FieldValue sections;
         if (!r.element.sections.empty()) {
             sections.kind = Kind::Sections;
             sections.sections = r.element.sections;
             // The sections are handed on without conversion here, so the unit has to go with
             // them.
             sections.unit = s.unit;
         }
         return sections;
     }},
    {"tip_cut_length", true,
     [](const CutListRow& r, const Presentation& s) { return bound(r.tipCutLengthMm, s); }},
}};

} // namespace

std::span<const FieldColumn> fieldColumns() {
    return columns;
}

// Grows the buffer by size characters and returns where they begin. The pointer holds until the
// buffer grows again, which may move its storage. The caller writes there, then calls endAt to cut
// off what it did not use.
char* roomAtEnd(TextBuffer& out, std::size_t size) {
    const std::size_t at = out.size();
    out.try_resize(at + size);
    return out.data() + at;
}

// The end must be the one returned by a write into the buffer's present storage; everything after
// it is dropped.
void endAt(TextBuffer& out, const char* end) {
    out.try_resize(static_cast<std::size_t>(end - out.data()));
}

void appendNumber(TextBuffer& out, const FieldValue& value) {
    // format_to checks no bounds on a bare pointer, so longestNumberText must cover the longest
    // text of either branch.
    char* at = roomAtEnd(out, longestNumberText);
    if (value.kind == Kind::Float) {
        endAt(out, fmt::format_to(at, FMT_COMPILE("{}"), static_cast<float>(value.number)));
    } else {
        // Reached for every kind but Float, so callers must pass only values whose number member
        // is set.
        endAt(out, fmt::format_to(at, FMT_COMPILE("{}"), value.number));
    }
}

void appendShown(TextBuffer& out, const FieldValue& value) {
    // Used by the two fixed forms; the pattern form below gets the number without this narrowing.
    const auto number = static_cast<float>(value.number);
    switch (value.form) {
    case ShownForm::ThreeDecimals:
        endAt(out,
              fmt::format_to(roomAtEnd(out, longestNumberText), FMT_COMPILE("{:.3f}"), number));
        return;
    case ShownForm::TwoDecimals:
        endAt(out,
              fmt::format_to(roomAtEnd(out, longestNumberText), FMT_COMPILE("{:.2f}"), number));
        return;
    case ShownForm::Pattern:
        break;
    }
    // fieldText returns a string of its own, so this form is appended instead of being written in
    // place.
    const std::string text = fieldText(value.text, value.number);
    out.append(text.data(), text.data() + text.size());
}

// Makes its value as the length _text columns do, so a length shown elsewhere follows the same
// unit and rounding rules. An empty pattern means two decimals in millimetres.
std::string shownLength(std::string_view pattern, float valueMm, const Presentation& shown) {
    TextBuffer text;
    appendShown(text, shownLengthValue(pattern, valueMm, shown));
    return fmt::to_string(text);
}

// Follows the percentage column in the same way, and the value reaches the pattern as a double.
std::string shownPercent(double percent, const Presentation& shown) {
    TextBuffer text;
    appendShown(text, shownPercentValue(percent, shown));
    return fmt::to_string(text);
}

} // namespace kalm::antenna
