/*
 * Writes calculated elements as CSV, JSON or plain text, a single one through elementReport or a
 * whole list through CutListWriter. CSV and JSON both walk fieldColumns(), which sets the order of
 * their fields, while the text forms build their own lines. CutListWriter sends CSV and JSON out
 * as rows arrive but holds the rows of a table until finish(), since its widths depend on all of
 * them. The layout must be set before the first add(), and finish() comes last, as it ends the
 * output and reports write errors.
 */
#include "antenna/writers.h"

#include "antenna/translation.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>

namespace kalm::antenna {

namespace {

using Json = nlohmann::ordered_json;
using Kind = FieldValue::Kind;

// Columns marked cutListOnly are left out of a single element's report. The CSV header and its
// rows both ask here, so they must be given the same flag or the cells shift under the headings.
bool wanted(const FieldColumn& column, bool cutList) {
    return cutList || !column.cutListOnly;
}

void appendText(TextBuffer& out, std::string_view text) {
    out.append(text.data(), text.data() + text.size());
}

bool needsQuotes(std::string_view text, char delimiter) {
    // A test per character rather than find_first_of, which calls memchr for each.
    return std::any_of(text.begin(), text.end(), [delimiter](char c) {
        return c == delimiter || c == '"' || c == '\r' || c == '\n';
    });
}

// Quotes inside the text are doubled within an outer pair: a"b -> "a""b". Text without a
// delimiter, quote or line break goes out as it is, and empty text gives an empty cell.
void appendCsvText(TextBuffer& out, std::string_view text, char delimiter) {
    if (!needsQuotes(text, delimiter)) {
        appendText(out, text);
        return;
    }
    out.push_back('"');
    for (const char c : text) {
        out.push_back(c);
        if (c == '"') {
            out.push_back('"');
        }
    }
    out.push_back('"');
}

// A number appended from `from` on, with the style's decimal mark, and quoted when that mark
// is the delimiter.
void styleNumber(TextBuffer& out, std::size_t from, const CsvStyle& style) {
    const char mark = style.decimalComma ? ',' : '.';
    bool quote = false;
    // Starting at `from` leaves the earlier cells and their delimiters alone. A point and a comma
    // both count as the decimal mark, so "6,0" becomes "6.0" in a point style and "6.5" becomes
    // "6,5" in a comma style.
    for (std::size_t i = from; i < out.size(); ++i) {
        if (out[i] == '.' || out[i] == ',') {
            out[i] = mark;
        }
        quote = quote || out[i] == style.delimiter;
    }
    if (quote) {
        // The number is copied before the buffer is cut back, because the opening quote is then
        // written over its first character. With a decimal comma and a comma delimiter, 6.5 ends
        // as "6,5" within quotes and remains one cell.
        const std::string number(out.data() + from, out.size() - from);
        out.try_resize(from);
        out.push_back('"');
        appendText(out, number);
        out.push_back('"');
    }
}

// The field names go in without quoting, so they must not contain the delimiter.
void appendList(TextBuffer& out, const FieldValue& value) {
    for (std::size_t i = 0; i < value.items.size(); ++i) {
        if (i > 0) {
            out.push_back(' ');
        }
        appendText(out, namesOf(value.items[i]).field);
    }
}

// Makes a Float field with no typed text, so that a section's length is converted and then
// formatted by appendNumber like any other calculated number.
FieldValue sectionLength(const ElementSection& section, LengthUnit unit) {
    FieldValue length;
    length.kind = Kind::Float;
    length.number = fromMillimetres(section.lengthMm, unit);
    return length;
}

// 300|210|150: a half element's section lengths from the boom outwards.
void appendSections(TextBuffer& out, const FieldValue& value) {
    for (std::size_t i = 0; i < value.sections.size(); ++i) {
        if (i > 0) {
            out.push_back('|');
        }
        appendNumber(out, sectionLength(value.sections[i], value.unit));
    }
}

void appendCsvField(TextBuffer& out, const FieldValue& value, const CsvStyle& style) {
    // Kept so that styleNumber can work on this cell alone once it is written. An absent value
    // adds nothing and leaves an empty cell.
    const std::size_t from = out.size();
    switch (value.kind) {
    case Kind::Absent:
        break;
    case Kind::Float:
    case Kind::Double:
        // A typed value goes out with its own digits, so "6.0" does not turn into "6"; only its
        // decimal mark may change.
        if (value.typed.empty()) {
            appendNumber(out, value);
        } else {
            appendText(out, value.typed);
        }
        styleNumber(out, from, style);
        break;
    case Kind::Text:
        appendCsvText(out, value.text, style.delimiter);
        break;
    case Kind::Shown:
        appendShown(out, value); // digits, a point, signs, "%", "E"
        styleNumber(out, from, style);
        break;
    case Kind::Boolean:
        appendText(out, value.truth ? "true" : "false");
        break;
    case Kind::List:
        appendList(out, value);
        break;
    case Kind::Sections:
        appendSections(out, value);
        // The bars stay, each length gets the decimal mark, and one pair of quotes takes in the
        // whole list when that mark is the delimiter: "300,5|210".
        styleNumber(out, from, style);
        break;
    }
}

std::string csvHeader(bool cutList, const CsvStyle& style,
                      const std::vector<std::string>& otherColumns) {
    TextBuffer line;
    for (const FieldColumn& column : fieldColumns()) {
        if (wanted(column, cutList)) {
            if (line.size() > 0) {
                line.push_back(style.delimiter);
            }
            appendText(line, column.name);
        }
    }
    // These names come with the design, so they may need quotes, unlike the field names above.
    // Each puts a delimiter first, which relies on at least one field column standing before them.
    for (const std::string& name : otherColumns) {
        line.push_back(style.delimiter);
        appendCsvText(line, name, style.delimiter);
    }
    line.push_back('\n');
    return fmt::to_string(line);
}

void appendCsvRow(TextBuffer& line, const CutListRow& row, const Presentation& shown, bool cutList,
                  const CsvStyle& style) {
    // A flag rather than the buffer's size tells the first cell: the buffer may already hold
    // earlier rows, and an absent first field adds no characters.
    bool first = true;
    for (const FieldColumn& column : fieldColumns()) {
        if (wanted(column, cutList)) {
            if (!first) {
                line.push_back(style.delimiter);
            }
            appendCsvField(line, column.value(row, shown), style);
            first = false;
        }
    }
    // Other cells go out as text without number styling: a typed "6,0" keeps its comma and is
    // quoted when the comma is the delimiter.
    for (const std::string& other : row.element.otherCells) {
        line.push_back(style.delimiter);
        appendCsvText(line, other, style.delimiter);
    }
    line.push_back('\n');
}

// A typed number with a point for a decimal comma: "6,0" -> "6.0".
std::string withPoint(std::string_view typed) {
    std::string text(typed);
    std::replace(text.begin(), text.end(), ',', '.');
    return text;
}

// Typed digits win over the stored number. jsonNumber takes only a point as the decimal mark,
// hence withPoint first: "6,5" -> "6.5" -> 6.5.
Json jsonOf(const FieldValue& value) {
    if (!value.typed.empty()) {
        return jsonNumber(withPoint(value.typed));
    }
    TextBuffer buffer;
    appendNumber(buffer, value);
    return jsonNumber({buffer.data(), buffer.size()});
}

Json jsonValue(const FieldValue& value) {
    switch (value.kind) {
    case Kind::Absent:
        return nullptr;
    case Kind::Float:
    case Kind::Double:
        return jsonOf(value);
    case Kind::Text:
        return std::string(value.text);
    // Stays a string, since it may hold a percent sign, which a JSON number cannot.
    case Kind::Shown: {
        TextBuffer text;
        appendShown(text, value);
        return fmt::to_string(text);
    }
    case Kind::Boolean:
        return value.truth;
    case Kind::List: {
        Json list = Json::array();
        for (const Dimension item : value.items) {
            list.push_back(namesOf(item).field);
        }
        return list;
    }
    case Kind::Sections: {
        Json sections = Json::array();
        for (const ElementSection& section : value.sections) {
            // sectionLength reads only the length, so the diameter is put in its place to get the
            // same conversion of units.
            FieldValue diameter = sectionLength({section.diameterMm, 0}, value.unit);
            // nlohmann::json makes an object of a brace list whose items are all pairs led by a
            // string, so each section becomes one object.
            sections.push_back({{"length", jsonOf(sectionLength(section, value.unit))},
                                {"diameter", jsonOf(diameter)}});
        }
        return sections;
    }
    }
    return nullptr;
}

Json jsonRow(const CutListRow& row, const Presentation& shown, bool cutList,
             const std::vector<std::string>& otherColumns = {}) {
    // Keys keep the order in which they are first set, the field columns before the others. A
    // repeated name keeps its first place and takes the last value.
    Json object = Json::object();
    for (const FieldColumn& column : fieldColumns()) {
        if (wanted(column, cutList)) {
            object[std::string(column.name)] = jsonValue(column.value(row, shown));
        }
    }
    // Stops at the shorter of the two lists: with three names and two cells the third key is left
    // out, and a cell without a name is dropped.
    for (std::size_t i = 0; i < otherColumns.size() && i < row.element.otherCells.size(); ++i) {
        object[otherColumns[i]] = row.element.otherCells[i];
    }
    return object;
}

// Names from a design file need not be UTF-8: a byte that is not is replaced, not refused.
std::string dumped(const Json& json, int indent) {
    // An indent of -1 puts the whole value on one line, which CutListWriter uses for its rows,
    // head and tail.
    return json.dump(indent, ' ', false, Json::error_handler_t::replace);
}

std::string intervalText(const kalm::Interval& interval, Dimension dimension,
                         const Presentation& shown) {
    // Each bound has a pattern of its own, and either bound may be missing. Apart from the digits
    // the patterns ask for, 2 and 10 mm read "2 to 10 mm", the lower alone "from 2 mm", the upper
    // alone "up to 10 mm".
    const std::string_view lowerPattern = boundPattern(shown.edition, dimension, Bound::Lower);
    const std::string_view upperPattern = boundPattern(shown.edition, dimension, Bound::Upper);
    const std::string_view unit = tr(symbolOf(shown.unit));
    if (interval.lowerMm && interval.upperMm) {
        return fmt::format(fmt::runtime(tr("{} to {} {}")),
                           shownLength(lowerPattern, *interval.lowerMm, shown),
                           shownLength(upperPattern, *interval.upperMm, shown), unit);
    }
    if (interval.lowerMm) {
        return fmt::format(fmt::runtime(tr("from {} {}")),
                           shownLength(lowerPattern, *interval.lowerMm, shown), unit);
    }
    if (interval.upperMm) {
        return fmt::format(fmt::runtime(tr("up to {} {}")),
                           shownLength(upperPattern, *interval.upperMm, shown), unit);
    }
    return tr("none");
}

// `interval` points into the row given to textLines, so a line must not outlive that row.
struct TextLine {
    Dimension dimension;
    float valueMm;
    const kalm::Interval* interval;
};

std::vector<TextLine> textLines(const CutListRow& row) {
    const kalm::Design& d = row.element.design;
    std::vector<TextLine> lines{
        {Dimension::ElementDiameter, d.elementDiameterMm, &row.intervals.elementDiameter},
        {Dimension::BoomDiameter, d.boomDiameterMm, &row.intervals.boomDiameter},
        {Dimension::EndDistance, d.endDistanceMm, &row.intervals.endDistance},
    };
    // The gap is listed for Way::Near alone. elementText takes its labels, lines and warnings from
    // this list, so for another way the gap appears in none of them.
    if (d.way == kalm::Way::Near) {
        lines.push_back({Dimension::Gap, d.gapMm, &row.intervals.gap});
    }
    return lines;
}

// The element text's label, padded to the widest label's columns and at least 18.
std::string paddedLabel(const char* label, std::size_t width) {
    // Columns are counted, not bytes, so that translated labels line up. The min keeps the
    // unsigned subtraction from wrapping when a label is wider than `width`. At a width of 18,
    // "frequency" with its 9 columns gets 9 spaces.
    return label + std::string(width - std::min(width, textColumns(label)), ' ');
}

std::string elementText(const CutListRow& row, const Presentation& shown) {
    const std::string unit = tr(symbolOf(shown.unit));
    const std::vector<TextLine> lines = textLines(row);
    // Each label printed below must be listed here, or a long translation would push its number
    // out of line.
    std::vector<const char*> labels{tr("frequency"), tr("lengthening"), tr("end distance used")};
    for (const TextLine& line : lines) {
        labels.push_back(tr(namesOf(line.dimension).words));
    }
    std::size_t width = 18;
    for (const char* label : labels) {
        // The extra column keeps a space after the widest label: "end distance used" takes 17
        // columns and so needs 18, which is also the least width.
        width = std::max(width, textColumns(label) + 1);
    }
    std::string text = fmt::format(fmt::runtime(tr("way: {}; model: {}\n")),
                                   wordOf(row.element.design.way), shown.editionName);
    text += fmt::format("{} {:>10} {}\n", paddedLabel(tr("frequency"), width),
                        shortestText(row.element.design.frequencyMHz), tr("MHz"));
    for (const TextLine& line : lines) {
        text += fmt::format(fmt::runtime(tr("{} {:>10} {:<3} interval: {}\n")),
                            paddedLabel(tr(namesOf(line.dimension).words), width),
                            shortestText(fromMillimetres(line.valueMm, shown.unit)), unit,
                            intervalText(*line.interval, line.dimension, shown));
    }
    text += fmt::format(
        "{} {:>10} {} ({} %)\n", paddedLabel(tr("lengthening"), width),
        shownLength(shown.edition.lengtheningPattern, row.correction.lengtheningMm, shown), unit,
        shownPercent(row.correction.lengtheningPercent, shown));
    text += fmt::format("{} {:>10} {}{}\n", paddedLabel(tr("end distance used"), width),
                        shortestText(fromMillimetres(row.correction.endDistanceUsedMm, shown.unit)),
                        unit, row.correction.endDistanceCapped ? tr(" (capped)") : "");
    // Warnings follow the whole list. They go by the flag stored with the interval and do not
    // compare the value with the bounds again.
    for (const TextLine& line : lines) {
        if (line.interval->outside) {
            text += fmt::format(
                fmt::runtime(tr("warning: the {} {} {} lies outside its interval ({}); a great "
                                "error is possible\n")),
                tr(namesOf(line.dimension).words),
                shortestText(fromMillimetres(line.valueMm, shown.unit)), unit,
                intervalText(*line.interval, line.dimension, shown));
        }
    }
    return text;
}

Json documentHead(const Presentation& shown) {
    Json head = Json::object();
    head["edition"] = shown.editionName;
    // The symbol is not passed through tr() here, unlike in the text forms, so the translation
    // does not change the JSON.
    head["units"] = symbolOf(shown.unit);
    return head;
}

// The table fits a terminal of this many columns.
constexpr std::size_t tableWidth = 80;
// widthOf and tableLine must both count this gap, or the fit would be judged on a width other than
// the printed one.
constexpr std::size_t columnGap = 2;

// `cells` needs an entry for each row even where there is nothing to show, as tableLine takes them
// by the row's index. `width` counts terminal columns, not bytes, and means nothing until it is
// set, by measure() for most columns.
struct TableColumn {
    std::string heading;
    bool left = false;
    std::vector<std::string> cells; // one per row
    std::size_t width = 0;
};

// Sums the widths with a gap before each column but the first: 4, 6 and 5 give 4 + 8 + 7 = 19.
std::size_t widthOf(const std::vector<TableColumn>& columns) {
    std::size_t width = 0;
    for (const TableColumn& column : columns) {
        width += (width == 0 ? 0 : columnGap) + column.width;
    }
    return width;
}

// Run this after the last cell is added: a cell wider than the width found here gets no padding
// and pushes the later columns aside.
void measure(TableColumn& column) {
    column.width = textColumns(column.heading);
    for (const std::string& cell : column.cells) {
        column.width = std::max(column.width, textColumns(cell));
    }
}

// `mm` is a plain function pointer, so a lambda passed here must capture nothing. The width stays
// 0 until measure() runs.
TableColumn lengthColumn(std::string heading, const std::vector<CutListRow>& rows,
                         float (*mm)(const CutListRow&), const Presentation& shown) {
    TableColumn column{std::move(heading), false, {}, 0};
    for (const CutListRow& row : rows) {
        column.cells.push_back(shownLength({}, mm(row), shown));
    }
    return column;
}

// A length in inches as a rule reads it, beside the column of its decimals.
TableColumn fractionColumn(const std::vector<CutListRow>& rows, float (*mm)(const CutListRow&),
                           int denominator) {
    TableColumn column;
    for (const CutListRow& row : rows) {
        // Always converts to inches, whatever unit is shown, as the denominator divides an inch.
        // The column has no heading, so the mark in each cell names the unit.
        column.cells.push_back(
            inchFractionText(fromMillimetres(mm(row), LengthUnit::Inch), denominator) + "\"");
    }
    return column;
}

float cutOf(const CutListRow& row) {
    return row.cutLengthMm;
}

float halfOf(const CutListRow& row) {
    // The 0 stands for an element without halves and is not a length to print: callers test
    // halfCutLengthMm first.
    return row.halfCutLengthMm.value_or(0);
}

std::string outsideText(const CutListRow& row) {
    std::string outside;
    for (const Dimension dimension : row.outside) {
        outside += outside.empty() ? "" : ", ";
        outside += tr(namesOf(dimension).words);
    }
    // tableText compares with this "-" to leave out the line below a row, so the two must change
    // together.
    return outside.empty() ? "-" : outside;
}

// The tapered elements' sections, each half from the boom outwards, the tip as cut:
// "DE  400.00 x 6.00, 300.00 x 5.00, tip 300.00 x 4.00 cut 303.05" under one heading line.
std::string sectionsText(const std::vector<CutListRow>& rows, const Presentation& shown) {
    // The widest name of all rows, tapered or not, sets the column where the sections begin.
    std::size_t nameWidth = 0;
    for (const CutListRow& row : rows) {
        nameWidth = std::max(nameWidth, textColumns(printable(row.element.name)));
    }
    std::string text;
    for (const CutListRow& row : rows) {
        const auto& sections = row.element.sections;
        // Such elements get no line. The test also guards the dereference of tipCutLengthMm after
        // the loop.
        if (sections.empty() || !row.tipCutLengthMm) {
            continue;
        }
        const std::string name = printable(row.element.name);
        std::string line = name + std::string(nameWidth - textColumns(name) + 1, ' ');
        for (std::size_t i = 0; i < sections.size(); ++i) {
            // Sections run outwards, so the last one is the tip. The format's own space and the
            // one of padding put two spaces between the widest name and its first length.
            line += fmt::format("{} {}{} x {}", i == 0 ? "" : ",",
                                i + 1 == sections.size() ? tr("tip ") : "",
                                shownLength({}, sections[i].lengthMm, shown),
                                shownLength({}, sections[i].diameterMm, shown));
        }
        text += line + fmt::format(fmt::runtime(tr(" cut {}\n")),
                                   shownLength({}, *row.tipCutLengthMm, shown));
    }
    // Without a tapered element the heading is left out too.
    if (text.empty()) {
        return text;
    }
    return fmt::format(fmt::runtime(tr("sections of each half from the boom, length x diameter "
                                       "{}, the tip as cut:\n")),
                       tr(symbolOf(shown.unit))) +
           text;
}

// Compares exactly with the first row, floats included. With no rows the lambda is not called, so
// front() is not touched and the answer is true.
template <class T>
bool allAlike(const std::vector<CutListRow>& rows, T (*of)(const CutListRow&)) {
    return std::all_of(rows.begin(), rows.end(),
                       [&](const CutListRow& row) { return of(row) == of(rows.front()); });
}

kalm::Way wayOf(const CutListRow& row) {
    return row.element.design.way;
}
float frequencyOf(const CutListRow& row) {
    return row.element.design.frequencyMHz;
}
float boomOf(const CutListRow& row) {
    return row.element.design.boomDiameterMm;
}

// A measure of the design in the table's words: 20 mm as "20", 0.75 in as "0.75" (three
// decimals at most, as inches converted from mm carry digits no one typed).
std::string measureText(float valueMm, const Presentation& shown) {
    if (shown.unit == LengthUnit::Millimetre) {
        return shortestText(valueMm);
    }
    std::string text = fmt::format("{:.3f}", fromMillimetres(valueMm, LengthUnit::Inch));
    // Zeros go first, then a point left bare: "0.750" -> "0.75", "1.000" -> "1." -> "1". The point
    // stops the search, so "10.000" becomes "10" and not "1".
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') {
        text.pop_back();
    }
    return text;
}

// Parts joined by ", ", a new line (indented by `indent`) where the next would pass 80.
std::string wrappedParts(const std::string& lead, const std::vector<std::string>& parts,
                         std::size_t indent) {
    std::string text = lead;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // The 2 is for the ", " before the part. With 70 columns on the line a part of 8 still
        // fits, as 70 + 2 + 8 = 80, and one of 9 moves down. The first part stays with the lead,
        // and no part is split, however wide.
        if (i > 0 && textColumns(text) - lineStart + 2 + textColumns(parts[i]) > tableWidth) {
            text += ",\n";
            // Taken after the break and before the indent, so the next test counts the indent as
            // part of the new line.
            lineStart = textColumns(text);
            text += std::string(indent, ' ') + parts[i];
        } else {
            text += (i == 0 ? "" : ", ") + parts[i];
        }
    }
    return text + "\n";
}

// "kalmen, lengths in mm: 144.3 MHz, boom 20 mm, 5500 mm long, bonded"
std::string tableHeading(const std::vector<CutListRow>& rows, const Presentation& shown,
                         const CutListForm& form) {
    const std::string_view unit = tr(symbolOf(shown.unit));
    std::vector<std::string> parts;
    // Without rows there is no front() to read; the lead and the boom length, if given, are still
    // written.
    if (!rows.empty()) {
        // A value that all rows share is named here once. If they differ, the heading only says
        // so: the table has a column for the ways then, but none for frequencies or boom
        // diameters.
        parts.push_back(allAlike(rows, frequencyOf)
                            ? shortestText(frequencyOf(rows.front())) + " " + tr("MHz")
                            : std::string(tr("several frequencies")));
        parts.push_back(allAlike(rows, boomOf)
                            ? fmt::format(fmt::runtime(tr("boom {} {}")),
                                          measureText(boomOf(rows.front()), shown), unit)
                            : std::string(tr("several boom diameters")));
    }
    if (form.boomLengthMm) {
        parts.push_back(fmt::format(fmt::runtime(tr("{} {} long")),
                                    measureText(*form.boomLengthMm, shown), unit));
    }
    if (!rows.empty()) {
        parts.emplace_back(allAlike(rows, wayOf) ? wordOf(wayOf(rows.front()))
                                                 : tr("several ways"));
    }
    // TRANSLATORS: the table's heading line: the model, then the unit of its lengths.
    const std::string lead = fmt::format(fmt::runtime(tr("{}, lengths in {}: ")), shown.editionName,
                                         shown.unit == LengthUnit::Inch ? tr("inches") : tr("mm"));
    return wrappedParts(lead, parts, 2);
}

// "rod to cut: 11089.75 mm of 6 mm, 900.00 mm of 4 mm": what the elements take of each
// diameter, a split element's two halves without the gap between them.
std::string rodLine(const std::vector<CutListRow>& rows, const Presentation& shown) {
    // The map lists the thinnest rod first. Its key is the exact float, so diameters that differ
    // in the last digit get entries of their own. The sum is a long double to lose less to
    // rounding over many elements, and becomes a float only for printing.
    std::map<float, long double> byDiameter;
    for (const CutListRow& row : rows) {
        // A new diameter starts at 0. An element with halves of 450 mm adds 900 mm, while one
        // without halves adds its cut length.
        byDiameter[row.element.design.elementDiameterMm] +=
            row.halfCutLengthMm ? 2.0L * *row.halfCutLengthMm : row.cutLengthMm;
    }
    if (byDiameter.empty()) {
        return {};
    }
    const std::string_view unit = tr(symbolOf(shown.unit));
    std::vector<std::string> parts;
    parts.reserve(byDiameter.size());
    for (const auto& [diameter, total] : byDiameter) {
        // TRANSLATORS: a length of rod, then the diameter of that rod.
        parts.push_back(fmt::format(fmt::runtime(tr("{} {} of {} {}")),
                                    shownLength({}, static_cast<float>(total), shown), unit,
                                    measureText(diameter, shown), unit));
    }
    const std::string lead = tr("rod to cut: ");
    // Further lines are indented by the lead's width, so their parts stand under the first one.
    return wrappedParts(lead, parts, textColumns(lead));
}

// The columns that fit the table, with what tableText must print around a row for those that did
// not. `halfColumns` is an index from before the half's columns are taken out, so it must not be
// used on `columns` afterwards.
struct TableLayout {
    std::vector<TableColumn> columns;
    std::vector<std::string> outside; // per row; empty: in its column
    bool halvesBelow = false;
    std::size_t halfColumns = 0; // where the half's columns begin; 0: none
    std::size_t nameWidth = 0;   // names wider go on a line of their own
};

// Gives each column its natural width with no regard to the terminal's; tableLayout does the
// fitting. `halfColumns` can use 0 for none because the name always stands at index 0.
std::vector<TableColumn> tableColumns(const std::vector<CutListRow>& rows,
                                      const Presentation& shown, const CutListForm& form,
                                      std::size_t& halfColumns) {
    const bool fractions = form.inchFraction > 0 && shown.unit == LengthUnit::Inch;
    std::vector<TableColumn> columns;
    // TRANSLATORS: the cut list's column headings; the table's heading line names the unit.
    columns.push_back({tr("name"), true, {}, 0});
    for (const CutListRow& row : rows) {
        columns.back().cells.push_back(printable(row.element.name));
    }
    // When all ways are alike the heading line names the one, and the column would only take up
    // width.
    if (!allAlike(rows, wayOf)) {
        columns.push_back({tr("way"), true, {}, 0});
        for (const CutListRow& row : rows) {
            columns.back().cells.emplace_back(wordOf(wayOf(row)));
        }
    }
    columns.push_back(lengthColumn(
        tr("length"), rows, [](const CutListRow& r) { return r.element.freeSpaceLengthMm; },
        shown));
    TableColumn lengthening{tr("lengthening"), false, {}, 0};
    TableColumn percent{"%", false, {}, 0};
    for (const CutListRow& row : rows) {
        lengthening.cells.push_back(
            shownLength(shown.edition.lengtheningPattern, row.correction.lengtheningMm, shown));
        percent.cells.push_back(shownPercent(row.correction.lengtheningPercent, shown));
    }
    columns.push_back(std::move(lengthening));
    columns.push_back(std::move(percent));
    columns.push_back(lengthColumn(tr("cut"), rows, cutOf, shown));
    if (fractions) {
        columns.push_back(fractionColumn(rows, cutOf, form.inchFraction));
    }
    halfColumns = 0;
    // One split element is enough to bring in the column, and the elements without halves then
    // show "-" in it.
    if (std::any_of(rows.begin(), rows.end(),
                    [](const CutListRow& r) { return r.halfCutLengthMm.has_value(); })) {
        halfColumns = columns.size();
        TableColumn half{tr("half"), false, {}, 0};
        TableColumn halfFraction;
        for (const CutListRow& row : rows) {
            half.cells.push_back(row.halfCutLengthMm ? shownLength({}, halfOf(row), shown) : "-");
            if (fractions) {
                // An element without halves gets an empty cell rather than none, so that cells and
                // rows keep the same index.
                halfFraction.cells.push_back(
                    row.halfCutLengthMm
                        ? inchFractionText(fromMillimetres(halfOf(row), LengthUnit::Inch),
                                           form.inchFraction) +
                              "\""
                        : "");
            }
        }
        columns.push_back(std::move(half));
        if (fractions) {
            columns.push_back(std::move(halfFraction));
        }
    }
    // The space stands over the column's stars.
    TableColumn end{std::string(tr("end used")) + " ", false, {}, 0};
    for (const CutListRow& row : rows) {
        // A star or a space, so that the digits end in the same place either way.
        end.cells.push_back(shownLength({}, row.correction.endDistanceUsedMm, shown) +
                            (row.correction.endDistanceCapped ? "*" : " "));
    }
    columns.push_back(std::move(end));
    // Measured only now, when all the cells are in place.
    for (TableColumn& column : columns) {
        measure(column);
    }
    return columns;
}

// The columns that do not fit 80 go below their element: first the half lengths, then the
// names that are too long; an element's inputs outside their intervals when its row would be
// too wide with them.
TableLayout tableLayout(const std::vector<CutListRow>& rows, const Presentation& shown,
                        const CutListForm& form) {
    TableLayout layout;
    layout.columns = tableColumns(rows, shown, form, layout.halfColumns);
    // The half's columns go first and the widths are summed again afterwards, so names are
    // narrowed only if that was not enough.
    if (widthOf(layout.columns) > tableWidth && layout.halfColumns > 0) {
        layout.halvesBelow = true;
        const auto first = layout.columns.begin() + static_cast<std::ptrdiff_t>(layout.halfColumns);
        // Must match what tableColumns added: the half and, with inch fractions, the column of its
        // fractions.
        const std::size_t count = form.inchFraction > 0 && shown.unit == LengthUnit::Inch ? 2 : 1;
        layout.columns.erase(first, first + static_cast<std::ptrdiff_t>(count));
    }
    TableColumn& names = layout.columns.front();
    // The rest of the table, gaps included. If it takes 62 columns, the names get 80 - 62 = 18. If
    // it takes 80 or more, they get just the heading's width, and the comparison keeps the
    // unsigned subtraction from wrapping.
    const std::size_t others = widthOf(layout.columns) - names.width;
    if (widthOf(layout.columns) > tableWidth) {
        names.width = std::max(textColumns(names.heading),
                               tableWidth > others ? tableWidth - others : std::size_t{0});
    }
    // Copied now because adding a column below may move the others and leave `names` dangling.
    layout.nameWidth = names.width;
    const std::string heading = tr("outside its interval");
    const std::size_t base = widthOf(layout.columns) + columnGap;
    TableColumn outside{heading, true, {}, textColumns(heading)};
    for (const CutListRow& row : rows) {
        const std::string text = outsideText(row);
        // Judged row by row, with the heading as the least width. After a base of 50 the English
        // heading takes 20, texts of up to 30 columns stay in the column, and a longer one goes
        // below its row. Only texts that fit widen the column, so one long text does not push out
        // the others.
        const bool fits = base + std::max(textColumns(text), outside.width) <= tableWidth;
        outside.cells.push_back(fits ? text : "");
        layout.outside.push_back(fits ? "" : text);
        if (fits) {
            outside.width = std::max(outside.width, textColumns(text));
        }
    }
    // If the heading alone does not fit, there is no such column and each row's text is kept for
    // below it. The "-" of rows with nothing outside is kept too, and tableText passes over it.
    if (base + outside.width <= tableWidth) {
        layout.columns.push_back(std::move(outside));
    } else {
        layout.outside.clear();
        for (const CutListRow& row : rows) {
            layout.outside.push_back(outsideText(row));
        }
    }
    return layout;
}

std::string tableLine(const std::vector<TableColumn>& columns, std::size_t row) {
    std::string line;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const TableColumn& column = columns[i];
        // Row 0 is the heading line, so callers pass an element's index plus 1.
        const std::string& cell = row == 0 ? column.heading : column.cells[row - 1];
        const std::size_t used = textColumns(cell);
        // A cell wider than its column gets no padding, as the unsigned subtraction would wrap.
        const std::string pad(column.width > used ? column.width - used : 0, ' ');
        line +=
            (i == 0 ? "" : std::string(columnGap, ' ')) + (column.left ? cell + pad : pad + cell);
    }
    // Trailing spaces are cut, such as the one that stands for a missing star. On a line of spaces
    // alone the search returns npos, and npos + 1 is 0, which leaves an empty line.
    return line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
}

std::string tableText(const std::vector<CutListRow>& rows, const Presentation& shown,
                      const CutListForm& form) {
    TableLayout layout = tableLayout(rows, shown, form);
    std::string text = tableHeading(rows, shown, form) + tableLine(layout.columns, 0);
    // A reference into the layout, so that clearing a name here changes what tableLine prints for
    // its row.
    std::vector<std::string>& names = layout.columns.front().cells;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A name of 25 columns where 18 are free gets a line of its own. Its cell is then emptied,
        // so that the numbers below stay in their columns.
        if (textColumns(names[i]) > layout.nameWidth) {
            text += names[i] + "\n";
            names[i].clear();
        }
        text += tableLine(layout.columns, i + 1);
        if (layout.halvesBelow && rows[i].halfCutLengthMm) {
            std::string half = shownLength({}, halfOf(rows[i]), shown);
            if (form.inchFraction > 0 && shown.unit == LengthUnit::Inch) {
                half +=
                    fmt::format(" {} ({}\")", tr(symbolOf(shown.unit)),
                                inchFractionText(fromMillimetres(halfOf(rows[i]), LengthUnit::Inch),
                                                 form.inchFraction));
            } else {
                half += fmt::format(" {}", tr(symbolOf(shown.unit)));
            }
            text += fmt::format(fmt::runtime(tr("  half: {}\n")), half);
        }
        if (!layout.outside[i].empty() && layout.outside[i] != "-") {
            text += tr("  outside its interval: ") + layout.outside[i] + "\n";
        }
    }
    // The note explains the stars, so it is printed only when some row has one.
    const bool capped = std::any_of(rows.begin(), rows.end(), [](const CutListRow& row) {
        return row.correction.endDistanceCapped;
    });
    if (capped) {
        text += fmt::format(fmt::runtime(tr("* end distance beyond {} boom diameters: the fits "
                                            "use {} boom diameters\n")),
                            shown.endDistanceCapRatio, shown.endDistanceCapRatio);
    }
    return text + sectionsText(rows, shown) + rodLine(rows, shown);
}

} // namespace

Json jsonNumber(std::string_view text) {
    const char* end = text.data() + text.size();
    long long whole = 0;
    // At most 15 characters cannot overflow a long long. "6" becomes the integer 6, while "6.0"
    // stops at the point, before `end`, and goes on to the floating reading, as longer text does.
    if (text.size() < 16) {
        const auto read = std::from_chars(text.data(), end, whole);
        if (read.ec == std::errc() && read.ptr == end) {
            return whole;
        }
    }
    double value = 0;
    // from_chars takes no leading plus sign, so it is stepped over: "+5.5" -> 5.5.
    const std::string_view digits = !text.empty() && text.front() == '+' ? text.substr(1) : text;
    const auto read = std::from_chars(digits.data(), end, value);
    // from_chars also reads "inf" and "nan", for which JSON has no number. These, empty text and
    // values out of range end as null.
    if (read.ec == std::errc() && std::isfinite(value)) {
        return value;
    }
    return nullptr;
}

std::string elementReport(const CutListRow& row, const Presentation& shown, OutputFormat format) {
    switch (format) {
    case OutputFormat::Csv: {
        TextBuffer text;
        appendCsvRow(text, row, shown, false, {});
        return csvHeader(false, {}, {}) + fmt::to_string(text);
    }
    case OutputFormat::Json: {
        Json object = documentHead(shown);
        // The fields join the head in one object, after edition and units, and a field with the
        // same key would replace the head's value.
        object.update(jsonRow(row, shown, false));
        return dumped(object, 2) + "\n";
    }
    case OutputFormat::Text:
    // A single element makes no table, so both formats get the labelled text.
    case OutputFormat::Table:
        break;
    }
    return elementText(row, shown);
}

std::string summaryLine(const CutListSummary& summary) {
    // Whole sentences are kept for one and for several, so that a translation may change any word
    // between them. `outside` counts elements, not inputs: an element with three inputs outside
    // counts once.
    const bool one = summary.elements == 1;
    if (summary.outside == 0) {
        return fmt::format(fmt::runtime(one ? tr("{} element, every input inside its interval\n")
                                            : tr("{} elements, every input inside its interval\n")),
                           summary.elements);
    }
    return fmt::format(
        fmt::runtime(one ? tr("{} element, {} with an input outside its interval\n")
                         : tr("{} elements, {} with an input outside its interval\n")),
        summary.elements, summary.outside);
}

// `afterMebibyte` may be an empty function; put() tests it before the call.
CutListWriter::CutListWriter(std::FILE* out, const CutListForm& form, const Presentation& shown,
                             std::function<void()> afterMebibyte)
    : out_(out), form_(form), shown_(shown), afterMebibyte_(std::move(afterMebibyte)) {}

// Call this before the first add(): the CSV header is written once from this layout, and rows
// under a later one would not match its delimiter or columns.
void CutListWriter::setLayout(const DesignLayout& layout) {
    layout_ = layout;
}

CsvStyle CutListWriter::csvStyle() const {
    // What the form sets wins; otherwise the design decides. A design with ";" gives 6,5 and one
    // with "," gives 6.5. The test looks at the design's delimiter, not the chosen one, so asking
    // for ";" on a comma design still gives points.
    const bool commaDesign = layout_.delimiter != ',';
    return {form_.delimiter.value_or(layout_.delimiter), form_.decimalComma.value_or(commaDesign)};
}

// The head of the CSV and JSON forms waits for the design's header: its delimiter and columns.
void CutListWriter::begin() {
    // Both add() and finish() come here, so the head is written once, and also for a list without
    // elements.
    if (begun_) {
        return;
    }
    begun_ = true;
    if (form_.format == OutputFormat::Csv) {
        put(csvHeader(true, csvStyle(), layout_.otherColumns));
    } else if (form_.format == OutputFormat::Json) {
        const std::string head = dumped(documentHead(shown_), -1);
        // The closing brace is cut off so that the object stays open for the elements; finish()
        // closes the array and then the object.
        put(head.substr(0, head.size() - 1) + ",\"elements\":[\n");
    }
}

void CutListWriter::add(const CutListRow& row) {
    begin();
    if (form_.format == OutputFormat::Csv) {
        appendCsvRow(pending_, row, shown_, true, csvStyle());
        // Rows are gathered so that one write carries many of them. What stays below flushSize
        // goes out in finish().
        if (pending_.size() >= flushSize) {
            flush();
        }
    } else if (form_.format == OutputFormat::Json) {
        // The count is still that of the rows before this one, so the first row gets no comma.
        // Raising it earlier would put a comma at the start of the array.
        put((summary_.elements == 0 ? "" : ",\n") +
            dumped(jsonRow(row, shown_, true, layout_.otherColumns), -1));
    } else {
        // Kept whole, because the widths, the shared values in the heading and the rod totals need
        // every row.
        tableRows_.push_back(row);
    }
    ++summary_.elements;
    summary_.outside += row.outside.empty() ? 0 : 1;
}

Outcome<void> CutListWriter::finish(const Json& members) {
    begin();
    // Sends the CSV rows still waiting; without this the end of the list would be lost.
    flush();
    if (form_.format == OutputFormat::Json) {
        Json tail = Json::object();
        tail["element_count"] = summary_.elements;
        tail["outside_count"] = summary_.outside;
        // `members` must be a JSON object, as update() throws on any other type. A key it shares
        // with the counts replaces them.
        tail.update(members);
        // The tail's opening brace is dropped, so its members carry on the object that begin()
        // left open, and its closing brace ends that object.
        put("\n]," + dumped(tail, -1).substr(1) + "\n");
    } else if (form_.format != OutputFormat::Csv) {
        put(tableText(tableRows_, shown_, form_) + summaryLine(summary_));
    }
    // stdio buffers what it is given, so a full disk may show only at this flush. An error already
    // stored is kept, as it came first.
    if (error_ == 0 && std::fflush(out_) != 0) {
        error_ = errno;
    }
    if (error_ != 0) {
        return failure(std::string(std::strerror(error_)));
    }
    return {};
}

void CutListWriter::put(std::string_view text) {
    // Nothing is returned: the first errno waits for finish(), and later calls still try to write.
    // fwrite stands first in the test because it must run whatever error_ holds.
    if (std::fwrite(text.data(), 1, text.size(), out_) != text.size() && error_ == 0) {
        error_ = errno;
    }
    sinceMebibyte_ += text.size();
    if (sinceMebibyte_ >= mebibyte && afterMebibyte_) {
        afterMebibyte_();
        // Starts from zero and drops the excess, so a single write of several times `mebibyte`
        // brings one call, not several.
        sinceMebibyte_ = 0;
    }
}

void CutListWriter::flush() {
    // With nothing pending, fwrite returns 0, which equals the size, so no error is stored.
    put({pending_.data(), pending_.size()});
    pending_.clear();
}

} // namespace kalm::antenna
