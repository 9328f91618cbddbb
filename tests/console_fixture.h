#pragma once
// A Console driven by a key script and read back cell by cell, for tests.

#include "console/console.h"

#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kalm::testing {

// Keys from a text: '\r' is Enter, every other byte its own character code. When the script
// runs out the source reports the end of input, which ends the program.
inline std::vector<Key> typed(std::string_view text) {
    std::vector<Key> keys;
    for (const char c : text) {
        keys.push_back(c == '\r' ? keyEnter : static_cast<Key>(static_cast<unsigned char>(c)));
    }
    return keys;
}

struct ScriptedConsole {
    Console console;
    std::deque<Key> script;
    int keysRead = 0;
    int discards = 0;
    bool breakRequested = false;     // the break key, pressed and not yet asked for
    std::vector<ScreenEvent> events; // everything the observer saw

    explicit ScriptedConsole(std::vector<Key> keys = {}) : script(keys.begin(), keys.end()) {
        console.keys.nextKey = [this] {
            if (script.empty()) {
                return keyEndOfInput;
            }
            const Key key = script.front();
            script.pop_front();
            ++keysRead;
            return key;
        };
        console.keys.discardWaiting = [this] {
            script.clear();
            ++discards;
        };
        console.keys.takeBreakRequest = [this] { return std::exchange(breakRequested, false); };
        console.observer = [this](const ScreenState&, const ScreenEvent& event) {
            events.push_back(event);
        };
    }
    ScriptedConsole(const ScriptedConsole&) = delete;
    ScriptedConsole& operator=(const ScriptedConsole&) = delete;

    void type(std::string_view text) {
        for (const Key key : typed(text)) {
            script.push_back(key);
        }
    }
};

// Row `row` (1..25) as its 80 character codes.
inline std::string rowText(const ScreenState& screen, int row) {
    std::string text;
    for (int column = 1; column <= 80; ++column) {
        text.push_back(static_cast<char>(cellAt(screen, row, column).code));
    }
    return text;
}

// The same without the trailing blanks.
inline std::string trimmedRow(const ScreenState& screen, int row) {
    std::string text = rowText(screen, row);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

} // namespace kalm::testing
