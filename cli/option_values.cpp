/*
 * Converts one option's text to a float in a fixed order (parse, sign, unit, range); the first
 * step that fails ends it with a message built on the same option name and quoted text.
 */
#include "cli/option_values.h"

#include "antenna/translation.h"

#include <fmt/format.h>

#include <cmath>

namespace kalm::cli {

antenna::Outcome<float> numberOption(const NumberOption& option, const std::string& text,
                                     antenna::LengthUnit unit) {
    const antenna::NumberSource source{fmt::format(fmt::runtime(antenna::tr("{} \"{}\": the {}")),
                                                   option.name, antenna::printable(text),
                                                   antenna::tr(option.words)),
                                       false, ""};
    const auto parsed = antenna::parseNumber(text, false);
    if (!parsed) {
        return antenna::failure(antenna::numberProblemText(parsed.error(), source));
    }
    // Judged on the number as typed, before any conversion; zeroAllowed decides whether 0 passes.
    if (const auto refused = antenna::refusedSign(*parsed, option.zeroAllowed)) {
        return antenna::failure(antenna::numberProblemText(*refused, source));
    }
    // With inches, 2 becomes 50.8; when isLength is false the unit passed in has no effect.
    const float value = option.isLength ? antenna::toMillimetres(*parsed, unit) : *parsed;
    // 2e37 times 25.4 is about 5.1e38, above the largest float (about 3.4e38), so a number that
    // parsed well can still become infinite here.
    if (!std::isfinite(value)) { // 2e37 in is beyond the range in mm
        return antenna::failure(
            antenna::numberProblemText(antenna::NumberProblem::TooLarge, source));
    }
    return value;
}

} // namespace kalm::cli
