/*
 * Holds the sheet's wording in a table built at compile time and looks it up by position.
 * sheetLanguageOf turns an edition name into a language; sheetText takes that language with a
 * SheetText value, uses the value as the index and returns one of the row's two strings. No search
 * takes place, so a lookup is right only while the table's order equals the enum's, and inOrder
 * proves this in a static_assert that stops the build on a mismatch. The returned views point at
 * string literals and stay valid for the whole run, with their {} fields still to be filled in.
 */
#include "plot/sheet_texts.h"

#include <array>
#include <cstddef>

namespace kalm::plot {
namespace {

// One row: its key and the wording in both languages. The key repeats what the position already
// implies, because inOrder needs it for the comparison. Numbered fields let a translation move or
// repeat a value: CappedNote uses {0} twice in each language.
struct SheetTextEntry {
    SheetText text;
    std::string_view english;
    std::string_view russian;
};

using enum SheetText;

// In the order of SheetText; {fmt} fields as each entry's comment in the header says.
constexpr std::array sheetTexts{
    SheetTextEntry{Frequency, "Frequency {} MHz", "Частота {} МГц"},
    SheetTextEntry{Boom, "Boom: diameter {0} {2}, length {1} {2}",
                   "Траверса: диаметр {0} {2}, длина {1} {2}"},
    SheetTextEntry{Mounting, "Mounting: {}", "Крепление: {}"},
    SheetTextEntry{Model,
                   "Model: {0}; end distance capped at {1} boom diameters; interval tolerance "
                   "{2} mm",
                   "Модель: {0}; расстояние до конца не более {1} диаметров траверсы; допуск "
                   "интервалов {2} мм"},
    SheetTextEntry{Made, "kalm {0}, {1}", "kalm {0}, {1}"},
    SheetTextEntry{CutListHeading, "Cut list", "Размеры вибраторов"},
    SheetTextEntry{ColumnName, "element", "вибратор"},
    SheetTextEntry{ColumnDiameter, "diameter", "диаметр"},
    SheetTextEntry{ColumnFreeSpace, "free space", "без траверсы"},
    SheetTextEntry{ColumnLengtheningMm, "lengthening", "удлинение"},
    SheetTextEntry{ColumnLengtheningPercent, "%", "%"},
    SheetTextEntry{ColumnCut, "cut length", "длина отрезка"},
    SheetTextEntry{ColumnHalf, "each half", "половина"},
    SheetTextEntry{ColumnAxis, "axis from rear", "ось от задн. конца"},
    SheetTextEntry{ColumnSpacing, "spacing", "шаг"},
    SheetTextEntry{ColumnEndUsed, "end used", "расст. до конца"},
    SheetTextEntry{ColumnOutside, "outside its interval", "вне интервала"},
    SheetTextEntry{LengthsIn, "Lengths in {}.", "Длины в {}."},
    SheetTextEntry{CappedNote,
                   "* end distance beyond {0} boom diameters: the fits use {0} boom diameters",
                   "* расстояние до конца больше {0} диаметров траверсы: расчёт ведётся для {0}"},
    SheetTextEntry{ApplyWhole,
                   "The lengthening is added to the whole element: cut it to the cut length, "
                   "centred on the boom.",
                   "Удлинение прибавляется ко всему вибратору: отрежьте его по длине отрезка и "
                   "установите по центру траверсы."},
    SheetTextEntry{ApplySplit,
                   "A split element gets half of the lengthening on each half: cut each half "
                   "to the half length.",
                   "У разрезного вибратора каждая половина получает половину удлинения: "
                   "отрежьте каждую половину по её длине."},
    SheetTextEntry{Continued, "(continued)", "(продолжение)"},
    SheetTextEntry{DrillingHeading, "Drilling plan of the boom", "Разметка траверсы"},
    SheetTextEntry{DrillingScale, "scale 1:{}", "масштаб 1:{}"},
    SheetTextEntry{FromRear, "from rear", "от задн."},
    SheetTextEntry{Spacing, "spacing", "шаг"},
    SheetTextEntry{FromFront, "from front", "от передн."},
    SheetTextEntry{BoomLength, "Boom length {0} {1}", "Длина траверсы {0} {1}"},
    SheetTextEntry{RearEnd, "rear end", "задний конец"},
    SheetTextEntry{FrontEnd, "front end", "передний конец"},
    SheetTextEntry{DrillingNote,
                   "Each hole at the element's axis. Measure every hole from the rear end, "
                   "not from the hole before it.",
                   "Каждое отверстие на оси вибратора. Размечайте все отверстия от заднего "
                   "конца, а не от предыдущего отверстия."},
    SheetTextEntry{TemplateHeading, "Drilling template 1:1", "Шаблон разметки 1:1"},
    SheetTextEntry{TemplatePage, "{0} of {1}", "{0} из {1}"},
    SheetTextEntry{TemplateOverlap, "lay the next page over this band",
                   "сюда ложится следующий лист"},
    SheetTextEntry{TemplateCalibration, "{}: check this length after printing",
                   "{}: проверьте эту длину после печати"},
    SheetTextEntry{CuttingHeading, "Cutting plan", "Раскрой прутков"},
    SheetTextEntry{CuttingDiameter, "Diameter {0} {1}: {2} rods ({3})",
                   "Диаметр {0} {1}: прутков {2} ({3})"},
    SheetTextEntry{CuttingExact, "fewest possible", "наименьшее число"},
    SheetTextEntry{CuttingBestFit, "best fit decreasing", "лучшее размещение"},
    SheetTextEntry{CuttingRod, "Rod {0}: stock {1} {2}", "Пруток {0}: длина {1} {2}"},
    SheetTextEntry{CuttingOffcut, "off-cut {}", "остаток {}"},
    SheetTextEntry{CuttingKerfs, "kerfs {}", "пропилы {}"},
    SheetTextEntry{CuttingWaste, "Total waste (off-cuts and kerfs) {0} {1}",
                   "Всего отходов (остатки и пропилы) {0} {1}"},
    SheetTextEntry{Millimetres, "mm", "мм"},
    SheetTextEntry{Inches, "in", "дюйм"},
};

// Walks the rows and compares each key with its position, so a swapped, doubled or skipped row is
// caught. With Boom placed first, row 0 would hold the value 1 and the result would be false.
constexpr bool inOrder() {
    for (std::size_t i = 0; i < sheetTexts.size(); ++i) {
        // The enumerators have no explicit values, so they count up from 0 as i does. Empty
        // wording fails as well, so that a forgotten translation cannot print as a blank.
        if (static_cast<std::size_t>(sheetTexts[i].text) != i || sheetTexts[i].english.empty() ||
            sheetTexts[i].russian.empty()) {
            return false;
        }
    }
    // The loop alone would pass a table that ends early, as the rows present would still match. An
    // enumerator added after Inches has to take its place here.
    return sheetTexts.back().text == Inches;
}
static_assert(inOrder(), "one entry per SheetText, in its order, both languages");

} // namespace

// The comparison is exact: "KALMIR", an empty name or an unknown one gives English, and no name is
// refused.
SheetLanguage sheetLanguageOf(std::string_view editionName) {
    return editionName == "kalmir" ? SheetLanguage::Russian : SheetLanguage::English;
}

// text must be one of the enumerators, because its number goes into the array without a range
// check: Frequency is 0 and reads the first row, Boom is 1 and reads the second.
std::string_view sheetText(SheetText text, SheetLanguage language) {
    const SheetTextEntry& entry = sheetTexts[static_cast<std::size_t>(text)];
    return language == SheetLanguage::Russian ? entry.russian : entry.english;
}

} // namespace kalm::plot
