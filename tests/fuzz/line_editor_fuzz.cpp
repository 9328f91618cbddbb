// libFuzzer target for the line editor and the screen model: any key sequence, every key kind
// and all 256 codes, edited line after line; each finished line is written back with the
// line-fit rule, so that its control codes go through the screen model too.
// The cursor stays in rows 1..24 and columns 1..80, row 25 stays blank after the first clear,
// the line never holds more than 255 codes, and the end of the keys ends the program.

#include "console/line_editor.h"
#include "console/output.h"
#include "console/program_end.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kalm;
    const std::vector<Key> keys = fuzz::keysFromBytes(data, size);
    std::size_t next = 0;
    Key last = keyEndOfInput;
    fuzz::ScreenWatch watch;

    Console console;
    console.keys.nextKey = [&] {
        last = next < keys.size() ? keys[next++] : keyEndOfInput;
        return last;
    };
    console.keys.discardWaiting = [&] { next = keys.size(); };
    console.observer = [&](const ScreenState& screen, const ScreenEvent& event) {
        watch.check(screen, event);
        if (console.line.length < 0 || console.line.length > lineBufferCapacity) {
            fuzz::fail("line length outside 0..255");
        }
    };

    clearScreen(console);
    try {
        for (int lines = 0;; ++lines) {
            const std::size_t before = next;
            inputLine(console, lines % 2 == 0 ? "Frequency (MHz)" : "", true);
            if (next == before) {
                fuzz::fail("a line was finished without reading a key");
            }
            if (console.line.readPosition != 0) {
                fuzz::fail("readPosition not 0 after inputLine");
            }
            const auto length = static_cast<std::size_t>(console.line.length);
            writeText(
                console,
                std::string_view(reinterpret_cast<const char*>(console.line.codes.data()), length));
            endLine(console);
        }
    } catch (const ProgramEnd&) {
        // The keys ran out, or a break key: the one way out.
    }
    if (last != keyBreak && last != keyEndOfInput) {
        fuzz::fail("the program ended on another key than a break or the end of input");
    }
    return 0;
}
