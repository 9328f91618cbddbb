#pragma once
// The Edition: every text the dialogue writes, the field patterns of its numbers, the line
// structure of three menu texts and the two model parameters in which the editions differ.
// One constant record per program; nothing changes it at run time.

#include "model/model_parameters.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace kalm {

enum MessageId : std::uint8_t {
    MSG_TITLE_PROGRAM,
    MSG_TITLE_SUBJECT_1,
    MSG_TITLE_SUBJECT_2,
    MSG_TITLE_AUTHOR,
    MSG_TITLE_CONTACT,
    MSG_METHOD_HEADING,
    MSG_METHOD_HEADING_TAIL, // optional
    MSG_METHOD_1_NAME,
    MSG_METHOD_1_DETAIL,
    MSG_METHOD_2_NAME,
    MSG_METHOD_2_DETAIL,
    MSG_METHOD_3_NAME,
    MSG_METHOD_3_DETAIL,
    MSG_METHOD_PROMPT,
    MSG_METHOD_ECHO,
    MSG_FREQUENCY_PROMPT,
    MSG_FREQUENCY_NOT_POSITIVE,
    MSG_ELEMENT_DIAMETER_LABEL,
    MSG_BOOM_DIAMETER_LABEL,
    MSG_END_DISTANCE_LABEL,
    MSG_GAP_LABEL,
    MSG_INTERVAL_TO,
    MSG_INTERVAL_CLOSE,
    MSG_DIAMETER_NOT_POSITIVE,
    MSG_END_DISTANCE_NOT_POSITIVE,
    MSG_GAP_NEGATIVE,
    MSG_OUT_OF_INTERVAL,
    MSG_OUT_OF_INTERVAL_TAIL, // optional
    MSG_OUT_OF_INTERVAL_CHOICE,
    MSG_RESULT_LABEL,
    MSG_RESULT_MM,
    MSG_RESULT_OPEN,
    MSG_RESULT_CLOSE,
    MSG_SEPARATOR,
    MSG_CLOSING_PROMPT,
    messageCount
};

// A text in the edition's 8-bit code page; `present` is false only for an optional text
// that the edition lacks.
struct EditionText {
    std::string_view codes;
    bool present = false;
};

struct Edition {
    std::array<EditionText, messageCount> texts; // indexed by MessageId
    bool methodDetailOnOwnLine;
    std::string_view intervalLowerPattern;
    std::string_view intervalUpperPattern;
    std::string_view endDistancePattern;
    std::string_view gapPattern;
    std::string_view lengtheningPattern;
    std::string_view percentPattern;
    // The end-distance cap and the interval tolerance of the edition's model.
    ModelParameters model;
};

constexpr std::string_view text(const Edition& edition, MessageId id) {
    return edition.texts[id].codes;
}

constexpr bool hasText(const Edition& edition, MessageId id) {
    return edition.texts[id].present;
}

// The inputs that have a recommended interval, and its two ends.
enum class Dimension : std::uint8_t { ElementDiameter, BoomDiameter, EndDistance, Gap };
enum class Bound : std::uint8_t { Lower, Upper };

// The pattern through which one bound of an input's interval is shown, wherever it is: the
// dialogue's interval lines, the cut list and the web page. The end distance has only a lower
// bound, the gap only an upper one.
constexpr std::string_view boundPattern(const Edition& edition, Dimension dimension, Bound bound) {
    switch (dimension) {
    case Dimension::EndDistance:
        return edition.endDistancePattern;
    case Dimension::Gap:
        return edition.gapPattern;
    case Dimension::ElementDiameter:
    case Dimension::BoomDiameter:
        break;
    }
    return bound == Bound::Lower ? edition.intervalLowerPattern : edition.intervalUpperPattern;
}

} // namespace kalm
