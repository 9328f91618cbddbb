#include "antenna/writers.h"

#include "antenna/translation.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>

namespace kalm::antenna {

namespace {

using Json = nlohmann::ordered_json;
using Kind = FieldValue::Kind;

bool wanted(const FieldColumn& column, bool cutList) {
    return cutList || !column.cutListOnly;
}

void appendText(TextBuffer& out, std::string_view text) {
    out.append(text.data(), text.data() + text.size());
}

bool needsQuotes(std::string_view text) {
    // A test per character rather than find_first_of, which calls memchr for each.
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; });
}

void appendCsvText(TextBuffer& out, std::string_view text) {
    if (!needsQuotes(text)) {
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

void appendList(TextBuffer& out, const FieldValue& value) {
    for (std::size_t i = 0; i < value.items.size(); ++i) {
        if (i > 0) {
            out.push_back(' ');
        }
        appendText(out, namesOf(value.items[i]).field);
    }
}

void appendCsvField(TextBuffer& out, const FieldValue& value) {
    switch (value.kind) {
    case Kind::Absent:
        break;
    case Kind::Float:
    case Kind::Double:
        appendNumber(out, value);
        break;
    case Kind::Text:
        appendCsvText(out, value.text);
        break;
    case Kind::Shown:
        appendShown(out, value); // digits, a point, signs, "%", "E": nothing to quote
        break;
    case Kind::Boolean:
        appendText(out, value.truth ? "true" : "false");
        break;
    case Kind::List:
        appendList(out, value);
        break;
    }
}

std::string csvHeader(bool cutList) {
    std::string line;
    for (const FieldColumn& column : fieldColumns()) {
        if (wanted(column, cutList)) {
            line += line.empty() ? "" : ",";
            line += column.name;
        }
    }
    return line + "\n";
}

void appendCsvRow(TextBuffer& line, const CutListRow& row, const Presentation& shown,
                  bool cutList) {
    bool first = true;
    for (const FieldColumn& column : fieldColumns()) {
        if (wanted(column, cutList)) {
            if (!first) {
                line.push_back(',');
            }
            appendCsvField(line, column.value(row, shown));
            first = false;
        }
    }
    line.push_back('\n');
}

// A number goes into JSON with the digits of its shortest text: an integer as such, any other
// through the double nearest that text, which prints back as the same digits.
Json jsonNumber(const FieldValue& value) {
    TextBuffer buffer;
    appendNumber(buffer, value);
    const std::string text = fmt::to_string(buffer);
    if (text.find_first_of(".eEn") == std::string::npos && text.size() < 16) {
        return std::stoll(text);
    }
    return std::stod(text);
}

Json jsonValue(const FieldValue& value) {
    switch (value.kind) {
    case Kind::Absent:
        return nullptr;
    case Kind::Float:
    case Kind::Double:
        return jsonNumber(value);
    case Kind::Text:
        return std::string(value.text);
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
    }
    return nullptr;
}

Json jsonRow(const CutListRow& row, const Presentation& shown, bool cutList) {
    Json object = Json::object();
    for (const FieldColumn& column : fieldColumns()) {
        if (wanted(column, cutList)) {
            object[std::string(column.name)] = jsonValue(column.value(row, shown));
        }
    }
    return object;
}

// Names from a design file need not be UTF-8: a byte that is not is replaced, not refused.
std::string dumped(const Json& json, int indent) {
    return json.dump(indent, ' ', false, Json::error_handler_t::replace);
}

std::string intervalText(const kalm::Interval& interval, Dimension dimension,
                         const Presentation& shown) {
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
    if (d.way == kalm::Way::Near) {
        lines.push_back({Dimension::Gap, d.gapMm, &row.intervals.gap});
    }
    return lines;
}

// The element text's label, padded to the widest label's columns and at least 18.
std::string paddedLabel(const char* label, std::size_t width) {
    return label + std::string(width - std::min(width, textColumns(label)), ' ');
}

std::string elementText(const CutListRow& row, const Presentation& shown) {
    const std::string unit = tr(symbolOf(shown.unit));
    const std::vector<TextLine> lines = textLines(row);
    std::vector<const char*> labels{tr("frequency"), tr("lengthening"), tr("end distance used")};
    for (const TextLine& line : lines) {
        labels.push_back(tr(namesOf(line.dimension).words));
    }
    std::size_t width = 18;
    for (const char* label : labels) {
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
    head["units"] = symbolOf(shown.unit);
    return head;
}

std::vector<std::string> tableCells(const CutListRow& row, const Presentation& shown) {
    std::string outside;
    for (const Dimension dimension : row.outside) {
        outside += outside.empty() ? "" : ", ";
        outside += tr(namesOf(dimension).words);
    }
    return {printable(row.element.name),
            std::string(wordOf(row.element.design.way)),
            shownLength({}, row.element.freeSpaceLengthMm, shown),
            shownLength(shown.edition.lengtheningPattern, row.correction.lengtheningMm, shown),
            shownPercent(row.correction.lengtheningPercent, shown),
            shownLength({}, row.cutLengthMm, shown),
            shownLength({}, row.correction.endDistanceUsedMm, shown) +
                (row.correction.endDistanceCapped ? "*" : " "),
            outside.empty() ? "-" : outside};
}

std::string tableText(const std::vector<CutListRow>& rows, const Presentation& shown) {
    const std::string unit = tr(symbolOf(shown.unit));
    // TRANSLATORS: the cut list's column headings; each heading of a length is followed by its
    // unit.
    std::vector<std::vector<std::string>> cells{
        {tr("name"), tr("way"), fmt::format(fmt::runtime(tr("length {}")), unit),
         fmt::format(fmt::runtime(tr("lengthening {}")), unit), "%",
         fmt::format(fmt::runtime(tr("cut {}")), unit),
         fmt::format(fmt::runtime(tr("end used {}")), unit) + " ", tr("outside its interval")}};
    for (const CutListRow& row : rows) {
        cells.push_back(tableCells(row, shown));
    }
    std::array<std::size_t, 8> widths{};
    for (const auto& line : cells) {
        for (std::size_t i = 0; i < widths.size(); ++i) {
            // Columns as wide as their widest cell, in characters on the screen.
            widths.at(i) = std::max(widths.at(i), textColumns(line.at(i)));
        }
    }
    std::string text;
    for (const auto& line : cells) {
        std::string row;
        for (std::size_t i = 0; i < widths.size(); ++i) {
            const std::string pad(widths.at(i) - textColumns(line.at(i)), ' ');
            const bool left = i < 2 || i + 1 == widths.size();
            row += (i == 0 ? "" : "  ") + (left ? line.at(i) + pad : pad + line.at(i));
        }
        text += row.substr(0, row.find_last_not_of(' ') + 1) + "\n";
    }
    const bool capped = std::any_of(rows.begin(), rows.end(), [](const CutListRow& row) {
        return row.correction.endDistanceCapped;
    });
    if (capped) {
        text += fmt::format(fmt::runtime(tr("* end distance beyond {} boom diameters: the fits "
                                            "use {} boom diameters\n")),
                            shown.endDistanceCapRatio, shown.endDistanceCapRatio);
    }
    return text;
}

} // namespace

std::string elementReport(const CutListRow& row, const Presentation& shown, OutputFormat format) {
    switch (format) {
    case OutputFormat::Csv: {
        TextBuffer text;
        appendCsvRow(text, row, shown, false);
        return csvHeader(false) + fmt::to_string(text);
    }
    case OutputFormat::Json: {
        Json object = documentHead(shown);
        object.update(jsonRow(row, shown, false));
        return dumped(object, 2) + "\n";
    }
    case OutputFormat::Text:
    case OutputFormat::Table:
        break;
    }
    return elementText(row, shown);
}

std::string summaryLine(const CutListSummary& summary) {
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

CutListWriter::CutListWriter(std::FILE* out, OutputFormat format, const Presentation& shown,
                             std::function<void()> afterMebibyte)
    : out_(out), format_(format), shown_(shown), afterMebibyte_(std::move(afterMebibyte)) {
    if (format_ == OutputFormat::Csv) {
        put(csvHeader(true));
    } else if (format_ == OutputFormat::Json) {
        const std::string head = dumped(documentHead(shown_), -1);
        put(head.substr(0, head.size() - 1) + ",\"elements\":[\n");
    }
}

void CutListWriter::add(const CutListRow& row) {
    if (format_ == OutputFormat::Csv) {
        appendCsvRow(pending_, row, shown_, true);
        if (pending_.size() >= flushSize) {
            flush();
        }
    } else if (format_ == OutputFormat::Json) {
        put((summary_.elements == 0 ? "" : ",\n") + dumped(jsonRow(row, shown_, true), -1));
    } else {
        tableRows_.push_back(row);
    }
    ++summary_.elements;
    summary_.outside += row.outside.empty() ? 0 : 1;
}

bool CutListWriter::finish() {
    flush();
    if (format_ == OutputFormat::Json) {
        put(fmt::format("\n],\"element_count\":{},\"outside_count\":{}}}\n", summary_.elements,
                        summary_.outside));
    } else if (format_ != OutputFormat::Csv) {
        put(tableText(tableRows_, shown_) + summaryLine(summary_));
    }
    return !failed_ && std::fflush(out_) == 0;
}

void CutListWriter::put(std::string_view text) {
    if (std::fwrite(text.data(), 1, text.size(), out_) != text.size()) {
        failed_ = true;
    }
    sinceMebibyte_ += text.size();
    if (sinceMebibyte_ >= mebibyte && afterMebibyte_) {
        afterMebibyte_();
        sinceMebibyte_ = 0;
    }
}

void CutListWriter::flush() {
    put({pending_.data(), pending_.size()});
    pending_.clear();
}

} // namespace kalm::antenna
