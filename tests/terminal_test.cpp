// The terminal and pipe back ends: key decoding, the code page tables, the pipe transcript and
// the terminal repaint, the last checked against a small emulator of the sequences we send.

#include "console/line_editor.h"
#include "console/output.h"
#include "console/program_end.h"
#include "console_fixture.h"
#include "terminal/code_page.h"
#include "terminal/key_decoder.h"
#include "terminal/pipe_writer.h"
#include "terminal/posix/iconv_charset.h"
#include "terminal/terminal.h"
#include "terminal/terminal_output.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kalm {
namespace {

using testing::ScriptedConsole;

} // namespace

// How a failing comparison shows a glyph.
void PrintTo(const Glyph& glyph, std::ostream* out) {
    *out << '"' << glyph.view() << '"';
}

namespace {

const Charset& cp866Utf8() {
    static const Charset charset = makeCharset(CodePage::Cp866, "UTF-8");
    return charset;
}
const Charset& cp437Utf8() {
    static const Charset charset = makeCharset(CodePage::Cp437, "UTF-8");
    return charset;
}

std::vector<Key> decodeTerminal(const Charset& charset, const std::string& bytes,
                                Milliseconds settleAt = 1000) {
    TerminalKeyDecoder decoder(charset);
    std::vector<Key> keys;
    for (const char c : bytes) {
        decoder.feed(static_cast<std::uint8_t>(c), 0, keys);
    }
    decoder.expire(settleAt, keys);
    return keys;
}

struct TerminalCase {
    const char* bytes;
    std::vector<Key> keys;
};

TEST(TerminalKeyDecoder, TurnsByteSequencesIntoKeys) {
    const std::vector<TerminalCase> cases = {
        {"\r", {keyEnter}},
        {"\x7f\x08", {keyBackspace, keyBackspace}},
        {"\x1b[D", {keyLeft}},
        {"\x1bOD", {keyLeft}},
        {"\x1b", {keyEsc}},
        {"\x1b\x1b[D", {keyEsc, keyLeft}},
        {"\x1b[A\x1b[C\x1b[H\x1b[F",
         {keyWithoutCode, keyWithoutCode, keyWithoutCode, keyWithoutCode}},
        {"\x1b[1;5D", {keyWithoutCode}},      // Ctrl+Left is not Left
        {"\x1b[15~x", {keyWithoutCode, 'x'}}, // F5, then a character
        {"\x1b[24~\x1b[3~\x1b[5~", {keyWithoutCode, keyWithoutCode, keyWithoutCode}},
        {"\x1bOP\x1bOQ", {keyWithoutCode, keyWithoutCode}}, // F1, F2
        {"\x1b[[A", {keyWithoutCode}},                      // Linux console F1
        {"\x1bx", {keyWithoutCode}},                        // Alt+x
        {"\x1b\xd0\xbf", {keyWithoutCode}},                 // Alt+п, consumed whole
        {"\x1b[1\r", {keyWithoutCode, keyEnter}},           // a broken sequence
        {"\x1b[", {keyWithoutCode}},                        // Alt+[ with nothing after
        {"\xd0\x9f\xd1\x8f", {0x8F, 0xEF}},                 // "Пя" in code page 866
        {"\xe2\x82\xac", {keyWithoutCode}},                 // "€" is not in code page 866
        {"\xe2\x96\x92", {0xB1}},                           // "▒"
        {"\xe2\x98\xba\xe2\x99\x80", {1, keyWithoutCode}},  // "☺" is code 1; "♀" would clear
        {"\x01\x09\x0a\x1c\x11\x13", {1, 9, 10, 28, 17, 19}},
        {"\xff\xd0x", {keyWithoutCode, keyWithoutCode, 'x'}}, // invalid UTF-8
        {"\xe0\x80\x80", {keyWithoutCode}},                   // overlong, consumed whole
    };
    for (const TerminalCase& c : cases) {
        EXPECT_EQ(decodeTerminal(cp866Utf8(), c.bytes), c.keys) << "bytes: " << c.bytes;
    }
    EXPECT_EQ(decodeTerminal(cp437Utf8(), "\xc3\xa9\xd0\x9f"),
              (std::vector<Key>{130, keyWithoutCode}));
}

TEST(TerminalKeyDecoder, LoneEscapeWaitsForItsTimeout) {
    TerminalKeyDecoder decoder(cp866Utf8());
    std::vector<Key> keys;
    decoder.feed(0x1B, 100, keys);
    ASSERT_EQ(decoder.deadline(), 100 + defaultEscapeDelayMs);
    decoder.expire(100 + defaultEscapeDelayMs - 1, keys);
    EXPECT_TRUE(keys.empty());
    decoder.feed('5', 110, keys); // within the timeout: Alt+5
    EXPECT_EQ(keys, (std::vector<Key>{keyWithoutCode}));
    EXPECT_FALSE(decoder.deadline());

    keys.clear();
    decoder.feed(0x1B, 200, keys);
    decoder.expire(200 + defaultEscapeDelayMs, keys);
    decoder.feed('5', 300, keys); // after it: Esc, then the digit
    EXPECT_EQ(keys, (std::vector<Key>{keyEsc, '5'}));
}

// Bytes as the back end feeds them: each at its time, the decoder's deadline honoured first
// when it passed before the byte came. Bytes of one read come at the same time.
struct TimedByte {
    char byte;
    Milliseconds at;
};

std::vector<Key> decodeTimed(Milliseconds escapeDelay, const std::vector<TimedByte>& bytes) {
    TerminalKeyDecoder decoder(cp866Utf8(), escapeDelay);
    std::vector<Key> keys;
    for (const TimedByte& b : bytes) {
        if (const auto deadline = decoder.deadline(); deadline && *deadline < b.at) {
            decoder.expire(b.at, keys);
        }
        decoder.feed(static_cast<std::uint8_t>(b.byte), b.at, keys);
    }
    decoder.expire(bytes.back().at + longestEscapeDelayMs, keys);
    return keys;
}

TEST(TerminalKeyDecoder, ArrowKeySplitOverASlowLink) {
    const std::vector<TimedByte> apart30 = {{'\x1b', 0}, {'[', 30}, {'D', 60}};
    const std::vector<TimedByte> apart90 = {{'\x1b', 0}, {'[', 90}, {'D', 180}};
    const std::vector<Key> left = {keyLeft};
    const std::vector<Key> escThenTyped = {keyEsc, '[', 'D'};
    EXPECT_EQ(decodeTimed(defaultEscapeDelayMs, apart30), left);
    EXPECT_EQ(decodeTimed(defaultEscapeDelayMs, apart90), left);
    // ESCDELAY=25: 30 ms is too late, and the arrow falls apart.
    EXPECT_EQ(decodeTimed(*parseEscapeDelay("25"), apart30), escThenTyped);
    EXPECT_EQ(decodeTimed(*parseEscapeDelay("25"), apart90), escThenTyped);
    // ESCDELAY=60: the 30 ms gaps pass, the 90 ms ones do not.
    EXPECT_EQ(decodeTimed(*parseEscapeDelay("60"), apart30), left);
    EXPECT_EQ(decodeTimed(*parseEscapeDelay("60"), apart90), escThenTyped);
    // ESCDELAY=0: bytes that come together still make the arrow.
    EXPECT_EQ(decodeTimed(*parseEscapeDelay("0"), {{'\x1b', 5}, {'[', 5}, {'D', 5}}), left);
    // A lone Esc waits exactly its delay.
    TerminalKeyDecoder decoder(cp866Utf8(), 250);
    std::vector<Key> keys;
    decoder.feed(0x1B, 1000, keys);
    EXPECT_EQ(decoder.deadline(), 1250);
}

TEST(TerminalKeyDecoder, EscapeDelayAcceptsWholeMillisecondsUpToTenSeconds) {
    const std::vector<std::pair<const char*, std::optional<Milliseconds>>> cases = {
        {"0", 0},
        {"25", 25},
        {"0075", 75},
        {"10000", 10000},
        {"10001", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"-5", std::nullopt},
        {"+5", std::nullopt},
        {" 25", std::nullopt},
        {"25ms", std::nullopt},
        {"1e3", std::nullopt},
        {"2.5", std::nullopt},
    };
    for (const auto& [text, delay] : cases) {
        EXPECT_EQ(parseEscapeDelay(text), delay) << "ESCDELAY=" << text;
    }
}

TEST(PipeKeyDecoder, LineEndsAndEditingBytes) {
    const std::vector<TerminalCase> cases = {
        {"1\n2", {'1', keyEnter, '2'}},
        {"1\r\n2", {'1', keyEnter, '2'}},
        {"1\r2", {'1', keyEnter, '2'}},
        {"\r\r\n\n", {keyEnter, keyEnter, keyEnter}},
        {"\x1b[D", {keyEsc, '[', 'D'}}, // no sequences from a pipe
        {"\x08\x7f\x09", {keyBackspace, keyBackspace, 9}},
        {"\xd0\x9f\r\n", {0x8F, keyEnter}},
        {"\xd0", {keyWithoutCode}}, // cut off by the end of input
    };
    for (const TerminalCase& c : cases) {
        PipeKeyDecoder decoder(cp866Utf8());
        std::vector<Key> keys;
        for (const char byte : std::string(c.bytes)) {
            decoder.feed(static_cast<std::uint8_t>(byte), keys);
        }
        decoder.finish(keys);
        EXPECT_EQ(keys, c.keys) << "bytes: " << c.bytes;
    }
}

TEST(Charset, GlyphsCarryNoControlByte) {
    for (const CodePage page : {CodePage::Cp437, CodePage::Cp866}) {
        for (const char* encoding : {"UTF-8", "KOI8-R", "CP866", "ISO-8859-1", "no-such-code"}) {
            const Charset charset = makeCharset(page, encoding);
            for (int code = 0; code < 256; ++code) {
                const std::string_view glyph = charset.glyphs[static_cast<std::size_t>(code)];
                ASSERT_FALSE(glyph.empty());
                for (const char byte : glyph) {
                    const auto b = static_cast<unsigned char>(byte);
                    EXPECT_TRUE(b >= 0x20 && b != 0x7F) << encoding << " code " << code;
                }
            }
        }
    }
}

TEST(Charset, ShowsCodePageAndPcGlyphs) {
    const Charset& ru = cp866Utf8();
    EXPECT_EQ(ru.glyphs[0x8F], "П");
    EXPECT_EQ(ru.glyphs[0xEF], "я");
    EXPECT_EQ(ru.glyphs[0], " ");
    EXPECT_EQ(ru.glyphs[1], "☺");
    EXPECT_EQ(ru.glyphs[27], "←");
    EXPECT_EQ(ru.glyphs[127], "⌂");
    EXPECT_EQ(cp437Utf8().glyphs[0x82], "é");

    // A KOI8-R terminal shows the same letters through its own bytes, and types them so.
    const Charset koi8 = makeCharset(CodePage::Cp866, "KOI8-R");
    EXPECT_EQ(koi8.glyphs[0x8F], "\xF0");
    EXPECT_EQ(koi8.glyphs[1], "?"); // KOI8-R has no "☺"
    EXPECT_FALSE(koi8.utf8Input);
    EXPECT_EQ(decodeTerminal(koi8, "\xF0\xD1"), (std::vector<Key>{0x8F, 0xEF}));
}

// The built-in tables of the code pages against the system's iconv, code by code.
TEST(Charset, BuiltInTablesAgreeWithIconv) {
    for (const auto& [page, name] :
         {std::pair{CodePage::Cp437, "IBM437"}, std::pair{CodePage::Cp866, "CP866"}}) {
        const iconv_t toUtf8 = iconv_open("UTF-8", name);
        // (iconv_t)-1 is how iconv_open reports failure.
        // NOLINTNEXTLINE(performance-no-int-to-ptr)
        ASSERT_NE(toUtf8, reinterpret_cast<iconv_t>(-1)) << name;
        const Charset charset = makeCharset(page, "UTF-8");
        for (int code = 0x80; code < 256; ++code) {
            char in = static_cast<char>(code);
            char out[8] = {};
            char* inAt = &in;
            char* outAt = out;
            std::size_t inLeft = 1;
            std::size_t outLeft = sizeof out;
            ASSERT_NE(iconv(toUtf8, &inAt, &inLeft, &outAt, &outLeft),
                      static_cast<std::size_t>(-1));
            EXPECT_EQ(charset.glyphs[static_cast<std::size_t>(code)],
                      std::string(out, sizeof out - outLeft))
                << name << " code " << code;
        }
        iconv_close(toUtf8);
    }
}

// The ends of the sorted table of typed characters (the decoder tests cover the rest).
TEST(Charset, TypedCharactersAtTheEndsOfTheTable) {
    EXPECT_EQ(keyForCharacter(cp437Utf8(), U'\u00A0'), 0xFF);
    EXPECT_EQ(keyForCharacter(cp437Utf8(), U'\u0080'), keyWithoutCode);     // below every entry
    EXPECT_EQ(keyForCharacter(cp866Utf8(), U'\U0001F600'), keyWithoutCode); // above every entry
    EXPECT_EQ(keyForCharacter(cp866Utf8(), U'Я'), 0x9F);
}

// Which environments settle the encoding without loading a locale.
TEST(LocaleNames, UnsetCAndUtf8NamesNeedNoLocale) {
    struct NamesCase {
        LocaleNames names;
        std::optional<std::string> encoding;
    };
    const std::optional<std::string> utf8 = "UTF-8";
    const std::optional<std::string> ask;
    const std::vector<NamesCase> cases = {
        {{}, utf8},
        {{nullptr, nullptr, "ru_RU.UTF-8"}, utf8},
        {{nullptr, nullptr, "C.utf8"}, utf8},
        {{"de_DE.utf-8@euro", nullptr, nullptr}, utf8},
        {{nullptr, nullptr, "POSIX"}, utf8},
        {{"C", nullptr, "ru_RU.KOI8-R"}, utf8},     // LC_ALL decides
        {{"", "ru_RU.KOI8-R", "ru_RU.UTF-8"}, ask}, // an empty LC_ALL does not
        {{nullptr, "ru_RU.UTF-8", "ru_RU.KOI8-R"}, utf8},
        {{nullptr, nullptr, "ru_RU"}, ask}, // its codeset is the locale's
        {{nullptr, nullptr, "ru_RU.CP866"}, ask},
        {{nullptr, nullptr, "en_US.UTF-16"}, ask},
        {{nullptr, nullptr, "utf8"}, ask}, // a language, not a codeset
    };
    for (const NamesCase& c : cases) {
        const auto shown = [](const char* name) {
            return name ? "\"" + std::string(name) + "\"" : "unset";
        };
        EXPECT_EQ(encodingNamedBy(c.names), c.encoding)
            << "LC_ALL " << shown(c.names.all) << ", LC_CTYPE " << shown(c.names.ctype) << ", LANG "
            << shown(c.names.lang);
    }
}

// --- the pipe transcript --------------------------------------------------------------------

struct PipedConsole : ScriptedConsole {
    PipeWriter writer;
    std::string output;

    explicit PipedConsole(std::vector<Key> keys = {}, const Charset& charset = cp437Utf8())
        : ScriptedConsole(std::move(keys)), writer(charset) {
        console.observer = [this](const ScreenState& screen, const ScreenEvent& event) {
            pipeEvent(writer, screen, event);
            if (event.change == ScreenChange::OperationDone) {
                output += writer.out;
                writer.out.clear();
            }
        };
    }
    std::string finish() {
        finishPipeOutput(writer, console.screen);
        output += writer.out;
        writer.out.clear();
        return output;
    }
};

TEST(PipeWriter, WritesEachRowWhenTheCursorLeavesIt) {
    PipedConsole piped(testing::typed("12\r"));
    Console& console = piped.console;
    clearScreen(console);
    endLine(console);
    writeText(console, "Title   ");
    endLine(console);
    writeText(console, "Frequency");
    EXPECT_EQ(piped.output, "\nTitle\n"); // the prompt row is still open
    inputLine(console, "", true);
    writeText(console, "Next");
    EXPECT_EQ(piped.finish(), "\nTitle\nFrequency? 12\nNext\n");
}

TEST(PipeWriter, BlankCursorRowAtTheEndIsNotWritten) {
    PipedConsole piped;
    clearScreen(piped.console);
    writeText(piped.console, "last");
    endLine(piped.console);
    EXPECT_EQ(piped.finish(), "last\n");
}

TEST(PipeWriter, ScrollingAndWrappingKeepEveryRow) {
    PipedConsole piped;
    Console& console = piped.console;
    clearScreen(console);
    std::string expected;
    for (int n = 1; n <= 30; ++n) {
        writeText(console, "line " + std::to_string(n));
        endLine(console);
        expected += "line " + std::to_string(n) + "\n";
    }
    putText(console, std::string(80, 'a') + "bc"); // wraps on the bottom row
    expected += std::string(80, 'a') + "\nbc\n";
    EXPECT_EQ(piped.finish(), expected);
}

TEST(PipeWriter, ClearKeepsWhatTheCursorRowHeld) {
    // A clear blanks the model before the writer hears of it: the cursor's row comes from the
    // writer's own copy, which must follow every cell stored on it, erasures too. Code 12
    // typed into an answer clears the screen in the middle of the edit.
    std::vector<Key> keys = testing::typed("4.5");
    keys.push_back(keyBackspace);
    keys.push_back(keyBackspace);
    keys.push_back('7');
    keys.push_back(12);
    keys.push_back('8');
    keys.push_back(keyEnter);
    PipedConsole piped(keys);
    Console& console = piped.console;
    clearScreen(console);
    endLine(console);
    writeText(console, "Title");
    endLine(console);
    writeText(console, "Frequency");
    inputLine(console, "", true);
    writeText(console, "Next");
    clearScreen(console);
    endLine(console); // leaves row 1, blank, and stores nothing on row 2 before the clear
    clearScreen(console);
    EXPECT_EQ(piped.finish(), "\nTitle\nFrequency? 47\n8\nNext\n\n");
}

TEST(PipeWriter, GlyphsOfEveryLengthAreWrittenWhole) {
    // KOI8-R glyphs are one byte, UTF-8 ones up to three; an encoding may need four.
    Charset wide = cp866Utf8();
    wide.glyphs['b'] = glyphOf("\xf0\x9f\x98\x80");
    const Charset koi8 = makeCharset(CodePage::Cp866, "KOI8-R");
    const std::vector<std::pair<const Charset*, std::string>> cases = {
        {&cp866Utf8(), "a\xe2\x98\xba\xd0\x9f b\n"},
        {&koi8, "a?\xf0 b\n"},
        {&wide, "a\xe2\x98\xba\xd0\x9f \xf0\x9f\x98\x80\n"},
    };
    for (const auto& [charset, expected] : cases) {
        PipedConsole piped({}, *charset);
        clearScreen(piped.console);
        putText(piped.console, "a\x01\x8f b");
        EXPECT_EQ(piped.finish(), expected);
    }
    EXPECT_EQ(glyphOf("<bbbb>"), "?"); // more than a glyph holds
}

TEST(PipeWriter, RowComesAgainWhenTheCursorReturnsAndLeaves) {
    // 81 characters wrap; two Backspaces erase back across the wrap; Enter ends the line.
    std::vector<Key> keys = testing::typed(std::string(81, 'x'));
    keys.push_back(keyBackspace);
    keys.push_back(keyBackspace);
    keys.push_back(keyEnter);
    PipedConsole piped(keys);
    clearScreen(piped.console);
    inputLine(piped.console, "", false);
    const std::string full = std::string(80, 'x');
    const std::string shortened = std::string(79, 'x');
    // Row 1 is left at the wrap; the second Backspace goes back to it (row 2, erased, is
    // written blank), its space in column 80 wraps and leaves row 1 again, the cursor comes
    // back, and Enter leaves it for good. The blank row 2 the cursor ends on is not written.
    EXPECT_EQ(piped.finish(), full + "\n\n" + shortened + "\n\n" + shortened + "\n");
}

// --- the terminal repaint -------------------------------------------------------------------

// Interprets exactly the sequences of the back end's table on a grid of the given size, with
// autowrap off; any other control byte is a failure.
struct Emulator {
    int rows;
    int columns;
    std::vector<std::vector<std::string>> cells;
    int row = 1;
    int column = 1;
    int top = 1;
    int bottom;
    bool cursorVisible = true;
    int beeps = 0;
    std::vector<std::string> problems;

    Emulator(int r, int c)
        : rows(r), columns(c), cells(static_cast<std::size_t>(r),
                                     std::vector<std::string>(static_cast<std::size_t>(c), " ")),
          bottom(r) {}

    std::string& at(int r, int c) {
        return cells[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)];
    }
    void scrollUp() {
        for (int r = top; r < bottom; ++r) {
            cells[static_cast<std::size_t>(r - 1)] = cells[static_cast<std::size_t>(r)];
        }
        cells[static_cast<std::size_t>(bottom - 1)].assign(static_cast<std::size_t>(columns), " ");
    }
    void feed(const std::string& bytes) {
        for (std::size_t i = 0; i < bytes.size();) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            if (b == 0x1B) {
                i = sequence(bytes, i + 1);
                continue;
            }
            ++i;
            if (b == '\r') {
                column = 1;
            } else if (b == '\n') {
                if (row == bottom) {
                    scrollUp();
                } else if (row < rows) {
                    ++row;
                }
            } else if (b == '\b') {
                column = std::max(1, column - 1);
            } else if (b == '\a') {
                ++beeps;
            } else if (b < 0x20 || b == 0x7F) {
                problems.push_back("control byte " + std::to_string(b));
            } else {
                std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
                at(row, column) = bytes.substr(i - 1, length);
                i += length - 1;
                column = std::min(columns, column + 1);
            }
        }
    }
    std::size_t sequence(const std::string& bytes, std::size_t i) {
        if (i >= bytes.size() || bytes[i] != '[') {
            problems.push_back("ESC without [");
            return i;
        }
        ++i;
        const bool privateMode = i < bytes.size() && bytes[i] == '?';
        i += privateMode ? 1 : 0;
        std::vector<int> parameters{0};
        bool any = false;
        for (; i < bytes.size() &&
               (std::isdigit(static_cast<unsigned char>(bytes[i])) || bytes[i] == ';');
             ++i) {
            any = true;
            if (bytes[i] == ';') {
                parameters.push_back(0);
            } else {
                parameters.back() = parameters.back() * 10 + (bytes[i] - '0');
            }
        }
        const char final = bytes[i++];
        auto parameter = [&](std::size_t n, int fallback) {
            return n < parameters.size() && parameters[n] != 0 ? parameters[n] : fallback;
        };
        if (privateMode) {
            if (parameters[0] == 25) {
                cursorVisible = final == 'h';
            }
        } else if (final == 'H') {
            if (parameter(0, 1) > rows || parameter(1, 1) > columns) {
                problems.push_back("cursor move outside the terminal");
            }
            row = std::min(rows, parameter(0, 1));
            column = std::min(columns, parameter(1, 1));
        } else if (final == 'C') {
            column = std::min(columns, column + parameter(0, 1));
        } else if (final == 'K') {
            for (int c = column; c <= columns; ++c) {
                at(row, c) = " ";
            }
        } else if (final == 'J' && parameters[0] == 2) {
            for (auto& line : cells) {
                line.assign(static_cast<std::size_t>(columns), " ");
            }
        } else if (final == 'r') {
            top = any ? parameter(0, 1) : 1;
            bottom = any ? parameter(1, rows) : rows;
            if (any && (top >= bottom || bottom > rows)) {
                problems.push_back("scroll region outside the terminal");
            }
            row = 1;
            column = 1;
        } else if (final != 'm') {
            problems.push_back(std::string("unknown sequence ") + final);
        }
        return i;
    }
};

struct RenderedConsole : ScriptedConsole {
    TerminalRenderer renderer;
    Emulator terminal;
    std::vector<std::string> writes; // one per console operation
    bool checkEveryOperation = true;

    explicit RenderedConsole(std::vector<Key> keys = {}, TerminalSize size = {})
        : ScriptedConsole(std::move(keys)), renderer(cp866Utf8(), size),
          terminal(size.rows, size.columns) {
        terminal.feed(terminalSetupBytes(size));
        console.observer = [this](const ScreenState& screen, const ScreenEvent& event) {
            renderEvent(renderer, screen, event);
            if (event.change == ScreenChange::OperationDone) {
                writes.push_back(renderer.out);
                terminal.feed(renderer.out);
                renderer.out.clear();
                if (checkEveryOperation) {
                    expectShowsModel();
                }
            }
        };
    }

    void expectShowsModel() {
        ASSERT_TRUE(terminal.problems.empty()) << terminal.problems.front();
        for (int row = 1; row <= std::min(terminal.rows, screenRows); ++row) {
            std::string shown;
            std::string model;
            for (int column = 1; column <= std::min(terminal.columns, screenColumns); ++column) {
                shown += terminal.at(row, column);
                model += renderer.charset->glyphs[cellAt(console.screen, row, column).code];
            }
            ASSERT_EQ(shown, model) << "row " << row << " after write " << writes.size();
        }
        if (console.screen.cursorShown) {
            EXPECT_TRUE(terminal.cursorVisible);
            // A terminal smaller than the model shows the cursor at its edge.
            EXPECT_EQ(terminal.row, std::min(terminal.rows, console.screen.cursorRow));
            EXPECT_EQ(terminal.column, std::min(terminal.columns, console.screen.cursorColumn));
        } else {
            EXPECT_FALSE(terminal.cursorVisible);
        }
    }
};

// Lines, scrolling, wraps on the bottom row, the line editor's erasing and control codes.
void busyDialogue(Console& console) {
    clearScreen(console);
    for (int n = 1; n <= 26; ++n) {
        writeText(console, "Row number " + std::to_string(n) + " \x8f\xe0\xa8\xa2\xa5\xe2");
        endLine(console);
    }
    writeText(console, std::string(100, '*'));
    writeText(console, "Value");
    inputLine(console, "", true);
    inputLine(console, "Choice ", false);
    inputLine(console, "", true);
}

std::vector<Key> busyKeys() {
    std::vector<Key> keys = testing::typed("12");
    keys.insert(keys.end(), {keyBackspace, keyLeft, '7', keyWithoutCode, 9, '8', 28, 28, '9'});
    keys.push_back(keyEnter);
    const std::vector<Key> longLine = testing::typed(std::string(200, 'w'));
    keys.insert(keys.end(), longLine.begin(), longLine.end());
    keys.insert(keys.end(), {keyEsc, '3', 29, 29, 30, 'u', 31, 7, keyEnter});
    keys.insert(keys.end(), {'1', 13, '2', 12, '4', keyEnter});
    return keys;
}

TEST(TerminalRenderer, TerminalShowsTheModelAfterEveryOperation) {
    RenderedConsole rendered(busyKeys());
    busyDialogue(rendered.console);
    EXPECT_EQ(rendered.terminal.beeps, 1);
}

TEST(TerminalRenderer, SmallTerminalShowsTheTopLeftPart) {
    for (const TerminalSize size : {TerminalSize{20, 60}, TerminalSize{2, 80}, TerminalSize{1, 80},
                                    TerminalSize{1, 1}, TerminalSize{24, 80}}) {
        SCOPED_TRACE(std::to_string(size.rows) + "x" + std::to_string(size.columns));
        RenderedConsole rendered(busyKeys(), size);
        busyDialogue(rendered.console);
    }
}

TEST(TerminalRenderer, RepaintAfterResizeShowsTheModel) {
    RenderedConsole rendered(testing::typed("12"), TerminalSize{20, 60});
    rendered.checkEveryOperation = false;
    EXPECT_THROW(busyDialogue(rendered.console), ProgramEnd); // the script runs out
    rendered.renderer.size = TerminalSize{30, 100};
    rendered.terminal = Emulator(30, 100);
    repaintTerminal(rendered.renderer, rendered.console.screen);
    rendered.terminal.feed(rendered.renderer.out);
    rendered.expectShowsModel();
}

TEST(TerminalRenderer, TypedControlCodesNeverReachTheTerminal) {
    RenderedConsole rendered;
    clearScreen(rendered.console);
    rendered.writes.clear();
    putText(rendered.console, "\x1b[2J\x1b]0;title\x1b\x08\x1b[31m\x7f\x9b");
    ASSERT_EQ(rendered.writes.size(), 1U);
    EXPECT_EQ(rendered.writes[0].find('\x1b'), std::string::npos) << rendered.writes[0];
    EXPECT_EQ(rendered.writes[0].find('\x08'), std::string::npos);
    EXPECT_EQ(rendered.writes[0].substr(0, 3), "←");
}

TEST(TerminalRenderer, EchoCostsAboutOneBytePerKey) {
    std::vector<Key> keys = testing::typed("432");
    keys.push_back(keyBackspace);
    const std::vector<Key> more = testing::typed(std::string(250, '5'));
    keys.insert(keys.end(), more.begin(), more.end());
    keys.push_back(keyEsc);
    keys.push_back(keyEnter);
    RenderedConsole rendered(keys);
    clearScreen(rendered.console);
    writeText(rendered.console, "Frequency (MHz)");
    rendered.writes.clear();
    inputLine(rendered.console, "", true);
    // The prompt "? " with the cursor shown, then one write per key.
    const std::vector<std::string>& w = rendered.writes;
    ASSERT_EQ(w.size(), 1U + keys.size());
    EXPECT_EQ(w[0], "? \x1b[?25h");
    EXPECT_EQ(w[1], "4");
    EXPECT_EQ(w[3], "2");
    EXPECT_EQ(w[4], "\b \b");
    std::size_t typedBytes = 0;
    for (std::size_t i = 5; i < 5 + 250; ++i) {
        typedBytes += w[i].size();
    }
    EXPECT_LE(typedBytes, 250U + 2 * 8); // a cursor move at each of the two wraps
    EXPECT_LE(w[255].size(), 40U) << "Esc erasing 252 characters";
    EXPECT_EQ(w.back(), "\x1b[?25l"); // Enter: the line end costs nothing until text follows
}

TEST(TerminalRenderer, BottomRowScrollsTheRegionAndKeepsRow25) {
    RenderedConsole rendered;
    clearScreen(rendered.console);
    for (int n = 0; n < 23; ++n) {
        endLine(rendered.console);
    }
    writeText(rendered.console, "bottom");
    rendered.writes.clear();
    endLine(rendered.console);
    writeText(rendered.console, "next");
    ASSERT_EQ(rendered.writes.size(), 2U);
    EXPECT_EQ(rendered.writes[0], "\r\n"); // the region's own scroll
    EXPECT_EQ(rendered.writes[1], "next");
    EXPECT_EQ(rendered.terminal.at(23, 1), "b");
}

// Under CTest neither stdin nor stdout is a terminal: the pipe back ends, nothing to restore.
TEST(RunConsoleProgram, ProgramEndIsStatusZeroAndAnythingElseIsNot) {
    EXPECT_EQ(runConsoleProgram(CodePage::Cp437, [](Console&) { endProgram(); }), 0);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(runConsoleProgram(CodePage::Cp437,
                                [](Console&) { throw std::runtime_error("disk on fire"); }),
              1);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("disk on fire"), std::string::npos);
}

} // namespace
} // namespace kalm
