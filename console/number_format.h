#pragma once
// The free numeric text of a number and fixed-point field patterns such as "###.##".

#include <cstddef>
#include <string>
#include <string_view>

namespace kalm {

// 2 -> " 2 ", -0.25 -> "-.25 ", 0.05 -> " 5E-002 ".
// A NaN or an infinity (which the program never passes) gives " NaN ", " Inf " or "-Inf ".
std::string formatNumber(double number);

// Literal prefix, the field right-aligned (or "%" and the free text), literal suffix.
std::string formatUsing(std::string_view pattern, double number);

// A field pattern taken apart: " ###.##" -> prefix " ", 3 integer positions, the point,
// 2 decimal positions, no suffix.
struct FieldPattern {
    std::string_view prefix;
    int integerPositions = 0;
    bool hasPoint = false;
    int decimalPositions = 0;
    std::string_view suffix;

    constexpr int width() const { return integerPositions + (hasPoint ? 1 : 0) + decimalPositions; }
};

// pattern := prefix field suffix; field := "#"* ["." "#"*], starting at the first "#" or at a
// "." directly followed by "#". A pattern without a field is all prefix: a field of width 0,
// into which no number fits.
constexpr FieldPattern parseFieldPattern(std::string_view pattern) {
    const auto startsField = [pattern](std::size_t at) {
        return pattern[at] == '#' ||
               (pattern[at] == '.' && at + 1 < pattern.size() && pattern[at + 1] == '#');
    };
    std::size_t at = 0;
    while (at < pattern.size() && !startsField(at)) {
        ++at;
    }
    FieldPattern field;
    field.prefix = pattern.substr(0, at);
    while (at < pattern.size() && pattern[at] == '#') {
        ++field.integerPositions;
        ++at;
    }
    if (at < pattern.size() && pattern[at] == '.') {
        field.hasPoint = true;
        ++at;
        while (at < pattern.size() && pattern[at] == '#') {
            ++field.decimalPositions;
            ++at;
        }
    }
    field.suffix = pattern.substr(at);
    return field;
}

// formatUsing's text without the padding, and without a prefix or suffix of blanks: what the
// field shows, for the machine forms: 2.0744653 through " ###.##" -> "2.07", 1234.5 -> "%1234.5".
// A two-decimal field between blanks is written the short way below where it can be.
std::string fieldText(std::string_view pattern, double number);

// formatUsing's field for a pattern with two decimals, written at `out` without the padding,
// the prefix or the suffix: 2.0833 through " ####.##" -> "2.08", -0.004 -> "-0.00". The digits
// are the ones formatUsing takes from the 16-digit free text. nullptr, with nothing written,
// where this short way is not sure of them or the field does not hold the number (a NaN, an
// overflow, a magnitude from 1E9 up or below 1E-30, a number closer than 2^-40 of itself
// below a rounding boundary...): formatUsing then gives the text. `out` holds 16 characters.
char* writeTwoDecimalField(const FieldPattern& field, double number, char* out);

} // namespace kalm
