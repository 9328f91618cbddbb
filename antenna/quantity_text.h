#pragma once
// Numbers as a user types them into kalm, and as kalm writes them back.

#include "antenna/outcome.h"
#include "kalm/kalm.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace kalm::antenna {

// The unit of every length kalm reads and writes; the model itself works in mm.
enum class LengthUnit { Millimetre, Inch };

const char* symbolOf(LengthUnit unit); // "mm", "in"

// What is wrong with a number given for an input.
enum class NumberProblem { NotANumber, TooLarge, Negative, NotPositive };

// The whole text as one number, by the library's conversion, so that kalm stores what the
// dialogue stores for the same typed text. With `decimalComma` one comma stands for the point
// ("4,5"), as spreadsheets of many countries write it.
Outcome<float, NumberProblem> parseNumber(std::string_view text, bool decimalComma);

// Negative or NotPositive for a value the input does not take; nothing for one it takes.
std::optional<NumberProblem> refusedSign(float value, bool zeroAllowed);

// Where a number was given, as a message starts: `--freq "x": the frequency` for an option,
// `frequency "x"` for a cell of a design file.
struct NumberSource {
    std::string lead;
    bool decimalComma = false;    // the syntax the message explains
    std::string_view largestUnit; // after "below 3.4E+38", with its blank; may be empty
};

// One message for every source: "<lead> is not a number (expected a number such as ...)".
std::string numberProblemText(NumberProblem problem, const NumberSource& source);

// Lengths cross the unit edge once: on reading and on writing.
float toMillimetres(float value, LengthUnit unit);
float fromMillimetres(float valueMm, LengthUnit unit);

// The shortest text that reads back as the same float: 2.15f -> "2.15", 432 -> "432".
std::string shortestText(float value);
std::string shortestText(double value);

// Inches as a workshop's rule reads them: a mixed fraction rounded to 1/`denominator`, in
// lowest terms: 40.656 by 32 -> "40 21/32", 0.5 -> "1/2", 2.99 by 16 -> "3".
std::string inchFractionText(double inches, int denominator);

// A text from a file or the command line, made safe to show: control characters as '?'.
std::string printable(std::string_view text);

// A cell's text as a message quotes it: printable, and cut short after the first 40 bytes
// (not inside a UTF-8 character), with "..." then, so that a huge cell makes a short message.
std::string shownCell(std::string_view text);

} // namespace kalm::antenna
