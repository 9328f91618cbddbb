// NEC-2 card decks: GW wires (GC tapers), GS scaling, GM moves and copies, GX reflections, EX
// sources, FR frequencies and SY symbols, whose expressions any later field may use.

#include "antenna/design_files.h"
#include "antenna/design_geometry.h"
#include "antenna/design_text.h"
#include "antenna/expression.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <span>

namespace kalm::antenna {
namespace {

// NEC's frequency for a deck without an FR card.
constexpr double defaultFrequencyMHz = 299.8;
// GM copies and GX reflections may not multiply a deck beyond this many wire pieces.
constexpr std::size_t maxPieces = 200000;
// A tapered wire is cut into its segments; more than this is no real element.
constexpr long maxTaperSegments = 10000;

// Cards a cut list has no use for.
constexpr std::array ignoredCards{"CP", "EK", "GD", "GN", "KH", "LD", "NE", "NH", "NT",
                                  "NX", "PL", "PQ", "PT", "RP", "TL", "WG", "XQ", "GE"};

// Geometry that is no straight wire.
struct Unsupported {
    std::string_view card;
    std::string_view what;
};
// These cards carry geometry, so card() refuses the deck by name instead of skipping them as it
// does the ignored ones, which would leave elements out of the design unnoticed.
constexpr std::array unsupportedCards{
    Unsupported{"GA", "a wire arc"},
    Unsupported{"GH", "a helix"},
    Unsupported{"GF", "a numerical Green's function file"},
    Unsupported{"GR", "a cylindrical copy"},
    Unsupported{"SP", "a surface patch"},
    Unsupported{"SM", "surface patches"},
    Unsupported{"SC", "a surface patch"},
};

// One entry per wire of the deck, copies included, kept beside the pieces because a tapered wire
// has many pieces but is still one wire with one segment count. Entries stand in the order of
// their pieces, so a wire's range ends where the next one starts, and the last one ends with
// pieces_.
struct Wire {
    int tag = 0;
    long segments = 0;
    std::size_t firstPiece = 0; // its pieces run to the next wire's first
};

// A card's fields as numbers: the whole ones first, then the others.
struct CardValues {
    // leading() writes both arrays through at(), so a card read by it may have at most three whole
    // fields (EX uses all three) and nine others.
    std::array<long, 3> whole{};
    std::array<long double, 9> real{};
};

// An EX card put aside until the deck has been read. Line and column are kept because a wrong tag
// or segment is found out only then, when the reader has long passed the card.
struct Source {
    int tag = 0;
    long segment = 0;
    long line = 0;
    int column = 0;
};

// Reads one deck in a single pass and then resolves what needs the finished structure. read() cuts
// each line into card name and rest, card() hands the fields to the method for that name, and the
// geometry cards append to or change pieces_, tags_ and wires_ in deck order, so each acts on the
// wires before it. Sources wait in sources_ until markSources(), after which elementsFromWires()
// turns the pieces into the design. Nothing is reset between calls, so a reader serves one deck.
class NecReader {
public:
    NecReader(const std::string& fileName) : fileName_(fileName) {}

    Outcome<ImportedDesign, InputProblem> read(std::string_view text);

private:
    // A reference, not a copy: the string must outlive the reader.
    const std::string& fileName_;
    Symbols symbols_;
    std::vector<WirePiece> pieces_;
    // Runs parallel to pieces_: whatever adds or removes a piece must do the same here, or
    // markSources() drives the wrong wires.
    std::vector<int> tags_; // of each piece
    std::vector<Wire> wires_;
    std::vector<Source> sources_;
    // While this is set, the last entries of pieces_, tags_ and wires_ belong to the waiting wire,
    // since card() lets no card but GC through. taper() relies on that and works on back().
    std::optional<std::size_t> taperPending; // a GW with radius 0 waits for its GC
    long taperLine_ = 0;
    // Collects just the title, frequency, sweep flag and notes while cards are read; read() copies
    // them into the design that elementsFromWires() builds.
    ImportedDesign design_;
    bool haveFrequency_ = false;
    long line_ = 0;

    using Problem = Failure<InputProblem>;
    // Takes the line from line_, so code that reports on an earlier card has to set line_ back
    // first. Column 0 is passed where the complaint concerns the card as a whole and no single
    // field can be pointed at.
    Problem problem(int column, std::string message) const {
        return failure(InputProblem{fileName_, line_, column, std::move(message), false});
    }

    Outcome<void, InputProblem> card(std::string_view name, std::string_view rest, int column);
    Outcome<long double, InputProblem> value(const std::vector<TextField>& fields,
                                             std::size_t index, std::string_view card,
                                             std::string_view field);
    Outcome<long, InputProblem> integer(const std::vector<TextField>& fields, std::size_t index,
                                        std::string_view card, std::string_view field);
    Outcome<CardValues, InputProblem> leading(const std::vector<TextField>& fields,
                                              std::string_view card,
                                              std::span<const std::string_view> names,
                                              std::size_t whole, std::size_t first = 0);
    Outcome<void, InputProblem> wire(const std::vector<TextField>& fields);
    Outcome<void, InputProblem> taper(const std::vector<TextField>& fields);
    Outcome<void, InputProblem> scale(const std::vector<TextField>& fields);
    Outcome<void, InputProblem> move(const std::vector<TextField>& fields);
    Outcome<void, InputProblem> reflect(const std::vector<TextField>& fields);
    Outcome<void, InputProblem> source(const std::vector<TextField>& fields);
    Outcome<void, InputProblem> frequency(const std::vector<TextField>& fields);
    Outcome<void, InputProblem> symbols(std::string_view rest, int column);
    Outcome<void, InputProblem> markSources();
    // Numbers the piece after the newest wire, counting from 1, so the wire must be in wires_
    // before its pieces are added. Whatever number the caller left in piece.wire is overwritten.
    void addPiece(WirePiece piece, int tag) {
        piece.wire = static_cast<int>(wires_.size());
        pieces_.push_back(piece);
        tags_.push_back(tag);
    }
};

// Reads one field as a number. A missing field is an error here, so callers may use fields[index]
// for their own messages once this has succeeded.
Outcome<long double, InputProblem> NecReader::value(const std::vector<TextField>& fields,
                                                    std::size_t index, std::string_view card,
                                                    std::string_view field) {
    if (index >= fields.size()) {
        return problem(0, fmt::format("the {} card ends before its field {} (field {})", card,
                                      field, index + 1));
    }
    const TextField& text = fields[index];
    // Plain numbers are tried first; what is not one goes to the expression evaluator with the
    // symbols defined so far, so an SY card has to stand before the fields that use it.
    if (const auto number = plainNumber(text.text)) {
        return *number;
    }
    const auto evaluated = evaluate(text.text, symbols_);
    if (!evaluated) {
        // The evaluator's offset counts within the field, so adding the field's column points at
        // the faulty spot in the line.
        return problem(text.column + evaluated.error().offset,
                       fmt::format("{} field {} \"{}\": {}", card, field, text.text,
                                   evaluated.error().message));
    }
    return *evaluated;
}

Outcome<long, InputProblem> NecReader::integer(const std::vector<TextField>& fields,
                                               std::size_t index, std::string_view card,
                                               std::string_view field) {
    const auto number = value(fields, index, card, field);
    if (!number) {
        return failure(number.error());
    }
    const long double rounded = std::round(*number);
    // The tolerance accepts a whole number that an expression missed by a rounding error, such as
    // 2.9999999 for 3, but refuses 2.5. The limit of 1e9 keeps the result within a 32-bit long,
    // and tags within the int they are later cast to.
    if (std::fabs(*number - rounded) > 1e-6L || std::fabs(rounded) > 1e9L) {
        return problem(fields[index].column, fmt::format("{} field {} \"{}\" is not a whole number",
                                                         card, field, fields[index].text));
    }
    return static_cast<long>(rounded);
}

// Reads names.size() consecutive fields starting at index first: the leading ones, as many as
// whole says, through integer(), the rest through value(). The others are stored from 0 again, so
// for GW, with two whole fields, X1 is real[0] and RAD, field index 8, is real[6]. It stops at the
// first bad field.
Outcome<CardValues, InputProblem> NecReader::leading(const std::vector<TextField>& fields,
                                                     std::string_view card,
                                                     std::span<const std::string_view> names,
                                                     std::size_t whole, std::size_t first) {
    CardValues values;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i < whole) {
            const auto number = integer(fields, first + i, card, names[i]);
            if (!number) {
                return failure(number.error());
            }
            values.whole.at(i) = *number;
        } else {
            const auto number = value(fields, first + i, card, names[i]);
            if (!number) {
                return failure(number.error());
            }
            values.real.at(i - whole) = *number;
        }
    }
    return values;
}

// GW ITG NS X1 Y1 Z1 X2 Y2 Z2 RAD
Outcome<void, InputProblem> NecReader::wire(const std::vector<TextField>& fields) {
    static constexpr std::array<std::string_view, 9> names{"ITG", "NS", "X1", "Y1", "Z1",
                                                           "X2",  "Y2", "Z2", "RAD"};
    const auto values = leading(fields, "GW", names, 2);
    if (!values) {
        return failure(values.error());
    }
    const long* tag = &values->whole[0];
    const long* segments = &values->whole[1];
    const auto& numbers = values->real;
    // The count must be at least 1: taper() divides by it, and markSources() steps through the
    // structure by it.
    if (*segments < 1) {
        return problem(fields[1].column, fmt::format("GW field NS \"{}\" is no segment count "
                                                     "(expected 1 or more)",
                                                     fields[1].text));
    }
    if (numbers[6] < 0) {
        return problem(fields[8].column,
                       fmt::format("GW field RAD \"{}\" is negative", fields[8].text));
    }
    // Checked before the push, so pieces_ never exceeds maxPieces here. move() depends on that
    // when it subtracts the size from the limit.
    if (pieces_.size() >= maxPieces) {
        return problem(0, fmt::format("the deck has more than {} wires", maxPieces));
    }
    // The wire goes in before its piece: firstPiece must be the index the piece is about to get,
    // and addPiece() takes the wire number from the size of wires_. The 0 given as the piece's
    // wire is just a placeholder.
    wires_.push_back({static_cast<int>(*tag), *segments, pieces_.size()});
    addPiece({0,
              line_,
              {numbers[0], numbers[1], numbers[2]},
              {numbers[3], numbers[4], numbers[5]},
              numbers[6],
              false},
             static_cast<int>(*tag));
    // Radius 0 is the deck's sign that the radii come from a GC card. The line is remembered so
    // that a missing GC is reported at the GW card.
    if (numbers[6] == 0) {
        taperPending = pieces_.size() - 1;
        taperLine_ = line_;
    }
    return {};
}

// GC 0 0 RDEL RAD1 RAD2: the segments of the wire before, each longer by RDEL than the one
// before it, their radii from RAD1 to RAD2 in the same way.
Outcome<void, InputProblem> NecReader::taper(const std::vector<TextField>& fields) {
    if (!taperPending) {
        return problem(0, "a GC card must follow a GW card whose radius is 0");
    }
    static constexpr std::array<std::string_view, 3> names{"RDEL", "RAD1", "RAD2"};
    // Reading starts at index 2, as the two leading fields of GC are not used. With no whole
    // fields, RDEL, RAD1 and RAD2 land in real[0] to real[2].
    const auto values = leading(fields, "GC", names, 0, 2);
    if (!values) {
        return failure(values.error());
    }
    const auto& numbers = values->real;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Written as a negated comparison so that a NaN from an expression is refused too. The
        // ratio of radii below needs both of them above 0.
        if (!(numbers.at(i) > 0)) {
            return problem(fields[i + 2].column, fmt::format("GC field {} \"{}\" is not positive",
                                                             names.at(i), fields[i + 2].text));
        }
    }
    const long segments = wires_.back().segments;
    if (segments > maxTaperSegments ||
        pieces_.size() + static_cast<std::size_t>(segments) > maxPieces) {
        return problem(0, fmt::format("the tapered wire has {} segments, more than {}", segments,
                                      maxTaperSegments));
    }
    // The single piece from the GW card is taken out, with its tag, and replaced by one piece per
    // segment. The entry in wires_ stays as it is: its firstPiece is now the index of the first
    // segment.
    const WirePiece whole = pieces_.back();
    const int tag = tags_.back();
    pieces_.pop_back();
    tags_.pop_back();
    const long double ratio = numbers[0];
    // The lengths form a geometric series that must add up to 1, the whole wire. For RDEL 2 and 3
    // segments the first is (1 - 2) / (1 - 8) = 1/7, followed by 2/7 and 4/7. At RDEL 1 the
    // formula would be 0/0, so equal parts are taken.
    const long double first = ratio == 1 ? 1.0L / static_cast<long double>(segments)
                                         : (1 - ratio) / (1 - std::pow(ratio, segments));
    // From the first radius to the last there are segments - 1 steps, so the factor is that root
    // of RAD2 / RAD1: from 1 to 4 over 3 segments it is 2, giving 1, 2 and 4. A single segment has
    // no step and would divide by 0; it gets RAD1.
    const long double radiusRatio =
        segments == 1 ? 1 : std::pow(numbers[2] / numbers[1], 1.0L / (segments - 1));
    long double at = 0;
    long double part = first;
    long double radius = numbers[1];
    const Point span{whole.b.x - whole.a.x, whole.b.y - whole.a.y, whole.b.z - whole.a.z};
    const auto pointAt = [&](long double f) {
        return Point{whole.a.x + f * span.x, whole.a.y + f * span.y, whole.a.z + f * span.z};
    };
    for (long k = 0; k < segments; ++k) {
        // The last piece ends at exactly 1, so rounding errors in the summed lengths cannot leave
        // the wire short of its far end.
        const long double next = k + 1 == segments ? 1 : at + part;
        // Copying the old piece keeps its wire number and line, so the segments still count as one
        // wire. That is why they are pushed directly and not through addPiece().
        WirePiece piece = whole;
        piece.a = pointAt(at);
        piece.b = pointAt(next);
        piece.radius = radius;
        pieces_.push_back(piece);
        tags_.push_back(tag);
        at = next;
        part *= ratio;
        radius *= radiusRatio;
    }
    taperPending.reset();
    return {};
}

// GS 0 0 F
Outcome<void, InputProblem> NecReader::scale(const std::vector<TextField>& fields) {
    const auto factor = value(fields, 2, "GS", "F");
    if (!factor) {
        return failure(factor.error());
    }
    if (!(*factor > 0)) {
        return problem(fields[2].column,
                       fmt::format("GS field F \"{}\" is not a positive scale", fields[2].text));
    }
    for (WirePiece& piece : pieces_) {
        for (Point* p : {&piece.a, &piece.b}) {
            *p = {p->x * *factor, p->y * *factor, p->z * *factor};
        }
        piece.radius *= *factor;
    }
    return {};
}

// Rotates a point about the origin and then shifts it, so the shift is along the fixed axes and is
// not itself rotated.
struct Motion {
    std::array<std::array<long double, 3>, 3> rotation{};
    Point shift;

    Point operator()(const Point& p) const {
        const auto& r = rotation;
        return {r[0][0] * p.x + r[0][1] * p.y + r[0][2] * p.z + shift.x,
                r[1][0] * p.x + r[1][1] * p.y + r[1][2] * p.z + shift.y,
                r[2][0] * p.x + r[2][1] * p.y + r[2][2] * p.z + shift.z};
    }
};

// About X, then Y, then Z, by angles in degrees.
Motion motionOf(long double x, long double y, long double z, Point shift) {
    constexpr long double degree = std::numbers::pi_v<long double> / 180;
    const long double cx = std::cos(x * degree);
    const long double sx = std::sin(x * degree);
    const long double cy = std::cos(y * degree);
    const long double sy = std::sin(y * degree);
    const long double cz = std::cos(z * degree);
    const long double sz = std::sin(z * degree);
    // Rz * Ry * Rx
    return {{{{cz * cy, cz * sy * sx - sz * cx, cz * sy * cx + sz * sx},
              {sz * cy, sz * sy * sx + cz * cx, sz * sy * cx - cz * sx},
              {-sy, cy * sx, cy * cx}}},
            shift};
}

// GM ITGI NRPT ROX ROY ROZ XS YS ZS ITS
Outcome<void, InputProblem> NecReader::move(const std::vector<TextField>& fields) {
    static constexpr std::array<std::string_view, 9> names{"ITGI", "NRPT", "ROX", "ROY", "ROZ",
                                                           "XS",   "YS",   "ZS",  "ITS"};
    // Just the first eight fields are required; ITS may be missing, which means the same as 0: the
    // whole structure moves.
    const auto values = leading(fields, "GM", std::span(names).first(8), 2);
    if (!values) {
        return failure(values.error());
    }
    const long* increment = &values->whole[0];
    const long* copies = &values->whole[1];
    const auto& numbers = values->real;
    long firstTag = 0;
    if (fields.size() > 8) {
        const auto its = integer(fields, 8, "GM", names[8]);
        if (!its) {
            return failure(its.error());
        }
        firstTag = *its;
    }
    if (*copies < 0) {
        return problem(fields[1].column,
                       fmt::format("GM field NRPT \"{}\" is negative", fields[1].text));
    }
    // With ITS, the part that moves starts at the first wire with that tag and runs to the end of
    // the structure, whatever tags the later wires have.
    std::size_t firstWire = 0;
    if (firstTag != 0) {
        const auto found = std::find_if(wires_.begin(), wires_.end(),
                                        [&](const Wire& w) { return w.tag == firstTag; });
        if (found == wires_.end()) {
            return problem(fields[8].column,
                           fmt::format("GM field ITS {}: no wire has that tag", firstTag));
        }
        firstWire = static_cast<std::size_t>(found - wires_.begin());
    }
    const Motion motion =
        motionOf(numbers[0], numbers[1], numbers[2], {numbers[3], numbers[4], numbers[5]});
    const std::size_t lastWire = wires_.size();
    // Equal just when there are no wires yet, as a tag that was found gives an index below the
    // size. Returning here keeps the lookup of firstPiece from reading past the end.
    if (firstWire == lastWire) {
        return {};
    }
    const std::size_t firstPiece = wires_[firstWire].firstPiece;
    const std::size_t lastPiece = pieces_.size();
    // No copies means that the wires themselves move. Their pieces take this card's line, so later
    // messages about them point at the GM card.
    if (*copies == 0) {
        for (std::size_t i = firstPiece; i < lastPiece; ++i) {
            pieces_[i].a = motion(pieces_[i].a);
            pieces_[i].b = motion(pieces_[i].b);
            pieces_[i].line = line_;
        }
        return {};
    }
    // Multiplied as long double because the product of two large counts could overflow an integer.
    // The subtraction cannot wrap, since the cards that add pieces keep to maxPieces.
    if (static_cast<long double>(lastPiece - firstPiece) * static_cast<long double>(*copies) >
        static_cast<long double>(maxPieces - pieces_.size())) {
        return problem(fields[1].column, fmt::format("GM makes more than {} wires", maxPieces));
    }
    std::size_t fromWire = firstWire;
    // Each copy is made from the one before it, so motion and tag increment add up: a wire with
    // tag 1 at x = 0, copied three times with increment 1 and XS 2, gives tags 2, 3 and 4 at x =
    // 2, 4 and 6.
    for (long copy = 1; copy <= *copies; ++copy) {
        const std::size_t start = pieces_.size();
        const std::size_t wiresBefore = wires_.size();
        // The bound is the size before this copy, since the loop itself appends to wires_ and
        // would otherwise go on to copy its own output.
        for (std::size_t w = fromWire; w < wiresBefore && w < fromWire + (lastWire - firstWire);
             ++w) {
            // A copy of the entry, not a reference, because the push_back below may move the
            // vector's storage.
            Wire wire = wires_[w];
            // Tag 0 means untagged and stays 0, or the increment would give such wires a tag that
            // an EX card could hit by accident.
            wire.tag = wire.tag == 0 ? 0 : wire.tag + static_cast<int>(*increment);
            // For the last wire of the source range this is start either way: through the fallback
            // if nothing has been appended yet, or else through the first new wire, whose pieces
            // begin at start.
            const std::size_t end = w + 1 < wires_.size() ? wires_[w + 1].firstPiece : start;
            wire.firstPiece = pieces_.size();
            wires_.push_back(wire);
            for (std::size_t i = wires_[w].firstPiece; i < end; ++i) {
                WirePiece piece = pieces_[i];
                piece.a = motion(piece.a);
                piece.b = motion(piece.b);
                piece.line = line_;
                addPiece(piece, wire.tag);
            }
        }
        // The wires just appended are the source of the next copy.
        fromWire = wiresBefore;
    }
    return {};
}

// GX ITGI IXYZ: the hundreds digit mirrors x, the tens y, the units z.
Outcome<void, InputProblem> NecReader::reflect(const std::vector<TextField>& fields) {
    static constexpr std::array<std::string_view, 2> names{"ITGI", "IXYZ"};
    const auto values = leading(fields, "GX", names, 2);
    if (!values) {
        return failure(values.error());
    }
    const long* increment = &values->whole[0];
    const long* planes = &values->whole[1];
    const long digits = *planes;
    // The comparison with 111 limits the hundreds digit to 0 or 1 and the two remainders do so for
    // the others; 102, for instance, passes the first test but fails on its units.
    if (digits < 0 || digits > 111 || digits % 10 > 1 || digits / 10 % 10 > 1) {
        return problem(
            fields[1].column,
            fmt::format("GX field IXYZ \"{}\" is not three digits of 0 or 1", fields[1].text));
    }
    long tagStep = *increment;
    // The planes are worked off as z, then y, then x, and each one mirrors all that exists by
    // then, earlier mirror images included. Three planes thus make eight times the wires.
    for (const int axis : {2, 1, 0}) {
        const long digit = axis == 0 ? digits / 100 : axis == 1 ? digits / 10 % 10 : digits % 10;
        if (digit == 0) {
            continue;
        }
        if (pieces_.size() * 2 > maxPieces) {
            return problem(fields[1].column, fmt::format("GX makes more than {} wires", maxPieces));
        }
        // Both counts are taken before the loop, which appends to the same vectors; they mark the
        // end of the wires to mirror and of the last one's pieces.
        const std::size_t wireCount = wires_.size();
        const std::size_t pieceCount = pieces_.size();
        for (std::size_t w = 0; w < wireCount; ++w) {
            Wire wire = wires_[w];
            wire.tag = wire.tag == 0 ? 0 : wire.tag + static_cast<int>(tagStep);
            const std::size_t end = w + 1 < wireCount ? wires_[w + 1].firstPiece : pieceCount;
            const std::size_t begin = wires_[w].firstPiece;
            wire.firstPiece = pieces_.size();
            wires_.push_back(wire);
            for (std::size_t i = begin; i < end; ++i) {
                WirePiece piece = pieces_[i];
                for (Point* p : {&piece.a, &piece.b}) {
                    long double& coordinate = axis == 0 ? p->x : axis == 1 ? p->y : p->z;
                    coordinate = -coordinate;
                }
                piece.line = line_;
                addPiece(piece, wire.tag);
            }
        }
        // Doubled because the structure now holds two sets of tags. With ITGI 1 and IXYZ 110, a
        // wire with tag 1 gets a y image with tag 2, and the x images of both are raised by 2 to
        // tags 3 and 4, so none collide.
        tagStep *= 2;
    }
    return {};
}

// EX TYPE TAG SEG ...: types 0 and 5 are voltage sources, 6 a current source; the others are
// incident waves.
Outcome<void, InputProblem> NecReader::source(const std::vector<TextField>& fields) {
    static constexpr std::array<std::string_view, 3> names{"type", "tag", "segment"};
    const auto values = leading(fields, "EX", names, 3);
    if (!values) {
        return failure(values.error());
    }
    const long* type = &values->whole[0];
    const long* tag = &values->whole[1];
    const long* segment = &values->whole[2];
    // Other types are read and checked like these but leave no source behind. The tag is not
    // looked up yet, since its wire may come from a later card.
    if (*type == 0 || *type == 5 || *type == 6) {
        sources_.push_back({static_cast<int>(*tag), *segment, line_, fields[1].column});
    }
    return {};
}

// FR IFRQ NFRQ 0 0 FMHZ DELFRQ
Outcome<void, InputProblem> NecReader::frequency(const std::vector<TextField>& fields) {
    const auto steps = integer(fields, 1, "FR", "NFRQ");
    if (!steps) {
        return failure(steps.error());
    }
    const auto megahertz = value(fields, 4, "FR", "FMHZ");
    if (!megahertz) {
        return failure(megahertz.error());
    }
    // The negated test refuses NaN as well as 0 and negative values; the upper limit keeps the
    // cast to float in range.
    if (!(*megahertz > 0) || *megahertz > 1e9L) {
        return problem(fields[4].column,
                       fmt::format("FR field FMHZ \"{}\" is no frequency in MHz", fields[4].text));
    }
    design_.frequencyMHz = static_cast<float>(*megahertz);
    design_.sweep = *steps > 1;
    haveFrequency_ = true;
    if (design_.sweep) {
        design_.notes.push_back(fmt::format("the FR card on line {} is a sweep of {} frequencies "
                                            "from {} MHz, none of them the design's",
                                            line_, *steps, design_.frequencyMHz));
    }
    return {};
}

// SY NAME=EXPR, NAME=EXPR
Outcome<void, InputProblem> NecReader::symbols(std::string_view rest, int column) {
    for (const TextField& definition : splitFields(rest, ",", column)) {
        const auto equals = definition.text.find('=');
        const std::string key = equals == std::string_view::npos
                                    ? std::string()
                                    : symbolKey(trimmed(definition.text.substr(0, equals)));
        // Covers both a missing equals sign and a name that symbolKey() turns into nothing. It
        // must come before the substr below, where npos + 1 would wrap to 0 and take the whole
        // text as the expression.
        if (key.empty()) {
            return problem(definition.column,
                           fmt::format("SY \"{}\" is no definition (expected NAME=expression)",
                                       definition.text));
        }
        const std::string_view expression = definition.text.substr(equals + 1);
        const auto evaluated = evaluate(expression, symbols_);
        if (!evaluated) {
            return problem(definition.column + static_cast<int>(equals) + 1 +
                               evaluated.error().offset,
                           fmt::format("SY {}: {}", key, evaluated.error().message));
        }
        symbols_[key] = *evaluated;
    }
    return {};
}

Outcome<void, InputProblem> NecReader::card(std::string_view name, std::string_view rest,
                                            int column) {
    // Refuses whatever card comes between a GW with radius 0 and its GC, SY included. Comment
    // cards may stand there, because read() handles them without calling this method.
    if (taperPending && name != "GC") {
        line_ = taperLine_;
        return problem(0, "the GW card's radius is 0, so a GC card with the taper must follow it");
    }
    // SY gets the raw text, as it is split at commas alone; the blanks that separate the fields of
    // other cards may stand inside its definitions.
    if (name == "SY") {
        return symbols(rest, column);
    }
    // Tab-separated decks may hold blanks inside an expression.
    const std::string_view separators =
        rest.find('\t') != std::string_view::npos ? std::string_view("\t,") : " \t,";
    const std::vector<TextField> fields = splitFields(rest, separators, column);
    struct Reading {
        std::string_view card;
        Outcome<void, InputProblem> (NecReader::*read)(const std::vector<TextField>&);
    };
    // The methods share one signature so that they can be called through this table; a new
    // geometry card needs an entry here and a method of that form.
    static constexpr std::array readings{
        Reading{"GW", &NecReader::wire},     Reading{"GC", &NecReader::taper},
        Reading{"GS", &NecReader::scale},    Reading{"GM", &NecReader::move},
        Reading{"GX", &NecReader::reflect},  Reading{"EX", &NecReader::source},
        Reading{"FR", &NecReader::frequency}};
    for (const Reading& reading : readings) {
        if (name == reading.card) {
            return (this->*reading.read)(fields);
        }
    }
    for (const Unsupported& card : unsupportedCards) {
        if (name == card.card) {
            return problem(1, fmt::format("the {} card ({}) is not supported: a Yagi's elements "
                                          "are straight wires (GW)",
                                          name, card.what));
        }
    }
    if (std::find(ignoredCards.begin(), ignoredCards.end(), name) != ignoredCards.end()) {
        return {};
    }
    return problem(1, fmt::format("unknown card \"{}\" (expected a NEC card such as GW, GS, GM, "
                                  "GX, GC, GE, EX, FR, SY, CM or EN)",
                                  name));
}

// Runs after the last card, so that sources also find wires made by GM or GX cards standing after
// the EX card. It must come before elementsFromWires(), which receives the pieces with their
// driven flags.
Outcome<void, InputProblem> NecReader::markSources() {
    for (const Source& source : sources_) {
        // Set back to the EX card so that problem() reports its line and not the last one read.
        line_ = source.line;
        if (source.tag == 0) {
            // The segment counts through the whole structure.
            long segment = source.segment;
            std::size_t w = 0;
            // Takes off the segments of whole wires until the rest falls within one: with wires of
            // 11 and 9 segments, segment 15 is the second wire's fourth. Running out of wires, or
            // a number below 1, is refused below.
            while (w < wires_.size() && segment > wires_[w].segments) {
                segment -= wires_[w].segments;
                ++w;
            }
            if (w == wires_.size() || segment < 1) {
                return problem(source.column, fmt::format("EX names segment {}, which the "
                                                          "structure does not have",
                                                          source.segment));
            }
            const std::size_t end =
                w + 1 < wires_.size() ? wires_[w + 1].firstPiece : pieces_.size();
            // All pieces of the wire are marked, so a tapered wire is driven as one element.
            for (std::size_t i = wires_[w].firstPiece; i < end; ++i) {
                pieces_[i].driven = true;
            }
            continue;
        }
        bool found = false;
        for (std::size_t i = 0; i < pieces_.size(); ++i) {
            if (tags_[i] == source.tag) {
                pieces_[i].driven = true;
                found = true;
            }
        }
        if (!found) {
            return problem(source.column,
                           fmt::format("EX names tag {}, which no wire has", source.tag));
        }
    }
    return {};
}

Outcome<ImportedDesign, InputProblem> NecReader::read(std::string_view text) {
    auto lines = splitLines(text, fileName_);
    if (!lines) {
        return failure(lines.error());
    }
    for (const TextLine& line : *lines) {
        line_ = line.number;
        std::string_view content = line.text;
        const auto start = content.find_first_not_of(" \t");
        if (start == std::string_view::npos) {
            continue;
        }
        content.remove_prefix(start);
        // A card name takes two characters, so a line with a single one is refused before it is
        // cut.
        if (content.size() < 2) {
            return problem(
                static_cast<int>(start) + 1,
                fmt::format("\"{}\" is no card (expected a two-letter card name)", content));
        }
        std::string name(content.substr(0, 2));
        for (char& c : name) {
            c = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
        }
        if (name == "CM" || name == "CE") {
            // The first comment card with text gives the title; blank ones before it are passed
            // over. This comes before comments are cut off below, so an apostrophe in a title
            // survives.
            if (design_.title.empty()) {
                design_.title = std::string(trimmed(content.substr(2)));
            }
            continue;
        }
        if (name == "EN") {
            break;
        }
        std::string_view rest = content.substr(2);
        const auto comment = rest.find_first_of("'!");
        if (comment != std::string_view::npos) {
            rest = rest.substr(0, comment);
        }
        // The column of the text after the name, counted from 1: start is counted from 0 and the
        // name takes two characters, so a card at the line's beginning has its rest at column 3.
        const auto done = card(name, rest, static_cast<int>(start) + 3);
        if (!done) {
            return failure(done.error());
        }
    }
    // card() notices a missing GC when the next card arrives; this catches a deck that ends, by EN
    // or by running out of lines, right after the GW card.
    if (taperPending) {
        line_ = taperLine_;
        return problem(0, "the GW card's radius is 0, so a GC card with the taper must follow it");
    }
    const auto marked = markSources();
    if (!marked) {
        return failure(marked.error());
    }
    auto design = elementsFromWires(pieces_, fileName_);
    if (!design) {
        return design;
    }
    design->title = design_.title;
    design->sweep = design_.sweep;
    design->frequencyMHz = design_.frequencyMHz;
    if (!haveFrequency_) {
        design->frequencyMHz = static_cast<float>(defaultFrequencyMHz);
        design->frequencyDefaulted = true;
    }
    // Notes from the cards go before those that elementsFromWires() has added.
    design->notes.insert(design->notes.begin(), design_.notes.begin(), design_.notes.end());
    return design;
}

} // namespace

Outcome<ImportedDesign, InputProblem> readNecDeck(std::string_view text,
                                                  const std::string& fileName) {
    return NecReader(fileName).read(text);
}

} // namespace kalm::antenna
