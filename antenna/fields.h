#pragma once
// The machine forms' fields of an element (CSV columns, JSON members): one table, read by
// both writers, so that the two forms carry the same names and values.

#include "antenna/cut_list.h"
#include "antenna/quantity_text.h"
#include "dialogue/edition.h"

#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kalm::antenna {

// The last texts of the dialogue's field patterns, by pattern and value: on an antenna the
// frequency and the boom are the same for every element, and so are most bounds.
class ShownTextCache {
public:
    const std::string& text(std::string_view pattern, double value);

private:
    struct Entry {
        const char* pattern = nullptr;
        double value = 0;
        std::string text;
    };
    std::array<Entry, 64> entries_;
};

// How values are shown: the edition's field patterns for the two-decimal texts, the unit of
// every length. One Presentation (and its copies) serves one thread.
struct Presentation {
    const Edition& edition;
    std::string_view editionName; // "kalmen", "kalmir"
    LengthUnit unit = LengthUnit::Millimetre;
    int endDistanceCapRatio = 0; // boom diameters, for the table's note on capped rows
    std::shared_ptr<ShownTextCache> cache = std::make_shared<ShownTextCache>();
};

struct FieldValue {
    enum class Kind { Absent, Float, Double, Text, Boolean, List };
    Kind kind = Kind::Absent;
    double number = 0;                   // Float (exactly a float) and Double
    std::string text;                    // a Text
    bool truth = false;                  // a Boolean
    std::vector<std::string_view> items; // a List's items
};

// A number in its shortest round-trip text, appended: 2.15f -> "2.15".
void appendNumber(std::string& out, const FieldValue& value);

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
