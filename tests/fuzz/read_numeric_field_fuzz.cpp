// libFuzzer target for the numeric field reader: any line of up to 255 codes, read field by
// field from any start. The first byte chooses where reading starts; the rest is the line.
// Every read stays inside the line (the codes past its end are filled twice, with digits and
// with separators, and both readings must agree), readPosition never moves back nor past the
// length, and the value is finite (0 for a field that cannot be read).

#include "console/numeric_field.h"
#include "tests/fuzz/fuzz_support.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

kalm::LineBuffer lineFrom(const std::uint8_t* codes, std::size_t length, int start,
                          std::uint8_t filler) {
    kalm::LineBuffer line;
    line.codes.fill(filler);
    std::copy(codes, codes + length, line.codes.begin());
    line.length = static_cast<int>(length);
    line.readPosition = start;
    return line;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using kalm::fuzz::fail;
    if (size == 0) {
        return 0;
    }
    const std::size_t length =
        std::min<std::size_t>(size - 1, static_cast<std::size_t>(kalm::lineBufferCapacity));
    const int start = data[0] % (static_cast<int>(length) + 1);
    kalm::LineBuffer line = lineFrom(data + 1, length, start, '7');
    kalm::LineBuffer twin = lineFrom(data + 1, length, start, ',');

    // Every read moves forward or, at the end of the line, stays; so the loop ends.
    for (int reads = 0; reads <= kalm::lineBufferCapacity + 1; ++reads) {
        const int before = line.readPosition;
        const long double value = kalm::readNumericField(line);
        const long double twinValue = kalm::readNumericField(twin);
        if (!std::isfinite(value)) {
            fail("a value that is not finite");
        }
        if (line.readPosition < before || line.readPosition > line.length) {
            fail("readPosition moved back or past the length");
        }
        if (twin.readPosition != line.readPosition ||
            std::memcmp(&twinValue, &value, 10) != 0) { // the 80 bits of both, -0 and 0 apart
            fail("the codes past the end of the line changed what was read");
        }
        if (line.readPosition == before) {
            // Nothing consumed: only an unreadable field (or the end) reads so.
            if (value != 0.0L) {
                fail("a value from a field that consumed nothing");
            }
            if (before == line.length) {
                return 0;
            }
            ++line.readPosition; // step over the code that stops every field, as a test would
            ++twin.readPosition;
        }
    }
    fail("more fields than codes");
}
