// The material list: pieces packed onto stock rods, checked against an exhaustive search on
// small inputs, the fallback packing of many pieces, the failures and the JSON form.

#include "antenna/cutting_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace kalm::antenna {
namespace {

// Names the pieces P1, P2 and so on in input order, all of one diameter. The failure and JSON
// tests below look for these names, and the 6 mm default is the diameter that the JSON text shows.
std::vector<Piece> piecesOf(const std::vector<float>& lengths, float diameterMm = 6) {
    std::vector<Piece> pieces;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        pieces.push_back({"P" + std::to_string(i + 1), lengths[i], diameterMm});
    }
    return pieces;
}

// Counts a kerf between neighbouring pieces only, not after the last: 2999.5 and 3000 with a kerf
// of 0.5 use exactly 6000 and fit, while 3000 and 3000 with a kerf of 1 use 6001 and do not. The
// list must hold at least one piece, since size() - 1 is unsigned.
bool fitsOn(const std::vector<float>& lengths, float stockMm, float kerfMm) {
    long double used = 0;
    for (const float length : lengths) {
        used += length;
    }
    used += static_cast<long double>(lengths.size() - 1) * kerfMm;
    return used <= stockMm;
}

// The fewest rods of the longest stock that hold the pieces, by trying every assignment of
// pieces to rods.
std::size_t fewestRodsByTrial(const std::vector<float>& lengths, float stockMm, float kerfMm) {
    std::vector<std::vector<float>> rods;
    // One rod for each piece is the starting answer, so the search only has to record something
    // better. This holds only while no piece is longer than the stock.
    std::size_t best = lengths.size();
    std::function<void(std::size_t)> place = [&](std::size_t next) {
        // A branch that already has as many rods as the best answer cannot improve on it. The test
        // stands before the end test, so an equal packing is dropped and every recorded one is
        // strictly smaller.
        if (rods.size() >= best) {
            return;
        }
        if (next == lengths.size()) {
            best = rods.size();
            return;
        }
        for (std::size_t rod = 0; rod < rods.size(); ++rod) { // deeper calls add rods
            rods[rod].push_back(lengths[next]);
            if (fitsOn(rods[rod], stockMm, kerfMm)) {
                place(next + 1);
            }
            // Each push is undone before the next choice, so a call leaves the rods as it found
            // them and the loop's bound is right again.
            rods[rod].pop_back();
        }
        // A new rod is opened without asking fitsOn, because a single piece has no kerf and is
        // taken to fit the stock. For 3000 and 3000 with a kerf of 1 on 6000, the second piece
        // lands here, the count reaches 2 and the starting answer of 2 stands.
        rods.push_back({lengths[next]});
        place(next + 1);
        rods.pop_back();
    };
    place(0);
    return best;
}

// Every piece cut exactly once, every rod within its stock with its kerfs, the stock one of
// those offered and the shortest that holds the rod's pieces; kerfs and off-cut fill the rest.
void expectSoundPlan(const CuttingPlan& plan, const CuttingRequest& request) {
    // A multiset keeps repeated names, so a piece cut twice shows up as a difference from the
    // request just as a missing one does.
    std::multiset<std::string> cut;
    long double waste = 0;
    for (const StockRod& rod : plan.rods) {
        std::vector<float> lengths;
        long double sum = 0;
        for (const CutPiece& piece : rod.pieces) {
            cut.insert(piece.name);
            lengths.push_back(piece.lengthMm);
            sum += piece.lengthMm;
        }
        // An empty rod would break the precondition of fitsOn. The assertion leaves this helper
        // only; the calling test runs on.
        ASSERT_FALSE(lengths.empty());
        EXPECT_TRUE(fitsOn(lengths, rod.stockMm, request.kerfMm)) << rod.stockMm;
        // The stock length is compared as an exact float, so the plan has to hand back the
        // request's own value, not one converted on the way.
        EXPECT_NE(std::find(request.stockMm.begin(), request.stockMm.end(), rod.stockMm),
                  request.stockMm.end());
        // With stocks of 6000 and 3000, a rod that holds just one piece of 2500 must be a 3000.
        for (const float shorter : request.stockMm) {
            EXPECT_FALSE(shorter < rod.stockMm && fitsOn(lengths, shorter, request.kerfMm));
        }
        EXPECT_GE(rod.offcutMm, 0);
        // The rod's kerfs include the cut that frees the off-cut, which fitsOn leaves out; only
        // with it do the three parts add up to the stock.
        EXPECT_NEAR(static_cast<double>(sum + rod.kerfsMm + rod.offcutMm), rod.stockMm, 1e-3);
        waste += static_cast<long double>(rod.kerfsMm) + rod.offcutMm;
    }
    std::multiset<std::string> wanted;
    for (const Piece& piece : request.pieces) {
        wanted.insert(piece.name);
    }
    EXPECT_EQ(cut, wanted);
    // The tolerance is ten times that of a single rod, as rounding from all the rods gathers in
    // this sum.
    EXPECT_NEAR(plan.wasteMm, static_cast<double>(waste), 1e-2);
}

struct PackingCase {
    const char* what;
    std::vector<float> lengths;
    std::vector<float> stockMm;
    float kerfMm;
};

// The stock lists come in rising and falling order, so the planner cannot rely on either. In the
// Yagi case no three pieces fit on 2000 mm, so seven pieces need four rods.
TEST(CuttingPlanTest, FewestRodsAsAnExhaustiveSearchFinds) {
    const std::vector<PackingCase> cases{
        {"one piece", {1000}, {6000}, 0},
        {"exactly a rod", {3000, 3000}, {6000}, 0},
        {"a kerf too many", {3000, 3000}, {6000}, 1},
        {"kerf between, none at the end", {2999.5F, 3000}, {6000}, 0.5F},
        // first fit decreasing takes three rods (5 4 | 3 3 3 | 2); the best is two
        {"decreasing order is not enough", {5, 4, 3, 3, 3, 2}, {10}, 0},
        {"a Yagi's elements",
         {1032.95F, 983.61F, 943.61F, 935.61F, 927.61F, 920.61F, 914.61F},
         {2000},
         3},
        {"halves of split elements",
         {516.5F, 516.5F, 491.8F, 491.8F, 471.8F, 471.8F, 467.8F},
         {1000, 1500},
         2},
        {"two stock lengths", {2500, 2500, 1400, 1400, 900}, {6000, 3000}, 4},
        {"pairs that must be found", {620, 380, 710, 290, 550, 450, 830, 170}, {1000}, 0},
    };
    for (const PackingCase& test : cases) {
        SCOPED_TRACE(test.what);
        const CuttingRequest request{piecesOf(test.lengths), test.stockMm, test.kerfMm};
        const auto plan = planCutting(request);
        ASSERT_TRUE(plan) << plan.error();
        expectSoundPlan(*plan, request);
        // The trial search needs only the longest stock: exchanging a rod for a longer one keeps
        // its pieces on it, so shorter stocks cannot lower the count.
        const float longest = *std::max_element(test.stockMm.begin(), test.stockMm.end());
        EXPECT_EQ(plan->rods.size(), fewestRodsByTrial(test.lengths, longest, test.kerfMm));
        ASSERT_EQ(plan->diameters.size(), 1U);
        EXPECT_TRUE(plan->diameters[0].exact);
        EXPECT_EQ(plan->diameters[0].rods, plan->rods.size());
    }
}

TEST(CuttingPlanTest, FewestRodsOnRandomSmallInputs) {
    // The fixed seed makes every run with the same standard library draw the same inputs, so a
    // failing round can be repeated. At most nine pieces keep the trial search short.
    std::mt19937 random(25);
    std::uniform_real_distribution<float> length(100, 1900);
    std::uniform_int_distribution<int> count(1, 9);
    for (int round = 0; round < 300; ++round) {
        std::vector<float> lengths(static_cast<std::size_t>(count(random)));
        for (float& piece : lengths) {
            // Rounds to quarters of a millimetre, which a float holds exactly at this size:
            // 1234.56 becomes 4938 / 4 = 1234.5. A sum near the stock length then cannot tip over
            // through rounding. The upper bound of 1900 keeps each piece within the 2000 mm stock.
            piece = std::round(length(random) * 4) / 4;
        }
        const float kerf = static_cast<float>(round % 4);
        const CuttingRequest request{piecesOf(lengths), {2000, 1200}, kerf};
        const auto plan = planCutting(request);
        ASSERT_TRUE(plan) << plan.error();
        expectSoundPlan(*plan, request);
        ASSERT_EQ(plan->rods.size(), fewestRodsByTrial(lengths, 2000, kerf)) << round;
    }
}

TEST(CuttingPlanTest, KerfsAndOffcutOfOneRod) {
    // Three cuts: two between the pieces, one to free the off-cut.
    auto plan = planCutting({piecesOf({1000, 2000, 1500}), {6000}, 3});
    ASSERT_TRUE(plan) << plan.error();
    ASSERT_EQ(plan->rods.size(), 1U);
    // 3 cuts of 3 mm make 9, and 6000 - 4500 - 9 leaves 1491.
    EXPECT_FLOAT_EQ(plan->rods[0].kerfsMm, 9);
    EXPECT_FLOAT_EQ(plan->rods[0].offcutMm, 1491);
    // An off-cut shorter than a kerf: the last cut eats it.
    plan = planCutting({piecesOf({2998, 3000}), {6000}, 1.5F});
    ASSERT_TRUE(plan) << plan.error();
    // The pieces and the cut between them take 5999.5 mm. The last cut finds only 0.5 mm left, so
    // the kerfs are 1.5 + 0.5 = 2 and not 3.
    EXPECT_FLOAT_EQ(plan->rods[0].kerfsMm, 2);
    EXPECT_FLOAT_EQ(plan->rods[0].offcutMm, 0);
}

TEST(CuttingPlanTest, EachDiameterHasItsOwnRods) {
    std::vector<Piece> pieces = piecesOf({900, 900, 900}, 6);
    for (Piece piece : piecesOf({500, 400}, 8)) {
        // Both calls of piecesOf start at P1. The suffix keeps the names apart for the count in
        // expectSoundPlan and marks the 8 mm pieces for the loop at the end.
        piece.name += "b";
        pieces.push_back(piece);
    }
    const CuttingRequest request{pieces, {2000}, 0};
    const auto plan = planCutting(request);
    ASSERT_TRUE(plan) << plan.error();
    expectSoundPlan(*plan, request);
    ASSERT_EQ(plan->diameters.size(), 2U);
    EXPECT_EQ(plan->diameters[0].diameterMm, 6);
    // Two pieces of 900 fit on 2000 mm and a third does not. The 8 mm pieces take one more rod,
    // although all 3600 mm together would go onto two.
    EXPECT_EQ(plan->diameters[0].rods, 2U);
    EXPECT_EQ(plan->diameters[1].diameterMm, 8);
    EXPECT_EQ(plan->diameters[1].rods, 1U);
    for (const StockRod& rod : plan->rods) {
        for (const CutPiece& piece : rod.pieces) {
            EXPECT_EQ(piece.name.back() == 'b', rod.diameterMm == 8) << piece.name;
        }
    }
}

// Twenty pieces: the exact packing's largest search, which must stay quick.
TEST(CuttingPlanTest, TwentyPiecesArePackedExactlyAndQuickly) {
    std::vector<float> lengths;
    lengths.reserve(20);
    for (int i = 0; i < 20; ++i) {
        // The twenty lengths all differ, from 1013 to 1716.25 mm, so no two pieces are
        // interchangeable in the search.
        lengths.push_back(static_cast<float>(1013 + 37 * i) + 0.25F * static_cast<float>(i % 3));
    }
    const CuttingRequest request{piecesOf(lengths), {6000, 4000}, 3};
    const auto start = std::chrono::steady_clock::now();
    const auto plan = planCutting(request);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(plan) << plan.error();
    expectSoundPlan(*plan, request);
    EXPECT_TRUE(plan->diameters[0].exact);
    // 27 294.75 mm of pieces cannot go onto four rods of 6000 mm.
    EXPECT_EQ(plan->rods.size(), 5U);
    // The limit covers planCutting alone, as the time was taken before the plan was checked.
    EXPECT_LT(took.count(), 2.0);
    RecordProperty("seconds", std::to_string(took.count()));
}

TEST(CuttingPlanTest, ManyPiecesArePackedBestFitDecreasing) {
    // 24 pieces that pair up exactly: 4000 + 2000 on each rod of 6000.
    std::vector<float> lengths(12, 4000);
    lengths.insert(lengths.end(), 12, 2000);
    const CuttingRequest request{piecesOf(lengths), {6000}, 0};
    const auto plan = planCutting(request);
    ASSERT_TRUE(plan) << plan.error();
    expectSoundPlan(*plan, request);
    // The flag tells how the rods were packed, not how well: 24 pieces are past the exact search,
    // yet twelve rods are the fewest, since no two pieces of 4000 share a rod.
    EXPECT_FALSE(plan->diameters[0].exact);
    EXPECT_EQ(plan->rods.size(), 12U);
    EXPECT_FLOAT_EQ(plan->wasteMm, 0);
}

TEST(CuttingPlanTest, FailuresNameTheInput) {
    const struct {
        CuttingRequest request;
        const char* names;
    } cases[]{
        {{piecesOf({1000, 6500}), {6000, 3000}, 0},
         "piece P2 (6500 mm) is longer than every stock length (the longest is 6000 mm)"},
        {{piecesOf({1000}), {}, 0}, "no stock length given"},
        {{piecesOf({1000}), {6000, -1}, 0}, "stock length -1 is not a positive length"},
        {{piecesOf({1000}), {6000}, -0.5F}, "kerf -0.5 is not a length of 0 mm or more"},
        {{piecesOf({0}), {6000}, 0}, "piece P1: length 0 mm"},
    };
    for (const auto& test : cases) {
        const auto plan = planCutting(test.request);
        ASSERT_FALSE(plan) << test.names;
        // Looks for the words anywhere in the message, so text around them may change, but the
        // piece's name and the numbers may not.
        EXPECT_NE(plan.error().find(test.names), std::string::npos) << plan.error();
    }
}

TEST(CuttingPlanTest, JsonRodsWithTheirPiecesAndOffcut) {
    const auto plan = planCutting({piecesOf({983.5F, 1032.25F}), {2540}, 0});
    ASSERT_TRUE(plan) << plan.error();
    // The longer piece P2 is listed first although it was given second. The whole text is
    // compared, so key order and number format count too; 2540 - 1032.25 - 983.5 = 524.25.
    EXPECT_EQ(cuttingPlanJson(*plan, LengthUnit::Millimetre).dump(),
              R"([{"diameter":6,"stock":2540,"pieces":[{"name":"P2","length":1032.25},)"
              R"({"name":"P1","length":983.5}],"offcut":524.25}])");
    // 2540 / 25.4 is 100, written without a decimal point.
    EXPECT_EQ(cuttingPlanJson(*plan, LengthUnit::Inch)[0]["stock"].dump(), "100");
}

} // namespace
} // namespace kalm::antenna
