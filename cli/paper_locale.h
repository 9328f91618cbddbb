#pragma once
// The paper the user's locale prints on, for the sheet's --paper default.

#include <CLI/CLI.hpp>

#include <optional>
#include <string_view>

namespace kalm::cli {

enum class PaperName { A4, Letter };

// Letter for the territories that print on it ("en_US.UTF-8", "es_MX"), else A4.
PaperName paperOfLocaleName(std::string_view name);

// LC_PAPER's paper: its height as the locale data give it where they are installed, else
// from the locale's name (LC_ALL, LC_PAPER, LANG, the first set); A4 when none is set.
PaperName localePaper();

// --paper a4|letter; absent, the locale's.
void addPaperOption(CLI::App& command, std::optional<PaperName>& paper, const std::string& help);
PaperName paperOf(const std::optional<PaperName>& given);

} // namespace kalm::cli
