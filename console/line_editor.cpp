#include "console/line_editor.h"

#include "console/output.h"
#include "console/program_end.h"

#include <cstdint>
#include <string_view>

namespace kalm {

namespace {

// Cursor left, a space over the removed code, cursor left again: one cell whatever the code
// was shown as, across the row above when the cursor stands in column 1.
constexpr std::string_view eraseSequence = "\x1d \x1d";

// The key wait is where a break request is honoured; a dry pipe ends the program the same
// way. Nothing is written: the typed text stays on the screen.
Key waitForKey(Console& console) {
    const Key key = takeBreakRequest(console.keys) ? keyBreak : console.keys.nextKey();
    if (key == keyBreak || key == keyEndOfInput) {
        if (console.keys.discardWaiting) {
            console.keys.discardWaiting();
        }
        endProgram();
    }
    return key;
}

void eraseLastCode(Console& console) {
    --console.line.length;
    putText(console, eraseSequence);
}

void storeAndEcho(Console& console, std::uint8_t code) {
    LineBuffer& line = console.line;
    if (line.length >= lineBufferCapacity) {
        return; // a full line takes nothing more, and shows nothing
    }
    line.codes[static_cast<std::size_t>(line.length)] = code;
    ++line.length;
    const char echoed = static_cast<char>(code);
    putText(console, std::string_view(&echoed, 1));
}

void applyKey(Console& console, Key key) {
    switch (key) {
    case keyBackspace:
    case keyLeft:
        if (console.line.length > 0) {
            eraseLastCode(console);
        }
        break;
    case keyEsc:
        while (console.line.length > 0) {
            eraseLastCode(console);
        }
        break;
    default:
        // Codes 0..255, control codes included; every key without a code is a code 0.
        storeAndEcho(console, key >= 0 && key <= 255 ? static_cast<std::uint8_t>(key) : 0);
        break;
    }
}

} // namespace

void beginLine(Console& console, std::string_view prompt, bool withQuestionMark) {
    // Each bracket ends with its own OperationDone, so the back end has sent the prompt before
    // the first key wait and each echo before the next one.
    const ConsoleOperation operation(console);
    putText(console, prompt);
    if (withQuestionMark) {
        putText(console, "? ");
    }
    console.line.length = 0;
    console.line.readPosition = 0;
    console.screen.cursorShown = true;
    notify(console, ScreenChange::CursorShown);
}

void finishLine(Console& console) {
    for (Key key = waitForKey(console); key != keyEnter; key = waitForKey(console)) {
        const ConsoleOperation operation(console);
        applyKey(console, key);
    }
    {
        const ConsoleOperation operation(console);
        console.screen.cursorShown = false;
        notify(console, ScreenChange::CursorHidden);
        endLine(console);
    }
    console.line.readPosition = 0;
}

void inputLine(Console& console, std::string_view prompt, bool withQuestionMark) {
    beginLine(console, prompt, withQuestionMark);
    finishLine(console);
}

} // namespace kalm
