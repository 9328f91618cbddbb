#pragma once

#include "dialogue/edition.h"

namespace kalm {

// KALMIR: texts in code page 866.
extern const Edition& russianEdition;
// KALMEN: texts in ASCII.
extern const Edition& englishEdition;

} // namespace kalm
