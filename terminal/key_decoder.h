#pragma once
// Turning typed bytes into keys. Both decoders are fed one byte at a time and push the keys
// they complete; the terminal one also takes the time, so that a lone ESC becomes Esc once
// nothing has followed it for its escape delay (tests pass the time in; nothing sleeps).

#include "console/console.h"
#include "terminal/code_page.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kalm {

using Milliseconds = std::int64_t;
// Long enough for the bytes of an arrow key that a slow link (ssh over a mobile network)
// delivers tens of milliseconds apart, short enough that a lone Esc still feels immediate.
inline constexpr Milliseconds defaultEscapeDelayMs = 100;
inline constexpr Milliseconds longestEscapeDelayMs = 10000;

// The escape delay a user asks for in ESCDELAY, as curses programs read it: a whole number of
// milliseconds, 0..longestEscapeDelayMs, digits only. Anything else is nullopt.
std::optional<Milliseconds> parseEscapeDelay(std::string_view text);

// A UTF-8 character being put together from its bytes.
struct Utf8Reader {
    int remaining = 0; // continuation bytes still to come
    int length = 0;    // bytes of the whole sequence
    char32_t value = 0;
};

// Keys from a terminal in raw mode:
//   CR -> Enter; BS, DEL -> Backspace; ESC [ D, ESC O D -> Left; ESC alone -> Esc;
//   any other CSI or SS3 sequence, ESC [ [ x (Linux console F1..F5) and Alt+key (ESC and one
//   character) -> one keyWithoutCode, consumed whole; other control bytes -> their codes;
//   characters in the locale's encoding -> the code page's code or keyWithoutCode.
struct TerminalKeyDecoder {
    enum class State : std::uint8_t { Ground, Escape, Csi, CsiLinux, Ss3, Character };

    const Charset* charset;
    Milliseconds escapeDelay; // a sequence left unfinished this long is settled
    State state = State::Ground;
    bool sequenceHasParameters = false; // in Csi and Ss3
    bool altCharacter = false;          // the character being read followed an ESC
    Utf8Reader character;
    Milliseconds lastByteTime = 0;

    explicit TerminalKeyDecoder(const Charset& table, Milliseconds delay = defaultEscapeDelayMs)
        : charset(&table), escapeDelay(delay) {}

    void feed(std::uint8_t byte, Milliseconds now, std::vector<Key>& keys);
    // When an unfinished sequence must be settled if no byte comes first.
    std::optional<Milliseconds> deadline() const;
    // Settles an unfinished sequence whose deadline has passed: Esc for a lone ESC, otherwise
    // keyWithoutCode.
    void expire(Milliseconds now, std::vector<Key>& keys);
    void reset() { state = State::Ground; }
};

// Keys from a pipe: LF, CR LF and a lone CR -> Enter; BS, DEL -> Backspace; ESC -> Esc (no
// sequences); other bytes as on a terminal.
struct PipeKeyDecoder {
    const Charset* charset;
    bool afterCarriageReturn = false;
    Utf8Reader character;

    explicit PipeKeyDecoder(const Charset& table) : charset(&table) {}

    void feed(std::uint8_t byte, std::vector<Key>& keys);
    // The input has ended: an unfinished character becomes keyWithoutCode.
    void finish(std::vector<Key>& keys);
};

} // namespace kalm
