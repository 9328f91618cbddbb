#pragma once
// The language of kalm's texts: --lang, else the locale. It is chosen before the options are
// set up, whose help texts are translated, so --lang is looked for in the arguments first;
// CLI11 then checks its value with the other options.

#include <CLI/CLI.hpp>

namespace kalm::cli {

// Loads the translation --lang or the locale asks for; a note on stderr when --lang ru was
// given and the Russian catalogue is not there.
void chooseLanguage(int argc, char** argv);

// CLI11's own words in the help (its headings, the help flag) in the chosen language; called
// on the app before its options and subcommands are added, which take them over.
void translateHelpWords(CLI::App& app);

// --lang on the app and on each of its subcommands, and the subcommands' heading translated.
void addLanguageOption(CLI::App& app);

} // namespace kalm::cli
