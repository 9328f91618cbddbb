// A kalm command that draws itself, or cannot draw at all: nothing to hand over.
#include "cli/picture_program.h"

namespace kalm::cli {

void handOverPictures(int /*argc*/, char** /*argv*/) {}

} // namespace kalm::cli
