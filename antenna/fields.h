#pragma once
// The machine forms' fields of an element (CSV columns, JSON members): one table, read by
// both writers, so that the two forms carry the same names and values.

#include "antenna/cut_list.h"
#include "antenna/quantity_text.h"
#include "dialogue/edition.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kalm::antenna {

// How values are shown: the edition's field patterns for the two-decimal texts, the unit of
// every length.
struct Presentation {
    const Edition& edition;
    std::string_view editionName; // "kalmen", "kalmir"
    LengthUnit unit = LengthUnit::Millimetre;
    int endDistanceCapRatio = 0; // boom diameters, for the table's note on capped rows
};

struct FieldValue {
    enum class Kind { Absent, Number, Text, Boolean, List };
    Kind kind = Kind::Absent;
    std::string text;               // a number's shortest text, a text, "true" or "false"
    std::vector<std::string> items; // a list's items
};

struct FieldColumn {
    std::string_view name;
    bool cutListOnly; // the element's name, lengths before and after, position
    FieldValue (*value)(const CutListRow& row, const Presentation& shown);
};

std::span<const FieldColumn> fieldColumns();

// A two-decimal value as the dialogue writes it through `pattern`, without the padding;
// in inches three decimals, since the patterns are made for mm.
std::string shownLength(std::string_view pattern, float valueMm, const Presentation& shown);
std::string shownPercent(double percent, const Presentation& shown);

} // namespace kalm::antenna
