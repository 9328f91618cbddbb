/*
 * Builds the Russian and English wordings of the dialogue as constant tables and proves their
 * layout during compilation. textTable turns a list of identifier and text pairs into an array
 * indexed by identifier, and each Edition joins such an array to its number patterns, a layout
 * flag and its model parameters. Three predicates then measure both tables, and a text or pattern
 * that breaks the common column, the screen width or the layout rule stops the build. The tables
 * have internal linkage, so other files reach them through the two references at the end.
 */
#include "dialogue/editions.h"

#include "console/screen.h"
#include "dialogue/cp866.h"

#include <initializer_list>
#include <utility>

namespace kalm {

namespace {

// An edition may leave out a text only if it is named here; textTable then leaves that entry
// without its present mark. A new identifier is required in both editions until it is added to
// this condition.
constexpr bool isOptional(MessageId id) {
    return id == MSG_METHOD_HEADING_TAIL || id == MSG_OUT_OF_INTERVAL_TAIL;
}

// Places each text under its identifier; an identifier given twice, or a required text left
// out, stops the build.
constexpr std::array<EditionText, messageCount>
textTable(std::initializer_list<std::pair<MessageId, std::string_view>> entries) {
    // The entries start empty, so present doubles as the record of which identifiers the list has
    // already filled.
    std::array<EditionText, messageCount> table{};
    for (const auto& [id, codes] : entries) {
        // A throw reached during constant evaluation is not a constant expression, so the
        // constexpr tables below would fail to compile; that is how a mistake in a list stops the
        // build.
        if (table[id].present) {
            throw "text given twice";
        }
        // The entry keeps a view, not a copy, so the characters need static storage, as string
        // literals have; a constexpr table could not hold a view of a temporary.
        table[id] = EditionText{codes, true};
    }
    // The list may come in any order, so gaps show only in a pass over the identifiers. This
    // counts on their being the numbers from 0 to messageCount - 1, which also index the array.
    for (int id = 0; id < messageCount; ++id) {
        if (!table[static_cast<std::size_t>(id)].present &&
            !isOptional(static_cast<MessageId>(id))) {
            throw "required text missing";
        }
    }
    return table;
}

} // namespace

// clang-format off
constexpr Edition russianEditionTable{
    textTable({
        {MSG_TITLE_PROGRAM, cp866<"                            ПРОГРАММА  KALMIR">()},
        {MSG_TITLE_SUBJECT_1, cp866<"           РАСЧЕТ ПОПРАВОК К РЕЗОНАНСНОЙ ДЛИНЕ ПОЛУВОЛНОВОГО ВИБРАТОРА">()},
        {MSG_TITLE_SUBJECT_2, cp866<"              НА ВЛИЯНИЕ МЕТАЛЛИЧЕСКОЙ ТРАВЕРСЫ ВИБРАТОРНОЙ АНТЕННЫ">()},
        {MSG_TITLE_AUTHOR, cp866<"                       Версия 1.0, декабрь 2026 года">()},
        {MSG_TITLE_CONTACT, cp866<"          Сообщения об ошибках: см. файл README в исходных текстах">()},
        {MSG_METHOD_HEADING, cp866<"    Выберите способ крепления вибратора к траверсе:">()},
        {MSG_METHOD_1_NAME, cp866<"    1 - оси вибратора и траверсы не пересекаются">()},
        {MSG_METHOD_1_DETAIL, cp866<"           (зазор между вибратором и траверсой s>=0, мм);">()},
        {MSG_METHOD_2_NAME, cp866<"    2 - вибратор проходит сквозь траверсу через ее ось,">()},
        {MSG_METHOD_2_DETAIL, cp866<"           без контакта (щель 1 мм);">()},
        {MSG_METHOD_3_NAME, cp866<"    3 - вибратор проходит сквозь траверсу через ее ось,">()},
        {MSG_METHOD_3_DETAIL, cp866<"           с хорошим контактом;">()},
        {MSG_METHOD_PROMPT, cp866<"       СПОСОБ КРЕПЛЕНИЯ ВИБРАТОРА ">()},
        {MSG_METHOD_ECHO, cp866<"       СПОСОБ КРЕПЛЕНИЯ ВИБРАТОРА: ">()},
        {MSG_FREQUENCY_PROMPT, cp866<"    Частота (МГц)                                              ">()},
        {MSG_FREQUENCY_NOT_POSITIVE, cp866<"       Частота должна быть больше нуля">()},
        {MSG_ELEMENT_DIAMETER_LABEL, cp866<"    Диаметр вибратора              (от ">()},
        {MSG_BOOM_DIAMETER_LABEL, cp866<"    Диаметр траверсы               (от ">()},
        {MSG_END_DISTANCE_LABEL, cp866<"    Удаление вибратора от конца траверсы (не менее ">()},
        {MSG_GAP_LABEL, cp866<"    Зазор между вибратором и траверсой   (не более ">()},
        {MSG_INTERVAL_TO, cp866<" мм до ">()},
        {MSG_INTERVAL_CLOSE, cp866<" мм)">()},
        {MSG_DIAMETER_NOT_POSITIVE, cp866<"       Диаметр должен быть больше нуля">()},
        {MSG_END_DISTANCE_NOT_POSITIVE, cp866<"       Удаление должно быть больше нуля">()},
        {MSG_GAP_NEGATIVE, cp866<"       Удаление не должно быть отрицательным">()},
        {MSG_OUT_OF_INTERVAL, cp866<"       Размер за пределами интервала.">()},
        {MSG_OUT_OF_INTERVAL_TAIL, cp866<" Возможны большие погрешности расчета">()},
        {MSG_OUT_OF_INTERVAL_CHOICE, cp866<"       1-стоп, 2-продолжить, 3-другие данные (2)">()},
        {MSG_RESULT_LABEL, cp866<"    ПОЛУВОЛНОВЫЙ ВИБРАТОР СЛЕДУЕТ УДЛИНИТЬ НА: ">()},
        {MSG_RESULT_MM, cp866<" мм ">()},
        {MSG_RESULT_OPEN, " ("},
        {MSG_RESULT_CLOSE, " %)"},
        {MSG_SEPARATOR, "    ---------------------------------------------------------------"},
        {MSG_CLOSING_PROMPT, cp866<"    0-стоп, 1-другие данные, 2-другой способ крепления (0) ">()},
    }),
    /* methodDetailOnOwnLine */ true,
    /* intervalLowerPattern */ "###.##",
    /* intervalUpperPattern */ "####.##",
    /* endDistancePattern */ "#####.##",
    /* gapPattern */ " ####.##",
    /* lengtheningPattern */ " ###.##",
    /* percentPattern */ "##.##",
    /* model */ kalmirParameters,
};

// These texts are plain literals because ASCII needs no conversion to code page 866. A label and
// its pattern must change together: the gap label has 52 characters with a pattern of 6 here, but
// 51 with a pattern of 8 in the Russian table. MSG_OUT_OF_INTERVAL_TAIL is left out, as the
// warning is already whole.
constexpr Edition englishEditionTable{
    textTable({
        {MSG_TITLE_PROGRAM, "                               PROGRAM  KALMEN"},
        {MSG_TITLE_SUBJECT_1, "                         CORRECTION OF THE BOOM EFFECT"},
        {MSG_TITLE_SUBJECT_2, "             ON THE RESONANT LENGTH OF THE LAMBDA/2 ANTENNA ELEMENT"},
        {MSG_TITLE_AUTHOR, "                         Version 1.0, December 2026"},
        {MSG_TITLE_CONTACT, "             To report a problem, see README in the source tree"},
        {MSG_METHOD_HEADING, "    Please select the way of mounting"},
        {MSG_METHOD_HEADING_TAIL, " an antenna element onto the boom:"},
        {MSG_METHOD_1_NAME, "    1 - the element passes near the boom"},
        {MSG_METHOD_1_DETAIL, " without a junction (space s>=0, mm);"},
        {MSG_METHOD_2_NAME, "    2 - the element passes through the boom"},
        {MSG_METHOD_2_DETAIL, " without a junction (1 mm gap);"},
        {MSG_METHOD_3_NAME, "    3 - the element passes through the boom"},
        {MSG_METHOD_3_DETAIL, " with a good junction;"},
        {MSG_METHOD_PROMPT, "       THE ELEMENT MOUNTING WAY "},
        {MSG_METHOD_ECHO, "       THE ELEMENT MOUNTING WAY: "},
        {MSG_FREQUENCY_PROMPT, "    Frequency (MHz)                                           "},
        {MSG_FREQUENCY_NOT_POSITIVE, "      The frequency must be greater than zero"},
        {MSG_ELEMENT_DIAMETER_LABEL, "    Antenna element diameter (min: "},
        {MSG_BOOM_DIAMETER_LABEL, "    The boom diameter        (min: "},
        {MSG_END_DISTANCE_LABEL, "    Distance from the boom end               (min:"},
        {MSG_GAP_LABEL, "    Space between the element and the boom   (max:  "},
        {MSG_INTERVAL_TO, " mm; max: "},
        {MSG_INTERVAL_CLOSE, " mm)"},
        {MSG_DIAMETER_NOT_POSITIVE, "       The diameter must be greater than zero"},
        {MSG_END_DISTANCE_NOT_POSITIVE, "       The distance must be greater than zero"},
        {MSG_GAP_NEGATIVE, "       The space must not be less than zero"},
        {MSG_OUT_OF_INTERVAL, "       This size is out of range. A great error is possible"},
        {MSG_OUT_OF_INTERVAL_CHOICE, "       1-stop, 2-continue, 3-other size (2)"},
        {MSG_RESULT_LABEL, "    THE LAMBDA/2 ELEMENT MUST BE LENGTHENED FOR: "},
        {MSG_RESULT_MM, " mm "},
        {MSG_RESULT_OPEN, " ("},
        {MSG_RESULT_CLOSE, " %)"},
        {MSG_SEPARATOR, "    -------------------------------------------------------------------"},
        {MSG_CLOSING_PROMPT, "    0-stop, 1-other data, 2-other mounting way (0)"},
    }),
    /* methodDetailOnOwnLine */ false,
    /* intervalLowerPattern */ "###.##",
    /* intervalUpperPattern */ "####.##",
    /* endDistancePattern */ "#####.##",
    /* gapPattern */ "###.##",
    /* lengtheningPattern */ " ###.##",
    /* percentPattern */ " ##.##",
    /* model */ kalmenParameters,
};
// clang-format on

// With every bound inside its pattern, the frequency prompt and the four interval lines end
// in the same column, so that the question marks and the answers stand one under another.
constexpr bool promptsAligned(const Edition& e) {
    // The size in bytes serves as the width in columns, which holds because both ASCII and code
    // page 866 use one byte for a character. UTF-8 text in a table would make these sums wrong.
    const auto width = [&](MessageId id) { return text(e, id).size(); };
    const auto pattern = [&](Dimension dimension, Bound bound) {
        return boundPattern(e, dimension, bound).size();
    };
    // The frequency prompt contains no number, so its trailing spaces alone set the column that
    // the interval lines have to meet.
    const std::size_t column = width(MSG_FREQUENCY_PROMPT);
    const auto diameterLine = [&](MessageId label, Dimension dimension) {
        // In the English table the element diameter line is 35 for the label, 6 for "###.##", 10
        // for " mm; max: ", 7 for "####.##" and 4 for " mm)", which makes 62, the width of the
        // frequency prompt.
        return width(label) + pattern(dimension, Bound::Lower) + width(MSG_INTERVAL_TO) +
               pattern(dimension, Bound::Upper) + width(MSG_INTERVAL_CLOSE);
    };
    // Only the diameters show two bounds. The end distance has just a lower one and the gap just
    // an upper one, so MSG_INTERVAL_TO is missing from their sums.
    return diameterLine(MSG_ELEMENT_DIAMETER_LABEL, Dimension::ElementDiameter) == column &&
           diameterLine(MSG_BOOM_DIAMETER_LABEL, Dimension::BoomDiameter) == column &&
           width(MSG_END_DISTANCE_LABEL) + pattern(Dimension::EndDistance, Bound::Lower) +
                   width(MSG_INTERVAL_CLOSE) ==
               column &&
           width(MSG_GAP_LABEL) + pattern(Dimension::Gap, Bound::Upper) +
                   width(MSG_INTERVAL_CLOSE) ==
               column;
}

// Every text fits on a screen line, and so does the result line with both numbers in their
// fields.
constexpr bool fitsTheScreen(const Edition& e) {
    // This measures each text by itself; an optional text that was left out has no characters and
    // passes.
    for (const EditionText& entry : e.texts) {
        if (entry.codes.size() > screenColumns) {
            return false;
        }
    }
    const auto width = [&](MessageId id) { return text(e, id).size(); };
    // The result line is put together from six pieces, so it needs a sum of its own. For the
    // English table that is 49 + 7 + 4 + 2 + 6 + 3 = 71 columns.
    return width(MSG_RESULT_LABEL) + e.lengtheningPattern.size() + width(MSG_RESULT_MM) +
               width(MSG_RESULT_OPEN) + e.percentPattern.size() + width(MSG_RESULT_CLOSE) <=
           screenColumns;
}

// The heading's tail belongs to the edition that writes the ways' details on the same line;
// the warning's tail to the other.
constexpr bool optionalTextsMatchTheLayout(const Edition& e) {
    // With methodDetailOnOwnLine true, as in the Russian table, the heading's tail must be absent
    // and the warning's tail present; with false, the reverse. Changing the flag alone therefore
    // stops the build.
    return hasText(e, MSG_METHOD_HEADING_TAIL) == !e.methodDetailOnOwnLine &&
           hasText(e, MSG_OUT_OF_INTERVAL_TAIL) == e.methodDetailOnOwnLine;
}

// All three predicates take the edition as a parameter, so a further edition is checked only once
// it is named in these assertions too.
static_assert(promptsAligned(russianEditionTable) && promptsAligned(englishEditionTable));
static_assert(fitsTheScreen(russianEditionTable) && fitsTheScreen(englishEditionTable));
static_assert(optionalTextsMatchTheLayout(russianEditionTable) &&
              optionalTextsMatchTheLayout(englishEditionTable));

// Each reference is bound to a constant object of static storage during constant initialization,
// so it can be used even by code that runs before main.
const Edition& russianEdition = russianEditionTable;
const Edition& englishEdition = englishEditionTable;

} // namespace kalm
