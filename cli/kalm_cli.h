#pragma once
// The kalm command: the correction of one element or of a whole antenna, from the command
// line, for people and for scripts.

namespace kalm::cli {

// Exit statuses, as the manual page lists them.
enum ExitStatus : int {
    exitComputed = 0,
    exitOutside = 1,  // computed, but an input lies outside its interval and --strict was given
    exitBadInput = 2, // a usage or input error
    exitFault = 3,    // an arithmetic fault
};

int runKalm(int argc, char** argv);

} // namespace kalm::cli
