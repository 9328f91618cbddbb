#include "antenna/editions.h"

#include "dialogue/editions.h"

#include <array>

namespace kalm::antenna {

std::optional<EditionChoice> editionNamed(std::string_view name) {
    const std::array<EditionChoice, 2> choices{{
        {"kalmen", &englishEdition, kalm::kalmen},
        {"kalmir", &russianEdition, kalm::kalmir},
    }};
    for (const EditionChoice& choice : choices) {
        if (choice.name == name) {
            return choice;
        }
    }
    return std::nullopt;
}

} // namespace kalm::antenna
