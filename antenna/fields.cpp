#include "antenna/fields.h"

#include "console/number_format.h"

#include <fmt/compile.h>
#include <fmt/format.h>

#include <array>
#include <bit>
#include <cstdint>
#include <iterator>

namespace kalm::antenna {

namespace {

using Kind = FieldValue::Kind;

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

FieldValue number(float value) {
    FieldValue field;
    field.kind = Kind::Float;
    field.number = value;
    return field;
}

FieldValue wide(double value) {
    FieldValue field;
    field.kind = Kind::Double;
    field.number = value;
    return field;
}

FieldValue length(float valueMm, const Presentation& shown) {
    return number(fromMillimetres(valueMm, shown.unit));
}

FieldValue text(std::string value) {
    FieldValue field;
    field.kind = Kind::Text;
    field.text = std::move(value);
    return field;
}

FieldValue boolean(bool value) {
    FieldValue field;
    field.kind = Kind::Boolean;
    field.truth = value;
    return field;
}

FieldValue bound(const std::optional<float>& valueMm, const Presentation& shown) {
    return valueMm ? length(*valueMm, shown) : FieldValue{};
}

FieldValue boundText(const std::optional<float>& valueMm, std::string_view pattern,
                     const Presentation& shown) {
    return valueMm ? text(shownLength(pattern, *valueMm, shown)) : FieldValue{};
}

const Edition& of(const Presentation& shown) {
    return shown.edition;
}

bool near(const CutListRow& row) {
    return row.element.design.way == kalm::Way::Near;
}

const std::array<FieldColumn, 34> columns{{
    {"name", true, [](const CutListRow& r, const Presentation&) { return text(r.element.name); }},
    {"way", false,
     [](const CutListRow& r, const Presentation&) {
         return text(std::string(wordOf(r.element.design.way)));
     }},
    {"frequency_mhz", false,
     [](const CutListRow& r, const Presentation&) {
         return number(r.element.design.frequencyMHz);
     }},
    {"length", true,
     [](const CutListRow& r, const Presentation& s) {
         return length(r.element.freeSpaceLengthMm, s);
     }},
    {"element_diameter", false,
     [](const CutListRow& r, const Presentation& s) {
         return length(r.element.design.elementDiameterMm, s);
     }},
    {"boom_diameter", false,
     [](const CutListRow& r, const Presentation& s) {
         return length(r.element.design.boomDiameterMm, s);
     }},
    {"position", true,
     [](const CutListRow& r, const Presentation& s) {
         return r.element.positionMm ? length(*r.element.positionMm, s) : FieldValue{};
     }},
    {"end_distance", false,
     [](const CutListRow& r, const Presentation& s) {
         return length(r.element.design.endDistanceMm, s);
     }},
    {"gap", false,
     [](const CutListRow& r, const Presentation& s) {
         return near(r) ? length(r.element.design.gapMm, s) : FieldValue{};
     }},
    {"lengthening", false,
     [](const CutListRow& r, const Presentation& s) {
         return length(r.correction.lengtheningMm, s);
     }},
    {"lengthening_text", false,
     [](const CutListRow& r, const Presentation& s) {
         return text(shownLength(of(s).lengtheningPattern, r.correction.lengtheningMm, s));
     }},
    {"lengthening_percent", false,
     [](const CutListRow& r, const Presentation&) {
         return wide(r.correction.lengtheningPercent);
     }},
    {"lengthening_percent_text", false,
     [](const CutListRow& r, const Presentation& s) {
         return text(shownPercent(r.correction.lengtheningPercent, s));
     }},
    {"cut_length", true,
     [](const CutListRow& r, const Presentation& s) { return length(r.cutLengthMm, s); }},
    {"cut_length_text", true,
     [](const CutListRow& r, const Presentation& s) {
         return text(shownLength({}, r.cutLengthMm, s));
     }},
    {"end_distance_used", false,
     [](const CutListRow& r, const Presentation& s) {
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
         return boundText(r.intervals.elementDiameter.lowerMm, of(s).intervalLowerPattern, s);
     }},
    {"element_diameter_max", false,
     [](const CutListRow& r, const Presentation& s) {
         return bound(r.intervals.elementDiameter.upperMm, s);
     }},
    {"element_diameter_max_text", false,
     [](const CutListRow& r, const Presentation& s) {
         return boundText(r.intervals.elementDiameter.upperMm, of(s).intervalUpperPattern, s);
     }},
    {"boom_diameter_min", false,
     [](const CutListRow& r, const Presentation& s) {
         return bound(r.intervals.boomDiameter.lowerMm, s);
     }},
    {"boom_diameter_min_text", false,
     [](const CutListRow& r, const Presentation& s) {
         return boundText(r.intervals.boomDiameter.lowerMm, of(s).intervalLowerPattern, s);
     }},
    {"boom_diameter_max", false,
     [](const CutListRow& r, const Presentation& s) {
         return bound(r.intervals.boomDiameter.upperMm, s);
     }},
    {"boom_diameter_max_text", false,
     [](const CutListRow& r, const Presentation& s) {
         return boundText(r.intervals.boomDiameter.upperMm, of(s).intervalUpperPattern, s);
     }},
    {"end_distance_min", false,
     [](const CutListRow& r, const Presentation& s) {
         return bound(r.intervals.endDistance.lowerMm, s);
     }},
    {"end_distance_min_text", false,
     [](const CutListRow& r, const Presentation& s) {
         return boundText(r.intervals.endDistance.lowerMm, of(s).endDistancePattern, s);
     }},
    {"gap_max", false,
     [](const CutListRow& r, const Presentation& s) { return bound(r.intervals.gap.upperMm, s); }},
    {"gap_max_text", false,
     [](const CutListRow& r, const Presentation& s) {
         return boundText(r.intervals.gap.upperMm, of(s).gapPattern, s);
     }},
    {"outside", false,
     [](const CutListRow& r, const Presentation&) {
         FieldValue list;
         list.kind = Kind::List;
         for (const Dimension dimension : r.outside) {
             list.items.push_back(namesOf(dimension).field);
         }
         return list;
     }},
}};

} // namespace

std::span<const FieldColumn> fieldColumns() {
    return columns;
}

void appendNumber(std::string& out, const FieldValue& value) {
    if (value.kind == Kind::Float) {
        fmt::format_to(std::back_inserter(out), FMT_COMPILE("{}"),
                       static_cast<float>(value.number));
    } else {
        fmt::format_to(std::back_inserter(out), FMT_COMPILE("{}"), value.number);
    }
}

const std::string& ShownTextCache::text(std::string_view pattern, double value) {
    // A float's double has 29 low zero bits: the product's high bits mix them all in.
    const std::uint64_t key = std::bit_cast<std::uint64_t>(value) ^
                              reinterpret_cast<std::uintptr_t>(pattern.data());
    const std::size_t slot = (key * 0x9E3779B97F4A7C15ULL) >> 58U;
    Entry& entry = entries_.at(slot);
    if (entry.pattern != pattern.data() || entry.value != value || entry.text.empty()) {
        entry.pattern = pattern.data();
        entry.value = value;
        entry.text = trimmed(formatUsing(pattern, value));
    }
    return entry.text;
}

std::string shownLength(std::string_view pattern, float valueMm, const Presentation& shown) {
    if (shown.unit == LengthUnit::Inch) {
        return fmt::format(FMT_COMPILE("{:.3f}"), fromMillimetres(valueMm, LengthUnit::Inch));
    }
    if (pattern.empty()) {
        return fmt::format(FMT_COMPILE("{:.2f}"), valueMm);
    }
    return shown.cache->text(pattern, valueMm);
}

std::string shownPercent(double percent, const Presentation& shown) {
    return shown.cache->text(shown.edition.percentPattern, percent);
}

} // namespace kalm::antenna
