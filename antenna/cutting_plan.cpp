/*
 * Packs pieces onto stock rods and reports the result as a plan or as JSON. planCutting first has
 * the request checked, then groups the pieces by diameter, packs each group against the longest
 * stock length, and turns each packed rod into a StockRod with the shortest stock that holds it.
 * Groups and rods hold indices into the request's pieces, so that vector must stay unchanged while
 * a plan is made. The packers rely on the check: each piece is positive, finite and fits an empty
 * rod.
 */
#include "antenna/cutting_plan.h"

#include "antenna/writers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>

namespace kalm::antenna {
namespace {

using Json = nlohmann::ordered_json;

// The pieces of one diameter, as indices into the request's pieces.
using Group = std::vector<std::size_t>;

// Whether the rod count is proven travels with the rods, since only packExactly can prove it.
struct Packing {
    std::vector<Group> rods;
    bool exact = false;
};

// What `count` pieces of total `sumMm` take of a rod, the kerfs between them included.
long double usedLength(long double sumMm, std::size_t count, float kerfMm) {
    // `count` must be at least 1: it is unsigned, and 0 - 1 would wrap to a huge number of kerfs.
    // The cut after the last piece is left to rodOf.
    return sumMm + static_cast<long double>(count - 1) * kerfMm;
}

// Every order of the pieces is a walk through the subsets; a subset's best state is the fewest
// rods and, among those, the least filled last rod. Filling rods one after the other, that
// state leads to a packing with the fewest rods: 2^n states, n steps from each.
Packing packExactly(const std::vector<Piece>& pieces, const Group& group, long double capacity,
                    float kerfMm) {
    const std::size_t n = group.size();
    // Bit i of a mask stands for group[i]. Time and memory double with each piece; at
    // exactPackingLimit, 20 pieces, there are 1,048,576 states.
    const std::size_t states = std::size_t{1} << n;
    struct State {
        long double fill; // the last rod's used length
        std::uint8_t rods;
        std::uint8_t last; // the piece that led here
    };
    // The largest rod count marks a subset not reached yet, so the first way into it wins. Adding
    // a piece always gives a larger mask, so going through the masks upwards finds each state
    // final before it is extended.
    std::vector<State> best(states, {0, std::numeric_limits<std::uint8_t>::max(), 0});
    best[0] = {capacity, 0, 0}; // no rod open: the first piece opens one
    for (std::size_t mask = 0; mask < states; ++mask) {
        const State from = best[mask];
        for (std::size_t i = 0; i < n; ++i) {
            if ((mask >> i & 1U) != 0) {
                continue;
            }
            const long double length = pieces[group[i]].lengthMm;
            const long double joined = from.fill + kerfMm + length;
            // The test on rods makes the first piece open a rod even if it is so short that adding
            // it to the full starting fill is lost in rounding.
            State to = joined <= capacity && from.rods > 0
                           ? State{joined, from.rods, static_cast<std::uint8_t>(i)}
                           : State{length, static_cast<std::uint8_t>(from.rods + 1),
                                   static_cast<std::uint8_t>(i)};
            State& there = best[mask | std::size_t{1} << i];
            if (to.rods < there.rods || (to.rods == there.rods && to.fill < there.fill)) {
                there = to;
            }
        }
    }
    Packing packing{{}, true};
    Group rod;
    // Walks back from the full set by each state's last piece. Take 4000, 3000 and 2000 mm,
    // capacity 6000, no kerf: the full set, mask 7, has 2 rods and was reached by the 3000 piece
    // from mask 5, which has 1 rod, so that piece began its rod. Masks 5 and 1 then give 2000 and
    // 4000 on the other rod.
    for (std::size_t mask = states - 1; mask != 0;) {
        const std::size_t i = best[mask].last;
        const std::size_t before = mask ^ std::size_t{1} << i;
        rod.push_back(group[i]);
        if (best[before].rods < best[mask].rods) { // piece i began its rod
            packing.rods.push_back(std::move(rod));
            // A moved-from vector has no specified contents, so it is cleared before the next rod.
            rod.clear();
        }
        mask = before;
    }
    std::reverse(packing.rods.begin(), packing.rods.end());
    return packing;
}

// Longest first, each into the rod it leaves the least room in.
Packing packBestFit(const std::vector<Piece>& pieces, Group group, long double capacity,
                    float kerfMm) {
    std::stable_sort(group.begin(), group.end(), [&](std::size_t a, std::size_t b) {
        return pieces[a].lengthMm > pieces[b].lengthMm;
    });
    Packing packing;
    std::vector<long double> fills;
    for (const std::size_t index : group) {
        const long double length = pieces[index].lengthMm;
        // An index one past the last rod means that no open rod has room.
        std::size_t chosen = fills.size();
        long double leastRoom = std::numeric_limits<long double>::infinity();
        for (std::size_t rod = 0; rod < fills.size(); ++rod) {
            // With capacity 6000 and kerf 3, a 1500 mm piece leaves 497 on a rod filled to 4000
            // and 1497 on one filled to 3000, so it goes onto the first. A room of exactly 0 still
            // fits.
            const long double room = capacity - (fills[rod] + kerfMm + length);
            if (room >= 0 && room < leastRoom) {
                chosen = rod;
                leastRoom = room;
            }
        }
        if (chosen == fills.size()) {
            fills.push_back(length);
            packing.rods.emplace_back();
        } else {
            fills[chosen] += kerfMm + length;
        }
        packing.rods[chosen].push_back(index);
    }
    return packing;
}

// Takes the group by value because it sorts it: the pieces are listed longest first, whatever
// order the packer left them in.
StockRod rodOf(const std::vector<Piece>& pieces, Group group, const CuttingRequest& request) {
    std::stable_sort(group.begin(), group.end(), [&](std::size_t a, std::size_t b) {
        return pieces[a].lengthMm > pieces[b].lengthMm;
    });
    StockRod rod;
    long double sum = 0;
    for (const std::size_t index : group) {
        rod.pieces.push_back({pieces[index].name, pieces[index].lengthMm});
        rod.diameterMm = pieces[index].diameterMm;
        sum += pieces[index].lengthMm;
    }
    const long double used = usedLength(sum, group.size(), request.kerfMm);
    // Only a starting value, replaced by the first stock length that fits. Packing against the
    // longest stock and choosing here keeps the rod count low and still lets a rod with 2500 mm
    // used be a 3000 rather than a 6000.
    rod.stockMm = std::numeric_limits<float>::max();
    for (const float stock : request.stockMm) {
        if (used <= stock && stock < rod.stockMm) {
            rod.stockMm = stock;
        }
    }
    // Pieces of 4000 and 1500 with kerf 3 on 6000 use 5503; the last cut takes 3, so the kerfs are
    // 6 and the off-cut 494. With 4000 and 1996 only 1 mm is left, the last cut takes just that,
    // and the off-cut is 0.
    const long double lastCut = std::min<long double>(request.kerfMm, rod.stockMm - used);
    const long double kerfs = used - sum + lastCut;
    rod.kerfsMm = static_cast<float>(kerfs);
    rod.offcutMm = static_cast<float>(rod.stockMm - sum - kerfs);
    return rod;
}

bool positiveLength(float value) {
    return std::isfinite(value) && value > 0;
}

// Returns the first problem found, or an empty string if there is none. The stock lengths are
// checked before the pieces because `longestStock` means something only once they are all finite.
std::string checkedRequest(const CuttingRequest& request, float longestStock) {
    if (request.stockMm.empty()) {
        return "no stock length given (expected one or more lengths in mm, such as 6000)";
    }
    for (const float stock : request.stockMm) {
        if (!positiveLength(stock)) {
            return "stock length " + shortestText(stock) + " is not a positive length in mm";
        }
    }
    if (!std::isfinite(request.kerfMm) || request.kerfMm < 0) {
        return "kerf " + shortestText(request.kerfMm) + " is not a length of 0 mm or more";
    }
    for (const Piece& piece : request.pieces) {
        if (!positiveLength(piece.lengthMm) || !positiveLength(piece.diameterMm)) {
            return "piece " + printable(piece.name) + ": length " + shortestText(piece.lengthMm) +
                   " mm, diameter " + shortestText(piece.diameterMm) +
                   " mm (expected positive lengths)";
        }
        if (piece.lengthMm > longestStock) {
            return "piece " + printable(piece.name) + " (" + shortestText(piece.lengthMm) +
                   " mm) is longer than every stock length (the longest is " +
                   shortestText(longestStock) + " mm)";
        }
    }
    return {};
}

Json jsonLength(float valueMm, LengthUnit unit) {
    // The number is made from the text of the converted length, so JSON carries the digits
    // shortestText gives.
    return jsonNumber(shortestText(fromMillimetres(valueMm, unit)));
}

} // namespace

Outcome<CuttingPlan> planCutting(const CuttingRequest& request) {
    const float longestStock =
        request.stockMm.empty() ? 0
                                : *std::max_element(request.stockMm.begin(), request.stockMm.end());
    if (std::string problem = checkedRequest(request, longestStock); !problem.empty()) {
        return failure(std::move(problem));
    }
    // The map's ascending keys give the plan its order, thinnest first. Diameters must be equal as
    // floats to share a rod. The check above has already refused NaN, which would break the map's
    // ordering.
    std::map<float, Group> byDiameter;
    for (std::size_t i = 0; i < request.pieces.size(); ++i) {
        byDiameter[request.pieces[i].diameterMm].push_back(i);
    }
    CuttingPlan plan;
    long double waste = 0;
    for (const auto& [diameter, group] : byDiameter) {
        const Packing packing =
            group.size() <= exactPackingLimit
                ? packExactly(request.pieces, group, longestStock, request.kerfMm)
                : packBestFit(request.pieces, group, longestStock, request.kerfMm);
        plan.diameters.push_back({diameter, packing.rods.size(), packing.exact});
        for (const Group& rod : packing.rods) {
            plan.rods.push_back(rodOf(request.pieces, rod, request));
            waste += static_cast<long double>(plan.rods.back().kerfsMm) + plan.rods.back().offcutMm;
        }
    }
    plan.wasteMm = static_cast<float>(waste);
    return plan;
}

Json cuttingPlanJson(const CuttingPlan& plan, LengthUnit unit) {
    Json rods = Json::array();
    for (const StockRod& rod : plan.rods) {
        Json pieces = Json::array();
        for (const CutPiece& piece : rod.pieces) {
            pieces.push_back({{"name", piece.name}, {"length", jsonLength(piece.lengthMm, unit)}});
        }
        rods.push_back({{"diameter", jsonLength(rod.diameterMm, unit)},
                        {"stock", jsonLength(rod.stockMm, unit)},
                        {"pieces", std::move(pieces)},
                        {"offcut", jsonLength(rod.offcutMm, unit)}});
    }
    return rods;
}

} // namespace kalm::antenna
