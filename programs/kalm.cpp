// kalm: the correction of one element or of a whole antenna, from the command line.
#include "cli/kalm_cli.h"

int main(int argc, char** argv) {
    return kalm::cli::runKalm(argc, argv);
}
