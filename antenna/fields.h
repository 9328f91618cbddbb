#pragma once
// The machine forms' fields of an element (CSV columns, JSON members): one table, read by
// both writers, so that the two forms carry the same names and values.

#include "antenna/cut_list.h"
#include "antenna/quantity_text.h"
#include "dialogue/edition.h"

#include <fmt/format.h>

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

// How a two-decimal text is made from its value.
enum class ShownForm {
    Pattern,       // through the dialogue's field pattern, without the padding: 2.07
    TwoDecimals,   // a length in mm that has no pattern in the dialogue, as {fmt}'s "{:.2f}"
                   // rounds the float (ties to even): 983.5745f -> 983.57, 0.125f -> 0.12
    ThreeDecimals, // any length in inches, since the patterns are made for mm: 38.723
};

// A field's value. The texts it views belong to the row it was taken from, or are fixed
// words; it is read before the row changes.
struct FieldValue {
    enum class Kind { Absent, Float, Double, Text, Shown, Boolean, List, Sections };
    Kind kind = Kind::Absent;
    double number = 0;                        // Float (exactly a float), Double, Shown's value
    std::string_view typed;                   // a Float as its cell was typed; empty: not typed
    std::string_view text;                    // a Text; a Shown's pattern
    ShownForm form = ShownForm::Pattern;      // a Shown
    bool truth = false;                       // a Boolean
    std::span<const Dimension> items;         // a List's items, by their field names
    std::span<const ElementSection> sections; // Sections, in mm
    LengthUnit unit = LengthUnit::Millimetre; // Sections' lengths as written
};

// What the writers append to: {fmt}'s growing buffer, whose first 500 characters are inline.
using TextBuffer = fmt::memory_buffer;

// The most characters a number's text takes: a double's "-2.2250738585072014e-308", a float
// with three decimals "-340282346638528859811704183484516925440.000".
constexpr std::size_t longestNumberText = 48;

// A number in its shortest round-trip text: 2.15f -> "2.15".
void appendNumber(TextBuffer& out, const FieldValue& value);

// A Shown value's two-decimal text: 2.0744653 through " ###.##" -> "2.07".
void appendShown(TextBuffer& out, const FieldValue& value);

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
