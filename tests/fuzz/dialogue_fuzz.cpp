// libFuzzer target for the whole dialogue of both editions: any key script, then the end of
// input. The first byte picks the edition and, in its upper bits, a break request raised before
// the first key. Whatever the keys, the dialogue ends through endProgram (the user's stop, the
// break, the end of input, or after the fault report line), with the screen model intact on
// the way; any other exception, a crash or a loop that stops reading keys is a failure.

#include "console/program_end.h"
#include "dialogue/dialogue.h"
#include "dialogue/editions.h"
#include "model/fault.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace {

// Far more events than any key can cause: a dialogue that gets here runs on without reading.
constexpr long maxEventsPerKey = 20000;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kalm;
    if (size == 0) {
        return 0;
    }
    const Edition& edition = (data[0] & 1) != 0 ? russianEdition : englishEdition;
    const std::vector<Key> keys = fuzz::keysFromBytes(data + 1, size - 1);
    std::size_t next = 0;
    long events = 0;
    fuzz::ScreenWatch watch;

    Console console;
    console.keys.nextKey = [&] { return next < keys.size() ? keys[next++] : keyEndOfInput; };
    console.keys.discardWaiting = [&] { next = keys.size(); };
    // The break key, pressed before the first key when the first byte asks for it.
    bool breakPressed = (data[0] & 0x80) != 0;
    console.keys.takeBreakRequest = [&] { return std::exchange(breakPressed, false); };
    console.observer = [&](const ScreenState& screen, const ScreenEvent& event) {
        watch.check(screen, event);
        if (++events > maxEventsPerKey * static_cast<long>(next + 1)) {
            fuzz::fail("the dialogue runs on without reading keys");
        }
    };

    setArithmeticMode(console.faults);
    try {
        runDialogue(console, edition);
    } catch (const ProgramEnd&) {
        return 0;
    } catch (...) {
        fuzz::fail("the dialogue ended through another exception than ProgramEnd");
    }
    fuzz::fail("runDialogue returned"); // it is [[noreturn]]; this says so if it ever is not
}
