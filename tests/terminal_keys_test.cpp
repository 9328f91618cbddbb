// The key decoders of a terminal and of a pipe, and the readers that feed them.

#include "terminal/key_decoder.h"
#include "terminal/key_reader.h"
#include "terminal/posix/terminal_key_reader.h"
#include "terminal_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kalm {
namespace {

using testing::cp437Utf8;
using testing::cp866Utf8;
using testing::decodeTerminal;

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

std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Keys typed before raw mode reached the queue through the line discipline, which made their
// Enter an LF; an LF typed after them is the key it is in raw mode.
TEST(TerminalKeyReader, LineEndsTypedAheadAreEnter) {
    const std::vector<Key> rawLineFeed = decodeTerminal(cp866Utf8(), "\n");
    ASSERT_NE(rawLineFeed, std::vector<Key>{keyEnter});
    TerminalKeyReader reader(cp866Utf8(), defaultEscapeDelayMs);
    reader.typedAhead(2);
    std::vector<Key> keys;
    reader.feed(bytesOf("1\n"), 0, keys);
    reader.feed(bytesOf("\n"), 0, keys);
    std::vector<Key> expected = {'1', keyEnter};
    expected.insert(expected.end(), rawLineFeed.begin(), rawLineFeed.end());
    EXPECT_EQ(keys, expected);
}

TEST(PipeKeyReader, EndOfInputSettlesACutCharacter) {
    PipeKeyReader reader(cp866Utf8());
    std::vector<Key> keys;
    reader.feed(bytesOf("\xd0\x9f\r\xd0"), 0, keys);
    EXPECT_EQ(keys, (std::vector<Key>{0x8F, keyEnter}));
    reader.finish(keys);
    EXPECT_EQ(keys, (std::vector<Key>{0x8F, keyEnter, keyWithoutCode}));
}

} // namespace
} // namespace kalm
