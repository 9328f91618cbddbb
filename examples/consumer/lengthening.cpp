// The same element through the C++ API.
#include <kalm/kalm.hpp>

#include <cstdio>

int main() {
    const auto frequency = kalm::parseQuantity("432");
    const kalm::Design design{kalm::Way::Insulated, *frequency, 4, 15, 30, 0};
    const auto result = kalm::correct(design, kalm::kalmen);
    if (!result) {
        // The string from message() is a temporary that lives until the end of this statement,
        // long enough for c_str().
        std::fprintf(stderr, "lengthening: %s\n", result.error().message().c_str());
        return 1;
    }
    // data() ends in a terminator here because version() views a C string.
    std::printf("lengthening %.2f mm (%.2f %%), kalm %s\n", result->lengtheningMm,
                result->lengtheningPercent, kalm::version().data());
    return 0;
}
