#pragma once
// Numbers as a user types them into kalm, and as kalm writes them back.

#include "kalm/kalm.hpp"

#include <string>
#include <string_view>

namespace kalm::antenna {

// The unit of every length kalm reads and writes; the model itself works in mm.
enum class LengthUnit { Millimetre, Inch };

std::string_view symbolOf(LengthUnit unit); // "mm", "in"

// The whole text as one number, by the library's conversion, so that kalm stores what the
// dialogue stores for the same typed text. With `decimalComma` one comma stands for the point
// ("4,5"), as spreadsheets of many countries write it. The error's `expected` says what a
// number looks like.
kalm::Result<float> parseNumber(std::string_view text, bool decimalComma);

// What a number may look like, for messages.
std::string_view numberSyntax(bool decimalComma);

// Lengths cross the unit edge once: on reading and on writing.
float toMillimetres(float value, LengthUnit unit);
float fromMillimetres(float valueMm, LengthUnit unit);

// The shortest text that reads back as the same float: 2.15f -> "2.15", 432 -> "432".
std::string shortestText(float value);
std::string shortestText(double value);

// A float with two decimals, correctly rounded from its exact value, ties to even, as
// fmt's "{:.2f}" writes it: 983.5745f -> "983.57", 0.125f -> "0.12", -0.0f -> "-0.00". Written
// at `out`, which holds 48 characters; returns the end.
char* writeTwoDecimals(float value, char* out);

// A text from a file or the command line, made safe to show: control characters as '?'.
std::string printable(std::string_view text);

} // namespace kalm::antenna
