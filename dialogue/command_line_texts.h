#pragma once
// What the programs write for --help and --version, and when an argument is wrong: texts of
// the edition, in its code page as the Edition's texts are, one line each.

#include <span>
#include <string_view>

namespace kalm {

struct CommandLineTexts {
    std::span<const std::string_view> usage; // for --help, and after a wrong argument
    std::string_view version;                // for --version
    std::string_view wrongArgument;          // followed by the argument, in quotes
};

// KALMIR: code page 866.
extern const CommandLineTexts russianCommandLine;
// KALMEN: ASCII.
extern const CommandLineTexts englishCommandLine;

} // namespace kalm
