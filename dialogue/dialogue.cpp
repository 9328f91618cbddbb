/*
 * Runs the dialogue as a loop over states: a state function writes its text, takes an answer where
 * it needs one, stores it in data_ and returns the next state. The four dimension questions share
 * one procedure, steered by the table dimensionSteps. Their order matters, because the bounds of a
 * later dimension are computed from answers stored earlier. At each prompt the state and a copy of
 * data_ can be handed out, and a new run can go on from such a place without writing the prompt
 * again. A RunTimeError that leaves the loop is turned into a fault report by runDialogue.
 */
#include "dialogue/dialogue.h"

#include "console/line_editor.h"
#include "console/numeric_field.h"
#include "console/output.h"
#include "console/program_end.h"
#include "dialogue/fault_report.h"
#include "model/correction.h"
#include "model/fault.h"

#include <array>
#include <optional>
#include <string_view>

namespace kalm {

namespace {

// One bound as the interval line shows it, and the text written after it.
struct ShownBound {
    Bound bound;
    // MSG_INTERVAL_TO when the other bound still follows, MSG_INTERVAL_CLOSE after the last one on
    // the line.
    MessageId following;
};

// The two tests differ at zero alone: 0 is refused as a diameter or an end distance but accepted
// as a gap.
enum class SignTest : std::uint8_t {
    MustBePositive,    // fails when 0 >= value
    MustNotBeNegative, // fails when 0 > value
};

// What differs between the four dimension states; one procedure runs them all.
struct DimensionStep {
    DialogueState state;
    // Names the input that the answer goes into, so that one procedure can fill four different
    // fields.
    float DesignInputs::*quantity;
    // Called when the question is asked, with the inputs stored so far; it may read only those of
    // earlier states.
    DimensionBounds (*bounds)(FaultState&, const DesignInputs&, float wavelengthMm);
    MessageId label;
    Dimension dimension;
    // The bounds to show, in writing order. Each one listed must be set by the function in
    // `bounds`, because dimensionEntry dereferences it without a test.
    std::array<std::optional<ShownBound>, 2> shown;
    SignTest signTest;
    MessageId message;
    // The state after an accepted answer; the out-of-interval warning uses it too when the user
    // keeps the value.
    DialogueState (*following)(const DesignInputs&);
    // A DimensionFaultOffset is added to it: a fault in writing the upper bound of the element
    // diameter is reported at 210 + 2 = 212.
    int faultLocations; // the base of the state's block
};

// Needs nothing but the wavelength, so this dimension can be asked first.
DimensionBounds elementDiameterBounds(FaultState& faults, const DesignInputs&, float wavelengthMm) {
    const ElementDiameterInterval interval = elementDiameterInterval(faults, wavelengthMm);
    return {interval.elementDiameterMinMm, interval.elementDiameterMaxMm};
}

// Depends on the element diameter, which must have been stored by the state before.
DimensionBounds boomDiameterBounds(FaultState& faults, const DesignInputs& inputs,
                                   float wavelengthMm) {
    const BoomDiameterInterval interval =
        boomDiameterInterval(faults, inputs.elementDiameterMm, wavelengthMm);
    return {interval.boomDiameterMinMm, interval.boomDiameterMaxMm};
}

// An end distance has no upper bound: nullopt leaves that side out of the interval.
DimensionBounds endDistanceBounds(FaultState& faults, const DesignInputs& inputs,
                                  float wavelengthMm) {
    return {endDistanceMinimum(faults, inputs.boomDiameterMm, wavelengthMm), std::nullopt};
}

// The gap has no lower bound in its interval; a negative one is caught by the sign test instead.
DimensionBounds gapBounds(FaultState& faults, const DesignInputs& inputs, float wavelengthMm) {
    return {std::nullopt, gapMaximum(faults, inputs.boomDiameterMm, wavelengthMm)};
}

// clang-format off
constexpr std::array<DimensionStep, 4> dimensionSteps{{
    {DialogueState::ElementDiameterEntry, &DesignInputs::elementDiameterMm, elementDiameterBounds,
     MSG_ELEMENT_DIAMETER_LABEL, Dimension::ElementDiameter,
     {ShownBound{Bound::Lower, MSG_INTERVAL_TO}, ShownBound{Bound::Upper, MSG_INTERVAL_CLOSE}},
     SignTest::MustBePositive, MSG_DIAMETER_NOT_POSITIVE,
     [](const DesignInputs&) { return DialogueState::BoomDiameterEntry; },
     LOC_ELEMENT_DIAMETER},
    {DialogueState::BoomDiameterEntry, &DesignInputs::boomDiameterMm, boomDiameterBounds,
     MSG_BOOM_DIAMETER_LABEL, Dimension::BoomDiameter,
     {ShownBound{Bound::Lower, MSG_INTERVAL_TO}, ShownBound{Bound::Upper, MSG_INTERVAL_CLOSE}},
     SignTest::MustBePositive, MSG_DIAMETER_NOT_POSITIVE,
     [](const DesignInputs&) { return DialogueState::EndDistanceEntry; },
     LOC_BOOM_DIAMETER},
    {DialogueState::EndDistanceEntry, &DesignInputs::endDistanceMm, endDistanceBounds,
     MSG_END_DISTANCE_LABEL, Dimension::EndDistance,
     {ShownBound{Bound::Lower, MSG_INTERVAL_CLOSE}, std::nullopt},
     SignTest::MustBePositive, MSG_END_DISTANCE_NOT_POSITIVE,
     [](const DesignInputs& inputs) {
         // For the two other methods the gap is not asked, and gapMm keeps whatever it held: its
         // initial value or the answer of an earlier round.
         return inputs.method == NearBoom ? DialogueState::GapEntry : DialogueState::Computation;
     },
     LOC_END_DISTANCE},
    {DialogueState::GapEntry, &DesignInputs::gapMm, gapBounds,
     MSG_GAP_LABEL, Dimension::Gap,
     {ShownBound{Bound::Upper, MSG_INTERVAL_CLOSE}, std::nullopt},
     SignTest::MustNotBeNegative, MSG_GAP_NEGATIVE,
     [](const DesignInputs&) { return DialogueState::Computation; },
     LOC_GAP},
}};
// clang-format on

const DimensionStep* dimensionStepFor(DialogueState state) {
    // A linear search over four entries, matched by state and not by position, so the table's
    // order is free.
    for (const DimensionStep& step : dimensionSteps) {
        if (step.state == state) {
            return &step;
        }
    }
    // Both callers dereference the result without a test, so they must pass one of the four
    // dimension states: step does so by its case labels, the warning through warnedState.
    return nullptr;
}

class Dialogue {
public:
    // A place to resume from must be a state that waits for an answer. Those states alone clear
    // resuming_, so starting from Title, for example, would carry the flag on to MethodMenu and
    // suppress its prompt.
    Dialogue(Console& console, const Edition& edition, const DialogueResumption& resumption)
        : console_(console), edition_(edition), atAnswer_(resumption.atAnswer) {
        if (resumption.from) {
            state_ = resumption.from->state;
            data_ = resumption.from->data;
            resuming_ = true;
        }
    }

    // The loop has no exit of its own: it ends through endProgram in step or through an exception.
    [[noreturn]] void run() {
        DialogueState state = state_;
        for (;;) {
            state = step(state);
        }
    }

private:
    DialogueState step(DialogueState state) {
        switch (state) {
        case DialogueState::Title:
            return title();
        case DialogueState::MethodMenu:
            return methodMenu();
        case DialogueState::MethodEcho:
            return methodEcho();
        case DialogueState::FrequencyEntry:
            return frequencyEntry();
        case DialogueState::ElementDiameterEntry:
        case DialogueState::BoomDiameterEntry:
        case DialogueState::EndDistanceEntry:
        case DialogueState::GapEntry:
            return dimensionEntry(*dimensionStepFor(state));
        case DialogueState::OutOfIntervalWarning:
            return outOfIntervalWarning();
        case DialogueState::Computation:
            return computation();
        case DialogueState::ResultDisplay:
            return resultDisplay();
        case DialogueState::ClosingMenu:
            return closingMenu();
        case DialogueState::Finished:
            break;
        }
        // Reached from Finished, the one case that leaves the switch without returning a state.
        endProgram();
    }

    void writeLine(MessageId id) {
        writeText(console_, text(edition_, id));
        endLine(console_);
    }

    void writeIfPresent(MessageId id) {
        if (hasText(edition_, id)) {
            writeText(console_, text(edition_, id));
        }
    }

    // True once, in a run that goes on from an answer's place: that state's writes up to its
    // prompt are on the screen already, and its answer is being typed.
    bool resumingAnswer() {
        // Reading the flag also clears it, so a resumed state that is entered again, as after a
        // refused frequency, writes its prompt anew.
        const bool resuming = resuming_;
        resuming_ = false;
        return resuming;
    }

    // Writes an answer's prompt; from here on the state `state` waits for its answer.
    void beginAnswer(DialogueState state, std::string_view prompt, bool withQuestionMark) {
        beginLine(console_, prompt, withQuestionMark);
        if (atAnswer_) {
            // The copy is taken before the answer is stored. For a dimension it already holds the
            // bounds, which a resumed run uses without computing them again.
            atAnswer_(DialoguePlace{state, data_});
        }
    }

    // The rest of a menu's answer, rounded to a choice.
    std::int16_t finishChoice(int location) {
        // The line has to be finished before its numeric field is read from console_.line.
        finishLine(console_);
        const std::int16_t choice =
            toChoiceInteger(console_.faults, readNumericField(console_.line));
        // Conversion faults are checked under the caller's location before the choice is used.
        checkFaults(console_.faults, location);
        return choice;
    }

    DialogueState title() {
        clearScreen(console_);
        endLine(console_);
        for (const MessageId id : {MSG_TITLE_PROGRAM, MSG_TITLE_SUBJECT_1, MSG_TITLE_SUBJECT_2,
                                   MSG_TITLE_AUTHOR, MSG_TITLE_CONTACT}) {
            writeLine(id);
        }
        // No state leads back to Title, so later rounds continue on the same screen.
        return DialogueState::MethodMenu;
    }

    DialogueState methodMenu() {
        if (!resumingAnswer()) {
            endLine(console_);
            writeText(console_, text(edition_, MSG_METHOD_HEADING));
            writeIfPresent(MSG_METHOD_HEADING_TAIL);
            endLine(console_);
            endLine(console_);
            const std::array<std::array<MessageId, 2>, 3> ways{{
                {MSG_METHOD_1_NAME, MSG_METHOD_1_DETAIL},
                {MSG_METHOD_2_NAME, MSG_METHOD_2_DETAIL},
                {MSG_METHOD_3_NAME, MSG_METHOD_3_DETAIL},
            }};
            for (const auto& [name, detail] : ways) {
                writeText(console_, text(edition_, name));
                // Depending on the edition, the detail follows the name on the same line or stands
                // on the next.
                if (edition_.methodDetailOnOwnLine) {
                    endLine(console_);
                }
                writeLine(detail);
            }
            endLine(console_);
            beginAnswer(DialogueState::MethodMenu, text(edition_, MSG_METHOD_PROMPT), false);
        }
        data_.inputs.method = finishChoice(LOC_METHOD_CHOICE);
        const bool known = data_.inputs.method == NearBoom ||
                           data_.inputs.method == ThroughInsulated ||
                           data_.inputs.method == ThroughBonded;
        checkFaults(console_.faults, LOC_METHOD_TEST);
        // An unknown choice is already stored in inputs.method, but the menu is written again and
        // the next answer replaces it before anything else reads it.
        return known ? DialogueState::MethodEcho : DialogueState::MethodMenu;
    }

    // Also entered from the closing menu, without a new method choice; it then shows the method
    // kept from the round before.
    DialogueState methodEcho() {
        endLine(console_);
        writeText(console_, text(edition_, MSG_METHOD_ECHO));
        writeNumber(console_, data_.inputs.method);
        checkFaults(console_.faults, LOC_METHOD_ECHO);
        endLine(console_);
        return DialogueState::FrequencyEntry;
    }

    DialogueState frequencyEntry() {
        if (!resumingAnswer()) {
            writeText(console_, text(edition_, MSG_FREQUENCY_PROMPT));
            beginAnswer(DialogueState::FrequencyEntry, {}, true);
        }
        finishLine(console_);
        data_.inputs.frequencyMHz = toSingle(console_.faults, readNumericField(console_.line));
        checkFaults(console_.faults, LOC_FREQUENCY_STORE);
        // Zero is refused as well, since 0 >= 0 holds; the wavelength is computed only once this
        // test has been passed.
        const bool notPositive = 0.0f >= data_.inputs.frequencyMHz;
        checkFaults(console_.faults, LOC_FREQUENCY_TEST);
        if (notPositive) {
            writeLine(MSG_FREQUENCY_NOT_POSITIVE);
            return DialogueState::FrequencyEntry;
        }
        // The model's operations end their own statements with checkFaults.
        data_.wavelengthMm = computeWavelength(console_.faults, data_.inputs.frequencyMHz);
        return DialogueState::ElementDiameterEntry;
    }

    DialogueState dimensionEntry(const DimensionStep& step) {
        const int loc = step.faultLocations;
        if (!resumingAnswer()) {
            // Computed afresh each time the question is written, so a changed frequency or earlier
            // dimension is taken into account. A resumed run takes the bounds from its place.
            data_.bounds = step.bounds(console_.faults, data_.inputs, data_.wavelengthMm);
            writeText(console_, text(edition_, step.label));
            for (const std::optional<ShownBound>& shown : step.shown) {
                if (!shown) {
                    continue;
                }
                const bool upper = shown->bound == Bound::Upper;
                // Safe to dereference only because the table lists no bound that the step's
                // function leaves empty.
                const float boundMm = upper ? *data_.bounds.upperMm : *data_.bounds.lowerMm;
                writeUsing(console_, boundPattern(edition_, step.dimension, shown->bound), boundMm);
                checkFaults(console_.faults,
                            loc + (upper ? OFFSET_WRITE_UPPER : OFFSET_WRITE_LOWER));
                writeText(console_, text(edition_, shown->following));
            }
            beginAnswer(step.state, {}, true);
        }
        finishLine(console_);
        float& value = data_.inputs.*(step.quantity);
        // `value` refers into data_.inputs, so the answer is stored before it is tested. A refused
        // one stays there until the question is answered again.
        value = toSingle(console_.faults, readNumericField(console_.line));
        checkFaults(console_.faults, loc + OFFSET_STORE);

        const bool signFails =
            step.signTest == SignTest::MustBePositive ? 0.0f >= value : 0.0f > value;
        checkFaults(console_.faults, loc + OFFSET_SIGN_TEST);
        // The sign is judged before the interval, so an answer that fails it never reaches the
        // warning, where the user could choose to keep it.
        if (signFails) {
            writeLine(step.message);
            return step.state;
        }

        // A missing bound is passed as an empty optional; the tolerance comes from the edition's
        // model.
        const bool outside = isOutsideInterval(value, data_.bounds.lowerMm, data_.bounds.upperMm,
                                               edition_.model.intervalToleranceMm);
        checkFaults(console_.faults, loc + OFFSET_INTERVAL_TEST);
        if (!outside) {
            return step.following(data_.inputs);
        }
        // Remembered so that the warning can go back to this question or on to the one after it.
        data_.warnedState = step.state;
        return DialogueState::OutOfIntervalWarning;
    }

    DialogueState outOfIntervalWarning() {
        if (!resumingAnswer()) {
            writeText(console_, text(edition_, MSG_OUT_OF_INTERVAL));
            writeIfPresent(MSG_OUT_OF_INTERVAL_TAIL);
            endLine(console_);
            beginAnswer(DialogueState::OutOfIntervalWarning,
                        text(edition_, MSG_OUT_OF_INTERVAL_CHOICE), true);
        }
        data_.warningChoice = finishChoice(LOC_WARNING_CHOICE);
        const std::int16_t choice = data_.warningChoice;
        checkFaults(console_.faults, LOC_WARNING_TEST);
        if (choice == 1) {
            return DialogueState::Finished;
        }
        if (choice == 3) {
            return data_.warnedState;
        }
        // Any choice but 1 and 3 keeps the stored value and goes on. After a warning on the boom
        // diameter, 3 asks for it again, while 2 leads to the end distance.
        return dimensionStepFor(data_.warnedState)->following(data_.inputs);
    }

    // Writes nothing; the result waits in data_ for the next state.
    DialogueState computation() {
        data_.result = computeCorrection(console_.faults, data_.inputs, edition_.model);
        return DialogueState::ResultDisplay;
    }

    DialogueState resultDisplay() {
        endLine(console_);
        writeText(console_, text(edition_, MSG_RESULT_LABEL));
        // Millimetres and percent are written separately, each checked under its own location, so
        // a fault report tells which of them failed.
        writeUsing(console_, edition_.lengtheningPattern, data_.result.lengtheningMm);
        checkFaults(console_.faults, LOC_RESULT_MM);
        writeText(console_, text(edition_, MSG_RESULT_MM));
        writeText(console_, text(edition_, MSG_RESULT_OPEN));
        writeUsing(console_, edition_.percentPattern, data_.result.lengtheningPercent);
        checkFaults(console_.faults, LOC_RESULT_PERCENT);
        writeText(console_, text(edition_, MSG_RESULT_CLOSE));
        endLine(console_);
        writeLine(MSG_SEPARATOR);
        return DialogueState::ClosingMenu;
    }

    DialogueState closingMenu() {
        if (!resumingAnswer()) {
            beginAnswer(DialogueState::ClosingMenu, text(edition_, MSG_CLOSING_PROMPT), false);
        }
        data_.closingChoice = finishChoice(LOC_CLOSING_CHOICE);
        const std::int16_t choice = data_.closingChoice;
        checkFaults(console_.faults, LOC_CLOSING_TEST);
        // 1 keeps the method and starts again at the frequency, 2 asks for the method too, and any
        // other number ends the program. In the warning it is 1 that ends it.
        if (choice == 1) {
            return DialogueState::MethodEcho;
        }
        if (choice == 2) {
            return DialogueState::MethodMenu;
        }
        return DialogueState::Finished;
    }

    Console& console_;
    const Edition& edition_;
    // A reference to the function inside the caller's DialogueResumption, which must therefore
    // outlive the run.
    const std::function<void(const DialoguePlace&)>& atAnswer_;
    DialogueState state_ = DialogueState::Title;
    // Not reset between rounds: an input keeps its last answer until its question is answered
    // again.
    DialogueData data_;
    bool resuming_ = false;
};

} // namespace

void runDialogue(Console& console, const Edition& edition) {
    // The temporary lives until the call is over, so the reference to its atAnswer stays valid
    // throughout. Being empty, it starts the run at the title and reports no places.
    runDialogue(console, edition, DialogueResumption{});
}

void runDialogue(Console& console, const Edition& edition, const DialogueResumption& resumption) {
    try {
        Dialogue(console, edition, resumption).run();
    } catch (const RunTimeError& fault) {
        // Only RunTimeError is handled here; any other exception passes on to the caller. The
        // Dialogue object is already destroyed at this point, so the report works from the console
        // and the fault alone.
        reportRunTimeError(console, fault.code, fault.location);
    }
}

} // namespace kalm
