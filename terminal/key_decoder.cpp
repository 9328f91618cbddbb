/*
 * Two state machines turn bytes into keys and share the UTF-8 steps and plainByte.
 * TerminalKeyDecoder keeps its place in state; in the Csi, Ss3 and Character states a byte that
 * cannot continue the sequence ends it with keyWithoutCode and is then read again as a fresh byte.
 * Its deadline() tells when expire() can settle what is still held. PipeKeyDecoder needs no clock:
 * a nonzero character.remaining marks an unfinished character, which finish() settles.
 */
#include "terminal/key_decoder.h"

namespace kalm {
namespace {

constexpr std::uint8_t escape = 0x1B;

// Invalid: the byte cannot continue the character; Rejected: the complete sequence stands for
// no character (overlong, surrogate, beyond U+10FFFF).
enum class Utf8Step : std::uint8_t { NeedMore, Done, Invalid, Rejected };

// Starts a character on a lead byte of two to four bytes; false for any other byte.
bool startUtf8(Utf8Reader& reader, std::uint8_t byte) {
    // C0 and C1 could only start overlong forms, so they are refused here, and continueUtf8 need
    // not test two-byte characters for that.
    if (byte >= 0xC2 && byte <= 0xDF) {
        reader = {1, 2, static_cast<char32_t>(byte & 0x1F)};
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        reader = {2, 3, static_cast<char32_t>(byte & 0x0F)};
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        reader = {3, 4, static_cast<char32_t>(byte & 0x07)};
    } else {
        return false;
    }
    return true;
}

Utf8Step continueUtf8(Utf8Reader& reader, std::uint8_t byte) {
    // The reader is left as it was, with remaining above zero, so the caller itself has to abandon
    // the character.
    if ((byte & 0xC0) != 0x80) {
        return Utf8Step::Invalid;
    }
    // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
    reader.value = (reader.value << 6) | (byte & 0x3F);
    if (--reader.remaining > 0) {
        return Utf8Step::NeedMore;
    }
    const char32_t v = reader.value;
    // Judged only once the last byte is in, so a bad sequence gives one key: E0 9F BF makes 0x7FF,
    // which is overlong in three bytes.
    const bool overlong = (reader.length == 3 && v < 0x800) || (reader.length == 4 && v < 0x10000);
    const bool outOfRange = v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF);
    return overlong || outOfRange ? Utf8Step::Rejected : Utf8Step::Done;
}

// A byte outside any sequence, shared by both decoders. Returns false when the byte starts a
// multi-byte character (the reader then holds it).
bool plainByte(const Charset& charset, Utf8Reader& reader, std::uint8_t byte,
               std::vector<Key>& keys) {
    // Tested before the ASCII range, which would pass these two on as plain codes.
    if (byte == 0x08 || byte == 0x7F) {
        keys.push_back(keyBackspace);
    } else if (byte < 0x80) {
        keys.push_back(byte);
    } else if (!charset.utf8Input) {
        const char32_t character = charset.byteCharacters[byte];
        keys.push_back(character == 0 ? keyWithoutCode : keyForCharacter(charset, character));
    } else if (startUtf8(reader, byte)) {
        return false;
    } else {
        keys.push_back(keyWithoutCode);
    }
    return true;
}

bool isFinalByte(std::uint8_t byte) {
    return byte >= 0x40 && byte <= 0x7E;
}

} // namespace

void TerminalKeyDecoder::feed(std::uint8_t byte, Milliseconds now, std::vector<Key>& keys) {
    // Each byte restarts the delay, so it measures the gap between bytes, not the length of the
    // whole sequence.
    lastByteTime = now;
    switch (state) {
    case State::Ground:
        break;
    case State::Escape:
        if (byte == '[') {
            state = State::Csi;
            sequenceHasParameters = false;
        } else if (byte == 'O') {
            state = State::Ss3;
            sequenceHasParameters = false;
        } else if (byte == escape) {
            keys.push_back(keyEsc); // the first ESC stood alone; the second starts anew
        } else if (charset->utf8Input && startUtf8(character, byte)) {
            // Reading the character whole keeps its continuation bytes from becoming keys of their
            // own.
            state = State::Character;
            altCharacter = true;
        } else {
            keys.push_back(keyWithoutCode); // Alt+key
            state = State::Ground;
        }
        return;
    case State::Csi:
        // Only a '[' directly after ESC [ opens the Linux form; after a parameter it is a final
        // byte like the others.
        if (byte == '[' && !sequenceHasParameters) {
            state = State::CsiLinux;
            return;
        }
        [[fallthrough]];
    case State::Ss3:
        if (isFinalByte(byte)) {
            // ESC [ D is Left, but ESC [ 1 ; 5 D has parameters and gives keyWithoutCode.
            keys.push_back(byte == 'D' && !sequenceHasParameters ? keyLeft : keyWithoutCode);
            state = State::Ground;
            return;
        }
        if (byte >= 0x20 && byte <= 0x3F) { // parameters and intermediates
            sequenceHasParameters = true;
            return;
        }
        keys.push_back(keyWithoutCode); // a broken sequence; the byte starts over
        state = State::Ground;
        break;
    case State::CsiLinux:
        keys.push_back(keyWithoutCode);
        state = State::Ground;
        // A final byte belongs to the sequence and is used up; another, such as a carriage return,
        // is read again and gives Enter as well.
        if (isFinalByte(byte)) {
            return;
        }
        break;
    case State::Character:
        switch (continueUtf8(character, byte)) {
        case Utf8Step::NeedMore:
            return;
        case Utf8Step::Done:
            keys.push_back(altCharacter ? keyWithoutCode
                                        : keyForCharacter(*charset, character.value));
            state = State::Ground;
            return;
        case Utf8Step::Rejected:
            keys.push_back(keyWithoutCode);
            state = State::Ground;
            return;
        case Utf8Step::Invalid:
            keys.push_back(keyWithoutCode);
            state = State::Ground;
            // The byte was no part of the character: C3 followed by 'a' gives keyWithoutCode and
            // then 'a'.
            break;
        }
        break;
    }

    // Ground
    if (byte == escape) {
        state = State::Escape;
    } else if (byte == '\r') {
        // LF is not Enter here, unlike in the pipe decoder; plainByte passes it on as code 10.
        keys.push_back(keyEnter);
    } else if (!plainByte(*charset, character, byte, keys)) {
        state = State::Character;
        // Cleared because an earlier Alt character leaves it set.
        altCharacter = false;
    }
}

std::optional<Milliseconds> TerminalKeyDecoder::deadline() const {
    if (state == State::Ground) {
        return std::nullopt;
    }
    return lastByteTime + escapeDelay;
}

void TerminalKeyDecoder::expire(Milliseconds now, std::vector<Key>& keys) {
    // A call before the deadline changes nothing; one exactly at it settles the sequence.
    if (state == State::Ground || now < lastByteTime + escapeDelay) {
        return;
    }
    keys.push_back(state == State::Escape ? keyEsc : keyWithoutCode);
    state = State::Ground;
}

std::optional<Milliseconds> parseEscapeDelay(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    Milliseconds delay = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        delay = delay * 10 + (c - '0');
        // Testing after each digit keeps delay small before the next multiplication, so even a
        // very long text cannot overflow it.
        if (delay > longestEscapeDelayMs) {
            return std::nullopt;
        }
    }
    return delay;
}

void PipeKeyDecoder::feed(std::uint8_t byte, std::vector<Key>& keys) {
    // The flag lasts for one byte only, so CR LF LF gives two Enters.
    const bool lineFeedOfPair = afterCarriageReturn && byte == '\n';
    afterCarriageReturn = false;
    if (character.remaining > 0) {
        switch (continueUtf8(character, byte)) {
        case Utf8Step::NeedMore:
            return;
        case Utf8Step::Done:
            keys.push_back(keyForCharacter(*charset, character.value));
            return;
        case Utf8Step::Rejected:
            keys.push_back(keyWithoutCode);
            return;
        case Utf8Step::Invalid:
            // Done and Rejected leave remaining at zero by themselves; here it must be cleared, or
            // the next byte would be fed to the abandoned character.
            character.remaining = 0;
            keys.push_back(keyWithoutCode);
            break;
        }
    }
    if (lineFeedOfPair) {
        return;
    }
    if (byte == '\r') {
        afterCarriageReturn = true;
        keys.push_back(keyEnter);
    } else if (byte == '\n') {
        keys.push_back(keyEnter);
    } else if (byte == escape) {
        keys.push_back(keyEsc);
    } else {
        // The result is not needed: a lead byte leaves character.remaining above zero, which the
        // next call tests.
        plainByte(*charset, character, byte, keys);
    }
}

void PipeKeyDecoder::finish(std::vector<Key>& keys) {
    if (character.remaining > 0) {
        // Cleared so that a second call adds no further key.
        character.remaining = 0;
        keys.push_back(keyWithoutCode);
    }
}

} // namespace kalm
