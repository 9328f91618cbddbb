#pragma once
// The prompt and the line editor: Enter, Backspace, Left, Esc and up to 255 typed codes.

#include "console/console.h"

#include <string_view>

namespace kalm {

// Writes the prompt (and "? "), edits one line into console.line, ends the screen line and
// sets readPosition to 0. A break request or the end of input at a key wait ends the program.
void inputLine(Console& console, std::string_view prompt, bool withQuestionMark);

// The two halves of inputLine, for a run that goes on from a key wait in another run: the
// prompt, an empty line and the cursor shown; then the editing of console.line from where it
// stands up to Enter, and the line's end.
void beginLine(Console& console, std::string_view prompt, bool withQuestionMark);
void finishLine(Console& console);

} // namespace kalm
