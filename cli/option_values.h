#pragma once
// The numbers and words of the options, checked and converted as the design file's cells are.

#include "antenna/outcome.h"
#include "antenna/quantity_text.h"
#include "antenna/translation.h"
#include "kalm/kalm.hpp"

#include <string>
#include <string_view>

namespace kalm::cli {

// A number option: its name, what it is, and which values it takes.
struct NumberOption {
    std::string_view name; // "--freq"
    const char* words;     // "frequency" (translated where used)
    bool isLength;         // converted with --units
    bool zeroAllowed;      // the gap may be 0
};

inline constexpr NumberOption frequencyOption{"--freq", antenna::trNoop("frequency"), false, false};
inline constexpr NumberOption elementOption{"--element", antenna::trNoop("element diameter"), true,
                                            false};
inline constexpr NumberOption boomOption{"--boom", antenna::trNoop("boom diameter"), true, false};
inline constexpr NumberOption endOption{"--end", antenna::trNoop("end distance"), true, false};
inline constexpr NumberOption gapOption{"--gap", antenna::trNoop("gap"), true, true};
inline constexpr NumberOption boomLengthOption{"--boom-length", antenna::trNoop("boom length"),
                                               true, false};

// The option's value in mm (MHz for the frequency), or a message naming the option, what was
// found and what was expected.
antenna::Outcome<float> numberOption(const NumberOption& option, const std::string& text,
                                     antenna::LengthUnit unit);

} // namespace kalm::cli
