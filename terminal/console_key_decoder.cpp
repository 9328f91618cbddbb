#include "terminal/console_key_decoder.h"

namespace kalm {

namespace {

using namespace windows_keys;

bool isModifierAlone(std::uint16_t virtualKey) {
    return virtualKey == shift || virtualKey == control || virtualKey == alt ||
           virtualKey == capsLock || virtualKey == numLock || virtualKey == scrollLock ||
           virtualKey == leftWindows || virtualKey == rightWindows ||
           (virtualKey >= leftShift && virtualKey <= leftShift + 5);
}

bool isHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The key of a character typed without Alt: the line editor's keys for the controls that a
// terminal's decoder also takes for them, the code page's code for the rest.
Key keyForTypedCharacter(const Charset& charset, char16_t character) {
    switch (character) {
    case 0x08:
    case 0x7F:
        return keyBackspace;
    case 0x0D:
        return keyEnter;
    case 0x1B:
        return keyEsc;
    default:
        return keyForCharacter(charset, character);
    }
}

Key keyOf(const Charset& charset, const ConsoleKeyEvent& event) {
    switch (event.virtualKey) {
    case enter:
        return keyEnter;
    case back:
        return keyBackspace;
    case left:
        return keyLeft;
    case escape:
        return keyEsc;
    default:
        break;
    }
    if (event.character == 0) {
        return keyWithoutCode;
    }
    const bool altHeld = (event.controlKeys & (leftAltPressed | rightAltPressed)) != 0;
    const bool ctrlHeld = (event.controlKeys & (leftCtrlPressed | rightCtrlPressed)) != 0;
    if (altHeld && !ctrlHeld) {
        return keyWithoutCode;
    }
    return keyForTypedCharacter(charset, event.character);
}

} // namespace

void ConsoleKeyDecoder::feed(const ConsoleKeyEvent& event, std::vector<Key>& keys) {
    // A character composed on the numeric keypad with Alt comes with the release of Alt.
    const bool composed = !event.keyDown && event.virtualKey == alt && event.character != 0;
    if (!event.keyDown && !composed) {
        return;
    }
    if (event.character == 0 && isModifierAlone(event.virtualKey)) {
        return;
    }
    Key key = composed ? keyForTypedCharacter(*charset, event.character) : keyOf(*charset, event);
    if (isHighSurrogate(event.character)) {
        afterHighSurrogate = true;
        return; // its low half completes it
    }
    if (isLowSurrogate(event.character)) {
        const bool paired = afterHighSurrogate;
        afterHighSurrogate = false;
        if (!paired) {
            return; // the second half of a character whose first half was discarded
        }
        key = keyWithoutCode; // no code page of ours reaches beyond U+FFFF
    }
    afterHighSurrogate = false;
    for (int i = 0; i < (event.repeatCount == 0 ? 1 : event.repeatCount); ++i) {
        keys.push_back(key);
    }
}

} // namespace kalm
