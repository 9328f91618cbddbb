// The Windows console's key events as keys; the table runs on every platform.

#include "terminal/code_page.h"
#include "terminal/console_key_decoder.h"

#include <gtest/gtest.h>

#include <vector>

namespace kalm {
namespace {

using namespace windows_keys;

// Checks how console key events turn into editor keys, using a table of event sequences and the
// exact key list each must give. Rows build their events with a helper that fills in key,
// character and modifiers and leaves the press state and repeat count at the struct's defaults,
// which the rows count on to mean a single key-down. Each row then runs through its own decoder,
// and the collected keys are compared with the expected ones.
ConsoleKeyEvent press(std::uint16_t virtualKey, char16_t character = 0,
                      std::uint32_t controlKeys = 0) {
    ConsoleKeyEvent event;
    event.virtualKey = virtualKey;
    event.character = character;
    event.controlKeys = controlKeys;
    return event;
}

// The decoder is new for each call but shared by all events of one row, so half of a surrogate
// pair can wait for the next event without leaking into another row.
std::vector<Key> keysOf(CodePage codePage, const std::vector<ConsoleKeyEvent>& events) {
    const Charset charset = builtInCharset(codePage);
    ConsoleKeyDecoder decoder(charset);
    std::vector<Key> keys;
    for (const ConsoleKeyEvent& event : events) {
        // One event may add no key, one or several, so the keys gather in a single vector and only
        // their order is checked, not which event gave them.
        decoder.feed(event, keys);
    }
    return keys;
}

TEST(ConsoleKeys, EventsGiveTheLineEditorsKeys) {
    ConsoleKeyEvent composed = press(alt, u'\u00E9'); // Alt+0233 on the keypad, at Alt's release
    composed.keyDown = false;
    // Unlike the Alt release above, this key-up must give nothing although it too carries a
    // character.
    ConsoleKeyEvent released = press('A', u'a');
    released.keyDown = false;
    ConsoleKeyEvent held = press('X', u'x');
    held.repeatCount = 3;

    struct Case {
        // Names the row in a failure message.
        const char* what;
        CodePage codePage;
        std::vector<ConsoleKeyEvent> events;
        std::vector<Key> expected;
    };
    // With character 0 the virtual key decides: Left gives keyLeft, 0x70 gives keyWithoutCode,
    // Shift gives nothing. In the last row 0xD83D and 0xDE00 join into U+1F600, one key; the
    // second 0xDE00 has no high half before it and adds none.
    const Case cases[] = {
        {"Enter, Backspace, Left, Esc",
         CodePage::Cp437,
         {press(enter, u'\r'), press(back, u'\b'), press(left), press(escape, u'\x1b')},
         {keyEnter, keyBackspace, keyLeft, keyEsc}},
        {"digits, point and letters",
         CodePage::Cp437,
         {press('4', u'4'), press(0xBE, u'.'), press('E', u'E')},
         {'4', '.', 'E'}},
        {"Ctrl+H, Ctrl+Backspace, Ctrl+M, Ctrl+[ as the editor's keys",
         CodePage::Cp437,
         {press('H', u'\b', leftCtrlPressed), press(back, u'\x7f', leftCtrlPressed),
          press('M', u'\r', rightCtrlPressed), press(0xDB, u'\x1b', leftCtrlPressed)},
         {keyBackspace, keyBackspace, keyEnter, keyEsc}},
        {"other controls as their codes: Ctrl+G, Tab, Ctrl+\\",
         CodePage::Cp437,
         {press('G', u'\a', leftCtrlPressed), press(0x09, u'\t'),
          press(0xDC, u'\x1c', leftCtrlPressed)},
         {7, 9, 28}},
        {"Alt+key has no code, AltGr+key is its character",
         CodePage::Cp437,
         {press('A', u'a', leftAltPressed), press('Q', u'@', rightAltPressed | leftCtrlPressed)},
         {keyWithoutCode, '@'}},
        {"function and cursor keys",
         CodePage::Cp437,
         {press(0x70), press(0x26), press(0x2E), press(0x24)},
         {keyWithoutCode, keyWithoutCode, keyWithoutCode, keyWithoutCode}},
        {"modifiers alone and releases give nothing",
         CodePage::Cp437,
         {press(shift), press(control), press(alt), press(capsLock), press(0xA1), released},
         {}},
        {"the code page's characters",
         CodePage::Cp866,
         {press('X', u'\u0416'), press('X', u'\u0451'), press('X', u'\u2591')},
         {0x86, 0xF1, 0xB0}},
        {"a character the code page lacks",
         CodePage::Cp437,
         {press('X', u'\u0416')},
         {keyWithoutCode}},
        {"a character composed with Alt on the keypad", CodePage::Cp437, {composed}, {0x82}},
        {"a held key once per repeat", CodePage::Cp437, {held}, {'x', 'x', 'x'}},
        {"a character beyond U+FFFF as one key without a code; a stray low half as nothing",
         CodePage::Cp866,
         {press(0, u'\xD83D'), press(0, u'\xDE00'), press(0, u'\xDE00')},
         {keyWithoutCode}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keysOf(c.codePage, c.events), c.expected) << c.what;
    }
}

} // namespace
} // namespace kalm
