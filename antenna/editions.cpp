/*
 * Finds an edition by exact, case-sensitive name in one static table, which is built on first use
 * and stays alive for the spans and pointers into it.
 */
#include "antenna/editions.h"

#include "dialogue/editions.h"

#include <array>

namespace kalm::antenna {

std::span<const EditionChoice> editionChoices() {
    static const std::array<EditionChoice, 2> choices{{
        {"kalmen", &englishEdition, kalm::kalmen},
        {"kalmir", &russianEdition, kalm::kalmir},
    }};
    return choices;
}

std::optional<EditionChoice> editionNamed(std::string_view name) {
    for (const EditionChoice& choice : editionChoices()) {
        if (choice.name == name) {
            return choice;
        }
    }
    return std::nullopt;
}

} // namespace kalm::antenna
