#pragma once
// The programs' arguments, when there are any (with none the dialogue runs). "--help" or
// "--version" alone: its text on stdout, status 0. Anything else: a line naming the argument,
// then the usage, on stderr, status 2. A text that cannot be written wholly gives status 1.
// Texts come in the edition's code page, one line each, and are written in the locale's
// encoding.

#include "terminal/code_page.h"

#include <span>
#include <string>
#include <string_view>

namespace kalm {

struct ArgumentTexts {
    std::span<const std::string_view> usage;
    std::string_view version;
    std::string_view wrongArgument; // followed by the argument, in quotes
};

// The exit status for arguments, which ask for something other than the dialogue; `charset`
// is the code page's in the output's encoding.
int answerArguments(std::span<const char* const> arguments, const Charset& charset,
                    const ArgumentTexts& texts);

// An argument as it may be shown on a terminal: every control character (C0, DEL, and in
// UTF-8 the C1 range U+0080..U+009F) becomes "?", so that no typed escape sequence reaches
// the terminal.
std::string shownArgument(std::string_view argument, bool utf8);

} // namespace kalm
