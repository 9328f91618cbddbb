#pragma once
// The dialogue: from the title to the end of the program, as a state machine.

#include "console/console.h"
#include "dialogue/edition.h"

#include <cstdint>

namespace kalm {

enum class DialogueState : std::uint8_t {
    Title,
    MethodMenu,
    MethodEcho,
    FrequencyEntry,
    ElementDiameterEntry,
    BoomDiameterEntry,
    EndDistanceEntry,
    GapEntry,
    OutOfIntervalWarning,
    Computation,
    ResultDisplay,
    ClosingMenu,
    Finished,
};

// Runs the whole dialogue on the console; does not return (the program ends through
// endProgram, also after a fault report).
[[noreturn]] void runDialogue(Console& console, const Edition& edition);

// Where each statement of the dialogue reports its faults. The wavelength, the bounds and the
// computation are the correction model's statements, which it reports in 100..199.
enum DialogueFaultLocation : int {
    LOC_METHOD_CHOICE = 201,
    LOC_METHOD_TEST = 202,
    LOC_METHOD_ECHO = 203,
    LOC_FREQUENCY_STORE = 204,
    LOC_FREQUENCY_TEST = 205,
    // Each dimension state has a block: the two bound writes, the store, the sign test and
    // the interval test.
    LOC_ELEMENT_DIAMETER = 210,
    LOC_BOOM_DIAMETER = 220,
    LOC_END_DISTANCE = 230,
    LOC_GAP = 240,
    LOC_WARNING_CHOICE = 250,
    LOC_WARNING_TEST = 251,
    LOC_RESULT_MM = 270,
    LOC_RESULT_PERCENT = 271,
    LOC_CLOSING_CHOICE = 280,
    LOC_CLOSING_TEST = 281,
};

enum DimensionFaultOffset : int {
    OFFSET_WRITE_LOWER = 1,
    OFFSET_WRITE_UPPER = 2,
    OFFSET_STORE = 3,
    OFFSET_SIGN_TEST = 4,
    OFFSET_INTERVAL_TEST = 5,
};

} // namespace kalm
