#pragma once
// The dialogue: from the title to the end of the program, as a state machine.

#include "console/console.h"
#include "dialogue/edition.h"
#include "model/correction.h"

#include <cstdint>
#include <functional>
#include <optional>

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

// The interval of the dimension being asked, as its interval line shows it.
struct DimensionBounds {
    std::optional<float> lowerMm;
    std::optional<float> upperMm;
};

// Everything the dialogue holds from one state to the next.
struct DialogueData {
    DesignInputs inputs{};
    float wavelengthMm = 0.0f;
    DimensionBounds bounds; // of the dimension being asked
    std::int16_t warningChoice = 0;
    std::int16_t closingChoice = 0;
    CorrectionResult result{};
    DialogueState warnedState = DialogueState::ElementDiameterEntry;
};

// A state that waits for an answer, its prompt written, with what the dialogue holds there.
// Given the console as it stood at a key wait of that answer (the text typed so far in its
// line), a new run goes on from there: a back end with no thread to block in a key wait (the
// browser's) keeps this between two keys instead of running the dialogue again from its start.
struct DialoguePlace {
    DialogueState state = DialogueState::Title;
    DialogueData data;
};

struct DialogueResumption {
    std::optional<DialoguePlace> from; // where the run goes on; empty: from the title
    // Told each answer's place once its prompt is written, before the answer's first key
    // wait; may be empty.
    std::function<void(const DialoguePlace&)> atAnswer;
};

// Runs the whole dialogue on the console; does not return (the program ends through
// endProgram, also after a fault report).
[[noreturn]] void runDialogue(Console& console, const Edition& edition);
[[noreturn]] void runDialogue(Console& console, const Edition& edition,
                              const DialogueResumption& resumption);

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
