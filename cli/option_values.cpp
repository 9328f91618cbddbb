#include "cli/option_values.h"

#include <fmt/format.h>

namespace kalm::cli {

OptionValue numberOption(const NumberOption& option, const std::string& text,
                         antenna::LengthUnit unit) {
    const std::string shown = antenna::printable(text);
    const auto parsed = antenna::parseNumber(text, false);
    if (!parsed) {
        if (parsed.error().status == kalm::Status::Overflow) {
            return {std::nullopt,
                    fmt::format("{} \"{}\": the {} is too large (expected a number below 3.4E+38)",
                                option.name, shown, option.words)};
        }
        return {std::nullopt,
                fmt::format("{} \"{}\": the {} is not a number (expected {})", option.name, shown,
                            option.words, antenna::numberSyntax(false))};
    }
    const bool refused = option.zeroAllowed ? *parsed < 0 : !(*parsed > 0);
    if (refused) {
        return {std::nullopt,
                fmt::format("{} \"{}\": the {} must be {} (expected a number {})", option.name,
                            shown, option.words, option.zeroAllowed ? "0 or more" : "above 0",
                            option.zeroAllowed ? "of 0 or more" : "above 0")};
    }
    const float value = option.isLength ? antenna::toMillimetres(*parsed, unit) : *parsed;
    return {value, {}};
}

} // namespace kalm::cli
