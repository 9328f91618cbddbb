// libFuzzer target for the numeric field reader: any line of up to 255 codes, read field by
// field from any start. Build by hand, for example:
//   clang++ -std=c++20 -g -O1 -ffp-contract=off -fsanitize=fuzzer,address,undefined -I. \
//       tests/fuzz/read_numeric_field_fuzz.cpp console/input.cpp console/fault.cpp \
//       console/break_flag.cpp console/screen.cpp console/number_format.cpp
// The first byte chooses where reading starts; the rest is the line.

#include "console/input.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    kalm::LineBuffer line;
    const std::size_t length =
        std::min<std::size_t>(size - 1, static_cast<std::size_t>(kalm::lineBufferCapacity));
    for (std::size_t i = 0; i < length; ++i) {
        line.codes[i] = data[i + 1];
    }
    line.length = static_cast<int>(length);
    line.readPosition = data[0] % (line.length + 1);

    // Every read moves forward or, at the end of the line, stays; so the loop ends.
    for (int reads = 0; reads <= kalm::lineBufferCapacity + 1; ++reads) {
        const int before = line.readPosition;
        const long double value = kalm::readNumericField(line);
        if (!std::isfinite(value) || line.readPosition < before ||
            line.readPosition > line.length) {
            std::abort();
        }
        if (line.readPosition == before) {
            // Nothing consumed: only an unreadable field (or the end) reads so.
            if (value != 0.0L) {
                std::abort();
            }
            if (before == line.length) {
                return 0;
            }
            ++line.readPosition; // step over the code that stops every field, as a test would
        }
    }
    std::abort(); // more fields than codes
}
