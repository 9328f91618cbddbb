// libFuzzer target for the free numeric text and the field patterns: any double (the eight
// bytes after the first, zero-padded) through formatNumber and through each of the seven
// patterns the editions use. The first byte's low bits pick a pattern; all seven run anyway.
//
// formatUsing: the field width exactly (prefix and field) with a value within half a unit of
// the last decimal of the number, or the prefix, "%" and the free text; "%" only for a number
// too large for the field. formatNumber: a sign (blank or "-"), the digits, one trailing blank,
// and 16 significant digits of the number. NaN and the infinities never reach these functions
// in the program; they are fuzzed too and must give the "%" form with " NaN ", " Inf ", "-Inf ".

#include "console/number_format.h"
#include "tests/fuzz/fuzz_support.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr std::array<std::string_view, 7> patterns{"###.##",   "####.##", "#####.##", " ###.##",
                                                   " ####.##", "##.##",   " ##.##"};

// In extended precision: the 16-digit text of a number near the largest double may lie beyond it.
long double parsed(const std::string& text) {
    return std::strtold(text.c_str(), nullptr);
}

void checkFreeText(double number, const std::string& text) {
    using kalm::fuzz::fail;
    if (text.size() < 3 || (text.front() != ' ' && text.front() != '-') || text.back() != ' ') {
        fail("free text without its sign position and trailing blank");
    }
    if (std::isnan(number)) {
        if (text != " NaN ") {
            fail("NaN not written as \" NaN \"");
        }
        return;
    }
    if (std::isinf(number)) {
        if (text != (number < 0 ? "-Inf " : " Inf ")) {
            fail("an infinity not written as \" Inf \" or \"-Inf \"");
        }
        return;
    }
    if ((text.front() == '-') != (number < 0)) {
        fail("free text with the wrong sign");
    }
    // The text has 16 significant digits: it is within 5e-16 of the number, relatively (and
    // subnormals, with fewer digits of their own, within their spacing).
    const long double back = parsed(text.front() == '-' ? text : text.substr(1));
    const long double error = std::fabs(back - number);
    if (error > std::fabs(number) * 1e-15L && error > 1e-320L) {
        fail("free text does not read back as the number");
    }
}

void checkField(std::string_view pattern, double number, const std::string& text) {
    using kalm::fuzz::fail;
    const kalm::FieldPattern field = kalm::parseFieldPattern(pattern);
    const std::string prefix(field.prefix);
    const auto width = static_cast<std::size_t>(field.width());
    if (text.compare(0, prefix.size(), prefix) != 0) {
        fail("field text without its literal prefix");
    }
    std::string freeText = kalm::formatNumber(number);
    if (freeText.front() == ' ') {
        freeText.erase(0, 1);
    }
    if (text.size() == prefix.size() + width && text[prefix.size()] != '%') {
        if (!std::isfinite(number)) {
            fail("NaN or an infinity in a field");
        }
        // Half a unit of the last decimal, and the 16-digit free text the digits come from.
        const long double value = parsed(text.substr(prefix.size()));
        const long double allowed = 0.5L * std::pow(10.0L, -field.decimalPositions) * (1 + 1e-12L) +
                                    std::fabs(number) * 1e-15L;
        if (std::fabs(value - number) > allowed) {
            fail("field value away from the number");
        }
        return;
    }
    if (text != prefix + "%" + freeText) {
        fail("neither the field width nor the prefix, \"%\" and the free text");
    }
    if (std::isfinite(number)) {
        // A negative number gives one integer position to its sign.
        const int integerDigits = field.integerPositions - (number < 0 ? 1 : 0);
        const double smallestTooLarge =
            std::pow(10.0, integerDigits) - 0.5 * std::pow(10.0, -field.decimalPositions);
        if (std::fabs(number) < smallestTooLarge * (1 - 1e-12)) {
            fail("\"%\" for a number that fits the field");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    std::array<std::uint8_t, sizeof(double)> bytes{};
    std::memcpy(bytes.data(), data + 1, std::min(size - 1, bytes.size()));
    double number = 0;
    std::memcpy(&number, bytes.data(), sizeof number);

    checkFreeText(number, kalm::formatNumber(number));
    const std::size_t first = data[0] % patterns.size();
    for (std::size_t n = 0; n < patterns.size(); ++n) {
        const std::string_view pattern = patterns[(first + n) % patterns.size()];
        checkField(pattern, number, kalm::formatUsing(pattern, number));
    }
    return 0;
}
