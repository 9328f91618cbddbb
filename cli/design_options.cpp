/*
 * Registers the design options on a command and turns their raw texts into numbers afterwards.
 * addDesignOptions binds each requested option to a field of the caller's DesignOptions, so CLI11
 * fills that struct during the parse. Numbers stay text until givenNumber converts them, and the
 * edition stays an index until editionOf looks it up. Problems gathers the failures of those later
 * steps and report prints them together.
 */
#include "cli/design_options.h"

#include "antenna/cut_list.h"
#include "antenna/translation.h"
#include "cli/problem.h"

#include <array>

namespace kalm::cli {

namespace {

// The value is the list's size before the push, so the first edition gets 0, the second 1,
// matching the positions editionOf indexes.
std::vector<Choice<std::size_t>> editions() {
    std::vector<Choice<std::size_t>> choices;
    for (const antenna::EditionChoice& edition : antenna::editionChoices()) {
        choices.push_back({edition.name, choices.size()});
    }
    return choices;
}

std::array<Choice<kalm::Way>, 3> ways() {
    const std::array<kalm::Way, 3> all{kalm::Way::Near, kalm::Way::Insulated, kalm::Way::Bonded};
    std::array<Choice<kalm::Way>, 3> choices{};
    for (std::size_t i = 0; i < all.size(); ++i) {
        choices.at(i) = {antenna::wordOf(all.at(i)), all.at(i)};
    }
    return choices;
}

std::array<Choice<antenna::LengthUnit>, 2> units() {
    const std::array<antenna::LengthUnit, 2> all{antenna::LengthUnit::Millimetre,
                                                 antenna::LengthUnit::Inch};
    std::array<Choice<antenna::LengthUnit>, 2> choices{};
    for (std::size_t i = 0; i < all.size(); ++i) {
        choices.at(i) = {antenna::symbolOf(all.at(i)), all.at(i)};
    }
    return choices;
}

// Only Edition, Units and Strict have a common text. Another option shown with an empty help gets
// no description at all, so its command must supply one.
std::string helpOf(const ShownOption& shown) {
    if (!shown.help.empty()) {
        return std::string(shown.help);
    }
    switch (shown.option) {
    case DesignOption::Edition:
        return antenna::tr("Whose model: cap and tolerance");
    case DesignOption::Units:
        return antenna::tr("Unit of every length in and out");
    case DesignOption::Strict:
        return antenna::tr("Exit with status 1 when an input lies outside its interval");
    default:
        return {};
    }
}

// CLI11 keeps references to the fields of `options`, so the struct must outlive the parse and must
// not move before it.
CLI::Option* addOption(CLI::App& command, DesignOptions& options, const ShownOption& shown) {
    const std::string help = helpOf(shown);
    switch (shown.option) {
    case DesignOption::Way:
        // A callback sets the field, so `way` stays absent unless --way was given, which lets
        // commands tell no choice from a chosen mounting.
        return takeChoices(
            command.add_option_function<kalm::Way>(
                "--way", [&options](const kalm::Way& way) { options.way = way; }, help),
            ways(), WordCase::Ignored);
    case DesignOption::Frequency:
        return command.add_option("--freq", options.frequency, help)->type_name("MHZ");
    case DesignOption::Element:
        return command.add_option("--element", options.elementDiameter, help)->type_name("MM");
    case DesignOption::Boom:
        return command.add_option("--boom", options.boomDiameter, help)->type_name("MM");
    case DesignOption::End:
        return command.add_option("--end", options.endDistance, help)->type_name("MM");
    case DesignOption::Gap:
        return command.add_option("--gap", options.gap, help)->type_name("MM");
    case DesignOption::BoomLength:
        return command.add_option("--boom-length", options.boomLength, help)->type_name("MM");
    case DesignOption::Edition:
        // The bound field is an index, so the default is set by name; otherwise the help could
        // show a bare 0.
        return takeChoices(command.add_option("--edition", options.edition, help), editions(),
                           WordCase::Exact)
            ->default_str(std::string(editionOf(options.edition).name));
    case DesignOption::Units:
        return takeChoices(command.add_option("--units", options.units, help), units(),
                           WordCase::Exact)
            ->default_str(std::string(antenna::symbolOf(options.units)));
    case DesignOption::Strict:
        return command.add_flag("--strict", options.strict, help);
    }
    // Reached only by a value outside the enumeration. A new DesignOption needs its own case
    // above, or addDesignOptions would call required() on a null pointer.
    return nullptr;
}

} // namespace

void addDesignOptions(CLI::App& command, DesignOptions& options,
                      std::initializer_list<ShownOption> shown) {
    for (const ShownOption& one : shown) {
        CLI::Option* option = addOption(command, options, one);
        if (one.need == Need::Required) {
            option->required();
        }
    }
}

// The index is not checked here: it must be 0, the default, or a value that the choices of
// --edition put there.
antenna::EditionChoice editionOf(std::size_t edition) {
    return antenna::editionChoices()[edition];
}

antenna::Outcome<std::optional<float>>
givenNumber(const NumberOption& option, const std::string& text, antenna::LengthUnit unit) {
    // Empty text stands for an option not given and is a success without a value, so an explicit
    // empty argument counts as absent too. A text of "0" is converted and comes back as a present
    // value, not as absence.
    if (text.empty()) {
        return std::optional<float>{};
    }
    auto value = numberOption(option, text, unit);
    if (!value) {
        return antenna::failure(value.error());
    }
    return std::optional<float>{*value};
}

// The messages are kept, so a second call would print them again.
void Problems::report() const {
    for (const std::string& message : messages_) {
        reportOptionProblem(message);
    }
}

} // namespace kalm::cli
