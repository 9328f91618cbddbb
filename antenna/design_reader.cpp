#include "antenna/design_reader.h"

#include "antenna/csv_records.h"
#include "antenna/translation.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

namespace kalm::antenna {

namespace {

enum class Column { Name, Length, Element, Boom, Frequency, Position, End, Way, Gap };

struct ColumnEntry {
    Column column;
    std::string_view header; // as the header row names it, in any case
    const char* words;       // the quantity, in messages (translated where used)
    std::string_view option; // the option that stands in for it; empty: none
};

constexpr std::array<ColumnEntry, 9> columnEntries{{
    {Column::Name, "name", trNoop("name"), ""},
    {Column::Length, "length", trNoop("free-space length"), ""},
    {Column::Element, "element", trNoop("element diameter"), "--element"},
    {Column::Boom, "boom", trNoop("boom diameter"), "--boom"},
    {Column::Frequency, "freq", trNoop("frequency"), "--freq"},
    {Column::Position, "position", trNoop("position"), ""},
    {Column::End, "end", trNoop("end distance"), ""},
    {Column::Way, "way", trNoop("way"), "--way"},
    {Column::Gap, "gap", trNoop("gap"), "--gap"},
}};

constexpr const char* knownColumns =
    trNoop("name, length, element, boom, freq, position, end, way or gap");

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

// Where an element's end distance came from: the cell, or a position along the boom.
struct EndPlace {
    float endDistanceMm = 0;
    std::optional<float> positionMm;
};

struct Mounting {
    kalm::Way way = kalm::Way::Near;
    float gapMm = 0;
};

using CellOutcome = Outcome<float, InputProblem>;

// Reads the records of a design one after another: the header, then each row, whose element is
// computed at once. A row's every cell is checked, so that one reading reports all its problems.
class DesignParser {
public:
    DesignParser(std::string_view fileName, const DesignReading& reading,
                 const std::function<void(const CutListRow&)>& onRow)
        : fileName_(fileName), reading_(reading), onRow_(onRow) {}

    bool take(const CsvRecord& record) {
        if (!header_) {
            readHeader(record);
        } else {
            readRow(record);
        }
        stoppedEarly_ = header_.has_value() && problems_.size() >= reading_.maxProblems;
        return header_.has_value() && !stoppedEarly_;
    }

    std::vector<InputProblem> takeProblems() { return std::move(problems_); }
    bool sawHeader() const { return header_.has_value() || !problems_.empty(); }
    bool stoppedEarly() const { return stoppedEarly_; }

private:
    InputProblem problem(long line, int column, std::string message, bool fault = false) const {
        return {std::string(fileName_), line, column, std::move(message), fault};
    }
    void fail(long line, int column, std::string message) {
        problems_.push_back(problem(line, column, std::move(message)));
    }
    template <class T>
    bool keep(Outcome<T, InputProblem>&& value, T& into) {
        if (!value) {
            problems_.push_back(value.error());
            return false;
        }
        into = std::move(*value);
        return true;
    }

    void readHeader(const CsvRecord& record);
    void checkHeaderCovers(const Header& header, long line);
    void readRow(const CsvRecord& record);
    void compute(long line, const ElementDesign& element);
    CellOutcome cellNumber(const CsvRecord& record, Column column, std::optional<float> fallback,
                           bool isLength, bool zeroAllowed) const;
    Outcome<EndPlace, InputProblem> endDistance(const CsvRecord& record) const;
    Outcome<Mounting, InputProblem> wayAndGap(const CsvRecord& record) const;
    const std::string* cell(const CsvRecord& record, Column column) const;
    int columnNumber(Column column) const { return static_cast<int>(*header_->of(column)) + 1; }

    std::string_view fileName_;
    const DesignReading& reading_;
    const std::function<void(const CutListRow&)>& onRow_;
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
                 fmt::format(fmt::runtime(tr("unknown column \"{}\" (expected {})")),
                             printable(record.fields[i]), tr(knownColumns)));
            continue;
        }
        auto& slot = header.index.at(static_cast<std::size_t>(entry->column));
        if (slot) {
            fail(record.line, column,
                 fmt::format(fmt::runtime(tr(
                                 "column \"{}\" is given twice (expected it once; first in column "
                                 "{})")),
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
             tr("columns position and end are both given (expected one of them: the position "
                "along the boom or the end distance)"));
    }
    if (!header.of(Column::Position) && !header.of(Column::End)) {
        fail(line, 0,
             tr("no column position or end (expected one of them: the position along "
                "the boom or the end distance)"));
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
                     ? fmt::format(
                           fmt::runtime(tr("no column {} (expected the {} of every element)")),
                           entry.header, tr(entry.words))
                     : fmt::format(fmt::runtime(tr(
                                       "no column {} and no {} (expected the column, or the option "
                                       "for every element)")),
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

CellOutcome DesignParser::cellNumber(const CsvRecord& record, Column column,
                                     std::optional<float> fallback, bool isLength,
                                     bool zeroAllowed) const {
    const ColumnEntry& entry = entryOf(column);
    const std::string* text = cell(record, column);
    if (text == nullptr) {
        if (fallback) {
            return *fallback;
        }
        const int at = header_->of(column) ? columnNumber(column) : 0;
        return failure(problem(
            record.line, at,
            entry.option.empty()
                ? fmt::format(fmt::runtime(tr("the {} is empty (expected a number)")),
                              tr(entry.words))
                : fmt::format(
                      fmt::runtime(tr("the {} is empty and no {} gives it (expected a number)")),
                      tr(entry.words), entry.option)));
    }
    const bool decimalComma = record.delimiter != ',';
    const auto refused = [&](NumberProblem why) {
        const NumberSource source{fmt::format("{} \"{}\"", tr(entry.words), printable(*text)),
                                  decimalComma, tr(" mm")};
        return failure(problem(record.line, columnNumber(column), numberProblemText(why, source)));
    };
    const auto parsed = parseNumber(*text, decimalComma);
    if (!parsed) {
        return refused(parsed.error());
    }
    const float value = isLength ? toMillimetres(*parsed, reading_.unit) : *parsed;
    if (!std::isfinite(value)) {
        return refused(NumberProblem::TooLarge);
    }
    if (const auto sign = refusedSign(value, zeroAllowed)) {
        return refused(*sign);
    }
    return value;
}

Outcome<EndPlace, InputProblem> DesignParser::endDistance(const CsvRecord& record) const {
    if (header_->of(Column::End)) {
        auto end = cellNumber(record, Column::End, std::nullopt, true, false);
        if (!end) {
            return failure(end.error());
        }
        return EndPlace{*end, std::nullopt};
    }
    const auto position = cellNumber(record, Column::Position, std::nullopt, true, true);
    if (!position) {
        return failure(position.error());
    }
    const auto& boomLength = reading_.defaults.boomLengthMm;
    const std::string_view unit = tr(symbolOf(reading_.unit));
    const std::string shown = printable(*cell(record, Column::Position));
    if (boomLength && *position > *boomLength) {
        const std::string length = shortestText(fromMillimetres(*boomLength, reading_.unit));
        return failure(
            problem(record.line, columnNumber(Column::Position),
                    fmt::format(fmt::runtime(tr("position \"{}\" lies beyond the boom length {} {} "
                                                "(expected a position from 0 to {} {})")),
                                shown, length, unit, length, unit)));
    }
    const float end = boomLength ? endDistanceFromPosition(*position, *boomLength) : *position;
    if (!(end > 0)) {
        return failure(problem(
            record.line, columnNumber(Column::Position),
            fmt::format(fmt::runtime(tr("position \"{}\" is at an end of the boom, where the "
                                        "end distance is 0 (expected a position inside the "
                                        "boom)")),
                        shown)));
    }
    return EndPlace{end, *position};
}

Outcome<Mounting, InputProblem> DesignParser::wayAndGap(const CsvRecord& record) const {
    Mounting mounting;
    if (const std::string* word = cell(record, Column::Way)) {
        const auto way = wayFromWord(*word);
        if (!way) {
            return failure(problem(
                record.line, columnNumber(Column::Way),
                fmt::format(fmt::runtime(tr("way \"{}\" is not a mounting way (expected near, "
                                            "insulated or bonded)")),
                            printable(*word))));
        }
        mounting.way = *way;
    } else if (reading_.defaults.way) {
        mounting.way = *reading_.defaults.way;
    } else {
        return failure(
            problem(record.line, columnNumber(Column::Way),
                    tr("the way is empty and no --way gives it (expected near, insulated or "
                       "bonded)")));
    }
    if (mounting.way == kalm::Way::Near) {
        const auto gap = cellNumber(record, Column::Gap, reading_.defaults.gapMm, true, true);
        if (!gap) {
            return failure(gap.error());
        }
        mounting.gapMm = *gap;
    } else if (const std::string* gap = cell(record, Column::Gap)) {
        return failure(problem(
            record.line, columnNumber(Column::Gap),
            fmt::format(fmt::runtime(tr("gap \"{}\" is given for a {} element (expected an "
                                        "empty cell: only an element near the boom has a gap)")),
                        printable(*gap), wordOf(mounting.way))));
    }
    return mounting;
}

void DesignParser::readRow(const CsvRecord& record) {
    ++rowNumber_;
    if (record.fields.size() != header_->fieldCount) {
        const std::size_t at = std::min(record.fields.size(), header_->fieldCount);
        fail(record.line, static_cast<int>(at) + 1,
             fmt::format(
                 fmt::runtime(tr("wrong number of fields: {} (expected {}, as in the header)")),
                 record.fields.size(), header_->fieldCount));
        return;
    }
    const DesignDefaults& d = reading_.defaults;
    ElementDesign element;
    const std::string* name = cell(record, Column::Name);
    element.name = name != nullptr ? *name : fmt::format("{}", rowNumber_);
    kalm::Design& design = element.design;
    bool good = keep(cellNumber(record, Column::Length, std::nullopt, true, false),
                     element.freeSpaceLengthMm);
    good = keep(cellNumber(record, Column::Frequency, d.frequencyMHz, false, false),
                design.frequencyMHz) &&
           good;
    good = keep(cellNumber(record, Column::Element, d.elementDiameterMm, true, false),
                design.elementDiameterMm) &&
           good;
    good = keep(cellNumber(record, Column::Boom, d.boomDiameterMm, true, false),
                design.boomDiameterMm) &&
           good;
    EndPlace end;
    good = keep(endDistance(record), end) && good;
    Mounting mounting;
    good = keep(wayAndGap(record), mounting) && good;
    if (good) {
        design.endDistanceMm = end.endDistanceMm;
        element.positionMm = end.positionMm;
        design.way = mounting.way;
        design.gapMm = mounting.gapMm;
        compute(record.line, element);
    }
}

// A row after a problem is still computed, as its own problem is wanted, but not handed on:
// the cut list of a design with a problem is not written.
void DesignParser::compute(long line, const ElementDesign& element) {
    const auto row = computeRow(element, reading_.model);
    if (!row) {
        const kalm::Error& error = row.error();
        problems_.push_back(
            problem(line, 0, errorText(error), error.status != kalm::Status::InvalidInput));
    } else if (problems_.empty()) {
        onRow_(*row);
    }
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
    DesignParser parser(fileName, reading, onRow);
    const auto read =
        readCsvRecords(in, [&parser](const CsvRecord& record) { return parser.take(record); });
    const bool sawHeader = parser.sawHeader();
    auto problems = parser.takeProblems();
    if (!read && !parser.stoppedEarly()) {
        const CsvFailure& failure = read.error();
        problems.push_back(
            {std::string(fileName), failure.line, failure.column, failure.message, false});
    } else if (!sawHeader) {
        problems.push_back({std::string(fileName), 0, 0,
                            tr("the file is empty (expected a header row naming the columns)"),
                            false});
    }
    if (parser.stoppedEarly()) {
        problems.push_back(
            {std::string(fileName), 0, 0,
             fmt::format(
                 fmt::runtime(tr("too many errors ({}); the rest of the file was not read")),
                 problems.size()),
             false});
    }
    return problems;
}

} // namespace kalm::antenna
