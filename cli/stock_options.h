#pragma once
// --stock and --kerf: the rods a builder buys, for the cutting plan of kalm cutlist and the
// sheet. One struct, added to each command by one function.

#include "antenna/cut_list.h"
#include "antenna/cutting_plan.h"
#include "antenna/outcome.h"
#include "antenna/quantity_text.h"

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <vector>

namespace kalm::cli {

struct StockOptions {
    std::string stock; // "6000,3000": the lengths the rods are sold in; empty: no plan
    std::string kerf;
};

void addStockOptions(CLI::App& command, StockOptions& options);

// The stock lengths and kerf in mm, without pieces yet; absent without --stock. The failure
// names the option and the bad length.
antenna::Outcome<std::optional<antenna::CuttingRequest>> stockRequest(const StockOptions& options,
                                                                      antenna::LengthUnit unit);

// The rows' pieces packed onto the request's rods.
antenna::Outcome<antenna::CuttingPlan> planRows(antenna::CuttingRequest request,
                                                const std::vector<antenna::CutListRow>& rows);

} // namespace kalm::cli
