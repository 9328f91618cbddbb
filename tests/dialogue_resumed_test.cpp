// The dialogue run on from an answer's place, one key per run, against one run over all the
// keys: the same screen events in the same order and the same screen at the end.
#include "console/program_end.h"
#include "dialogue/dialogue.h"
#include "dialogue/editions.h"

#include "console_fixture.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <tuple>
#include <vector>

namespace kalm {
namespace {

using testing::ScriptedConsole;
using testing::typed;

using Event = std::tuple<ScreenChange, int, int>;

struct Outcome {
    std::vector<Event> events;
    std::vector<std::string> rows;
};

// Rows come back from top to bottom without their trailing blanks, so index 0 holds row 1 and two
// screens can be compared with one ==.
std::vector<std::string> rowsOf(const ScreenState& screen) {
    std::vector<std::string> rows;
    for (int row = 1; row <= screenRows; ++row) {
        rows.push_back(testing::trimmedRow(screen, row));
    }
    return rows;
}

// The whole script waits in the console from the start. Once it is used up the source reports the
// end of input, so a case that stops inside an answer still leaves through ProgramEnd and its
// screen can be read.
Outcome straightRun(const Edition& edition, const std::vector<Key>& keys) {
    ScriptedConsole scripted(keys);
    EXPECT_THROW(runDialogue(scripted.console, edition), ProgramEnd);
    Outcome outcome;
    for (const ScreenEvent& event : scripted.events) {
        outcome.events.emplace_back(event.change, event.row, event.column);
    }
    outcome.rows = rowsOf(scripted.console.screen);
    return outcome;
}

// Thrown from the key source to leave runDialogue halfway. A type of its own lets the catch
// clauses tell a pause from the program's real end.
struct KeysRanOut {};

// Each run gets one key; where it wants the next, it keeps the console and its place and
// unwinds, and the next run goes on from there.
Outcome resumedRuns(const Edition& edition, const std::vector<Key>& keys) {
    Outcome outcome;
    // These outlive the single runs: the screen as it stood at the pause, and the place last
    // reported through atAnswer.
    Console kept;
    DialogueResumption resumption;
    DialoguePlace latest;
    resumption.atAnswer = [&latest](const DialoguePlace& place) { latest = place; };
    // With the keys "2" and Enter there are three runs: the first two each take a key and pause at
    // the next request, the third gets the end of input and ends the program.
    for (std::size_t next = 0;; ++next) {
        Console console = kept;
        bool given = false;
        bool waiting = false;
        console.keys.nextKey = [&]() -> Key {
            if (next >= keys.size()) {
                return keyEndOfInput;
            }
            if (!given) {
                given = true;
                return keys[next];
            }
            // Set before the unwinding starts, so that an event raised on the way out is not
            // recorded as part of the dialogue.
            waiting = true;
            kept = console;
            // The hooks refer to locals of this pass of the loop and would dangle in the next one,
            // which sets its own on the copy.
            kept.keys = {};
            kept.observer = {};
            resumption.from = latest;
            throw KeysRanOut{};
        };
        // ScriptedConsole drops its remaining script here, while these runs keep theirs, so a case
        // that discards with keys still to come would feed the two sides differently.
        console.keys.discardWaiting = [] {};
        console.observer = [&](const ScreenState&, const ScreenEvent& event) {
            if (!waiting) {
                outcome.events.emplace_back(event.change, event.row, event.column);
            }
        };
        try {
            runDialogue(console, edition, resumption);
        } catch (const KeysRanOut&) {
            continue;
        } catch (const ProgramEnd&) {
            outcome.rows = rowsOf(console.screen);
            // Ending on the last key gives next + 1 equal to the size, ending on the end of input
            // gives one more; anything smaller means keys were left over.
            EXPECT_GE(next + 1, keys.size()) << "the program ended before its last key";
            return outcome;
        }
    }
}

std::vector<Key> withBreak(std::string_view before) {
    std::vector<Key> keys = typed(before);
    keys.push_back(keyBreak);
    return keys;
}

std::vector<Key> editing() {
    // 4x, Backspace, 32 and Left: 43; Esc, then 432.
    std::vector<Key> keys = typed("2\r4x");
    keys.push_back(keyBackspace);
    for (const Key key : typed("32")) {
        keys.push_back(key);
    }
    keys.push_back(keyLeft);
    keys.push_back(keyEsc);
    for (const Key key : typed("432\r4\r15\r30\r0\r")) {
        keys.push_back(key);
    }
    return keys;
}

TEST(DialogueResumed, EveryAnswerGoesOnAsInOneRun) {
    const struct {
        const char* what;
        const Edition& edition;
        std::vector<Key> keys;
    } cases[] = {
        {"a pass through the boom, insulated", englishEdition, typed("2\r432\r4\r15\r30\r0\r")},
        {"the Russian edition", russianEdition, typed("2\r432\r4\r15\r30\r0\r")},
        {"beside the boom, a gap; other data, then another way", englishEdition,
         typed("1\r144\r6\r20\r40\r3\r1\r145\r6\r20\r40\r3\r2\r3\r144\r6\r20\r40\r0\r")},
        {"unknown ways, Enter alone, values not above 0", englishEdition,
         typed("7\r\r\r2\r\r-1\r432\r0\r-4\r4\r\r15\r0\r30\r9\r")},
        {"outside its interval: other size, continue, stop", englishEdition,
         typed("2\r432\r100\r3\r4\r100\r2\r30\r1\r432\r100\r1\r")},
        {"the editing keys within an answer", englishEdition, editing()},
        {"a fault report", englishEdition, typed("2\r1e39\r")},
        {"the break key within an answer", englishEdition, withBreak("2\r43")},
        {"the end of the keys within an answer", russianEdition, typed("2\r432\r4\r1")},
    };
    for (const auto& [what, edition, keys] : cases) {
        SCOPED_TRACE(what);
        // The straight run is the reference, so the cases need no expected screens of their own.
        const Outcome straight = straightRun(edition, keys);
        const Outcome resumed = resumedRuns(edition, keys);
        EXPECT_EQ(resumed.rows, straight.rows);
        EXPECT_EQ(resumed.events, straight.events);
    }
}

} // namespace
} // namespace kalm
