#pragma once
// Decimal numbers as the programs read them from typed text, and the value they store.
//
// Grammar: [+|-] digits [. digits] [(E|e|D|d) [+|-] digits], 1 to 18 mantissa digits, a written
// exponent of at most 324. The digits are scaled in extended precision with one rounding
// (within 10^±27; beyond, within a few units of the last place), and a quantity stores that
// value rounded again to single precision.

#include "model/fault.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace kalm {

struct DecimalScan {
    std::size_t length = 0; // characters that belong to the number, also when it is not valid
    bool valid = false;     // false: too many digits, no digits, a bare exponent letter...
    Extended value = 0;     // 0 unless valid
};

// The longest prefix of `text` that the grammar reads. "1.44d+2x" -> 144, length 7.
DecimalScan scanDecimal(std::string_view text);

// The whole text as one number, stored in single precision, as the dialogue stores a typed
// answer. Empty when the text is not wholly a number (blanks around it are not taken either);
// a value beyond the single-precision range records Overflow in `faults`.
std::optional<float> storedValueOf(FaultState& faults, std::string_view text);

} // namespace kalm
