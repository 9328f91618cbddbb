// libFuzzer target for the back ends' key decoders: any bytes, from a terminal (each byte with
// the milliseconds since the one before) or from a pipe, in UTF-8 or a one-byte encoding.
// First byte: bits 0..1 the code page and encoding, bit 2 pipe instead of terminal, bits 3..5
// the terminal's size.
//
// Whatever the bytes: a key with a code never shows as a control byte; the line editor fed
// the decoded keys sends the terminal nothing but glyphs and the sequences of the renderer's
// table (terminal_output.cpp), its cursor moves and scroll region inside the terminal, from the
// set-up through a repaint to the restore; a pipe nothing but glyphs and LF; and after the
// garbage (a timeout, or for a pipe nothing more) a plain "a" and then ESC [ D still decode as
// exactly 'a' and Left.

#include "console/line_editor.h"
#include "console/output.h"
#include "console/program_end.h"
#include "terminal/key_decoder.h"
#include "terminal/pipe_writer.h"
#include "terminal/posix/iconv_charset.h"
#include "terminal/terminal_output.h"
#include "tests/fuzz/fuzz_support.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace kalm;

const Charset& charsetFor(int choice) {
    static const std::array<Charset, 4> charsets{
        makeCharset(CodePage::Cp866, "UTF-8"), makeCharset(CodePage::Cp437, "UTF-8"),
        makeCharset(CodePage::Cp866, "KOI8-R"), makeCharset(CodePage::Cp437, "CP437")};
    return charsets[static_cast<std::size_t>(choice)];
}

bool isControl(unsigned char byte) {
    return byte < 0x20 || byte == 0x7F;
}

void checkGlyphs(const Charset& charset, const std::vector<Key>& keys) {
    for (const Key key : keys) {
        if (key >= 0 && key <= 255) {
            for (const char byte : charset.glyphs[static_cast<std::size_t>(key)]) {
                if (isControl(static_cast<unsigned char>(byte))) {
                    fuzz::fail("a typed code shows as a control byte");
                }
            }
        } else if (key < keyEnter || key > keyEndOfInput) {
            fuzz::fail("a key outside the codes and the keys without a code");
        }
    }
}

// A number as the renderer writes it: decimal digits without a leading zero.
bool readNumber(const std::string& out, std::size_t& i, int& number) {
    if (i >= out.size() || out[i] < '1' || out[i] > '9') {
        return false;
    }
    number = 0;
    while (i < out.size() && out[i] >= '0' && out[i] <= '9' && number < 1000) {
        number = number * 10 + (out[i++] - '0');
    }
    return true;
}

bool startsWith(const std::string& out, std::size_t i, std::string_view text) {
    return out.compare(i, text.size(), text) == 0;
}

// The sequence starting with the ESC at out[i], if it is one of the renderer's table with
// its numbers inside the terminal; returns its length, or 0.
std::size_t tableSequence(const std::string& out, std::size_t i, TerminalSize size) {
    for (const std::string_view fixed : {"\x1b[?7l", "\x1b[?7h", "\x1b[?25l", "\x1b[?25h", "\x1b[r",
                                         "\x1b[0m", "\x1b[H", "\x1b[2J", "\x1b[K"}) {
        if (startsWith(out, i, fixed)) {
            return fixed.size();
        }
    }
    const int rows = std::min(size.rows, screenRows);
    const int columns = std::min(size.columns, screenColumns);
    std::size_t j = i + 2;
    int first = 0;
    if (!startsWith(out, i, "\x1b[") || !readNumber(out, j, first) || j >= out.size()) {
        return 0;
    }
    const char final = out[j];
    if (final == 'C' && first < columns) { // ESC [ n C
        return j + 1 - i;
    }
    if (final == 'H' && first >= 2 && first <= rows) { // ESC [ r H
        return j + 1 - i;
    }
    int second = 0;
    if (final != ';' || !readNumber(out, ++j, second) || j >= out.size()) {
        return 0;
    }
    if (out[j] == 'H' && first <= rows && second >= 2 && second <= columns) { // ESC [ r ; c H
        return j + 1 - i;
    }
    if (out[j] == 'r' && first == 1 && second >= 2 && second <= std::min(rows, outputRows)) {
        return j + 1 - i; // ESC [ 1 ; b r
    }
    return 0;
}

// Exactly the sequences of the renderer's table, every cursor position and scroll region
// inside the terminal, and of the other controls only CR, LF, BS and BEL.
void checkTerminalBytes(const std::string& out, TerminalSize size) {
    for (std::size_t i = 0; i < out.size();) {
        const auto byte = static_cast<unsigned char>(out[i]);
        if (byte == 0x1B) {
            const std::size_t length = tableSequence(out, i, size);
            if (length == 0) {
                std::fprintf(stderr, "at byte %zu: %s\n", i, out.substr(i + 1, 12).c_str());
                fuzz::fail("an escape sequence outside the renderer's table");
            }
            i += length;
            continue;
        }
        if (isControl(byte) && byte != '\r' && byte != '\n' && byte != '\b' && byte != '\a') {
            fuzz::fail("a control byte outside the renderer's table");
        }
        ++i;
    }
}

void checkPipeBytes(const std::string& out) {
    for (const char byte : out) {
        if (isControl(static_cast<unsigned char>(byte)) && byte != '\n') {
            fuzz::fail("a control byte other than LF in the pipe output");
        }
    }
}

// The decoded keys, line after line, through the line editor and the screen model.
template <typename Observer>
void editLines(const std::vector<Key>& keys, Observer observer) {
    Console console;
    std::size_t next = 0;
    console.keys.nextKey = [&] { return next < keys.size() ? keys[next++] : keyEndOfInput; };
    console.keys.discardWaiting = [&] { next = keys.size(); };
    console.observer = observer;
    clearScreen(console);
    try {
        for (;;) {
            inputLine(console, "", true);
        }
    } catch (const ProgramEnd&) {
    }
}

void fuzzTerminal(const Charset& charset, TerminalSize size, const std::uint8_t* data,
                  std::size_t length) {
    TerminalKeyDecoder decoder(charset);
    std::vector<Key> keys;
    Milliseconds now = 0;
    for (std::size_t i = 0; i + 1 < length; i += 2) {
        now += data[i + 1];
        // The back end's wait: when its deadline passes before the byte, the sequence settles.
        if (const auto deadline = decoder.deadline(); deadline && now >= *deadline) {
            decoder.expire(now, keys);
        }
        decoder.feed(data[i], now, keys);
    }
    now += 1000;
    decoder.expire(now, keys);
    if (decoder.deadline()) {
        fuzz::fail("a sequence still open after its timeout");
    }
    std::vector<Key> after;
    decoder.feed('a', now, after);
    if (after != std::vector<Key>{'a'}) {
        fuzz::fail("'a' after a timeout is not the key 'a'");
    }
    for (const char byte : std::string("\x1b[D")) {
        decoder.feed(static_cast<std::uint8_t>(byte), now, after);
    }
    if (after != std::vector<Key>{'a', keyLeft}) {
        fuzz::fail("ESC [ D after a timeout is not Left");
    }

    checkGlyphs(charset, keys);
    TerminalRenderer renderer(charset, size);
    renderer.out = terminalSetupBytes(size);
    ScreenState last;
    editLines(keys, [&](const ScreenState& screen, const ScreenEvent& event) {
        renderEvent(renderer, screen, event);
        last = screen;
    });
    repaintTerminal(renderer, last);
    renderer.out += terminalRestoreBytes(last, size);
    checkTerminalBytes(renderer.out, size);
}

void fuzzPipe(const Charset& charset, const std::uint8_t* data, std::size_t length) {
    PipeKeyDecoder decoder(charset);
    std::vector<Key> keys;
    for (std::size_t i = 0; i < length; ++i) {
        decoder.feed(data[i], keys);
    }
    std::vector<Key> after;
    decoder.feed('a', after);
    // An unfinished character before it may give up as one key without a code.
    if (after.empty() || after.back() != 'a' || after.size() > 2 ||
        (after.size() == 2 && after.front() != keyWithoutCode)) {
        fuzz::fail("'a' after the bytes is not the key 'a'");
    }
    std::vector<Key> ended;
    decoder.finish(ended);
    if (!ended.empty()) {
        fuzz::fail("the end of input after 'a' gave a key");
    }

    checkGlyphs(charset, keys);
    PipeWriter writer(charset);
    ScreenState last;
    editLines(keys, [&](const ScreenState& screen, const ScreenEvent& event) {
        pipeEvent(writer, screen, event);
        last = screen;
    });
    finishPipeOutput(writer, last);
    checkPipeBytes(writer.out);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    constexpr std::array<TerminalSize, 8> sizes{
        TerminalSize{25, 80}, TerminalSize{24, 80}, TerminalSize{10, 40}, TerminalSize{30, 100},
        TerminalSize{1, 80},  TerminalSize{2, 20},  TerminalSize{1, 1},   TerminalSize{25, 2}};
    const Charset& charset = charsetFor(data[0] & 3);
    if ((data[0] & 4) != 0) {
        fuzzPipe(charset, data + 1, size - 1);
    } else {
        fuzzTerminal(charset, sizes[static_cast<std::size_t>((data[0] >> 3) & 7)], data + 1,
                     size - 1);
    }
    return 0;
}
