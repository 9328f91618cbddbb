/*
 * Plays key scripts through the dialogue on a ScriptedConsole and compares the text left on the
 * screen with literal rows, for the English and the Russian edition. Most checks look at the rows
 * that end at the cursor, so they fix the cursor's row as well as the text. Because the end of a
 * script also ends the program, a case can stop at any prompt and check what stands there. Russian
 * rows are converted to CP866 first, since the screen cells hold character codes. The last two
 * tests leave the dialogue aside and check the number field patterns and the fault report
 * directly.
 */
#include "console/number_format.h"
#include "console/output.h"
#include "console/program_end.h"
#include "dialogue/cp866.h"
#include "dialogue/dialogue.h"
#include "dialogue/editions.h"
#include "dialogue/fault_report.h"

#include "console_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kalm {
namespace {

using testing::rowText;
using testing::ScriptedConsole;
using testing::trimmedRow;
using testing::typed;

using Rows = std::vector<std::string>;

// Runs the dialogue on a key script until the program ends (the script's end ends it too).
void runScript(ScriptedConsole& scripted, const Edition& edition) {
    // Reaching the end by a plain return would fail the test too. The console belongs to the
    // caller, so its screen is still there to be read after the throw.
    EXPECT_THROW(runDialogue(scripted.console, edition), ProgramEnd);
}

// The last rows of the screen, up to and including the cursor's row, without trailing blanks.
Rows rowsEndingAtCursor(const ScreenState& screen, int count) {
    // With the cursor in row 20 and a count of 3 this reads rows 18, 19 and 20.
    Rows rows;
    for (int row = screen.cursorRow - count + 1; row <= screen.cursorRow; ++row) {
        // A tail longer than the text above the cursor shows up as a readable mismatch, and no
        // cell is asked for in row 0 or above.
        rows.push_back(row >= 1 ? trimmedRow(screen, row) : std::string("<above the screen>"));
    }
    return rows;
}

// The number of rows compared comes from the expected list. A list that ends in an empty string
// therefore demands that the cursor has moved on to a blank row.
void expectTail(const ScriptedConsole& scripted, const Rows& expected) {
    EXPECT_EQ(rowsEndingAtCursor(scripted.console.screen, static_cast<int>(expected.size())),
              expected);
}

// Rows holds std::string, and the conversion from a string_view has to be written out.
std::string ru(std::string_view cp866Text) {
    return std::string(cp866Text);
}

// One script runs through way 2 in both editions: 432 MHz, a 4 mm element, a 15 mm boom, 30 mm
// from its end, then 0 to stop. The numbers agree, but the rows differ beyond the language:
// English writes the closing answer straight after (0), Russian leaves a space, and the percent
// field is one position narrower in Russian.
TEST(Dialogue, CompletePass) {
    const struct {
        const Edition* edition;
        Rows tail;
        std::string echo; // keeps its trailing space: the sign position, the digit and a space
    } cases[] = {
        {&englishEdition,
         {
             "       THE ELEMENT MOUNTING WAY 2",
             "",
             "       THE ELEMENT MOUNTING WAY:  2",
             "    Frequency (MHz)                                           ? 432",
             "    Antenna element diameter (min:   0.69 mm; max:   16.67 mm)? 4",
             "    The boom diameter        (min:   4.94 mm; max:   59.26 mm)? 15",
             "    Distance from the boom end               (min:    2.03 mm)? 30",
             "",
             "    THE LAMBDA/2 ELEMENT MUST BE LENGTHENED FOR:    2.15 mm  (  0.66 %)",
             "    -------------------------------------------------------------------",
             "    0-stop, 1-other data, 2-other mounting way (0)0",
             "",
         },
         "       THE ELEMENT MOUNTING WAY:  2 "},
        {&russianEdition,
         {
             ru(cp866<"       СПОСОБ КРЕПЛЕНИЯ ВИБРАТОРА 2">()),
             "",
             ru(cp866<"       СПОСОБ КРЕПЛЕНИЯ ВИБРАТОРА:  2">()),
             ru(cp866<"    Частота (МГц)                                              ? 432">()),
             ru(cp866<"    Диаметр вибратора              (от   0.69 мм до   16.67 мм)? 4">()),
             ru(cp866<"    Диаметр траверсы               (от   4.94 мм до   59.26 мм)? 15">()),
             ru(cp866<"    Удаление вибратора от конца траверсы (не менее     2.03 мм)? 30">()),
             "",
             ru(cp866<"    ПОЛУВОЛНОВЫЙ ВИБРАТОР СЛЕДУЕТ УДЛИНИТЬ НА:    2.15 мм  ( 0.66 %)">()),
             "    ---------------------------------------------------------------",
             ru(cp866<"    0-стоп, 1-другие данные, 2-другой способ крепления (0) 0">()),
             "",
         },
         ru(cp866<"       СПОСОБ КРЕПЛЕНИЯ ВИБРАТОРА:  2 ">())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.echo);
        ScriptedConsole scripted(typed("2\r432\r4\r15\r30\r0\r"));
        runScript(scripted, *c.edition);
        expectTail(scripted, c.tail);
        const ScreenState& screen = scripted.console.screen;
        // The tail has twelve rows with the cursor in the last, so the third one, the echo of the
        // way, lies nine rows above it. It is read with rowText because trimmedRow would cut the
        // trailing space.
        EXPECT_EQ(testing::rowText(screen, screen.cursorRow - 9).substr(0, c.echo.size()), c.echo);
    }
}

// The title, then the menu, from the top of the screen.
TEST(Dialogue, TitleAndMenuImages) {
    // The title rows are taken from the edition's own message table, so this test checks their
    // place and order on the screen, while the menu below is spelled out. The first entry is the
    // blank row 1.
    const auto title = [](const Edition& edition) {
        Rows rows{""};
        for (const MessageId id : {MSG_TITLE_PROGRAM, MSG_TITLE_SUBJECT_1, MSG_TITLE_SUBJECT_2,
                                   MSG_TITLE_AUTHOR, MSG_TITLE_CONTACT}) {
            rows.emplace_back(text(edition, id));
        }
        return rows;
    };
    const struct {
        const Edition* edition;
        Rows menu;
        int cursorColumn;
    } cases[] = {
        {&englishEdition,
         {
             "",
             "    Please select the way of mounting an antenna element onto the boom:",
             "",
             "    1 - the element passes near the boom without a junction (space s>=0, mm);",
             "    2 - the element passes through the boom without a junction (1 mm gap);",
             "    3 - the element passes through the boom with a good junction;",
             "",
             "       THE ELEMENT MOUNTING WAY",
         },
         33},
        {&russianEdition,
         {
             "",
             ru(cp866<"    Выберите способ крепления вибратора к траверсе:">()),
             "",
             ru(cp866<"    1 - оси вибратора и траверсы не пересекаются">()),
             ru(cp866<"           (зазор между вибратором и траверсой s>=0, мм);">()),
             ru(cp866<"    2 - вибратор проходит сквозь траверсу через ее ось,">()),
             ru(cp866<"           без контакта (щель 1 мм);">()),
             ru(cp866<"    3 - вибратор проходит сквозь траверсу через ее ось,">()),
             ru(cp866<"           с хорошим контактом;">()),
             "",
             ru(cp866<"       СПОСОБ КРЕПЛЕНИЯ ВИБРАТОРА">()),
         },
         35},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menu.back());
        // With no keys at all, the first request reports the end of input, and the screen stays as
        // it was at the first prompt.
        ScriptedConsole scripted;
        runScript(scripted, *c.edition);
        Rows expected = title(*c.edition);
        expected.insert(expected.end(), c.menu.begin(), c.menu.end());
        const ScreenState& screen = scripted.console.screen;
        Rows rows;
        for (int row = 1; row <= static_cast<int>(expected.size()); ++row) {
            rows.push_back(trimmedRow(screen, row));
        }
        EXPECT_EQ(rows, expected);
        // One blank row, five title rows and the menu: 14 rows in English, 17 in Russian.
        EXPECT_EQ(screen.cursorRow, static_cast<int>(expected.size()));
        // The prompt's trailing space is invisible in the trimmed rows, and this is what checks
        // it: the English prompt fills 31 columns, the space is column 32 and the cursor waits in
        // 33.
        EXPECT_EQ(screen.cursorColumn, c.cursorColumn);
    }
}

// The menu as it is written a second time, without the title. Its last row lacks the prompt's
// trailing space because it is compared with trimmed rows.
const Rows englishMenuAgain = {
    "",
    "    Please select the way of mounting an antenna element onto the boom:",
    "",
    "    1 - the element passes near the boom without a junction (space s>=0, mm);",
    "    2 - the element passes through the boom without a junction (1 mm gap);",
    "    3 - the element passes through the boom with a good junction;",
    "",
    "       THE ELEMENT MOUNTING WAY",
};

// Each of these answers must miss the ways 1 to 3. In particular 0.5 must not be rounded up, or it
// would select way 1, and text that is no number must lead back to the menu without a fault.
TEST(Dialogue, UnknownMountingWayWritesTheMenuAgain) {
    for (const char* answer : {"0", "4", "-1", "", "0.5", "abc"}) {
        ScriptedConsole scripted(typed(std::string(answer) + "\r"));
        runScript(scripted, englishEdition);
        Rows expected{"       THE ELEMENT MOUNTING WAY " + std::string(answer)};
        // Only the empty answer leaves the prompt's own space at the end, which trimmedRow has
        // already cut from the screen's row.
        if (expected[0].back() == ' ') {
            expected[0].pop_back();
        }
        expected.insert(expected.end(), englishMenuAgain.begin(), englishMenuAgain.end());
        expectTail(scripted, expected);
    }
}

// Rows of the English dialogue that several paths pass.
const std::string englishFrequency =
    "    Frequency (MHz)                                           ? ";
// The expected limits follow the frequency: 300 / 432 gives 0.69 and 7200 / 432 gives 16.67.
const std::string englishElementAt432 =
    "    Antenna element diameter (min:   0.69 mm; max:   16.67 mm)? ";
// By the same rule 300 / 144 gives 2.08 and 7200 / 144 gives 50.00, so 1 mm is out of range here
// and 6 mm is inside.
const std::string englishElementAt144 =
    "    Antenna element diameter (min:   2.08 mm; max:   50.00 mm)? ";
// The row for a 1 mm element. It ends at the question mark because the cases that use it stop
// there, with no answer typed.
const std::string englishBoomAt144For1 =
    "    The boom diameter        (min:   7.71 mm; max:   14.81 mm)?";
const std::string englishWarning = "       This size is out of range. A great error is possible";
// Keeps the space before the answer, so a case appends what was typed, or passes the string
// through trimmed when nothing was.
const std::string englishWarningChoice = "       1-stop, 2-continue, 3-other size (2)? ";

// Brings a prompt into the form trimmedRow gives. For a string of blanks alone find_last_not_of
// returns npos, npos + 1 wraps to 0, and the whole string is erased.
std::string trimmed(std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// A script and the rows it must leave, the last one being the cursor's. The name appears only in
// the trace of a failure.
struct PathCase {
    const char* name;
    const char* script;
    Rows tail;
};

// Most scripts stop right after the answer under test, so the next prompt shows which way the
// dialogue went. Some numbers behind the rows: 120 mm is below 7 x 20 = 140 mm and is used
// unchanged, while 1E38 is cut to 7 x 15 = 105 mm. At 0.1 MHz the limits are 300 / 0.1 = 3000 and
// 7200 / 0.1 = 72000, too wide for their fields, and are written with a leading percent sign.
TEST(Dialogue, EnglishPaths) {
    const PathCase cases[] = {
        {"rounded way",
         "2.5\r",
         {"       THE ELEMENT MOUNTING WAY 2.5", "", "       THE ELEMENT MOUNTING WAY:  2",
          trimmed(englishFrequency)}},
        {"way 3 echoed",
         "3\r",
         {"", "       THE ELEMENT MOUNTING WAY:  3", trimmed(englishFrequency)}},
        {"frequency not positive",
         "2\r0\r-5\r",
         {englishFrequency + "0", "      The frequency must be greater than zero",
          englishFrequency + "-5", "      The frequency must be greater than zero",
          trimmed(englishFrequency)}},
        {"diameter not positive",
         "2\r432\r0\r",
         {englishElementAt432 + "0", "       The diameter must be greater than zero",
          trimmed(englishElementAt432)}},
        {"gap of zero accepted",
         "1\r144\r6\r20\r100\r0\r",
         {"    Space between the element and the boom   (max:   40.40 mm)? 0", "",
          "    THE LAMBDA/2 ELEMENT MUST BE LENGTHENED FOR:    3.41 mm  (  0.34 %)",
          "    -------------------------------------------------------------------",
          "    0-stop, 1-other data, 2-other mounting way (0)"}},
        {"negative gap",
         "1\r144\r6\r20\r100\r-1\r",
         {"    Space between the element and the boom   (max:   40.40 mm)? -1",
          "       The space must not be less than zero",
          "    Space between the element and the boom   (max:   40.40 mm)?"}},
        {"120 mm is under 7 boom diameters",
         "2\r144\r6\r20\r120\r",
         {"    THE LAMBDA/2 ELEMENT MUST BE LENGTHENED FOR:    3.10 mm  (  0.31 %)",
          "    -------------------------------------------------------------------",
          "    0-stop, 1-other data, 2-other mounting way (0)"}},
        {"element diameter 50 at 144 MHz is inside",
         "2\r144\r50\r",
         {englishElementAt144 + "50",
          "    The boom diameter        (min:  61.73 mm; max:  245.83 mm)?"}},
        {"warning: 1 stops at once",
         "2\r144\r1\r1\r",
         {englishElementAt144 + "1", englishWarning, englishWarningChoice + "1", ""}},
        {"warning: 3 asks again",
         "2\r144\r1\r3\r",
         {englishElementAt144 + "1", englishWarning, englishWarningChoice + "3",
          trimmed(englishElementAt144)}},
        {"warning: 2 goes on",
         "2\r144\r1\r2\r",
         {englishWarningChoice + "2", englishBoomAt144For1}},
        {"warning: 0 goes on",
         "2\r144\r1\r0\r",
         {englishWarningChoice + "0", englishBoomAt144For1}},
        {"warning: 7 goes on",
         "2\r144\r1\r7\r",
         {englishWarningChoice + "7", englishBoomAt144For1}},
        {"warning: empty goes on",
         "2\r144\r1\r\r",
         {trimmed(englishWarningChoice), englishBoomAt144For1}},
        {"warning after the last dimension goes to the result",
         "2\r432\r4\r15\r1\r2\r",
         {"    Distance from the boom end               (min:    2.03 mm)? 1", englishWarning,
          englishWarningChoice + "2", "",
          "    THE LAMBDA/2 ELEMENT MUST BE LENGTHENED FOR:    1.43 mm  (  0.44 %)",
          "    -------------------------------------------------------------------",
          "    0-stop, 1-other data, 2-other mounting way (0)"}},
        {"closing 1: same way again",
         "2\r432\r4\r15\r30\r1\r",
         {"    0-stop, 1-other data, 2-other mounting way (0)1", "",
          "       THE ELEMENT MOUNTING WAY:  2", trimmed(englishFrequency)}},
        // Stored as given, then limited to 7 boom diameters for the fit.
        {"1E38 as a dimension is accepted",
         "2\r432\r4\r15\r1E38\r",
         {"    Distance from the boom end               (min:    2.03 mm)? 1E38", "",
          "    THE LAMBDA/2 ELEMENT MUST BE LENGTHENED FOR:    2.91 mm  (  0.89 %)",
          "    -------------------------------------------------------------------",
          "    0-stop, 1-other data, 2-other mounting way (0)"}},
        {"bounds too large for their fields",
         "2\r0.1\r",
         {"    Frequency (MHz)                                           ? 0.1",
          "    Antenna element diameter (min: %3000  mm; max: %72000  mm)?"}},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new console for each case, so neither rows nor unread keys carry over from the one
        // before.
        ScriptedConsole scripted(typed(c.script));
        runScript(scripted, englishEdition);
        expectTail(scripted, c.tail);
    }
}

// Way 2 is carried to the closing prompt, and then the answers are tried. Those that are neither 1
// nor 2 stop the program, the empty one included; answer 1 is covered in EnglishPaths.
TEST(Dialogue, ClosingMenuAnswers) {
    const std::string e2 = "2\r432\r4\r15\r30\r";
    const std::string closing = "    0-stop, 1-other data, 2-other mounting way (0)";
    for (const char* answer : {"0", "3", "-1", ""}) {
        SCOPED_TRACE(answer);
        // The extra 2 and Enter are bait: a program that asked again would take them as an answer
        // and use up the script.
        ScriptedConsole scripted(typed(e2 + answer + "\r" + "2\r"));
        runScript(scripted, englishEdition);
        expectTail(scripted, {closing + answer, ""});
        EXPECT_FALSE(scripted.script.empty()) << "nothing is read after the stop";
    }
    // 2: the menu again, directly below the closing prompt, without clearing the screen.
    ScriptedConsole scripted(typed(e2 + "2\r"));
    runScript(scripted, englishEdition);
    // The result rows are part of the expected tail to show that they are still on the screen
    // above the new menu.
    Rows expected{"    THE LAMBDA/2 ELEMENT MUST BE LENGTHENED FOR:    2.15 mm  (  0.66 %)",
                  "    -------------------------------------------------------------------",
                  closing + "2"};
    expected.insert(expected.end(), englishMenuAgain.begin(), englishMenuAgain.end());
    expectTail(scripted, expected);
}

// Both scripts also stand in EnglishPaths with other outcomes. There 120 mm gives 3.10 mm, here
// 2.99 mm; there an element of 50 mm leads on to the boom prompt, here to the warning. A change to
// code that both editions share has to keep the two apart.
TEST(Dialogue, EditionsDiffer) {
    const PathCase cases[] = {
        // 144 MHz, 20 mm boom, 120 mm from its end: the Russian cap of 5 boom diameters limits
        // 120 mm to 100 mm.
        {"the end distance capped at 5 boom diameters",
         "2\r144\r6\r20\r120\r",
         {
             ru(cp866<"    ПОЛУВОЛНОВЫЙ ВИБРАТОР СЛЕДУЕТ УДЛИНИТЬ НА:    2.99 мм  ( 0.30 %)">()),
             "    ---------------------------------------------------------------",
             ru(cp866<"    0-стоп, 1-другие данные, 2-другой способ крепления (0)">()),
         }},
        // 50 mm lies beyond the stored bound 49.999996: a warning in KALMIR only.
        {"no tolerance beyond a bound",
         "2\r144\r50\r",
         {
             ru(cp866<"    Диаметр вибратора              (от   2.08 мм до   50.00 мм)? 50">()),
             ru(cp866<
                 "       Размер за пределами интервала. Возможны большие погрешности расчета">()),
             ru(cp866<"       1-стоп, 2-продолжить, 3-другие данные (2)?">()),
         }},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedConsole scripted(typed(c.script));
        runScript(scripted, russianEdition);
        expectTail(scripted, c.tail);
    }
}

// The whole-number answers lie outside the 16-bit range, 32768 by just one, and 4E38 is above the
// largest single-precision value of about 3.4E38, whereas EnglishPaths accepts 1E38. All are
// reported as error 6, and the number at the end differs with the prompt that failed. The blank
// row arises because Enter has already ended the prompt's row and the report starts with a line
// end of its own.
TEST(Dialogue, FaultsEndWithTheReportLine) {
    const struct {
        const char* script;
        Rows tail;
    } cases[] = {
        {"40000\r", {"       THE ELEMENT MOUNTING WAY 40000", "", "Error 6  at pgm-ctr: 201"}},
        {"2\r432\r4E38\r", {englishElementAt432 + "4E38", "", "Error 6  at pgm-ctr: 213"}},
        {"2\r432\r4\r15\r30\r32768\r",
         {"    0-stop, 1-other data, 2-other mounting way (0)32768", "",
          "Error 6  at pgm-ctr: 280"}},
        {"2\r144\r1\r-40000\r", {englishWarningChoice + "-40000", "", "Error 6  at pgm-ctr: 250"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tail.back());
        ScriptedConsole scripted(typed(c.script));
        runScript(scripted, englishEdition);
        expectTail(scripted, c.tail);
        // No line end after the report: the cursor stands after its trailing space.
        EXPECT_EQ(scripted.console.screen.cursorColumn, static_cast<int>(c.tail.back().size()) + 2);
    }
}

// Every bound and result is written in a field of two decimals, without text around it.
TEST(FieldPattern, EditionPatternsAreWholeFields) {
    // Six patterns in each edition are parsed by the same function, and the pattern is printed on
    // failure to tell which one broke.
    for (const Edition* edition : {&russianEdition, &englishEdition}) {
        for (const std::string_view pattern :
             {edition->intervalLowerPattern, edition->intervalUpperPattern,
              edition->endDistancePattern, edition->gapPattern, edition->lengtheningPattern,
              edition->percentPattern}) {
            const FieldPattern field = parseFieldPattern(pattern);
            // A single leading blank is allowed; any other text in a pattern would be written
            // along with the number.
            EXPECT_TRUE(field.prefix.empty() || field.prefix == " ") << pattern;
            EXPECT_GE(field.integerPositions, 2) << pattern;
            EXPECT_TRUE(field.hasPoint) << pattern;
            EXPECT_EQ(field.decimalPositions, 2) << pattern;
            EXPECT_TRUE(field.suffix.empty()) << pattern;
        }
    }
}

// The report line alone, below what the statement under way had written.
TEST(FaultReport, OneLineWithoutALineEndThenTheEnd) {
    struct Case {
        RunTimeErrorCode code;
        FaultLocation location;
        std::string_view report;
    };
    // The locations have three digits, one digit and the value 0, which shows that the number is
    // written without padding and that 0 is not left out.
    const Case cases[] = {
        {RunTimeErrorCode::Overflow, 147, "Error 6  at pgm-ctr: 147 "},
        {RunTimeErrorCode::InvalidArgument, 3, "Error 5  at pgm-ctr: 3 "},
        {RunTimeErrorCode::DivisionByZero, 0, "Error 11  at pgm-ctr: 0 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        ScriptedConsole scripted;
        // Leaves the cursor in the middle of row 1, so the report has to move to a new row by
        // itself.
        putText(scripted.console, "1.5");
        EXPECT_THROW(reportRunTimeError(scripted.console, c.code, c.location), ProgramEnd);
        const ScreenState& screen = scripted.console.screen;
        EXPECT_EQ(trimmedRow(screen, 1), "1.5");
        std::string expected(c.report);
        // Padded to the full width so that the comparison covers the whole row and finds anything
        // left behind the report.
        expected.resize(80, ' ');
        EXPECT_EQ(rowText(screen, 2), expected);
        for (int column = 1; column <= 80; ++column) {
            EXPECT_EQ(cellAt(screen, 2, column).attribute, textAttribute) << column;
        }
        EXPECT_EQ(screen.cursorRow, 2);
        // Here the text includes its trailing space, hence 1 and not 2. The padded comparison
        // cannot tell a written space from a blank cell, but the cursor column can.
        EXPECT_EQ(screen.cursorColumn, static_cast<int>(c.report.size()) + 1);
        // Stops the test at this point, since calling back() on an empty vector is undefined.
        ASSERT_FALSE(scripted.events.empty());
        EXPECT_EQ(scripted.events.back().change, ScreenChange::OperationDone);
    }
}

} // namespace
} // namespace kalm
