#pragma once
// Screen output: writing characters with the control-code actions, line ends, the line-fit
// rule and numbers. Each operation has its whole effect on the model when it returns.

#include "console/console.h"

#include <string_view>

namespace kalm {

// Texts are 8-bit codes of the edition's code page, one cell each.
void clearScreen(Console& console);
void endLine(Console& console);
void putText(Console& console, std::string_view text);
void writeText(Console& console, std::string_view text);
void writeNumber(Console& console, double number);
void writeUsing(Console& console, std::string_view pattern, double number);

} // namespace kalm
