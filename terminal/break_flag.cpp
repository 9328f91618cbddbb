/*
 * Defines the program's one break flag, which starts out cleared.
 */
#include "terminal/break_flag.h"

namespace kalm {

volatile std::sig_atomic_t breakRequested = 0;

} // namespace kalm
