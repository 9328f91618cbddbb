// MMANA-style .maa files, in the current layout (headings before the counts) and the older one
// (the counts on one line). Sections are found by their place and the shape of their lines,
// never by the headings' words, which the Russian edition writes in Cyrillic.

#include "antenna/design_files.h"
#include "antenna/design_geometry.h"
#include "antenna/design_text.h"
#include "antenna/text_encoding.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace kalm::antenna {
namespace {

// isNumberLine and numbers both split at these characters, so a line that passes the one's test
// yields the same fields in the other.
constexpr std::string_view separators = ", \t";
// A wire row or taper row count beyond this is no antenna's.
constexpr long maxRows = 200000;
// A taper length this long reaches the tip.
constexpr long double toTheTip = 99999;

// One taper row: lengths and radii in metres.
struct Taper {
    int type = 0; // 0 and 2: symmetric about the wire's middle; 1 and 3: from its start
    // Never empty once stored: taperRows asks for at least four numbers, id and type and one pair,
    // so pieces() may take the front without a test.
    std::vector<std::pair<long double, long double>> steps; // length, radius
};

// A wire as its row gives it, before tapers are applied; the line number stays with it because
// pieces() can report a missing taper long after the row was read.
struct WireRow {
    Point a;
    Point b;
    long double radius = 0; // negative: the taper row of that id
    long line = 0;
};

// Reads one file from top to bottom. The cursor at_ only moves forward, so the sections must be
// taken in file order: wires, sources, loads, tapers. Each step fills members that later ones rely
// on, and pieces() joins them at the end. A reader serves for one file, since nothing resets these
// members.
class MaaReader {
public:
    explicit MaaReader(const std::string& fileName) : fileName_(fileName) {}

    Outcome<ImportedDesign, InputProblem> read(std::string_view bytes);

private:
    // Held by reference: the caller's string must outlive the reader.
    const std::string& fileName_;
    // next() hands out pointers into this vector, and read() keeps the title's until the end, so
    // it must not change once filled.
    std::vector<TextLine> lines_;
    // Index of the first line not yet taken; next() leaves it just past the line it returned.
    std::size_t at_ = 0;
    std::vector<WireRow> wires_;
    // Parallel to wires_: wireRows sizes it, sourceRows sets the flags, pieces() copies them to
    // each piece of the wire.
    std::vector<bool> driven_;
    // Keyed by the negative id as written, which is what a wire's radius field holds; a later row
    // with the same id replaces the earlier one.
    std::map<long, Taper> tapers_;

    Failure<InputProblem> problem(long line, int column, std::string message) const {
        return failure(InputProblem{fileName_, line, column, std::move(message), false});
    }
    // Where a file that ends too early is reported; 0 if it has no lines at all.
    long lastLine() const { return lines_.empty() ? 0 : lines_.back().number; }

    // The next line with something on it, if any.
    const TextLine* next() {
        while (at_ < lines_.size()) {
            const TextLine& line = lines_[at_++];
            if (!trimmed(line.text).empty()) {
                return &line;
            }
        }
        return nullptr;
    }
    Outcome<std::vector<long double>, InputProblem>
    numbers(const TextLine& line, std::string_view what, std::size_t least);
    Outcome<long, InputProblem> count(const TextLine* line, std::string_view what);
    Outcome<void, InputProblem> wireRows(long count);
    Outcome<void, InputProblem> sourceRows(long count);
    Outcome<void, InputProblem> skipRows(long count, std::string_view what);
    Outcome<void, InputProblem> taperRows();
    Outcome<std::vector<WirePiece>, InputProblem> pieces() const;
};

// True only if there is at least one field and all are numbers. This tells a count line from a
// heading, and a taper row from whatever follows the table.
bool isNumberLine(const TextLine& line) {
    const auto fields = splitFields(line.text, separators);
    return !fields.empty() && std::all_of(fields.begin(), fields.end(), [](const TextField& f) {
        return plainNumber(f.text).has_value();
    });
}

Outcome<std::vector<long double>, InputProblem>
MaaReader::numbers(const TextLine& line, std::string_view what, std::size_t least) {
    std::vector<long double> values;
    const auto fields = splitFields(line.text, separators);
    // All fields are converted, also those beyond `least`, so a stray word at the end of a row is
    // an error and not ignored.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const auto value = plainNumber(fields[i].text);
        if (!value) {
            return problem(
                line.number, fields[i].column,
                fmt::format("{} field {} \"{}\" is not a number", what, i + 1, fields[i].text));
        }
        values.push_back(*value);
    }
    if (values.size() < least) {
        return problem(
            line.number, 0,
            fmt::format("the {} has {} fields, expected at least {}", what, values.size(), least));
    }
    return values;
}

// Takes the next() result as it is, null at the end of the file, so that callers need no test of
// their own. Only the first number counts, but the others on the line must still be numbers.
Outcome<long, InputProblem> MaaReader::count(const TextLine* line, std::string_view what) {
    if (line == nullptr) {
        return problem(lastLine(), 0, fmt::format("the file ends before the {} count", what));
    }
    auto values = numbers(*line, fmt::format("{} count", what), 1);
    if (!values) {
        return failure(values.error());
    }
    const long double value = values->front();
    // Checked before the cast, which would otherwise cut 2.5 to 2; the upper limit also bounds the
    // loops that run on the count.
    if (value != std::floor(value) || value < 0 || value > maxRows) {
        return problem(line->number, 1,
                       fmt::format("the {} count \"{}\" is not a whole number from 0 to {}", what,
                                   splitFields(line->text, separators).front().text, maxRows));
    }
    return static_cast<long>(value);
}

// x1, y1, z1, x2, y2, z2, R, SEG
Outcome<void, InputProblem> MaaReader::wireRows(long count) {
    for (long i = 0; i < count; ++i) {
        const TextLine* line = next();
        if (line == nullptr) {
            return problem(lastLine(), 0,
                           fmt::format("the file ends after {} of its {} wires", i, count));
        }
        // Seven fields suffice: the eighth, SEG, may be missing and is not used.
        const auto values = numbers(*line, "wire row", 7);
        if (!values) {
            return failure(values.error());
        }
        const auto& v = *values;
        // Zero must be refused here, because pieces() decides by sign alone: above zero a radius,
        // otherwise a taper id.
        if (v[6] == 0) {
            return problem(line->number, 0, "the wire row's radius (field 7) is 0");
        }
        wires_.push_back({{v[0], v[1], v[2]}, {v[3], v[4], v[5]}, v[6], line->number});
    }
    // Has to come before sourceRows, which writes to driven_ by index.
    driven_.assign(wires_.size(), false);
    return {};
}

// w<wire><b|c|e>[offset], phase, volts
Outcome<void, InputProblem> MaaReader::sourceRows(long count) {
    for (long i = 0; i < count; ++i) {
        const TextLine* line = next();
        if (line == nullptr) {
            return problem(lastLine(), 0,
                           fmt::format("the file ends after {} of its {} sources", i, count));
        }
        const auto fields = splitFields(line->text, separators);
        const std::string_view place = fields.empty() ? std::string_view() : fields[0].text;
        // Counts the characters of "w" and the digits after it. For "w12c5" it ends at 3:
        // substr(1, 2) is the wire "12" and place[3] is the "c". The offset after the letter is
        // not looked at.
        std::size_t digits = 1;
        while (digits < place.size() && place[digits] >= '0' && place[digits] <= '9') {
            ++digits;
        }
        const auto wire = place.size() > 1 && (place[0] == 'w' || place[0] == 'W')
                              ? plainNumber(place.substr(1, digits - 1))
                              : std::nullopt;
        // The range test keeps the index into driven_ valid, and the length test comes before
        // place[digits] is read, for a place that ends after its digits, such as "w12".
        if (!wire || *wire < 1 || *wire > static_cast<long double>(wires_.size()) ||
            digits >= place.size() ||
            std::string_view("bceBCE").find(place[digits]) == std::string_view::npos) {
            return problem(line->number, fields.empty() ? 0 : fields[0].column,
                           fmt::format("the source's place \"{}\" is not w, a wire number from 1 "
                                       "to {} and b, c or e",
                                       place, wires_.size()));
        }
        // Wires are numbered from 1, the vector from 0. Two sources on one wire set the same flag;
        // which of b, c or e was given is not kept.
        driven_[static_cast<std::size_t>(*wire) - 1] = true;
    }
    return {};
}

// Only counts the rows off: their contents are not checked, and blank lines do not count since
// next() passes over them.
Outcome<void, InputProblem> MaaReader::skipRows(long count, std::string_view what) {
    for (long i = 0; i < count; ++i) {
        if (next() == nullptr) {
            return problem(lastLine(), 0,
                           fmt::format("the file ends after {} of its {} {}", i, count, what));
        }
    }
    return {};
}

// After a $$$ heading: id (negative), type, L1, R1, L2, R2, ..., 99999.9, Rlast
Outcome<void, InputProblem> MaaReader::taperRows() {
    // Finds the heading by its first character alone. Without one, at_ ends past the last line,
    // tapers_ stays empty, and pieces() reports the wire whose row is missing.
    while (at_ < lines_.size() && trimmed(lines_[at_].text).substr(0, 1) != "$") {
        ++at_;
    }
    ++at_;
    // Looks at a line before taking it, instead of calling next(), so that the first line that is
    // not all numbers ends the table without being consumed or reported.
    while (at_ < lines_.size()) {
        const TextLine& line = lines_[at_];
        if (trimmed(line.text).empty()) {
            ++at_;
            continue;
        }
        if (!isNumberLine(line)) {
            break;
        }
        ++at_;
        const auto values = numbers(line, "taper row", 4);
        if (!values) {
            return failure(values.error());
        }
        const auto& v = *values;
        // The limit of -1e9 keeps the id within a long even where that has 32 bits. An even number
        // of fields means that each length after id and type has its radius.
        if (v[0] >= 0 || v[0] != std::floor(v[0]) || v[0] < -1e9L ||
            (v[1] != 0 && v[1] != 1 && v[1] != 2 && v[1] != 3) || v.size() % 2 != 0) {
            return problem(line.number, 0,
                           "the taper row is not id (negative), type (0 to 3), then pairs of "
                           "length and radius");
        }
        Taper taper{static_cast<int>(v[1]), {}};
        for (std::size_t i = 2; i + 1 < v.size(); i += 2) {
            // Written as !(x > 0) so that a NaN would be refused too. In the message i / 2 numbers
            // the pairs from 1: i is 2 for the first.
            if (!(v[i] > 0) || !(v[i + 1] > 0)) {
                return problem(line.number, 0,
                               fmt::format("the taper row's pair {} has a length or radius that "
                                           "is not positive",
                                           i / 2));
            }
            taper.steps.emplace_back(v[i], v[i + 1]);
        }
        tapers_[static_cast<long>(v[0])] = taper;
    }
    return {};
}

// The point at fraction f of the way from a to b: 0 gives a, 0.5 the middle, 1 gives b.
Point along(const Point& a, const Point& b, long double f) {
    return {a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), a.z + f * (b.z - a.z)};
}

// Turns each wire into pieces of constant radius: one for a plain wire, one per step for a tapered
// one. The pieces of a wire share its number, line and driven flag. Needs wires, sources and
// tapers to have been read.
Outcome<std::vector<WirePiece>, InputProblem> MaaReader::pieces() const {
    std::vector<WirePiece> pieces;
    for (std::size_t w = 0; w < wires_.size(); ++w) {
        const WireRow& row = wires_[w];
        const int number = static_cast<int>(w) + 1;
        if (row.radius > 0) {
            pieces.push_back({number, row.line, row.a, row.b, row.radius, driven_[w]});
            continue;
        }
        // A radius of -2 looks up row -2. One of -2.5 would round to -3 and might find a row, so
        // the comparison with the rounded value below refuses it.
        const auto found = tapers_.find(std::lround(row.radius));
        if (row.radius != std::round(row.radius) || found == tapers_.end()) {
            return problem(row.line, 0,
                           fmt::format("wire {}'s radius {} refers to a taper row the file does "
                                       "not have",
                                       number, static_cast<double>(row.radius)));
        }
        const Taper& taper = found->second;
        const long double length = std::sqrt((row.b.x - row.a.x) * (row.b.x - row.a.x) +
                                             (row.b.y - row.a.y) * (row.b.y - row.a.y) +
                                             (row.b.z - row.a.z) * (row.b.z - row.a.z));
        // Each step as a fraction of the wire, from `from` towards `to`.
        const auto cut = [&](long double from, long double to, std::size_t first,
                             long double firstLength) {
            // Position reached so far, as a fraction of the wire's length.
            long double at = from;
            const long double sign = to > from ? 1 : -1;
            for (std::size_t i = first; i < taper.steps.size() && at != to; ++i) {
                const long double step = i == first ? firstLength : taper.steps[i].first;
                // The last step runs to the end whatever its length, so steps that add up to less
                // than the wire leave no gap at the tip.
                const bool last = i + 1 == taper.steps.size() || step >= toTheTip;
                long double end = last ? to : at + sign * step / length;
                // A step that overshoots is cut off at the end. On 10 m, steps of 8 and 5 give 0
                // to 0.8, then 1.3 cut to 1. Setting `end` to exactly `to` is also what stops the
                // loop, so further steps are dropped.
                if ((end - to) * sign > 0) {
                    end = to;
                }
                // min and max keep each piece pointing from a to b, also when cutting runs towards
                // the wire's start.
                pieces.push_back({number, row.line, along(row.a, row.b, std::min(at, end)),
                                  along(row.a, row.b, std::max(at, end)), taper.steps[i].second,
                                  driven_[w]});
                at = end;
            }
        };
        if (taper.type == 0 || taper.type == 2) {
            // The first length spans the middle, half on either side. On a 10 m wire a first
            // length of 2 gives half = 0.1, a piece from 0.4 to 0.6; a second of 1.5, not the
            // last, then adds 0.6 to 0.75 and 0.25 to 0.4. The limit of 0.5 stops a long first
            // step at the wire's ends.
            const long double half = std::min(taper.steps.front().first / 2 / length, 0.5L);
            pieces.push_back({number, row.line, along(row.a, row.b, 0.5L - half),
                              along(row.a, row.b, 0.5L + half), taper.steps.front().second,
                              driven_[w]});
            if (taper.steps.size() > 1 && half < 0.5L) {
                cut(0.5L + half, 1, 1, taper.steps[1].first);
                cut(0.5L - half, 0, 1, taper.steps[1].first);
            }
        } else {
            // Steps from the start: on 10 m, the pairs 4, 0.02, 99999.9, 0.01 give radius 0.02 up
            // to 0.4 and 0.01 from there to 1.
            cut(0, 1, 0, taper.steps.front().first);
        }
    }
    return pieces;
}

Outcome<ImportedDesign, InputProblem> MaaReader::read(std::string_view bytes) {
    const auto text = utf8Text(bytes);
    if (!text) {
        return problem(0, 0, "the file is neither UTF-8 nor code page 1251");
    }
    auto lines = splitLines(*text, fileName_);
    if (!lines) {
        return failure(lines.error());
    }
    lines_ = std::move(*lines);
    const TextLine* title = next();
    if (title == nullptr) {
        return problem(0, 0, "the file is empty (an empty design)");
    }
    const TextLine* line = next();
    // Passes over lines made of nothing but asterisks between title and frequency.
    while (line != nullptr && trimmed(line->text).find_first_not_of('*') == std::string::npos) {
        line = next();
    }
    const auto fields =
        line == nullptr ? std::vector<TextField>() : splitFields(line->text, separators);
    // Only the first field has to be a number, so words after the frequency do no harm.
    const auto frequency = fields.empty() ? std::nullopt : plainNumber(fields.front().text);
    if (!frequency || !(*frequency > 0) || *frequency > 1e9L) {
        return problem(line == nullptr ? title->number : line->number, 0,
                       "expected the frequency in MHz after the title");
    }
    line = next();
    long wires = 0;
    long sources = 0;
    long loads = 0;
    // The line after the frequency decides the layout: two or more numbers are the older form's
    // counts, anything else is taken as the wire heading.
    const bool older =
        line != nullptr && isNumberLine(*line) && splitFields(line->text, separators).size() >= 2;
    if (older) {
        auto counts = numbers(*line, "count line", 2);
        if (!counts) {
            return failure(counts.error());
        }
        // Clamped before the cast, unlike in count(), which reports a bad value: here -3 becomes 0
        // and 300000 becomes 200000.
        wires =
            static_cast<long>(std::clamp((*counts)[0], 0.0L, static_cast<long double>(maxRows)));
        sources =
            static_cast<long>(std::clamp((*counts)[1], 0.0L, static_cast<long double>(maxRows)));
        loads = counts->size() > 2 ? static_cast<long>(std::clamp(
                                         (*counts)[2], 0.0L, static_cast<long double>(maxRows)))
                                   : 0;
    } else {
        // `line` already holds the wire heading, so the next filled line is the count.
        auto counted = count(next(), "wire");
        if (!counted) {
            return failure(counted.error());
        }
        wires = *counted;
    }
    if (wires == 0) {
        return problem(line == nullptr ? 0 : line->number, 0,
                       "the file has no wires (an empty design)");
    }
    if (const auto done = wireRows(wires); !done) {
        return failure(done.error());
    }
    if (!older) {
        next(); // the source heading
        auto counted = count(next(), "source");
        if (!counted) {
            return failure(counted.error());
        }
        sources = *counted;
    }
    if (const auto done = sourceRows(sources); !done) {
        return failure(done.error());
    }
    if (!older) {
        next(); // the load heading
        // A file may end after its sources: without a load count, loads stays 0.
        const TextLine* loadCount = next();
        if (loadCount != nullptr) {
            auto counted = count(loadCount, "load");
            if (!counted) {
                return failure(counted.error());
            }
            loads = *counted;
        }
    }
    if (const auto done = skipRows(loads, "loads"); !done) {
        return failure(done.error());
    }
    // The rest of the file is searched for tapers only if some wire refers to one.
    if (std::any_of(wires_.begin(), wires_.end(), [](const WireRow& w) { return w.radius < 0; })) {
        if (const auto done = taperRows(); !done) {
            return failure(done.error());
        }
    }
    const auto wirePieces = pieces();
    if (!wirePieces) {
        return failure(wirePieces.error());
    }
    auto design = elementsFromWires(*wirePieces, fileName_);
    // Title and frequency are known only here, not to elementsFromWires, and are added once it has
    // succeeded.
    if (design) {
        design->title = std::string(trimmed(title->text));
        design->frequencyMHz = static_cast<float>(*frequency);
    }
    return design;
}

} // namespace

Outcome<ImportedDesign, InputProblem> readMaaFile(std::string_view text,
                                                  const std::string& fileName) {
    return MaaReader(fileName).read(text);
}

} // namespace kalm::antenna
