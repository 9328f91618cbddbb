/*
 * Turns the text of --stock and --kerf into a cutting request, and a request into a plan.
 * stockRequest parses the lengths and leaves the pieces empty; planRows then adds them from the
 * design's rows and runs the planner. Failures go back to the caller as text, and nothing is
 * printed here.
 */
#include "cli/stock_options.h"

#include "antenna/translation.h"
#include "cli/option_values.h"

#include <fmt/format.h>

namespace kalm::cli {

namespace {

constexpr NumberOption stockOption{"--stock", "stock length", true, false};
constexpr NumberOption kerfOption{"--kerf", "kerf", true, true};

} // namespace

void addStockOptions(CLI::App& command, StockOptions& options) {
    command
        .add_option("--stock", options.stock,
                    antenna::tr("Lengths the rods are sold in, comma-separated: adds the "
                                "cutting plan"))
        ->type_name("LENGTH[,LENGTH...]");
    command
        .add_option("--kerf", options.kerf,
                    antenna::tr("What each cut turns into chips (default 0)"))
        ->type_name("MM");
}

antenna::Outcome<std::optional<antenna::CuttingRequest>> stockRequest(const StockOptions& options,
                                                                      antenna::LengthUnit unit) {
    // No stock is a success holding an empty optional, but a kerf on its own is refused rather
    // than ignored.
    if (options.stock.empty()) {
        if (!options.kerf.empty()) {
            return antenna::failure(
                std::string("--kerf is only for a cutting plan (expected --stock with it)"));
        }
        return std::optional<antenna::CuttingRequest>{};
    }
    antenna::CuttingRequest request;
    std::size_t start = 0;
    // For "6000,3000" the item ends are 4 and then, with no comma left, the size 9, so start runs
    // 0, 5, 10 and the loop stops. The <= makes a trailing comma pass an empty last item to
    // numberOption instead of dropping it.
    while (start <= options.stock.size()) {
        const std::size_t comma = std::min(options.stock.find(',', start), options.stock.size());
        auto length = numberOption(stockOption, options.stock.substr(start, comma - start), unit);
        if (!length) {
            return antenna::failure(length.error());
        }
        request.stockMm.push_back(*length);
        start = comma + 1;
    }
    if (!options.kerf.empty()) {
        auto kerf = numberOption(kerfOption, options.kerf, unit);
        if (!kerf) {
            return antenna::failure(kerf.error());
        }
        request.kerfMm = *kerf;
    }
    return std::optional<antenna::CuttingRequest>{std::move(request)};
}

antenna::Outcome<antenna::CuttingPlan> planRows(antenna::CuttingRequest request,
                                                const std::vector<antenna::CutListRow>& rows) {
    for (const antenna::CutListRow& row : rows) {
        const std::vector<antenna::Piece> pieces = antenna::piecesOf(row);
        // The request was taken by value, so the pieces gather in this copy and the caller's
        // request stays without them.
        request.pieces.insert(request.pieces.end(), pieces.begin(), pieces.end());
    }
    auto plan = antenna::planCutting(request);
    if (!plan) {
        return antenna::failure("--stock: " + plan.error());
    }
    return plan;
}

} // namespace kalm::cli
