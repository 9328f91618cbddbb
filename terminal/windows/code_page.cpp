// The code pages on Windows: the console is written in UTF-16 and pipes in UTF-8, so the
// glyphs are UTF-8 whatever the console's code page, from the built-in tables.

#include "terminal/code_page.h"

namespace kalm {

std::string localeEncoding() {
    return "UTF-8";
}

Charset makeCharset(CodePage codePage, const std::string&) {
    return builtInCharset(codePage);
}

} // namespace kalm
