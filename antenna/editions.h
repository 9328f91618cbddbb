#pragma once
// The two models kalm offers: each edition's parameters and the patterns of its numbers.

#include "antenna/fields.h"
#include "kalm/kalm.hpp"

#include <optional>
#include <span>
#include <string_view>

namespace kalm::antenna {

struct EditionChoice {
    std::string_view name; // as --edition takes it
    const Edition* edition;
    kalm::Parameters model;
};

// The editions --edition offers, the default first.
std::span<const EditionChoice> editionChoices();

std::optional<EditionChoice> editionNamed(std::string_view name);

} // namespace kalm::antenna
