#pragma once
// The material list: the pieces an antenna is cut from, packed onto the stock rods a builder
// buys, rods of one diameter at a time, so that the fewest rods are bought. Every length in mm.

#include "antenna/outcome.h"
#include "antenna/quantity_text.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <vector>

namespace kalm::antenna {

// One piece to cut: a whole element, or one half of a split element.
struct Piece {
    std::string name;
    float lengthMm = 0;
    float diameterMm = 0;
};

struct CuttingRequest {
    std::vector<Piece> pieces;
    std::vector<float> stockMm; // the lengths the rods are sold in, any order
    float kerfMm = 0;           // what each cut turns into chips
};

struct CutPiece {
    std::string name;
    float lengthMm = 0;
};

// One rod and what is cut from it, in cutting order from one end. A cut between two pieces
// costs a kerf; so does the last cut, when the off-cut is longer than a kerf (else that cut
// eats the rest).
struct StockRod {
    float diameterMm = 0;
    float stockMm = 0; // the shortest stock length its pieces fit in
    std::vector<CutPiece> pieces;
    float kerfsMm = 0;
    float offcutMm = 0;
};

struct DiameterSummary {
    float diameterMm = 0;
    std::size_t rods = 0;
    bool exact = false; // fewest rods proven; else the best-fit-decreasing packing
};

struct CuttingPlan {
    std::vector<StockRod> rods;             // by diameter, thinnest first
    std::vector<DiameterSummary> diameters; // the same order
    float wasteMm = 0;                      // every rod's kerfs and off-cut
};

// Up to this many pieces of one diameter are packed exactly; more by best-fit decreasing.
inline constexpr std::size_t exactPackingLimit = 20;

// The fewest rods per diameter. The failure names the input: a piece longer than every stock
// length, a length that is not a positive number, no stock length at all.
Outcome<CuttingPlan> planCutting(const CuttingRequest& request);

// The plan as `[{diameter, stock, pieces: [{name, length}], offcut}]`, lengths in `unit`.
nlohmann::ordered_json cuttingPlanJson(const CuttingPlan& plan, LengthUnit unit);

} // namespace kalm::antenna
