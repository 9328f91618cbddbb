#include "antenna/design_reader.h"

#include "antenna/csv_records.h"
#include "antenna/row_pipeline.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>

namespace kalm::antenna {

namespace {

enum class Column { Name, Length, Element, Boom, Frequency, Position, End, Way, Gap };

struct ColumnEntry {
    Column column;
    std::string_view header; // as the header row names it, in any case
    std::string_view words;  // the quantity, in messages
    std::string_view option; // the option that stands in for it; empty: none
};

constexpr std::array<ColumnEntry, 9> columnEntries{{
    {Column::Name, "name", "name", ""},
    {Column::Length, "length", "free-space length", ""},
    {Column::Element, "element", "element diameter", "--element"},
    {Column::Boom, "boom", "boom diameter", "--boom"},
    {Column::Frequency, "freq", "frequency", "--freq"},
    {Column::Position, "position", "position", ""},
    {Column::End, "end", "end distance", ""},
    {Column::Way, "way", "way", "--way"},
    {Column::Gap, "gap", "gap", "--gap"},
}};

constexpr std::string_view knownColumns =
    "name, length, element, boom, freq, position, end, way or gap";

const ColumnEntry& entryOf(Column column) {
    return columnEntries.at(static_cast<std::size_t>(column));
}

std::string lowered(std::string_view text) {
    std::string low(text);
    std::transform(low.begin(), low.end(), low.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return low;
}

// Where each known column stands in the header (from 0), and how many fields a row has.
struct Header {
    std::array<std::optional<std::size_t>, columnEntries.size()> index;
    std::size_t fieldCount = 0;

    const std::optional<std::size_t>& of(Column column) const {
        return index.at(static_cast<std::size_t>(column));
    }
};

class DesignParser {
public:
    DesignParser(std::string_view fileName, const DesignReading& reading, RowPipeline& pipeline)
        : fileName_(fileName), reading_(reading), pipeline_(pipeline) {}

    bool take(const CsvRecord& record) {
        if (!header_) {
            readHeader(record);
        } else {
            readRow(record);
        }
        // The model's count lags behind: reading may go on further than needed, never less far.
        stoppedEarly_ = header_.has_value() &&
                        problems_.size() + pipeline_.problemCount() >= reading_.maxProblems;
        return header_.has_value() && !stoppedEarly_;
    }

    void fail(long line, int column, std::string message, bool fault = false) {
        problems_.push_back({std::string(fileName_), line, column, std::move(message), fault});
    }

    std::vector<InputProblem> takeProblems() { return std::move(problems_); }
    bool sawHeader() const { return header_.has_value() || !problems_.empty(); }
    bool readRows() const { return header_.has_value(); }

private:
    void readHeader(const CsvRecord& record);
    void checkHeaderCovers(const Header& header, long line);
    void readRow(const CsvRecord& record);
    bool cellNumber(const CsvRecord& record, Column column, std::optional<float> fallback,
                    bool isLength, bool zeroAllowed, float& into);
    bool endDistance(const CsvRecord& record, ElementDesign& element);
    bool wayAndGap(const CsvRecord& record, ElementDesign& element);
    const std::string* cell(const CsvRecord& record, Column column) const;
    int columnNumber(Column column) const { return static_cast<int>(*header_->of(column)) + 1; }

    std::string_view fileName_;
    const DesignReading& reading_;
    RowPipeline& pipeline_;
    std::optional<Header> header_;
    std::vector<InputProblem> problems_;
    long rowNumber_ = 0;
    bool stoppedEarly_ = false;
};

void DesignParser::readHeader(const CsvRecord& record) {
    Header header;
    header.fieldCount = record.fields.size();
    const std::size_t before = problems_.size();
    for (std::size_t i = 0; i < record.fields.size(); ++i) {
        const std::string name = lowered(record.fields[i]);
        const auto entry = std::find_if(columnEntries.begin(), columnEntries.end(),
                                        [&name](const ColumnEntry& s) { return s.header == name; });
        const int column = static_cast<int>(i) + 1;
        if (entry == columnEntries.end()) {
            fail(record.line, column,
                 fmt::format("unknown column \"{}\" (expected {})", printable(record.fields[i]),
                             knownColumns));
            continue;
        }
        auto& slot = header.index.at(static_cast<std::size_t>(entry->column));
        if (slot) {
            fail(record.line, column,
                 fmt::format("column \"{}\" is given twice (expected it once; first in column "
                             "{})",
                             entry->header, *slot + 1));
            continue;
        }
        slot = i;
    }
    checkHeaderCovers(header, record.line);
    if (problems_.size() == before) {
        header_ = header;
    }
}

void DesignParser::checkHeaderCovers(const Header& header, long line) {
    if (header.of(Column::Position) && header.of(Column::End)) {
        fail(line,
             static_cast<int>(std::max(*header.of(Column::Position), *header.of(Column::End))) + 1,
             "columns position and end are both given (expected one of them: the position "
             "along the boom or the end distance)");
    }
    if (!header.of(Column::Position) && !header.of(Column::End)) {
        fail(line, 0,
             "no column position or end (expected one of them: the position along "
             "the boom or the end distance)");
    }
    const DesignDefaults& d = reading_.defaults;
    const std::array<std::pair<Column, bool>, 5> needed{{
        {Column::Length, false},
        {Column::Element, d.elementDiameterMm.has_value()},
        {Column::Boom, d.boomDiameterMm.has_value()},
        {Column::Frequency, d.frequencyMHz.has_value()},
        {Column::Way, d.way.has_value()},
    }};
    for (const auto& [column, byOption] : needed) {
        if (!header.of(column) && !byOption) {
            const ColumnEntry& entry = entryOf(column);
            fail(line, 0,
                 entry.option.empty()
                     ? fmt::format("no column {} (expected the {} of every element)", entry.header,
                                   entry.words)
                     : fmt::format("no column {} and no {} (expected the column, or the option "
                                   "for every element)",
                                   entry.header, entry.option));
        }
    }
}

const std::string* DesignParser::cell(const CsvRecord& record, Column column) const {
    const auto& index = header_->of(column);
    if (!index || record.fields[*index].empty()) {
        return nullptr;
    }
    return &record.fields[*index];
}

bool DesignParser::cellNumber(const CsvRecord& record, Column column, std::optional<float> fallback,
                              bool isLength, bool zeroAllowed, float& into) {
    const ColumnEntry& entry = entryOf(column);
    const std::string* text = cell(record, column);
    if (text == nullptr) {
        if (fallback) {
            into = *fallback;
            return true;
        }
        const int at = header_->of(column) ? columnNumber(column) : 0;
        fail(record.line, at,
             entry.option.empty()
                 ? fmt::format("the {} is empty (expected a number)", entry.words)
                 : fmt::format("the {} is empty and no {} gives it (expected a number)",
                               entry.words, entry.option));
        return false;
    }
    const bool decimalComma = record.delimiter != ',';
    const auto parsed = parseNumber(*text, decimalComma);
    float value = 0;
    if (parsed) {
        value = isLength ? toMillimetres(*parsed, reading_.unit) : *parsed;
    }
    if (!parsed || !std::isfinite(value)) {
        const std::string shown = printable(*text);
        const bool tooLarge = !parsed ? parsed.error().status == kalm::Status::Overflow : true;
        fail(record.line, columnNumber(column),
             tooLarge ? fmt::format("{} \"{}\" is too large (expected a number below 3.4E+38 "
                                    "mm)",
                                    entry.words, shown)
                      : fmt::format("{} \"{}\" is not a number (expected {})", entry.words, shown,
                                    numberSyntax(decimalComma)));
        return false;
    }
    if (zeroAllowed ? value < 0 : !(value > 0)) {
        fail(record.line, columnNumber(column),
             fmt::format("{} \"{}\" must be {} (expected a number {})", entry.words,
                         printable(*text), zeroAllowed ? "0 or more" : "above 0",
                         zeroAllowed ? "of 0 or more" : "above 0"));
        return false;
    }
    into = value;
    return true;
}

bool DesignParser::endDistance(const CsvRecord& record, ElementDesign& element) {
    float& end = element.design.endDistanceMm;
    if (header_->of(Column::End)) {
        return cellNumber(record, Column::End, std::nullopt, true, false, end);
    }
    float position = 0;
    if (!cellNumber(record, Column::Position, std::nullopt, true, true, position)) {
        return false;
    }
    element.positionMm = position;
    const auto& boomLength = reading_.defaults.boomLengthMm;
    const std::string_view unit = symbolOf(reading_.unit);
    if (boomLength && position > *boomLength) {
        const std::string shown = printable(*cell(record, Column::Position));
        const std::string length = shortestText(fromMillimetres(*boomLength, reading_.unit));
        fail(record.line, columnNumber(Column::Position),
             fmt::format("position \"{}\" lies beyond the boom length {} {} (expected a "
                         "position from 0 to {} {})",
                         shown, length, unit, length, unit));
        return false;
    }
    end = boomLength ? endDistanceFromPosition(position, *boomLength) : position;
    if (!(end > 0)) {
        fail(record.line, columnNumber(Column::Position),
             fmt::format("position \"{}\" is at an end of the boom, where the end distance is 0 "
                         "(expected a position inside the boom)",
                         printable(*cell(record, Column::Position))));
        return false;
    }
    return true;
}

bool DesignParser::wayAndGap(const CsvRecord& record, ElementDesign& element) {
    kalm::Design& design = element.design;
    if (const std::string* word = cell(record, Column::Way)) {
        const auto way = wayFromWord(*word);
        if (!way) {
            fail(record.line, columnNumber(Column::Way),
                 fmt::format("way \"{}\" is not a mounting way (expected near, insulated or "
                             "bonded)",
                             printable(*word)));
            return false;
        }
        design.way = *way;
    } else if (reading_.defaults.way) {
        design.way = *reading_.defaults.way;
    } else {
        fail(record.line, columnNumber(Column::Way),
             "the way is empty and no --way gives it (expected near, insulated or bonded)");
        return false;
    }
    if (design.way == kalm::Way::Near) {
        return cellNumber(record, Column::Gap, reading_.defaults.gapMm, true, true, design.gapMm);
    }
    if (const std::string* gap = cell(record, Column::Gap)) {
        fail(record.line, columnNumber(Column::Gap),
             fmt::format("gap \"{}\" is given for a {} element (expected an empty cell: only "
                         "an element near the boom has a gap)",
                         printable(*gap), wordOf(design.way)));
        return false;
    }
    return true;
}

void DesignParser::readRow(const CsvRecord& record) {
    ++rowNumber_;
    if (record.fields.size() != header_->fieldCount) {
        const std::size_t at = std::min(record.fields.size(), header_->fieldCount);
        fail(record.line, static_cast<int>(at) + 1,
             fmt::format("wrong number of fields: {} (expected {}, as in the header)",
                         record.fields.size(), header_->fieldCount));
        return;
    }
    const DesignDefaults& d = reading_.defaults;
    ElementDesign element;
    const std::string* name = cell(record, Column::Name);
    element.name = name != nullptr ? *name : fmt::format("{}", rowNumber_);
    kalm::Design& design = element.design;
    bool good =
        cellNumber(record, Column::Length, std::nullopt, true, false, element.freeSpaceLengthMm);
    good =
        cellNumber(record, Column::Frequency, d.frequencyMHz, false, false, design.frequencyMHz) &&
        good;
    good = cellNumber(record, Column::Element, d.elementDiameterMm, true, false,
                      design.elementDiameterMm) &&
           good;
    good = cellNumber(record, Column::Boom, d.boomDiameterMm, true, false, design.boomDiameterMm) &&
           good;
    good = endDistance(record, element) && good;
    good = wayAndGap(record, element) && good;
    if (good) {
        pipeline_.add({record.line, std::move(element), problems_.empty()});
    }
}

// The reader's and the model's problems together in file order, as far as a reading of one
// row after another would have gone: to the end, or to the row that made `maxProblems`.
// True when it stopped there.
bool inFileOrder(std::vector<InputProblem>& read, std::vector<InputProblem>&& computed,
                 std::size_t maxProblems) {
    std::vector<InputProblem> all;
    all.reserve(read.size() + computed.size());
    std::merge(std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()),
               std::make_move_iterator(computed.begin()), std::make_move_iterator(computed.end()),
               std::back_inserter(all),
               [](const InputProblem& a, const InputProblem& b) { return a.line < b.line; });
    read = std::move(all);
    for (std::size_t end = 0; end < read.size();) {
        const long line = read[end].line;
        while (end < read.size() && read[end].line == line) {
            ++end; // every problem of one row
        }
        if (end >= maxProblems) {
            read.resize(end);
            return true;
        }
    }
    return false;
}

} // namespace

std::string problemText(const InputProblem& problem) {
    std::string place = problem.file;
    if (problem.line > 0) {
        place += fmt::format(":{}", problem.line);
        if (problem.column > 0) {
            place += fmt::format(":{}", problem.column);
        }
    }
    return fmt::format("{}: error: {}", place, problem.message);
}

std::vector<InputProblem> readCutList(std::FILE* in, std::string_view fileName,
                                      const DesignReading& reading,
                                      const std::function<void(const CutListRow&)>& onRow) {
    RowPipeline pipeline(fileName, reading.model, onRow);
    DesignParser parser(fileName, reading, pipeline);
    const auto failure =
        readCsvRecords(in, [&parser](const CsvRecord& record) { return parser.take(record); });
    std::vector<InputProblem> computed = pipeline.finish();
    const bool sawHeader = parser.sawHeader();
    const bool readRows = parser.readRows();
    auto problems = parser.takeProblems();
    const bool stoppedEarly =
        readRows && inFileOrder(problems, std::move(computed), reading.maxProblems);
    if (failure && !stoppedEarly) {
        problems.push_back(
            {std::string(fileName), failure->line, failure->column, failure->message, false});
    } else if (!sawHeader) {
        problems.push_back({std::string(fileName), 0, 0,
                            "the file is empty (expected a header row naming the columns)", false});
    }
    if (stoppedEarly) {
        problems.push_back({std::string(fileName), 0, 0,
                            fmt::format("too many errors ({}); the rest of the file was not read",
                                        problems.size()),
                            false});
    }
    return problems;
}

LoadedCutList loadCutList(const std::string& path, const DesignReading& reading) {
    LoadedCutList loaded;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                               std::fclose);
    if (!file) {
        loaded.problems.push_back(
            {path, 0, 0,
             fmt::format("cannot open the file: {} (expected a readable design file)",
                         std::strerror(errno)),
             false});
        return loaded;
    }
    loaded.problems = readCutList(file.get(), path, reading,
                                  [&loaded](const CutListRow& row) { loaded.rows.push_back(row); });
    if (!loaded.problems.empty()) {
        loaded.rows.clear();
    }
    return loaded;
}

} // namespace kalm::antenna
