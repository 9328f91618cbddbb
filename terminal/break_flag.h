#pragma once
// The break request: set asynchronously (from a signal handler) when the user presses the
// break key, tested and cleared by the output operations and the key wait of the line editor.

#include <csignal>

namespace kalm {

extern volatile std::sig_atomic_t breakRequested;

} // namespace kalm
