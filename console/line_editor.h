#pragma once
// The prompt and the line editor: Enter, Backspace, Left, Esc and up to 255 typed codes.

#include "console/console.h"

#include <string_view>

namespace kalm {

// Writes the prompt (and "? "), edits one line into console.line, ends the screen line and
// sets readPosition to 0. A break request or the end of input at a key wait ends the program.
void inputLine(Console& console, std::string_view prompt, bool withQuestionMark);

} // namespace kalm
