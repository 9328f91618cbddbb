#pragma once
// The two models kalm offers: each edition's parameters and the patterns of its numbers.

#include "antenna/fields.h"
#include "kalm/kalm.hpp"

#include <optional>
#include <string_view>

namespace kalm::antenna {

struct EditionChoice {
    std::string_view name; // as --edition takes it
    const Edition* edition;
    kalm::Parameters model;
};

std::optional<EditionChoice> editionNamed(std::string_view name);

} // namespace kalm::antenna
