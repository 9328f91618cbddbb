#pragma once
// The paper the user's locale prints on, for the sheet's --paper default.

#include "plot/sheet.h"

#include <string_view>

namespace kalm::cli {

// Letter for the territories that print on it ("en_US.UTF-8", "es_MX"), else A4.
plot::Paper paperOfLocaleName(std::string_view name);

// LC_PAPER's paper: its height as the locale data give it where they are installed, else
// from the locale's name (LC_ALL, LC_PAPER, LANG, the first set); A4 when none is set.
plot::Paper localePaper();

} // namespace kalm::cli
