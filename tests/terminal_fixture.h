#pragma once
// What the terminal layer's tests share: the code pages' UTF-8 tables and a key decoder fed a
// whole string.

#include "terminal/code_page.h"
#include "terminal/key_decoder.h"

#include <ostream>
#include <string>
#include <vector>

namespace kalm {

// How a failing comparison shows a glyph.
inline void PrintTo(const Glyph& glyph, std::ostream* out) {
    *out << '"' << glyph.view() << '"';
}

namespace testing {

inline const Charset& cp866Utf8() {
    static const Charset charset = builtInCharset(CodePage::Cp866);
    return charset;
}
inline const Charset& cp437Utf8() {
    static const Charset charset = builtInCharset(CodePage::Cp437);
    return charset;
}

// The keys of `bytes` typed at once, an unfinished sequence settled at `settleAt`.
inline std::vector<Key> decodeTerminal(const Charset& charset, const std::string& bytes,
                                       Milliseconds settleAt = 1000) {
    TerminalKeyDecoder decoder(charset);
    std::vector<Key> keys;
    for (const char c : bytes) {
        decoder.feed(static_cast<std::uint8_t>(c), 0, keys);
    }
    decoder.expire(settleAt, keys);
    return keys;
}

} // namespace testing
} // namespace kalm
