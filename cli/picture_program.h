#pragma once
// The kalm command without Cairo hands the command lines that draw to the picture program,
// which is the whole kalm command: kalm element and kalm cutlist then start without loading
// Cairo and the libraries it brings.

#include <optional>

namespace kalm::cli {

// Replaces the process by the picture program when the command line may draw (plot, sheet,
// cutlist --plot, and the help and version, which list those commands). Returns only when it
// does not: the line is one kalm runs itself, or the picture program cannot be started.
// The builds that draw themselves, or not at all, never hand over.
void handOverPictures(int argc, char** argv);

} // namespace kalm::cli
