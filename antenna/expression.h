#pragma once
// The arithmetic of NEC decks' symbols: SY name=expr cards and the fields that use them.
// expression := term {(+|-) term}; term := unary {(*|/) unary}; unary := (-|+) unary | power;
// power := primary [^ unary]; primary := number [unit] | name [( expression )] | ( expression ).
// Functions take degrees; a unit after a number (mm, cm, m, in, ft) gives metres. Names are
// case-insensitive.

#include "antenna/outcome.h"

#include <string>
#include <string_view>
#include <unordered_map>

namespace kalm::antenna {

struct ExpressionProblem {
    int offset = 0; // of the byte where the expression went wrong, from 0
    std::string message;
};

// The symbols defined so far, by upper-case name.
using Symbols = std::unordered_map<std::string, long double>;

Outcome<long double, ExpressionProblem> evaluate(std::string_view text, const Symbols& symbols);

// `name` as the symbol table keys it, or empty if it is not a name (a letter or _, then
// letters, digits and _).
std::string symbolKey(std::string_view name);

} // namespace kalm::antenna
