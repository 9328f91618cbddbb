/*
 * Reads an antenna design from CSV one record at a time and computes the cut length of each
 * element as its row arrives. readCutList feeds the records to a DesignParser: the first must be
 * the header, which settles where the columns stand, and later ones go through readRow,
 * readNumbers and compute to the caller's callback. Problems are gathered up to a limit, so that
 * one run can report several, and a row is handed on while there are none. Reading ends early
 * after a refused header or once the list of problems is full.
 */
#include "antenna/design_reader.h"

#include "antenna/csv_records.h"
#include "antenna/fields.h"
#include "antenna/translation.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

namespace kalm::antenna {

namespace {

// The values serve as indices into columnEntries and into the arrays of Header, so a new column
// needs its entry at the same place in that table.
enum class Column {
    Name,
    Length,
    Element,
    Boom,
    Frequency,
    Position,
    Center,
    Spacing,
    End,
    Way,
    Gap,
    Split,
    CenterGap
};

struct ColumnEntry {
    Column column;
    std::string_view header; // its name in messages
    const char* words;       // the quantity, in messages (translated where used)
    std::string_view option; // the option that stands in for it; empty: none
};

constexpr std::array<ColumnEntry, 13> columnEntries{{
    {Column::Name, "name", trNoop("name"), ""},
    {Column::Length, "length", trNoop("free-space length"), ""},
    {Column::Element, "element", trNoop("element diameter"), "--element"},
    {Column::Boom, "boom", trNoop("boom diameter"), "--boom"},
    {Column::Frequency, "freq", trNoop("frequency"), "--freq"},
    {Column::Position, "position", trNoop("position"), ""},
    {Column::Center, "center", trNoop("center"), ""},
    {Column::Spacing, "spacing", trNoop("spacing"), ""},
    {Column::End, "end", trNoop("end distance"), ""},
    {Column::Way, "way", trNoop("way"), "--way"},
    {Column::Gap, "gap", trNoop("gap"), "--gap"},
    {Column::Split, "split", trNoop("split"), "--split"},
    {Column::CenterGap, "center_gap", trNoop("center gap"), ""},
}};

// entryOf indexes the table without a search, so a table out of step with the enum must fail to
// compile.
static_assert([] {
    for (std::size_t i = 0; i < columnEntries.size(); ++i) {
        if (static_cast<std::size_t>(columnEntries.at(i).column) != i) {
            return false;
        }
    }
    return true;
}());

// The names a header may give a column, in any case: the ones spreadsheets and people use.
struct HeaderName {
    std::string_view name;
    Column column;
};

// The names are in lower case because readHeader lowers a header's cell before it looks here.
// Several names may lead to one column, but a header may use one of them: "dia" next to "diameter"
// is refused.
constexpr std::array<HeaderName, 20> headerNames{{
    {"name", Column::Name},
    {"length", Column::Length},
    {"element", Column::Element},
    {"diameter", Column::Element},
    {"dia", Column::Element},
    {"d", Column::Element},
    {"boom", Column::Boom},
    {"boom_diameter", Column::Boom},
    {"freq", Column::Frequency},
    {"frequency", Column::Frequency},
    {"position", Column::Position},
    {"center", Column::Center},
    {"centre", Column::Center},
    {"spacing", Column::Spacing},
    {"end", Column::End},
    {"way", Column::Way},
    {"gap", Column::Gap},
    {"split", Column::Split},
    {"center_gap", Column::CenterGap},
    {"centre_gap", Column::CenterGap},
}};

// The columns that place an element on the boom; a design gives one of them.
constexpr std::array<Column, 4> placeColumns{Column::Position, Column::Center, Column::Spacing,
                                             Column::End};

constexpr const char* placeChoice = trNoop(
    "one of position (the element's rear surface from the rear boom end), center (its axis "
    "from the rear end), spacing (its axis from the element before) or end (its end distance)");

const ColumnEntry& entryOf(Column column) {
    return columnEntries.at(static_cast<std::size_t>(column));
}

std::string lowered(std::string_view text) {
    std::string low(text);
    // std::tolower is undefined for negative values other than EOF, so a byte above 127 has to go
    // in as an unsigned char.
    std::transform(low.begin(), low.end(), low.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return low;
}

// Where each known column stands in the header (from 0), and how many fields a row has.
struct Header {
    // Indexed by Column; an entry is empty when the header lacks that column.
    std::array<std::optional<std::size_t>, columnEntries.size()> index;
    std::array<std::string, columnEntries.size()> given; // each column's name as the header has it
    std::size_t fieldCount = 0;
    std::optional<Column> place;         // the one of placeColumns given
    std::vector<std::size_t> otherIndex; // the columns kalm does not read

    const std::optional<std::size_t>& of(Column column) const {
        return index.at(static_cast<std::size_t>(column));
    }
};

// Where an element stands: its end distance, and its position when a place along the boom gave
// it.
struct EndPlace {
    float endDistanceMm = 0;
    std::optional<float> positionMm;
};

// The gap stays 0 for a way other than near.
struct Mounting {
    kalm::Way way = kalm::Way::Near;
    float gapMm = 0;
};

// The centre gap stays 0 for an element that is not split.
struct Halves {
    bool split = false;
    float centerGapMm = 0;
};

using CellOutcome = Outcome<float, InputProblem>;

// Reads the records of a design one after another: the header, then each row, whose element is
// computed at once. A row's every cell is checked, so that one reading reports all its problems.
class DesignParser {
public:
    // The parser keeps references to the reading and the callbacks and a view of the file name, so
    // all of them must outlive it.
    DesignParser(std::string_view fileName, const DesignReading& reading,
                 const std::function<void(const CutListRow&)>& onRow,
                 const std::function<void(const DesignLayout&)>& onLayout)
        : fileName_(fileName), reading_(reading), onRow_(onRow), onLayout_(onLayout) {}

    // Returns whether to read on. It is false after a refused header, since rows mean nothing
    // without known columns, and once the list of problems is full; the latter alone counts as
    // stopping early.
    bool take(const CsvRecord& record) {
        if (!header_) {
            readHeader(record);
        } else {
            readRow(record);
        }
        stoppedEarly_ = full();
        return header_.has_value() && !stoppedEarly_;
    }

    // Moves the list out, so sawHeader() has to be asked first.
    std::vector<InputProblem> takeProblems() { return std::move(problems_); }
    // A refused header leaves header_ empty but has put a problem in the list, and so is told
    // apart from a file without records.
    bool sawHeader() const { return header_.has_value() || !problems_.empty(); }
    bool stoppedEarly() const { return stoppedEarly_; }
    // Problems found past the last one kept: the record that made them was not wholly told.
    bool dropped() const { return dropped_; }

private:
    InputProblem problem(long line, int column, std::string message, bool fault = false) const {
        return {std::string(fileName_), line, column, std::move(message), fault};
    }
    bool full() const { return problems_.size() >= reading_.maxProblems; }
    // A problem past the limit is not kept, but dropped_ remembers it, so that readCutList can say
    // that the list is not complete.
    void add(InputProblem problem) {
        if (full()) {
            dropped_ = true;
            return;
        }
        problems_.push_back(std::move(problem));
    }
    void fail(long line, int column, std::string message) {
        add(problem(line, column, std::move(message)));
    }
    // Stores the value, or files its problem and leaves the target as it was. The result lets the
    // caller carry on with the next cell and still know that the row is bad.
    template <class T>
    bool keep(Outcome<T, InputProblem>&& value, T& into) {
        if (!value) {
            add(value.error());
            return false;
        }
        into = std::move(*value);
        return true;
    }

    void readHeader(const CsvRecord& record);
    void checkPlace(Header& header, long line);
    void checkHeaderCovers(const Header& header, long line);
    void readRow(const CsvRecord& record);
    bool readNumbers(const CsvRecord& record, ElementDesign& element);
    void compute(long line, const ElementDesign& element);
    CellOutcome cellNumber(const CsvRecord& record, Column column, std::optional<float> fallback,
                           bool isLength, bool zeroAllowed) const;
    Outcome<EndPlace, InputProblem> endDistance(const CsvRecord& record,
                                                std::optional<float> diameterMm);
    Outcome<EndPlace, InputProblem> placeAlong(const CsvRecord& record, float alongMm,
                                               float diameterMm) const;
    Outcome<Mounting, InputProblem> wayAndGap(const CsvRecord& record) const;
    Outcome<Halves, InputProblem> halves(const CsvRecord& record, const std::string& name) const;
    const std::string* cell(const CsvRecord& record, Column column) const;
    // The cell as the user wrote it; empty text if the column is absent or the cell is blank.
    std::string typed(const CsvRecord& record, Column column) const {
        const std::string* text = cell(record, column);
        return text != nullptr ? *text : std::string();
    }
    // Counted from 1 for messages. The column must be in the header, as the index is taken without
    // a check.
    int columnNumber(Column column) const { return static_cast<int>(*header_->of(column)) + 1; }

    std::string_view fileName_;
    const DesignReading& reading_;
    const std::function<void(const CutListRow&)>& onRow_;
    const std::function<void(const DesignLayout&)>& onLayout_;
    std::optional<Header> header_;
    std::vector<InputProblem> problems_;
    long rowNumber_ = 0;
    long double spacingAxisMm_ = 0; // the axis of the element before, for a column spacing
    bool stoppedEarly_ = false;
    bool dropped_ = false;
};

// Matches each name, in any case, to a known column or sets it aside as one of the user's own. The
// header is built in a local and becomes header_ if the whole record brought up no problem.
void DesignParser::readHeader(const CsvRecord& record) {
    Header header;
    header.fieldCount = record.fields.size();
    // Compared with the count at the end, this tells whether the header brought up a problem.
    const std::size_t before = problems_.size();
    std::vector<std::pair<std::string, std::size_t>> seen; // each name, lowered, and its index
    for (std::size_t i = 0; i < record.fields.size() && !dropped_; ++i) {
        const std::string name = lowered(record.fields[i]);
        const int column = static_cast<int>(i) + 1;
        // Compares lowered names, so "Length" after "length" is a repeat. This holds for the
        // user's own columns as well as for known ones.
        const auto again = std::find_if(seen.begin(), seen.end(),
                                        [&name](const auto& s) { return s.first == name; });
        if (again != seen.end()) {
            fail(record.line, column,
                 fmt::format(fmt::runtime(tr(
                                 "column \"{}\" is given twice (expected it once; first in column "
                                 "{})")),
                             shownCell(record.fields[i]), again->second + 1));
            continue;
        }
        seen.emplace_back(name, i);
        const auto known = std::find_if(headerNames.begin(), headerNames.end(),
                                        [&name](const HeaderName& h) { return h.name == name; });
        if (known == headerNames.end()) {
            // Carried to the outputs beside kalm's own fields, so it cannot share a name.
            const auto fields = fieldColumns();
            if (std::any_of(fields.begin(), fields.end(),
                            [&name](const FieldColumn& field) { return field.name == name; })) {
                fail(record.line, column,
                     fmt::format(fmt::runtime(tr(
                                     "column \"{}\" has the name of a field kalm writes (expected "
                                     "another name for a column of your own)")),
                                 shownCell(record.fields[i])));
                continue;
            }
            header.otherIndex.push_back(i);
            continue;
        }
        auto& slot = header.index.at(static_cast<std::size_t>(known->column));
        // Catches two different names for one column, such as "dia" and "diameter", which the test
        // for repeated names lets through.
        if (slot) {
            const ColumnEntry& entry = entryOf(known->column);
            fail(record.line, column,
                 fmt::format(fmt::runtime(
                                 tr("column \"{}\" names the {} again (expected one column for it; "
                                    "first \"{}\" in column {})")),
                             shownCell(record.fields[i]), tr(entry.words),
                             shownCell(header.given.at(static_cast<std::size_t>(known->column))),
                             *slot + 1));
            continue;
        }
        slot = i;
        header.given.at(static_cast<std::size_t>(known->column)) = record.fields[i];
    }
    // Both checks run even after problems with single names, so that they are reported together.
    checkPlace(header, record.line);
    checkHeaderCovers(header, record.line);
    // Without header_, take() returns false and no row is read.
    if (problems_.size() == before) {
        header_ = std::move(header);
        if (onLayout_) {
            DesignLayout layout{record.delimiter, {}};
            // Goes through header_, as the local header has been moved from. The layout reaches
            // the caller before the first row does.
            for (const std::size_t i : header_->otherIndex) {
                layout.otherColumns.push_back(record.fields[i]);
            }
            onLayout_(layout);
        }
    }
}

// One column places the elements; all but end need the boom's length to find the front end.
void DesignParser::checkPlace(Header& header, long line) {
    // The column that is kept follows the order of placeColumns, not that of the header: with
    // spacing before position, position is kept and spacing is reported.
    for (const Column column : placeColumns) {
        if (!header.of(column)) {
            continue;
        }
        if (header.place) {
            fail(line, static_cast<int>(*header.of(column)) + 1,
                 fmt::format(fmt::runtime(tr("columns {} and {} are both given (expected {})")),
                             entryOf(*header.place).header, entryOf(column).header,
                             tr(placeChoice)));
            continue;
        }
        header.place = column;
    }
    if (!header.place) {
        // Column 0 stands for the whole line, and problemText leaves it out.
        fail(line, 0,
             fmt::format(
                 fmt::runtime(tr("no column position, center, spacing or end (expected {})")),
                 tr(placeChoice)));
    } else if (*header.place != Column::End && !reading_.defaults.boomLengthMm) {
        fail(line, static_cast<int>(*header.of(*header.place)) + 1,
             fmt::format(fmt::runtime(tr(
                             "column {} needs the boom length to find the front end (expected "
                             "--boom-length, or a column end with each element's end distance)")),
                         entryOf(*header.place).header));
    }
}

// Reports each needed column that neither the header nor an option supplies. The gap is not
// listed, since elements near the boom alone need one; wayAndGap reports a missing gap row by row.
void DesignParser::checkHeaderCovers(const Header& header, long line) {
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

// A null pointer means an absent column or an empty cell alike. The index is in range because
// readRow has already compared the row's number of fields with the header's.
const std::string* DesignParser::cell(const CsvRecord& record, Column column) const {
    const auto& index = header_->of(column);
    if (!index || record.fields[*index].empty()) {
        return nullptr;
    }
    return &record.fields[*index];
}

// Takes a number from a cell, or the fallback if there is none. The steps run in order: parse,
// convert a length to millimetres, refuse what is not finite, then judge the sign.
CellOutcome DesignParser::cellNumber(const CsvRecord& record, Column column,
                                     std::optional<float> fallback, bool isLength,
                                     bool zeroAllowed) const {
    const ColumnEntry& entry = entryOf(column);
    const std::string* text = cell(record, column);
    if (text == nullptr) {
        // The fallback is handed back as it stands, with no conversion, so a length must already
        // be in millimetres.
        if (fallback) {
            return *fallback;
        }
        // Without the column in the header there is no cell to point at, and columnNumber would
        // have no index to read.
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
    // A comma that separates fields cannot also mark decimals; with a semicolon between fields,
    // 12,5 can be one number.
    const bool decimalComma = record.delimiter != ',';
    const auto refused = [&](NumberProblem why) {
        const NumberSource source{fmt::format("{} \"{}\"", tr(entry.words), shownCell(*text)),
                                  decimalComma, tr(" mm")};
        std::string message = numberProblemText(why, source);
        // "DE" in a column element is a name, not a mistyped diameter.
        const bool noDigit = std::none_of(text->begin(), text->end(),
                                          [](unsigned char c) { return std::isdigit(c) != 0; });
        // The hint appears if the header says "element" itself and the cell has no digit at all.
        // Under "dia", or for a cell such as "1O", the plain message stands.
        if (why == NumberProblem::NotANumber && column == Column::Element && noDigit &&
            lowered(header_->given.at(static_cast<std::size_t>(column))) == "element") {
            message += tr("; the column element is read as the element diameter: for the "
                          "elements' names, call the column name");
        }
        return failure(problem(record.line, columnNumber(column), std::move(message)));
    };
    const auto parsed = parseNumber(*text, decimalComma);
    if (!parsed) {
        return refused(parsed.error());
    }
    const float value = isLength ? toMillimetres(*parsed, reading_.unit) : *parsed;
    // Checked after the conversion, which can overflow by itself: 1e36 fits a float, but a
    // thousand times that is past its limit of about 3.4e38.
    if (!std::isfinite(value)) {
        return refused(NumberProblem::TooLarge);
    }
    // Zero passes where the caller allows it, as for a gap, and is refused for a length, a
    // diameter or a frequency.
    if (const auto sign = refusedSign(value, zeroAllowed)) {
        return refused(*sign);
    }
    return value;
}

// The end distance from the column that places the element; `diameterMm` is absent when its
// cell has a problem of its own, which leaves the place unchecked.
Outcome<EndPlace, InputProblem> DesignParser::endDistance(const CsvRecord& record,
                                                          std::optional<float> diameterMm) {
    const Column column = *header_->place;
    // An end distance is used as it is: it needs no boom length and gives no position along the
    // boom.
    if (column == Column::End) {
        auto end = cellNumber(record, Column::End, std::nullopt, true, false);
        if (!end) {
            return failure(end.error());
        }
        return EndPlace{*end, std::nullopt};
    }
    // Zero is refused for a spacing, which would put two axes on one spot, but is read for a
    // position or a center, where it means the rear end.
    const auto along = cellNumber(record, column, std::nullopt, true, column != Column::Spacing);
    // Spacings of 50, 300 and 250 mm give axes at 50, 350 and 600 mm, the first counted from the
    // rear end. The sum has to grow before the returns below, or a row refused for its diameter
    // would shift the elements after it.
    if (column == Column::Spacing) {
        // Later rows still follow the spacings that could be read.
        spacingAxisMm_ += along ? static_cast<long double>(*along) : 0.0L;
    }
    if (!along) {
        return failure(along.error());
    }
    // The diameter's problem has been reported already, so an empty place is returned as a success
    // to avoid a second message. readNumbers still refuses the row.
    if (!diameterMm) {
        return EndPlace{};
    }
    const float alongMm = column == Column::Spacing ? static_cast<float>(spacingAxisMm_) : *along;
    return placeAlong(record, alongMm, *diameterMm);
}

// Turns a distance from the rear end into an end distance and a position, and refuses a place that
// is off the boom or leaves no end distance.
Outcome<EndPlace, InputProblem> DesignParser::placeAlong(const CsvRecord& record, float alongMm,
                                                         float diameterMm) const {
    const Column column = *header_->place;
    // Present for each column that leads here, since checkPlace refuses a header that places
    // elements by anything but end without a boom length.
    const float boomLength = *reading_.defaults.boomLengthMm;
    const std::string_view unit = tr(symbolOf(reading_.unit));
    const auto shownLength = [&](float mm) {
        return shortestText(fromMillimetres(mm, reading_.unit));
    };
    // The cell is not empty here: endDistance calls this after it has read a number from it, and
    // gives no fallback for it.
    const std::string lead =
        fmt::format("{} \"{}\"", tr(entryOf(column).words), shownCell(*cell(record, column)));
    const int at = columnNumber(column);
    // A spacing gets its own wording, because its cell may look harmless while the sum is too
    // large: a spacing of 300 mm after an axis at 1800 mm gives 2100 mm on a boom of 2000 mm.
    if (alongMm > boomLength) {
        const std::string length = shownLength(boomLength);
        return failure(problem(
            record.line, at,
            column == Column::Spacing
                ? fmt::format(fmt::runtime(tr(
                                  "{} puts the element's axis {} {} from the rear end, beyond the "
                                  "boom length {} {} (expected spacings that keep every element on "
                                  "the boom)")),
                              lead, shownLength(alongMm), unit, length, unit)
                : fmt::format(
                      fmt::runtime(
                          tr("{} lies beyond the boom length {} {} (expected a {} from 0 to {} "
                             "{})")),
                      lead, length, unit, tr(entryOf(column).words), length, unit)));
    }
    // The sum of the spacings is an axis, so a spacing is placed in the same way as a center.
    const BoomPlace place = column == Column::Position
                                ? placeByPosition(alongMm, diameterMm, boomLength)
                                : placeByCenter(alongMm, diameterMm, boomLength);
    // Zero is refused too, as is a NaN, for which the comparison is false.
    if (!(place.endDistanceMm > 0)) {
        // Start of the range named in the message. With a boom of 2000 mm and a diameter of 10 mm,
        // a position has to lie between 0 and 1990 mm, and an axis between 5 and 1995 mm.
        const float first = column == Column::Position ? 0 : diameterMm / 2;
        return failure(problem(
            record.line, at,
            fmt::format(fmt::runtime(tr(
                            "{} puts the {} {} element at or over an end of the boom, where it has "
                            "no end distance (expected {} above {} and below {} {})")),
                        lead, shownLength(diameterMm), unit,
                        column == Column::Spacing
                            ? std::string(tr("an axis"))
                            : fmt::format(fmt::runtime(tr("a {}")), tr(entryOf(column).words)),
                        shownLength(first), shownLength(boomLength - diameterMm + first), unit)));
    }
    return EndPlace{place.endDistanceMm, place.positionMm};
}

// Takes the way from the cell, else from --way, and then the gap that goes with it. The way has to
// be known first, as it decides whether a gap is needed or refused.
Outcome<Mounting, InputProblem> DesignParser::wayAndGap(const CsvRecord& record) const {
    Mounting mounting;
    if (const std::string* word = cell(record, Column::Way)) {
        const auto way = wayFromWord(*word);
        if (!way) {
            return failure(problem(
                record.line, columnNumber(Column::Way),
                fmt::format(fmt::runtime(tr("way \"{}\" is not a mounting way (expected near, "
                                            "insulated or bonded)")),
                            shownCell(*word))));
        }
        mounting.way = *way;
    } else if (reading_.defaults.way) {
        mounting.way = *reading_.defaults.way;
    } else {
        // The column exists at this point, since checkHeaderCovers refuses a header that has
        // neither it nor --way; so columnNumber has an index to read.
        return failure(
            problem(record.line, columnNumber(Column::Way),
                    tr("the way is empty and no --way gives it (expected near, insulated or "
                       "bonded)")));
    }
    if (mounting.way == kalm::Way::Near) {
        // Near the boom the gap comes from the cell, else from --gap, and may be 0; with neither,
        // the row gets a problem.
        const auto gap = cellNumber(record, Column::Gap, reading_.defaults.gapMm, true, true);
        if (!gap) {
            return failure(gap.error());
        }
        mounting.gapMm = *gap;
    } else if (const std::string* gap = cell(record, Column::Gap)) {
        // A gap typed for this element contradicts its way and is refused, while a --gap meant for
        // the whole design is passed over without a word.
        return failure(problem(
            record.line, columnNumber(Column::Gap),
            fmt::format(fmt::runtime(tr("gap \"{}\" is given for a {} element (expected an "
                                        "empty cell: only an element near the boom has a gap)")),
                        shownCell(*gap), wordOf(mounting.way))));
    }
    return mounting;
}

// Split by its cell, else by --split; the centre gap only for a split element.
Outcome<Halves, InputProblem> DesignParser::halves(const CsvRecord& record,
                                                   const std::string& name) const {
    Halves halves;
    if (const std::string* word = cell(record, Column::Split)) {
        const std::string low = lowered(*word);
        // An empty cell does not get here; it leaves the choice to --split.
        if (low != "yes" && low != "no") {
            return failure(problem(
                record.line, columnNumber(Column::Split),
                fmt::format(fmt::runtime(tr("split \"{}\" is neither yes nor no (expected yes "
                                            "for an element cut as two halves, or no)")),
                            shownCell(*word))));
        }
        halves.split = low == "yes";
    } else {
        // The name is compared as it stands, so case counts. An element without a name goes by its
        // row number, so the third row is found as "3".
        const auto& names = reading_.defaults.splitNames;
        halves.split = std::find(names.begin(), names.end(), name) != names.end();
    }
    // Refused rather than ignored, so that a forgotten "yes" in the split column comes to light.
    if (const std::string* gap = cell(record, Column::CenterGap); gap != nullptr && !halves.split) {
        return failure(problem(
            record.line, columnNumber(Column::CenterGap),
            fmt::format(fmt::runtime(tr("center gap \"{}\" is given for an element that is "
                                        "not split (expected an empty cell, or split yes)")),
                        shownCell(*gap))));
    }
    if (halves.split) {
        // An empty cell means a centre gap of 0, so a split element needs no such column.
        const auto gap = cellNumber(record, Column::CenterGap, 0.0F, true, true);
        if (!gap) {
            return failure(gap.error());
        }
        halves.centerGapMm = *gap;
    }
    return halves;
}

// Reads all the cells that make up the element and returns whether each was good. In these lines
// keep() stands to the left of "&& good": with the two swapped, the first bad cell would stop the
// others from being read and their problems would go unreported.
bool DesignParser::readNumbers(const CsvRecord& record, ElementDesign& element) {
    const DesignDefaults& d = reading_.defaults;
    kalm::Design& design = element.design;
    bool good = keep(cellNumber(record, Column::Length, std::nullopt, true, false),
                     element.freeSpaceLengthMm);
    good = keep(cellNumber(record, Column::Frequency, d.frequencyMHz, false, false),
                design.frequencyMHz) &&
           good;
    // Held apart from the rest, because the place along the boom depends on the diameter.
    const bool diameterGood =
        keep(cellNumber(record, Column::Element, d.elementDiameterMm, true, false),
             design.elementDiameterMm);
    good = keep(cellNumber(record, Column::Boom, d.boomDiameterMm, true, false),
                design.boomDiameterMm) &&
           diameterGood && good;
    EndPlace end;
    // A bad diameter goes in as absent, not as the value left in the design, so the place is not
    // judged by a wrong number.
    good = keep(endDistance(record,
                            diameterGood ? std::optional(design.elementDiameterMm) : std::nullopt),
                end) &&
           good;
    Mounting mounting;
    good = keep(wayAndGap(record), mounting) && good;
    Halves halved;
    // Looks the element up by name for --split, so readRow must set the name before it calls this.
    good = keep(halves(record, element.name), halved) && good;
    design.endDistanceMm = end.endDistanceMm;
    element.positionMm = end.positionMm;
    design.way = mounting.way;
    design.gapMm = mounting.gapMm;
    element.split = halved.split;
    element.centerGapMm = halved.centerGapMm;
    return good;
}

// Checks the number of fields before it touches a cell, names the element, reads its numbers, and
// passes it to compute if all of them were good.
void DesignParser::readRow(const CsvRecord& record) {
    // Rows that are refused count too, so an element's default name matches its place in the file.
    ++rowNumber_;
    if (record.fields.size() != header_->fieldCount) {
        // Points at the first field that is missing or surplus: with 8 columns in the header, a
        // row of 6 fields is reported at column 7 and a row of 10 at column 9.
        const std::size_t at = std::min(record.fields.size(), header_->fieldCount);
        fail(record.line, static_cast<int>(at) + 1,
             fmt::format(
                 fmt::runtime(tr("wrong number of fields: {} (expected {}, as in the header)")),
                 record.fields.size(), header_->fieldCount));
        return;
    }
    ElementDesign element;
    const std::string* name = cell(record, Column::Name);
    element.name = name != nullptr ? *name : fmt::format("{}", rowNumber_);
    if (!readNumbers(record, element)) {
        return;
    }
    // Keeps the user's own text beside the computed numbers. The position is kept if it places the
    // element, and the gap if the element is near the boom.
    element.typed = {typed(record, Column::Frequency),
                     typed(record, Column::Length),
                     typed(record, Column::Element),
                     typed(record, Column::Boom),
                     header_->place == Column::Position ? typed(record, Column::Position) : "",
                     typed(record, Column::End),
                     element.design.way == kalm::Way::Near ? typed(record, Column::Gap) : "",
                     typed(record, Column::CenterGap)};
    // Follows the same index list as the layout's otherColumns, so the cells line up with the
    // names handed over there.
    for (const std::size_t i : header_->otherIndex) {
        element.otherCells.push_back(record.fields[i]);
    }
    compute(record.line, element);
}

// A row after a problem is still computed, as its own problem is wanted, but not handed on:
// the cut list of a design with a problem is not written.
void DesignParser::compute(long line, const ElementDesign& element) {
    const auto row = computeRow(element, reading_.model);
    if (!row) {
        const kalm::Error& error = row.error();
        // A status other than InvalidInput sets the fault flag, which marks a failure of the
        // arithmetic rather than of the user's values.
        add(problem(line, 0, errorText(error), error.status != kalm::Status::InvalidInput));
    } else if (row->halfCutLengthMm && !(*row->halfCutLengthMm > 0)) {
        // The column is 0 when the header has no center gap, because columnNumber needs a column
        // that exists.
        fail(
            line, header_->of(Column::CenterGap) ? columnNumber(Column::CenterGap) : 0,
            fmt::format(fmt::runtime(tr(
                            "the center gap {} {} leaves no half of the cut length {} {} (expected "
                            "a gap below the cut length)")),
                        shortestText(fromMillimetres(element.centerGapMm, reading_.unit)),
                        tr(symbolOf(reading_.unit)),
                        shortestText(fromMillimetres(row->cutLengthMm, reading_.unit)),
                        tr(symbolOf(reading_.unit))));
    } else if (problems_.empty()) {
        // Rows before the first problem have been handed on by the time it is found, so a caller
        // must look at the returned problems before it relies on the rows it got.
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

// Runs the whole reading and returns the problems found; an empty list means that every row was
// computed and handed on.
std::vector<InputProblem> readCutList(std::FILE* in, std::string_view fileName,
                                      const DesignReading& reading,
                                      const std::function<void(const CutListRow&)>& onRow,
                                      const std::function<void(const DesignLayout&)>& onLayout) {
    DesignParser parser(fileName, reading, onRow, onLayout);
    const auto read = readCsvRecords(
        in, reading.encoding, [&parser](const CsvRecord& record) { return parser.take(record); });
    // Asked before takeProblems() empties the list that the answer depends on.
    const bool sawHeader = parser.sawHeader();
    auto problems = parser.takeProblems();
    // A failure to read joins the problems found so far, unless the parser had already stopped at
    // its limit.
    if (!read && !parser.stoppedEarly()) {
        const CsvFailure& failure = read.error();
        problems.push_back(
            {std::string(fileName), failure.line, failure.column, failure.message, false});
    } else if (!sawHeader) {
        problems.push_back({std::string(fileName), 0, 0,
                            tr("the file is empty (expected a header row naming the columns)"),
                            false});
    }
    // The note appears if a problem was left out, or if the limit was reached with part of the
    // file unread. A list that fills up exactly at the last record gets none, as nothing is
    // missing from it.
    if (parser.dropped() || (parser.stoppedEarly() && read && *read == CsvEnd::RestUnread)) {
        // A note, not a problem of its own: arithmetic faults alone keep their exit status.
        const bool faults = std::all_of(problems.begin(), problems.end(),
                                        [](const InputProblem& problem) { return problem.fault; });
        // The count in the message is taken before the note itself joins the list.
        problems.push_back(
            {std::string(fileName), 0, 0,
             fmt::format(
                 fmt::runtime(tr("too many errors ({}); the rest of the file was not read")),
                 problems.size()),
             faults});
    }
    return problems;
}

} // namespace kalm::antenna
