#pragma once
// The text of a design file as its readers see it: whole lines, each bounded, split into fields
// that remember their column, and the numbers in them.

#include "antenna/design_reader.h"
#include "antenna/outcome.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kalm::antenna {

// A longer line is refused at its place rather than read on without end.
inline constexpr std::size_t maxLineBytes = std::size_t{1} << 20U;

struct TextLine {
    long number = 0;       // from 1
    std::string_view text; // without its line end (LF or CR LF)
};

struct TextField {
    std::string_view text;
    int column = 0; // from 1
};

// Every byte of `in`; a read error is a problem of the whole file.
Outcome<std::string, InputProblem> readAllBytes(std::FILE* in, const std::string& fileName);

// The lines of `text`, which must outlive them; a line beyond maxLineBytes is refused.
Outcome<std::vector<TextLine>, InputProblem> splitLines(std::string_view text,
                                                        const std::string& fileName);

// The non-empty fields of `line` between any of `separators`, with leading and trailing blanks
// and tabs trimmed; `firstColumn` is the column of the line's first byte.
std::vector<TextField> splitFields(std::string_view line, std::string_view separators,
                                   int firstColumn = 1);

// A decimal number with optional sign, point and exponent, and nothing else: "-9.464e-17".
std::optional<long double> plainNumber(std::string_view text);

// `text` without blanks, tabs or CR at either end.
std::string_view trimmed(std::string_view text);

// ASCII case-insensitive comparison.
bool sameWord(std::string_view a, std::string_view b);

} // namespace kalm::antenna
