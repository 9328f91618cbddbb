// The page's module: KALMEN and KALMIR on a terminal widget, and the Calculator view, for
// JavaScript through a few C functions. Every text handed back lives until the next call.
//
//   kalm_session_start(edition)  0 = KALMEN, 1 = KALMIR; the bytes that draw the first screen
//   kalm_session_type(bytes, n)  one input event of the terminal widget (UTF-8, VT sequences)
//   kalm_session_break()         the break key (Ctrl+C)
//   kalm_session_finished()      1 once the program has ended
//   kalm_calculate(edition, way, frequency, d, D, A, s)   the form's texts -> JSON (below)
#include "console/number_format.h"
#include "dialogue/dialogue.h"
#include "dialogue/editions.h"
#include "kalm/kalm.h"
#include "terminal/web/web_session.h"

#include <emscripten/emscripten.h>

#include <memory>
#include <string>
#include <string_view>

namespace {

// The dialogue going on from the last answer's place where its keys ran out.
class ResumedDialogue final : public kalm::ResumableBody {
public:
    // The callback captures this, so the object must keep its address while resumption_ is in use;
    // kalm_session_start creates it on the heap.
    explicit ResumedDialogue(const kalm::Edition& edition) : edition_(edition) {
        resumption_.atAnswer = [this](const kalm::DialoguePlace& place) { latest_ = place; };
    }
    void run(kalm::Console& console) override { kalm::runDialogue(console, edition_, resumption_); }
    // Only here does the latest place become the start of the next run. Until then it waits in
    // latest_, so a run does not move its own starting point.
    void keepPlace() override { resumption_.from = latest_; }

private:
    // Held by reference, so the edition must outlive the session, as the namespace-level objects
    // that editionOf returns do.
    const kalm::Edition& edition_;
    kalm::DialogueResumption resumption_;
    kalm::DialoguePlace latest_;
};

// Null until kalm_session_start; a further start replaces the session and destroys the earlier
// one.
std::unique_ptr<kalm::KeyedRun> session;
// Shared by the session functions and kalm_calculate, so a calculation also overwrites the last
// screen text.
std::string handedBack;

// The text moves into handedBack before the pointer is taken, since a pointer into the parameter
// would dangle after the return.
const char* handBack(std::string text) {
    handedBack = std::move(text);
    return handedBack.c_str();
}

// Any number other than 1 gives the English edition; none is refused.
const kalm::Edition& editionOf(int edition) {
    return edition == 1 ? kalm::russianEdition : kalm::englishEdition;
}

// Builds a JSON string. Quotes and backslashes get a backslash before them; bytes below 0x20,
// which JSON does not allow raw in a string, are dropped.
std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        // Where char is signed, UTF-8 bytes from 0x80 up are negative, and without the cast they
        // would be dropped as controls.
        if (static_cast<unsigned char>(c) >= 0x20) {
            out += c;
        }
    }
    return out + "\"";
}

// Ties a form input to the design member that receives its number. calculate walks these twice: to
// read the texts, and to find which input a refusal means.
struct Field {
    const char* name;
    const char* text;
    float* value;
    const char* subject; // the library's name of the input in its refusals
};

// A typed quantity as the library reads it, and also one whose written exponent lies past
// the reach of its grammar: "1e400" is beyond the float range as "1e39" is, "1e-400" rounds to
// 0 as "1e-50" does.
kalm_status readQuantity(std::string_view text, float* value) {
    kalm_error error{};
    const kalm_status status = kalm_parse_quantity(text.data(), text.size(), value, &error);
    // Only a text refused as invalid and holding an exponent letter is looked at again; otherwise
    // the library's own status stands.
    const std::size_t letter = text.find_first_of("EeDd");
    if (status != KALM_INVALID_INPUT || letter == std::string_view::npos) {
        return status;
    }
    // Takes the text apart by hand: "2.5e-400" gives the mantissa "2.5", negative true and the
    // digits "400".
    std::string_view exponent = text.substr(letter + 1);
    const bool negative = exponent.starts_with('-');
    if (negative || exponent.starts_with('+')) {
        exponent.remove_prefix(1);
    }
    const std::string_view mantissa = text.substr(0, letter);
    float significand = 0;
    // Real typing errors keep the first status: "1e" has no digits, "1e4x" has more than digits,
    // and a mantissa must be readable by itself.
    if (exponent.empty() || exponent.find_first_not_of("0123456789") != std::string_view::npos ||
        kalm_parse_quantity(mantissa.data(), mantissa.size(), &significand, &error) != KALM_OK) {
        return status;
    }
    // A zero significand stays 0 whatever its exponent, so "0e400" gives 0 and not an overflow.
    if (negative || significand == 0) {
        *value = 0;
        return KALM_OK;
    }
    return KALM_OVERFLOW;
}

// The rule of an input that the library refuses, as the page names it.
const char* ruleOf(const kalm_error& error) {
    // The choice hangs on the wording of error.expected; without this phrase the page gets
    // "aboveZero".
    return std::string_view(error.expected).find("not below 0") != std::string_view::npos
               ? "notBelowZero"
               : "aboveZero";
}

// {"inputs":{"frequency":{"ok":true}|{"ok":false,"overflow":false,"error":"..."}...},
//  "intervals":{"element":{"lower":"0.69","upper":"16.67","outside":false}...},
//  "result":{"mm":"2.15","percent":"0.66"}
//  | "refused":{"input":"frequency","rule":"aboveZero"|"notBelowZero"} | "error":"..."}
std::string calculate(int edition, int way, const char* const texts[5]) {
    const kalm::Edition& shownBy = editionOf(edition);
    const kalm_parameters parameters =
        edition == 1 ? kalm_kalmir_parameters() : kalm_kalmen_parameters();
    // Zeroed because the gap is read only when way is KALM_NEAR and otherwise keeps its 0.
    kalm_design design{};
    design.way = way;
    // The value pointers lead into design, so reading a text fills the design directly.
    const Field fields[] = {
        {"frequency", texts[0], &design.frequency_mhz, "frequency"},
        {"element", texts[1], &design.element_diameter_mm, "element diameter"},
        {"boom", texts[2], &design.boom_diameter_mm, "boom diameter"},
        {"end", texts[3], &design.end_distance_mm, "end distance"},
        {"gap", texts[4], &design.gap_mm, "gap"},
    };
    std::string json = "{\"inputs\":{";
    // A bad text clears this but does not end the loop, so the page learns about every wrong input
    // at once.
    bool allRead = true;
    for (const Field& field : fields) {
        // A gap that is not needed is reported as ok, whatever was typed there.
        const bool needed = way == KALM_NEAR || std::string_view(field.name) != "gap";
        const kalm_status status = needed ? readQuantity(field.text, field.value) : KALM_OK;
        // Compares the pointers, not the characters: only the first field goes without a comma.
        json += (field.name == fields[0].name ? "" : ",") + quoted(field.name) + ":";
        if (status == KALM_OK) {
            json += "{\"ok\":true}";
        } else {
            allRead = false;
            json += std::string("{\"ok\":false,\"overflow\":") +
                    (status == KALM_OVERFLOW ? "true" : "false") +
                    ",\"error\":" + quoted(kalm_status_message(status)) + "}";
        }
    }
    json += "}";
    // The library's check must not see a partly filled design, so the answer ends after "inputs".
    if (!allRead) {
        return json + "}";
    }
    kalm_intervals intervals{};
    kalm_error error{};
    if (kalm_check(&design, &parameters, &intervals, &error) != KALM_OK) {
        for (const Field& field : fields) {
            // Only invalid input whose subject matches a field is reported as a refusal of that
            // input; other failures leave the loop and become a plain error message.
            if (error.status == KALM_INVALID_INPUT &&
                std::string_view(error.subject) == field.subject) {
                return json + ",\"refused\":{\"input\":" + quoted(field.name) +
                       ",\"rule\":" + quoted(ruleOf(error)) + "}}";
            }
        }
        return json + ",\"error\":" + quoted(kalm_status_message(error.status)) + "}";
    }
    struct Checked {
        const char* name;
        kalm::Dimension dimension;
        const kalm_interval* interval;
    };
    const Checked checked[] = {
        {"element", kalm::Dimension::ElementDiameter, &intervals.element_diameter},
        {"boom", kalm::Dimension::BoomDiameter, &intervals.boom_diameter},
        {"end", kalm::Dimension::EndDistance, &intervals.end_distance},
        {"gap", kalm::Dimension::Gap, &intervals.gap},
    };
    json += ",\"intervals\":{";
    for (const auto& [name, dimension, interval] : checked) {
        const std::string_view lowerPattern =
            kalm::boundPattern(shownBy, dimension, kalm::Bound::Lower);
        const std::string_view upperPattern =
            kalm::boundPattern(shownBy, dimension, kalm::Bound::Upper);
        json += (name == checked[0].name ? "" : ",") + quoted(name) + ":{";
        // A missing bound is written as JSON null without quotes, which the page can tell from a
        // formatted number.
        json += "\"lower\":" + (interval->has_lower
                                    ? quoted(kalm::fieldText(lowerPattern, interval->lower_mm))
                                    : "null");
        json += ",\"upper\":" + (interval->has_upper
                                     ? quoted(kalm::fieldText(upperPattern, interval->upper_mm))
                                     : "null");
        // This only flags the value: the correction is still computed afterwards.
        json += std::string(",\"outside\":") + (interval->outside ? "true" : "false") + "}";
    }
    json += "}";
    kalm_correction correction{};
    if (kalm_correct(&design, &parameters, &correction, &error) != KALM_OK) {
        return json + ",\"error\":" + quoted(kalm_status_message(error.status)) + "}";
    }
    json += ",\"result\":{\"mm\":" +
            quoted(kalm::fieldText(shownBy.lengtheningPattern, correction.lengthening_mm)) +
            ",\"percent\":" +
            quoted(kalm::fieldText(shownBy.percentPattern, correction.lengthening_percent)) + "}";
    return json + "}";
}

} // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* kalm_session_start(int edition) {
    const kalm::Edition& chosen = editionOf(edition);
    // The code page must fit the edition, whose texts are encoded in it.
    session = std::make_unique<kalm::KeyedRun>(edition == 1 ? kalm::CodePage::Cp866
                                                            : kalm::CodePage::Cp437,
                                               std::make_unique<ResumedDialogue>(chosen));
    return handBack(session->start());
}

EMSCRIPTEN_KEEPALIVE const char* kalm_session_type(const std::uint8_t* bytes, int count) {
    // A negative count would become a huge size_t, so it is answered with an empty text, as is
    // typing before a session exists.
    if (!session || count < 0) {
        return handBack({});
    }
    return handBack(session->type({bytes, static_cast<std::size_t>(count)}));
}

EMSCRIPTEN_KEEPALIVE const char* kalm_session_break() {
    return handBack(session ? session->pressBreak() : std::string());
}

EMSCRIPTEN_KEEPALIVE int kalm_session_finished() {
    // 0 also covers the time before any session has started.
    return session && session->finished() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const char* kalm_calculate(int edition, int way, const char* frequency,
                                                const char* element, const char* boom,
                                                const char* end, const char* gap) {
    // The order must match the indices that calculate uses: frequency 0, element 1, boom 2, end 3,
    // gap 4.
    const char* const texts[5] = {frequency, element, boom, end, gap};
    return handBack(calculate(edition, way, texts));
}

} // extern "C"
