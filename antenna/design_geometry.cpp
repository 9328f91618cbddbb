/*
 * Turns straight wires, in metres, into the elements of a Yagi, in millimetres and in boom order.
 * The work runs in steps that leave their results in the Builder for the next: the elements'
 * direction, the wires joined into chains and components, the boom axis, and at last the boom
 * wire. Positions are taken in a frame whose u runs along the elements and whose e1 and e2 span
 * the plane across them. One tolerance, a millionth of the model's largest coordinate, decides
 * what counts as touching or collinear. The first step that fails ends the build with its problem.
 */
#include "antenna/design_geometry.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>

namespace kalm::antenna {
namespace {

using Real = long double;

Point operator-(const Point& a, const Point& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Point operator+(const Point& a, const Point& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Point operator*(Real k, const Point& a) {
    return {k * a.x, k * a.y, k * a.z};
}
Real dot(const Point& a, const Point& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Point cross(const Point& a, const Point& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Real norm(const Point& a) {
    return std::sqrt(dot(a, a));
}

// A direction with its largest component positive, so that a wire and its reverse agree.
Point canonical(Point d) {
    // On equal magnitudes x goes before y and y before z, so (-0.7, 0.7, 0) and its reverse both
    // give (0.7, -0.7, 0).
    const Real largest = std::fabs(d.x) >= std::fabs(d.y) && std::fabs(d.x) >= std::fabs(d.z) ? d.x
                         : std::fabs(d.y) >= std::fabs(d.z)                                   ? d.y
                                                                                              : d.z;
    return largest < 0 ? -1.0L * d : d;
}

// Directions closer than this (in radians) are parallel.
constexpr Real parallelAngle = 1e-6L;
// More element directions than this is no Yagi, and would make the grouping slow.
constexpr std::size_t maxDirections = 64;

bool parallel(const Point& a, const Point& b) {
    // Both directions must have length 1: the norm of the cross product is then the sine of the
    // angle, which at this size equals the angle. Opposite directions count as parallel too, as
    // their sine is also 0.
    return norm(cross(a, b)) < parallelAngle;
}

InputProblem problemAt(const std::string& fileName, long line, std::string message) {
    return InputProblem{fileName, line, 0, std::move(message), false};
}

// A u-parallel piece seen along the elements' direction u.
struct LinePiece {
    // Index into the builder's pieces, which keep the radius, line and wire number.
    std::size_t piece = 0;
    Real q1 = 0; // where its line meets the plane across u
    Real q2 = 0;
    Real s = 0; // its ends along u, s < t
    Real t = 0;
};

// Collinear pieces that touch end to end, in order along u.
struct Chain {
    std::vector<LinePiece> pieces;
    Real s = 0;
    Real t = 0;
    // Taken from the chain's first piece and left as they are when others join.
    Real q1 = 0;
    Real q2 = 0;
};

struct Frame {
    Point u;  // the elements' direction
    Point e1; // with e2, the plane across u
    Point e2;
    Real tolerance = 0; // lengths below it are rounding noise
};

// Builds two unit vectors at right angles to u and to each other; u itself must have length 1.
Frame frameAlong(const Point& u, Real tolerance) {
    // The helper must not be nearly parallel to u, or the cross product would shrink towards zero
    // and the division below would blow up. A u of (1, 0, 0) takes the y axis; a u whose x is
    // below 0.9 lies at least some 25 degrees away from the x axis.
    const Point helper = std::fabs(u.x) < 0.9L ? Point{1, 0, 0} : Point{0, 1, 0};
    Point e1 = cross(u, helper);
    e1 = (1 / norm(e1)) * e1;
    return {u, e1, cross(u, e1), tolerance};
}

// One element: indices of its chains and of the pieces hung on them. The line and wire number are
// those of its earliest piece and name the element in messages.
struct Component {
    std::vector<std::size_t> chains;
    std::vector<std::size_t> attached; // pieces across u that belong to the element
    Real q1 = 0;                       // centre across u
    Real q2 = 0;
    // Half the diagonal of the box its pieces fill across u, so close to zero for one straight
    // wire. findAxis lets an element lie this much farther off the axis.
    Real halfExtent = 0; // of the element across u
    Real s = 0;          // its span along u
    Real t = 0;
    long line = 0;
    int wire = 0;
    bool driven = false;
};

// Disjoint groups of chain indices. An index points to a parent in its group, and the root points
// to itself.
class UnionFind {
public:
    explicit UnionFind(std::size_t size) : parent_(size) {
        std::iota(parent_.begin(), parent_.end(), std::size_t{0});
    }
    std::size_t root(std::size_t i) {
        while (parent_[i] != i) {
            // Pointing the index at its grandparent shortens the path for later calls and changes
            // no root.
            parent_[i] = parent_[parent_[i]];
            i = parent_[i];
        }
        return i;
    }
    // Joining two members of one group sets the root's parent to itself, which changes nothing.
    void join(std::size_t a, std::size_t b) { parent_[root(a)] = root(b); }

private:
    std::vector<std::size_t> parent_;
};

// Groups sorted values into runs whose neighbours are at most `tolerance` apart.
template <class Key>
std::vector<std::vector<LinePiece>> runsBy(std::vector<LinePiece> pieces, Key key, Real tolerance) {
    // The runs depend on this order, as the loop below compares a piece with its predecessor
    // alone.
    std::sort(pieces.begin(), pieces.end(),
              [&key](const LinePiece& a, const LinePiece& b) { return key(a) < key(b); });
    std::vector<std::vector<LinePiece>> runs;
    for (const LinePiece& piece : pieces) {
        // The gap is measured from the last piece of the run, not from its first, so a run can be
        // wider than the tolerance: with a tolerance of 1, the keys 0, 0.8 and 1.6 form one run.
        if (runs.empty() || key(piece) - key(runs.back().back()) > tolerance) {
            runs.emplace_back();
        }
        runs.back().push_back(piece);
    }
    return runs;
}

// Sorts pieces into lines, by q1 and then by q2 within each run, and walks each line in order of
// s. A piece that begins where the latest chain ends extends it, one that begins later opens a new
// chain, and one that begins earlier is refused as an overlap.
Outcome<std::vector<Chain>, InputProblem> chainsOf(const std::vector<LinePiece>& linePieces,
                                                   const std::vector<WirePiece>& pieces,
                                                   const Frame& frame,
                                                   const std::string& fileName) {
    std::vector<Chain> chains;
    const Real tolerance = frame.tolerance;
    for (auto& byQ1 : runsBy(
             linePieces, [](const LinePiece& p) { return p.q1; }, tolerance)) {
        for (auto& line : runsBy(
                 std::move(byQ1), [](const LinePiece& p) { return p.q2; }, tolerance)) {
            std::sort(line.begin(), line.end(),
                      [](const LinePiece& a, const LinePiece& b) { return a.s < b.s; });
            for (const LinePiece& piece : line) {
                // The latest chain may come from the line before, and a run may be wider than the
                // tolerance, so q1 and q2 are compared as well. On one line, a chain that ends at
                // 2 m takes a piece starting at 2 m, while a piece starting at 2.5 m opens a new
                // chain.
                if (!chains.empty() && std::fabs(piece.q1 - chains.back().q1) <= tolerance &&
                    std::fabs(piece.q2 - chains.back().q2) <= tolerance &&
                    piece.s < chains.back().t + tolerance) {
                    Chain& chain = chains.back();
                    // With the chain's end at 2 m, a piece starting at 1.5 m covers a stretch that
                    // is already taken. A shortfall within the tolerance passes as rounding.
                    if (piece.s < chain.t - tolerance) {
                        const WirePiece& wire = pieces[piece.piece];
                        return failure(problemAt(
                            fileName, wire.line,
                            fmt::format("wire {} overlaps wire {} on the same line", wire.wire,
                                        pieces[chain.pieces.back().piece].wire)));
                    }
                    chain.pieces.push_back(piece);
                    chain.t = std::max(chain.t, piece.t);
                    continue;
                }
                chains.push_back({{piece}, piece.s, piece.t, piece.q1, piece.q2});
            }
        }
    }
    return chains;
}

// A tip of a chain in the model's own coordinates, so that it can be compared with the ends of
// wires.
struct Endpoint {
    Point at;
    std::size_t chain = 0;
};

// The chains with a tip within `tolerance` of `at`.
std::vector<std::size_t> chainsTouching(const std::vector<Endpoint>& tips, const Point& at,
                                        Real tolerance) {
    std::vector<std::size_t> found;
    // The tips must be sorted by x. The search starts at the first tip whose x is within the
    // tolerance and stops at the first one past it, so the full distance is computed for that
    // slice alone.
    auto it = std::lower_bound(tips.begin(), tips.end(), at.x - tolerance,
                               [](const Endpoint& e, Real x) { return e.at.x < x; });
    for (; it != tips.end() && it->at.x <= at.x + tolerance; ++it) {
        if (norm(it->at - at) <= tolerance) {
            found.push_back(it->chain);
        }
    }
    return found;
}

// The half element from the axis crossing outwards, on its longer side, as sections of equal
// diameter (in mm).
std::vector<ElementSection> sectionsOf(const Chain& chain, const std::vector<WirePiece>& pieces,
                                       Real crossing) {
    // With the crossing at 0, a chain from -2 to 2.1 is measured on its 2.1 m side. On a tie, the
    // side towards larger u is taken.
    const bool ahead = chain.t - crossing >= crossing - chain.s;
    std::vector<ElementSection> sections;
    const auto add = [&sections](Real length, Real radius) {
        const auto lengthMm = static_cast<float>(length * 1000);
        const auto diameterMm = static_cast<float>(radius * 2000);
        // Also turns away a NaN, for which the comparison is false.
        if (!(lengthMm > 0)) {
            return;
        }
        // Diameters are compared after conversion to float millimetres. Two pieces of radius 0.005
        // m, 1 m and 0.5 m long, become one section of 1500 mm with a diameter of 10 mm.
        if (!sections.empty() && sections.back().diameterMm == diameterMm) {
            sections.back().lengthMm += lengthMm;
        } else {
            sections.push_back({lengthMm, diameterMm});
        }
    };
    if (ahead) {
        for (const LinePiece& piece : chain.pieces) {
            if (piece.t > crossing) {
                // The piece that spans the crossing counts from there on: with the crossing at 0,
                // a piece from -1 to 1 adds 1 m.
                add(piece.t - std::max(piece.s, crossing), pieces[piece.piece].radius);
            }
        }
    } else {
        // Walks the chain backwards, so that the sections still run from the axis outwards.
        for (auto it = chain.pieces.rbegin(); it != chain.pieces.rend(); ++it) {
            if (it->s < crossing) {
                add(std::min(it->t, crossing) - it->s, pieces[it->piece].radius);
            }
        }
    }
    return sections;
}

// Holds the state that the steps share. It keeps references to the pieces and the file name, which
// must outlive it, and serves one build() alone, since the steps add to directions_, components_
// and others_ without clearing them.
class Builder {
public:
    Builder(const std::vector<WirePiece>& pieces, const std::string& fileName)
        : pieces_(pieces), fileName_(fileName) {}

    Outcome<ImportedDesign, InputProblem> build();

private:
    const std::vector<WirePiece>& pieces_;
    const std::string& fileName_;
    Frame frame_;
    // One canonical unit direction for each piece, under the same index as in pieces_.
    std::vector<Point> directions_;
    std::vector<Chain> chains_;
    std::vector<Component> components_;
    std::vector<std::size_t> others_; // pieces across u that belong to no element
    Point axis2_;                     // the boom axis in the plane across u (e1, e2, 0)
    Real origin1_ = 0;                // a point of the axis in that plane
    Real origin2_ = 0;
    Real crossing_ = 0; // where the axis lies along u

    Outcome<void, InputProblem> findElementDirection();
    Outcome<void, InputProblem> joinPieces();
    Outcome<void, InputProblem> findAxis();
    Outcome<std::optional<BoomWire>, InputProblem> findBoom();
    ImportedElement elementOf(const Component& component) const;

    Real across1(const Point& p) const { return dot(p, frame_.e1); }
    Real across2(const Point& p) const { return dot(p, frame_.e2); }
    // Measured from the model's origin, not from an element, so it may be negative.
    Real alongAxis(Real q1, Real q2) const { return q1 * axis2_.x + q2 * axis2_.y; }
    Real offAxis(Real q1, Real q2) const {
        // The cross product of the offset with the unit axis gives the distance from the line.
        // With the axis (1, 0) through the origin, the point (3, 0.2) is 0.2 off.
        return std::fabs((q1 - origin1_) * axis2_.y - (q2 - origin2_) * axis2_.x);
    }
    InputProblem problem(std::size_t piece, std::string message) const {
        return problemAt(fileName_, pieces_[piece].line,
                         fmt::format("wire {} {}", pieces_[piece].wire, message));
    }
};

// Adds up the wire length in each direction and takes the direction with the largest sum as the
// elements' own. Three elements of 2 m sum to 6 m and so outweigh a boom of 5 m, though the boom
// is the longest single wire.
Outcome<void, InputProblem> Builder::findElementDirection() {
    // A floor of 1 mm keeps the tolerance above zero even when all coordinates are 0.
    Real extent = 1e-3L;
    for (const WirePiece& piece : pieces_) {
        for (const Point& p : {piece.a, piece.b}) {
            extent = std::max({extent, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
        }
    }
    // A model whose largest coordinate is 10 m gets a tolerance of 0.01 mm.
    const Real tolerance = 1e-6L * extent;
    std::vector<Point> classes;
    std::vector<Real> lengths;
    directions_.reserve(pieces_.size());
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        const Point span = pieces_[i].b - pieces_[i].a;
        const Real length = norm(span);
        // This has to come before the division by the length below.
        if (length <= tolerance) {
            return failure(problem(i, "has no length (its ends are one point)"));
        }
        const Point direction = canonical((1 / length) * span);
        directions_.push_back(direction);
        // The first wire of a class stands for its direction; later ones add their length but do
        // not shift it.
        const auto found = std::find_if(classes.begin(), classes.end(),
                                        [&](const Point& c) { return parallel(c, direction); });
        if (found != classes.end()) {
            lengths[static_cast<std::size_t>(found - classes.begin())] += length;
        } else if (classes.size() == maxDirections) {
            return failure(problem(i, "runs in yet another direction: the wires are no Yagi's "
                                      "parallel elements"));
        } else {
            classes.push_back(direction);
            lengths.push_back(length);
        }
    }
    // There is at least one length here, because build() refuses an empty design first. On equal
    // sums the direction that came first in the model wins.
    const auto longest = std::max_element(lengths.begin(), lengths.end());
    frame_ = frameAlong(classes[static_cast<std::size_t>(longest - lengths.begin())], tolerance);
    return {};
}

// Uses the frame and directions from the step before to fill chains_, components_ and others_.
// Pieces along u become chains; a short piece across u either ties two chains into one element or
// hangs on one, and the rest are left for findBoom to judge.
Outcome<void, InputProblem> Builder::joinPieces() {
    std::vector<LinePiece> linePieces;
    std::vector<std::size_t> across;
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        if (!parallel(directions_[i], frame_.u)) {
            across.push_back(i);
            continue;
        }
        const WirePiece& wire = pieces_[i];
        // A piece that counts as parallel may still lean a little, so its two ends can differ
        // across u; the middle evens this out.
        const Point middle = 0.5L * (wire.a + wire.b);
        const Real s = dot(wire.a, frame_.u);
        const Real t = dot(wire.b, frame_.u);
        linePieces.push_back({i, across1(middle), across2(middle), std::min(s, t), std::max(s, t)});
    }
    auto chains = chainsOf(linePieces, pieces_, frame_, fileName_);
    if (!chains) {
        return failure(chains.error());
    }
    chains_ = std::move(*chains);

    std::vector<Endpoint> tips;
    for (std::size_t c = 0; c < chains_.size(); ++c) {
        const Chain& chain = chains_[c];
        for (const Real along : {chain.s, chain.t}) {
            // As u, e1 and e2 are at right angles and of length 1, the three parts add up to the
            // point in model coordinates.
            tips.push_back({along * frame_.u + chain.q1 * frame_.e1 + chain.q2 * frame_.e2, c});
        }
    }
    std::sort(tips.begin(), tips.end(),
              [](const Endpoint& a, const Endpoint& b) { return a.at.x < b.at.x; });
    UnionFind groups(chains_.size());
    std::vector<std::pair<std::size_t, std::size_t>> attachedTo; // piece, chain
    // Tips are rebuilt from frame coordinates on the line of the chain's first piece, so they can
    // miss a wire's end by a little. Ten tolerances take this up.
    const Real touch = frame_.tolerance * 10;
    for (const std::size_t i : across) {
        const WirePiece& wire = pieces_[i];
        const Real length = norm(wire.b - wire.a);
        const auto atA = chainsTouching(tips, wire.a, touch);
        const auto atB = chainsTouching(tips, wire.b, touch);
        // Beside chains of 5 m, a piece that joins two tips must be shorter than 0.5 m and a bent
        // tip shorter than 1.25 m. This keeps a boom that happens to start at a tip from being
        // taken as part of an element.
        const auto shortBeside = [&](std::size_t chain, Real fraction) {
            return length < fraction * (chains_[chain].t - chains_[chain].s);
        };
        // A folded dipole's end joins two tips; a bent tip hangs on one.
        if (!atA.empty() && !atB.empty() && shortBeside(atA.front(), 0.1L) &&
            shortBeside(atB.front(), 0.1L)) {
            groups.join(atA.front(), atB.front());
            // One of the two chains is enough here, as the group is looked up by its root once all
            // joins are done.
            attachedTo.emplace_back(i, atA.front());
        } else if (atA.empty() != atB.empty() &&
                   shortBeside(atA.empty() ? atB.front() : atA.front(), 0.25L)) {
            attachedTo.emplace_back(i, atA.empty() ? atB.front() : atA.front());
        } else {
            others_.push_back(i);
        }
    }
    // The value chains_.size() marks a root that has no component yet. Components are numbered in
    // the order their first chain comes up; the root's entry is set first and the members copy it.
    std::vector<std::size_t> componentOf(chains_.size(), chains_.size());
    for (std::size_t c = 0; c < chains_.size(); ++c) {
        const std::size_t root = groups.root(c);
        if (componentOf[root] == chains_.size()) {
            componentOf[root] = components_.size();
            components_.emplace_back();
        }
        componentOf[c] = componentOf[root];
        components_[componentOf[c]].chains.push_back(c);
    }
    for (const auto& [piece, chain] : attachedTo) {
        components_[componentOf[groups.root(chain)]].attached.push_back(piece);
    }
    if (components_.size() > maxImportedElements) {
        return failure(problemAt(fileName_, 0,
                                 fmt::format("the design has {} elements, more than {}",
                                             components_.size(), maxImportedElements)));
    }
    for (Component& component : components_) {
        Real low1 = std::numeric_limits<Real>::infinity();
        Real high1 = -std::numeric_limits<Real>::infinity();
        Real low2 = std::numeric_limits<Real>::infinity();
        Real high2 = -std::numeric_limits<Real>::infinity();
        component.s = std::numeric_limits<Real>::infinity();
        component.t = -std::numeric_limits<Real>::infinity();
        component.line = pieces_[chains_[component.chains.front()].pieces.front().piece].line;
        component.wire = pieces_[chains_[component.chains.front()].pieces.front().piece].wire;
        // Widens the element's box and span by both ends of a piece, passes on the source flag,
        // and keeps the earliest line, with the lowest wire number on it, as the element's name in
        // messages.
        const auto take = [&](std::size_t piece) {
            const WirePiece& wire = pieces_[piece];
            for (const Point& p : {wire.a, wire.b}) {
                low1 = std::min(low1, across1(p));
                high1 = std::max(high1, across1(p));
                low2 = std::min(low2, across2(p));
                high2 = std::max(high2, across2(p));
                component.s = std::min(component.s, dot(p, frame_.u));
                component.t = std::max(component.t, dot(p, frame_.u));
            }
            component.driven = component.driven || wire.driven;
            if (wire.line < component.line ||
                (wire.line == component.line && wire.wire < component.wire)) {
                component.line = wire.line;
                component.wire = wire.wire;
            }
        };
        for (const std::size_t c : component.chains) {
            for (const LinePiece& piece : chains_[c].pieces) {
                take(piece.piece);
            }
        }
        for (const std::size_t piece : component.attached) {
            take(piece);
        }
        // The centre is that of the box, not a mean over the pieces. A folded dipole with wires at
        // q1 = 0 and 0.05, and one q2, has its centre at 0.025 and a half extent of 0.025.
        component.q1 = (low1 + high1) / 2;
        component.q2 = (low2 + high2) / 2;
        component.halfExtent = std::hypot(high1 - low1, high2 - low2) / 2;
    }
    return {};
}

// Fixes the axis line across u and its direction, then the place along u where it crosses the
// elements. Each element must lie on that line and reach past the crossing on both sides.
Outcome<void, InputProblem> Builder::findAxis() {
    // The two elements farthest apart give the axis: the one farthest from any element, then
    // the one farthest from that.
    const auto farthestFrom = [this](const Component& from) {
        // Starting from the element itself at distance 0 makes a lone element its own farthest,
        // which the caller recognises by the distance.
        const Component* farthest = &from;
        Real distance = 0;
        for (const Component& component : components_) {
            const Real d = std::hypot(component.q1 - from.q1, component.q2 - from.q2);
            if (d > distance) {
                distance = d;
                farthest = &component;
            }
        }
        return std::pair{farthest, distance};
    };
    // components_ has an entry, as u was taken from a wire and that wire forms a chain. With
    // elements at 0, 1 and 3 and a start at 1, the first search finds 3, and the second finds 0 at
    // a distance of 3.
    const Component& first = *farthestFrom(components_.front()).first;
    const auto [farthest, distance] = farthestFrom(first);
    origin1_ = first.q1;
    origin2_ = first.q2;
    if (distance > frame_.tolerance) {
        axis2_ = {(farthest->q1 - first.q1) / distance, (farthest->q2 - first.q2) / distance, 0};
    } else {
        // One element (or all at one place, refused below): the boom wire, if any, says which
        // way the boom runs.
        axis2_ = {1, 0, 0};
        for (const std::size_t i : others_) {
            const Point d = directions_[i];
            if (std::fabs(dot(d, frame_.u)) < parallelAngle) {
                // The direction may lean slightly out of the plane across u, so what remains in
                // the plane is scaled back to length 1.
                axis2_ = {across1(d), across2(d), 0};
                axis2_ = (1 / norm(axis2_)) * axis2_;
                break;
            }
        }
    }
    const Point axis3 = axis2_.x * frame_.e1 + axis2_.y * frame_.e2;
    // The search above may find either end first. Turning the axis to its canonical direction
    // makes the result independent of that; build() may still reverse the order later.
    if (canonical(axis3).x != axis3.x || canonical(axis3).y != axis3.y ||
        canonical(axis3).z != axis3.z) {
        axis2_ = -1.0L * axis2_;
    }
    // The tolerance times a million is the model's largest coordinate again, so the limit is a
    // thousandth of it: 5 mm for a model reaching 5 m.
    const Real offLimit = 1e-3L * (frame_.tolerance * 1e6L);
    for (const Component& component : components_) {
        const Real off = offAxis(component.q1, component.q2);
        if (off > offLimit + component.halfExtent) {
            return failure(problemAt(
                fileName_, component.line,
                fmt::format("the elements do not lie on one axis: the element of wire {} is {} mm "
                            "off the line through those of wires {} and {} (a quad, a stacked "
                            "pair or a second boom cannot be corrected as one Yagi)",
                            component.wire, static_cast<float>(off * 1000), first.wire,
                            farthest->wire)));
        }
    }
    std::vector<Real> middles;
    middles.reserve(components_.size());
    for (const Component& component : components_) {
        middles.push_back((component.s + component.t) / 2);
    }
    // The median keeps one lopsided element from shifting the crossing, as it would a mean. For an
    // even count it is the upper of the two in the middle: middles of 0 and 0.01 give 0.01.
    const auto median = middles.begin() + static_cast<long>(middles.size() / 2);
    std::nth_element(middles.begin(), median, middles.end());
    crossing_ = *median;
    // An element that ends at the crossing, or within the tolerance of it, is refused, as it would
    // have no half on one side.
    for (const Component& component : components_) {
        if (!(component.s < crossing_ - frame_.tolerance &&
              component.t > crossing_ + frame_.tolerance)) {
            return failure(problemAt(fileName_, component.line,
                                     fmt::format("wire {} does not cross the boom axis (the line "
                                                 "through the other elements' centres)",
                                                 component.wire)));
        }
    }
    return {};
}

// Accounts for each wire left in others_: one that runs along the axis becomes part of the boom,
// and another kind ends the build with a problem. An empty result is a success and means that the
// model has no boom wire.
Outcome<std::optional<BoomWire>, InputProblem> Builder::findBoom() {
    std::optional<BoomWire> boom;
    Real longest = 0;
    for (const Chain& chain : chains_) {
        longest = std::max(longest, chain.t - chain.s);
    }
    const Point axis3 = axis2_.x * frame_.e1 + axis2_.y * frame_.e2;
    for (const std::size_t i : others_) {
        const WirePiece& wire = pieces_[i];
        const Point middle = 0.5L * (wire.a + wire.b);
        const Real off = offAxis(across1(middle), across2(middle));
        const Real alongU = std::fabs(dot(middle, frame_.u) - crossing_);
        if (parallel(directions_[i], canonical(axis3))) {
            // The boom need not lie on the axis itself: with a longest element of 5 m it may run
            // up to 0.5 m away, across or along u.
            if (off > 0.1L * longest || alongU > 0.1L * longest) {
                return failure(
                    problem(i, fmt::format("runs along the boom axis but {} mm away "
                                           "from it: a second boom?",
                                           static_cast<float>(std::max(off, alongU) * 1000))));
            }
            const auto rear =
                static_cast<float>(1000 * std::min(alongAxis(across1(wire.a), across2(wire.a)),
                                                   alongAxis(across1(wire.b), across2(wire.b))));
            const auto front =
                static_cast<float>(1000 * std::max(alongAxis(across1(wire.a), across2(wire.a)),
                                                   alongAxis(across1(wire.b), across2(wire.b))));
            const auto diameter = static_cast<float>(wire.radius * 2000);
            // Several pieces make one boom, from the rearmost end to the foremost and with the
            // largest diameter. Pieces from 0 to 2000 mm of 25 mm and from 2000 to 4000 mm of 30
            // mm give 0 to 4000 mm of 30 mm, under the line of the first.
            if (!boom) {
                boom = BoomWire{rear, front, diameter, wire.line};
            } else {
                boom->rearMm = std::min(boom->rearMm, rear);
                boom->frontMm = std::max(boom->frontMm, front);
                boom->diameterMm = std::max(boom->diameterMm, diameter);
            }
            continue;
        }
        // Where the wire comes nearest the axis: it crosses the axis if it passes through it.
        const bool crosses =
            off < 1e-3L * longest + wire.radius && std::fabs(dot(directions_[i], axis3)) < 0.5L;
        // The wire is refused either way; the test above chooses the wording alone.
        return failure(problem(i, crosses ? "crosses the boom axis but is not parallel to the "
                                            "other elements"
                                          : "does not cross the boom axis"));
    }
    return boom;
}

// Turns a component into millimetres. Its length is the span along u of all its pieces, while its
// diameter comes from one chain.
ImportedElement Builder::elementOf(const Component& component) const {
    ImportedElement element;
    element.line = component.line;
    element.driven = component.driven;
    element.axisMm = static_cast<float>(1000 * alongAxis(component.q1, component.q2));
    element.lengthMm = static_cast<float>(1000 * (component.t - component.s));
    // The chain that carries the source, else the longest, gives the diameter.
    std::size_t main = component.chains.front();
    for (const std::size_t c : component.chains) {
        const Chain& chain = chains_[c];
        const bool driven =
            std::any_of(chain.pieces.begin(), chain.pieces.end(),
                        [&](const LinePiece& p) { return pieces_[p.piece].driven; });
        // A driven chain is taken even if it is shorter than the one held, and ends the search, so
        // that a longer chain after it cannot replace it.
        if (driven || chain.t - chain.s > chains_[main].t - chains_[main].s) {
            main = c;
            if (driven) {
                break;
            }
        }
    }
    element.straight = component.chains.size() == 1 && component.attached.empty();
    const Chain& chain = chains_[main];
    if (element.straight) {
        element.sections = sectionsOf(chain, pieces_, crossing_);
    } else {
        // The chosen chain need not reach the common crossing, so it is cut at its own middle. Its
        // innermost diameter then stands for the whole half: a span of 5000 mm with 10 mm in the
        // middle gives one section of 2500 mm by 10 mm.
        const Real middle = (chain.s + chain.t) / 2;
        element.sections = sectionsOf(chain, pieces_, middle);
        const float diameter = element.sections.empty() ? 0 : element.sections.front().diameterMm;
        element.sections = {{element.lengthMm / 2, diameter}};
    }
    // The first section starts at the axis, so this is the diameter where the element meets the
    // boom.
    element.diameterMm = element.sections.empty() ? 0 : element.sections.front().diameterMm;
    return element;
}

Outcome<ImportedDesign, InputProblem> Builder::build() {
    // The steps below count on at least one wire, for the longest direction and for the first
    // component.
    if (pieces_.empty()) {
        return failure(problemAt(fileName_, 0, "the design has no wires (an empty design)"));
    }
    // The order is fixed: joinPieces reads frame_ and directions_, findAxis reads components_ and
    // others_, and findBoom after them needs the axis and the crossing.
    for (auto step : {&Builder::findElementDirection, &Builder::joinPieces, &Builder::findAxis}) {
        const auto done = (this->*step)();
        if (!done) {
            return failure(done.error());
        }
    }
    auto boom = findBoom();
    if (!boom) {
        return failure(boom.error());
    }
    ImportedDesign design;
    design.boom = *boom;
    for (const Component& component : components_) {
        design.elements.push_back(elementOf(component));
    }
    auto& elements = design.elements;
    std::stable_sort(
        elements.begin(), elements.end(),
        [](const ImportedElement& a, const ImportedElement& b) { return a.axisMm < b.axisMm; });
    // After the sort, elements at one place are neighbours, so comparing adjacent pairs is enough.
    for (std::size_t i = 1; i < elements.size(); ++i) {
        if (elements[i].axisMm - elements[i - 1].axisMm <= 0) {
            return failure(problemAt(fileName_, elements[i].line,
                                     "two elements lie at the same place on the boom axis"));
        }
    }
    // The reflector, the longest element, is at the rear and the shortest director at the
    // front: a model whose last element is longer than its first runs the other way.
    if (elements.back().lengthMm > elements.front().lengthMm) {
        // Reversing the list and negating the positions keeps them rising. Lengths of 900, 950 and
        // 1000 mm at 0, 200 and 450 mm become 1000, 950 and 900 mm at -450, -200 and 0 mm.
        std::reverse(elements.begin(), elements.end());
        for (ImportedElement& element : elements) {
            element.axisMm = -element.axisMm;
        }
        // The boom's ends trade places as their signs change: 0 to 500 mm becomes -500 to 0 mm, so
        // that the rear stays the smaller value.
        if (design.boom) {
            design.boom = BoomWire{-design.boom->frontMm, -design.boom->rearMm,
                                   design.boom->diameterMm, design.boom->line};
        }
    }
    // Naming waits until the order is final, and the notes below use the names.
    nameElements(design);
    for (const ImportedElement& element : elements) {
        if (!element.straight) {
            design.notes.push_back(fmt::format(
                "element {} is not one straight wire (a folded or bent element): it is taken by "
                "its span, {} mm, and its diameter, and the correction assumes a straight element",
                element.name, element.lengthMm));
        }
    }
    return design;
}

} // namespace

Outcome<ImportedDesign, InputProblem> elementsFromWires(const std::vector<WirePiece>& pieces,
                                                        const std::string& fileName) {
    return Builder(pieces, fileName).build();
}

} // namespace kalm::antenna
