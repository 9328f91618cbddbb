#pragma once
// Keys from the Windows console's input buffer. The console hands over whole key events
// (ReadConsoleInputW), not bytes, so there is no escape sequence to wait for:
//   Enter, Backspace, Left, Esc -> their keys; Ctrl+H and Ctrl+Backspace (BS, DEL) ->
//   Backspace, Ctrl+M -> Enter, Ctrl+[ -> Esc, other control characters -> their codes;
//   a character with Alt (not AltGr, which Windows reports as Ctrl+Alt) -> keyWithoutCode;
//   other characters -> the code page's code, or keyWithoutCode when it lacks them;
//   function, cursor and editing keys without a character -> keyWithoutCode;
//   Shift, Ctrl, Alt, the lock and Windows keys alone -> nothing.
// A held key comes once per repeat. The decoder is plain data, so that it runs in the tests
// of every platform.

#include "console/console.h"
#include "terminal/code_page.h"

#include <cstdint>
#include <vector>

namespace kalm {

// One KEY_EVENT_RECORD, with Windows' own values in its fields.
struct ConsoleKeyEvent {
    bool keyDown = true;
    std::uint16_t repeatCount = 1;
    std::uint16_t virtualKey = 0;
    char16_t character = 0; // a UTF-16 unit; 0: the key has no character
    std::uint32_t controlKeys = 0;
};

// The values of winuser.h and wincon.h that the decoder reads.
namespace windows_keys {
inline constexpr std::uint16_t back = 0x08;
inline constexpr std::uint16_t enter = 0x0D;
inline constexpr std::uint16_t shift = 0x10;
inline constexpr std::uint16_t control = 0x11;
inline constexpr std::uint16_t alt = 0x12; // VK_MENU
inline constexpr std::uint16_t capsLock = 0x14;
inline constexpr std::uint16_t escape = 0x1B;
inline constexpr std::uint16_t left = 0x25;
inline constexpr std::uint16_t leftWindows = 0x5B;
inline constexpr std::uint16_t rightWindows = 0x5C;
inline constexpr std::uint16_t numLock = 0x90;
inline constexpr std::uint16_t scrollLock = 0x91;
inline constexpr std::uint16_t leftShift = 0xA0; // ..0xA5: the left and right Shift, Ctrl, Alt

inline constexpr std::uint32_t rightAltPressed = 0x0001;
inline constexpr std::uint32_t leftAltPressed = 0x0002;
inline constexpr std::uint32_t rightCtrlPressed = 0x0004;
inline constexpr std::uint32_t leftCtrlPressed = 0x0008;
} // namespace windows_keys

struct ConsoleKeyDecoder {
    const Charset* charset;
    bool afterHighSurrogate = false; // the first half of a character beyond U+FFFF came

    explicit ConsoleKeyDecoder(const Charset& table) : charset(&table) {}

    void feed(const ConsoleKeyEvent& event, std::vector<Key>& keys);
    void reset() { afterHighSurrogate = false; }
};

} // namespace kalm
