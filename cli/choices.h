#pragma once
// The words an option takes and the value each stands for, as one table. CLI11 checks the word
// (IsMember: its help "{near,insulated,bonded}" and its message "x not in {...}") and converts
// it (CheckedTransformer) into the option's enum, so no command maps words by hand.

#include <CLI/CLI.hpp>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kalm::cli {

template <class T>
struct Choice {
    std::string_view word;
    T value;
};

enum class WordCase { Exact, Ignored };

template <class T, class Choices>
std::string_view wordOf(const Choices& choices, T value) {
    for (const Choice<T>& choice : choices) {
        if (choice.value == value) {
            return choice.word;
        }
    }
    return {};
}

// The option, made for the enum T, takes only the words of `choices`: checked as they were
// given, then converted.
template <class Choices>
CLI::Option* takeChoices(CLI::Option* option, const Choices& choices, WordCase wordCase) {
    using T = decltype(choices.begin()->value);
    std::vector<std::string> words;
    std::vector<std::pair<std::string, T>> mapping;
    for (const Choice<T>& choice : choices) {
        words.emplace_back(choice.word);
        mapping.emplace_back(std::string(choice.word), choice.value);
    }
    const bool ignored = wordCase == WordCase::Ignored;
    CLI::Validator convert = ignored ? CLI::CheckedTransformer(mapping, CLI::ignore_case)
                                     : CLI::CheckedTransformer(mapping);
    CLI::Validator check = ignored ? CLI::IsMember(words, CLI::ignore_case) : CLI::IsMember(words);
    // transform() puts each validator first: the check, added last, runs before the conversion.
    return option->type_name("TEXT")
        ->transform(convert.description(""))
        ->transform(check.non_modifying());
}

} // namespace kalm::cli
