// The pipe transcript: each row as a line of text once the cursor leaves it.

#include "console/line_editor.h"
#include "console/output.h"
#include "console_fixture.h"
#include "terminal/pipe_writer.h"
#include "terminal/posix/iconv_charset.h"
#include "terminal_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace kalm {
namespace {

using testing::cp437Utf8;
using testing::cp866Utf8;
using testing::ScriptedConsole;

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

} // namespace
} // namespace kalm
