#pragma once
// The options that describe the design, shared by the subcommands that compute or draw one
// (element, cutlist, plot): one struct, added to each command by one function.

#include "antenna/editions.h"
#include "antenna/outcome.h"
#include "antenna/quantity_text.h"
#include "cli/choices.h"
#include "cli/option_values.h"
#include "kalm/kalm.hpp"

#include <CLI/CLI.hpp>

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kalm::cli {

struct DesignOptions {
    // The numbers as given: checked after the parse, so that every bad one is told at once.
    std::string frequency;
    std::string elementDiameter;
    std::string boomDiameter;
    std::string endDistance;
    std::string gap;
    std::string boomLength;
    std::optional<kalm::Way> way;
    std::size_t edition = 0; // in antenna::editionChoices(), whose first is the default
    antenna::LengthUnit units = antenna::LengthUnit::Millimetre;
    bool strict = false;
};

enum class DesignOption {
    Way,
    Frequency,
    Element,
    Boom,
    End,
    Gap,
    BoomLength,
    Edition,
    Units,
    Strict
};

enum class Need { Optional, Required };

// One design option as a command shows it; an empty help is the one every command gives.
struct ShownOption {
    DesignOption option;
    std::string_view help;
    Need need = Need::Optional;
};

// The options in the order given, which is the order of the command's help.
void addDesignOptions(CLI::App& command, DesignOptions& options,
                      std::initializer_list<ShownOption> shown);

antenna::EditionChoice editionOf(std::size_t edition);

// The number of an option in mm (MHz for the frequency); absent when the option was not given.
antenna::Outcome<std::optional<float>>
givenNumber(const NumberOption& option, const std::string& text, antenna::LengthUnit unit);

// The problems of several options, gathered so that every bad one is told at once.
class Problems {
public:
    // The outcome's value; `otherwise`, with the reason kept, when it failed.
    template <class T>
    T take(antenna::Outcome<T> outcome, T otherwise = {}) {
        if (!outcome) {
            messages_.push_back(outcome.error());
            return otherwise;
        }
        return std::move(*outcome);
    }
    void add(std::string message) { messages_.push_back(std::move(message)); }
    bool empty() const { return messages_.empty(); }
    const std::vector<std::string>& messages() const { return messages_; }
    // Each on stderr, in the order they were found.
    void report() const;

private:
    std::vector<std::string> messages_;
};

} // namespace kalm::cli
