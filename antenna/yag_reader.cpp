// YO .yag files: the frequencies, the element count and unit, taper lines of section diameters
// and one line per element (position or spacing, then one half element's section lengths),
// reflector first, driven element second.

#include "antenna/design_files.h"
#include "antenna/design_text.h"

#include <fmt/format.h>

#include <array>
#include <cmath>

namespace kalm::antenna {
namespace {

// Turns the text of one design into an ImportedDesign with every length in millimetres. The read
// is a single forward pass over the non-blank lines, and its order matters: the frequency can set
// the unit's size, the unit scales the diameters, and the diameters must be known before an
// element's sections can be paired with them. Those three results live in the reader's members,
// where later taper lines may replace the diameters between elements. The first problem met ends
// the read and is returned with its line and, where one field is to blame, its column.
constexpr std::string_view separators = ", \t";

struct UnitWord {
    // Only these two letters are compared, so "meters" and "metres" both match "me", while
    // "millimeters" matches "mi".
    std::string_view start; // the first two letters decide
    double mm;              // 0: wavelengths
};

constexpr std::array unitWords{UnitWord{"fe", 304.8}, UnitWord{"in", 25.4}, UnitWord{"me", 1000.0},
                               UnitWord{"ce", 10.0},  UnitWord{"mi", 1.0},  UnitWord{"wa", 0.0}};

struct FrequencyWord {
    std::string_view word;
    double megahertz;
};

constexpr std::array frequencyWords{FrequencyWord{"khz", 0.001}, FrequencyWord{"mhz", 1.0},
                                    FrequencyWord{"ghz", 1000.0}};

// A first section this much fatter than the next and this much shorter is the clamp plate.
constexpr float plateFatter = 2.0F;
constexpr float plateShorter = 0.25F;
// A line of numbers all below this share of the last element's longest section holds
// diameters: a taper line.
constexpr long double taperShare = 0.25L;

// A reader serves one read: the members carry state from line to line and are not reset, and the
// finished design is moved out at the end.
class YagReader {
public:
    explicit YagReader(const std::string& fileName) : fileName_(fileName) {}

    Outcome<ImportedDesign, InputProblem> read(std::string_view text);

private:
    // Held by reference, so the string must outlive the reader.
    const std::string& fileName_;
    ImportedDesign design_;
    // Set by countAndUnit(); taper() and element() multiply by it, so neither may run earlier.
    long double mmPerUnit_ = 1;
    // Once a taper line sets this it stays set for all the elements that follow.
    bool spacing_ = false;
    std::vector<float> diameters_; // mm, from the boom outwards

    Failure<InputProblem> problem(long line, int column, std::string message) const {
        return failure(InputProblem{fileName_, line, column, std::move(message), false});
    }
    Outcome<std::vector<long double>, InputProblem> numbers(const TextLine& line,
                                                            const std::vector<TextField>& fields,
                                                            std::string_view what) const;
    Outcome<void, InputProblem> frequency(const TextLine& line);
    Outcome<long, InputProblem> countAndUnit(const TextLine& line);
    Outcome<void, InputProblem> taper(const TextLine& line);
    Outcome<void, InputProblem> element(const TextLine& line, const std::vector<long double>& v);
};

// Stops at the first field that is not a number or is negative. Zero passes, and no fields give an
// empty vector, so callers check for those themselves.
Outcome<std::vector<long double>, InputProblem>
YagReader::numbers(const TextLine& line, const std::vector<TextField>& fields,
                   std::string_view what) const {
    std::vector<long double> values;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const auto value = plainNumber(fields[i].text);
        if (!value || *value < 0) {
            return problem(line.number, fields[i].column,
                           fmt::format("{} field {} \"{}\" is not a number of 0 or more", what,
                                       i + 1, fields[i].text));
        }
        values.push_back(*value);
    }
    return values;
}

// f_low f_centre f_high [f_match] MHz, or one frequency
Outcome<void, InputProblem> YagReader::frequency(const TextLine& line) {
    auto fields = splitFields(line.text, separators);
    // isFrequencyLine() has already found at least two fields here, so there is a last one to take
    // off as the unit.
    const TextField unit = fields.back();
    fields.pop_back();
    const auto values = numbers(line, fields, "frequency");
    if (!values) {
        return failure(values.error());
    }
    // Two numbers are refused because nothing tells which of them is the centre.
    if (values->size() == 2 || values->empty()) {
        return problem(line.number, 0,
                       "expected one frequency, or the low, centre and high frequencies");
    }
    // "144.0 144.3 146.0 MHz" gives 144.3, the second number; a lone number is itself the centre.
    const long double value = values->size() == 1 ? values->front() : (*values)[1];
    for (const FrequencyWord& word : frequencyWords) {
        if (sameWord(unit.text, word.word)) {
            design_.frequencyMHz = static_cast<float>(value * word.megahertz);
        }
    }
    // A zero must stop here, since a unit of wavelengths divides by this frequency.
    if (!(design_.frequencyMHz > 0)) {
        return problem(line.number, 0, "the centre frequency is not positive");
    }
    return {};
}

// N elements, <unit>
Outcome<long, InputProblem> YagReader::countAndUnit(const TextLine& line) {
    const auto fields = splitFields(line.text, separators);
    const auto count = fields.empty() ? std::nullopt : plainNumber(fields[0].text);
    if (!count || fields.size() < 3 || fields[1].text.substr(0, 7) != "element") {
        return problem(line.number, 0,
                       "expected the element count and unit (\"6 elements, inches\")");
    }
    // The range is checked before the cast to long below, and a count of at least 1 also
    // guarantees read() an element to mark as driven.
    if (*count != std::floor(*count) || *count < 1 ||
        *count > static_cast<long double>(maxImportedElements)) {
        return problem(line.number, fields[0].column,
                       fmt::format("the element count \"{}\" is not a whole number from 1 to {}",
                                   fields[0].text, maxImportedElements));
    }
    const std::string_view unit = fields[2].text.substr(0, 2);
    for (const UnitWord& word : unitWords) {
        if (sameWord(unit, word.start)) {
            // A wavelength in millimetres is 299792.458 divided by the megahertz: at 144.3 MHz
            // about 2077.6 mm. This is why the frequency line must be read first.
            mmPerUnit_ = word.mm > 0 ? word.mm : 299792.458L / design_.frequencyMHz;
            return static_cast<long>(*count);
        }
    }
    return problem(line.number, fields[2].column,
                   fmt::format("unknown unit \"{}\" (expected feet, inches, meters, centimeters, "
                               "millimeters or wavelengths)",
                               fields[2].text));
}

// [Spacing] D1 D2 ... Dk
Outcome<void, InputProblem> YagReader::taper(const TextLine& line) {
    auto fields = splitFields(line.text, separators);
    // The first taper line says how positions are given; a later one may only say Spacing again.
    if (!fields.empty() && sameWord(fields.front().text, "spacing")) {
        // The word is removed so that only diameters are left to parse.
        spacing_ = true;
        fields.erase(fields.begin());
    }
    const auto values = numbers(line, fields, "taper line");
    if (!values) {
        return failure(values.error());
    }
    if (values->empty()) {
        return problem(line.number, 0, "the taper line has no section diameters");
    }
    // A new taper line replaces the whole set; elements already read keep the diameters copied
    // into their sections.
    diameters_.clear();
    for (const long double value : *values) {
        if (!(value > 0)) {
            return problem(line.number, 0, "a section diameter of the taper line is 0");
        }
        diameters_.push_back(static_cast<float>(value * mmPerUnit_));
    }
    return {};
}

// pos L1 L2 ... Lk
Outcome<void, InputProblem> YagReader::element(const TextLine& line,
                                               const std::vector<long double>& v) {
    // The caller guarantees at least two values, so the subtraction cannot wrap. Fewer sections
    // than diameters is fine: the outer diameters go unused.
    if (v.size() - 1 > diameters_.size()) {
        return problem(line.number, 0,
                       fmt::format("the element has {} sections, but the taper line gives {} "
                                   "diameters",
                                   v.size() - 1, diameters_.size()));
    }
    ImportedElement element;
    element.line = line.number;
    const auto position = static_cast<float>(v[0] * mmPerUnit_);
    auto& elements = design_.elements;
    // With spacings 0, 500 and 400 the elements lie at 0, 500 and 900; the first value is taken as
    // a position either way.
    element.axisMm = spacing_ && !elements.empty() ? elements.back().axisMm + position : position;
    // Strictly ahead: an equal position, or a spacing of 0 after the first element, is refused
    // too.
    if (!elements.empty() && !(element.axisMm > elements.back().axisMm)) {
        return problem(line.number, 1,
                       "the element does not lie ahead of the one before it (elements are "
                       "listed reflector first, in boom order)");
    }
    // The first length of 0 ends the element, and any values after it are dropped. Index i is a
    // length whose diameter is at i - 1, because v[0] is the position.
    for (std::size_t i = 1; i < v.size() && v[i] > 0; ++i) {
        element.sections.push_back({static_cast<float>(v[i] * mmPerUnit_), diameters_[i - 1]});
        // The file gives one half, so each section counts twice: 300 and 200 mm make an element of
        // 1000 mm.
        element.lengthMm += 2 * element.sections.back().lengthMm;
    }
    if (element.sections.empty()) {
        return problem(line.number, 0, "the element has no section longer than 0");
    }
    const auto& s = element.sections;
    // A first section 50 mm long and 20 mm across before one 400 mm long and 10 mm across is a
    // plate: 20 reaches 2 x 10, and 50 is within 0.25 x 400. The plate stays in the sections and
    // the total length; only the element's diameter passes over it.
    element.clampPlate = s.size() >= 2 && s[0].diameterMm >= plateFatter * s[1].diameterMm &&
                         s[0].lengthMm <= plateShorter * s[1].lengthMm;
    element.diameterMm = s[element.clampPlate ? 1 : 0].diameterMm;
    elements.push_back(std::move(element));
    return {};
}

// The unit must stand as its own three-letter word after a leading number, which tells this line
// from the option lines before it.
bool isFrequencyLine(std::string_view text) {
    const auto fields = splitFields(text, separators);
    if (fields.size() < 2 || !plainNumber(fields.front().text)) {
        return false;
    }
    const std::string_view last = fields.back().text;
    return last.size() == 3 && sameWord(last.substr(1), "hz");
}

Outcome<ImportedDesign, InputProblem> YagReader::read(std::string_view text) {
    auto lines = splitLines(text, fileName_);
    if (!lines) {
        return failure(lines.error());
    }
    std::size_t at = 0;
    // Gives the next non-blank line, or null at the end. The pointer refers into `lines`, which
    // must therefore stay unchanged during the read.
    const auto next = [&]() -> const TextLine* {
        while (at < lines->size()) {
            const TextLine& line = (*lines)[at++];
            if (!trimmed(line.text).empty()) {
                return &line;
            }
        }
        return nullptr;
    };
    const TextLine* line = next();
    if (line == nullptr) {
        return problem(0, 0, "the file is empty (an empty design)");
    }
    // The first non-blank line is the title whatever it holds, so it is never tested as the
    // frequency line.
    design_.title = std::string(trimmed(line->text));
    // Option lines (height, material...) until the frequencies.
    while ((line = next()) != nullptr && !isFrequencyLine(line->text)) {
    }
    if (line == nullptr) {
        return problem(0, 0, "the file has no frequency line (\"144.0 144.3 146.0 MHz\")");
    }
    if (const auto done = frequency(*line); !done) {
        return failure(done.error());
    }
    line = next();
    if (line == nullptr) {
        return problem(0, 0, "the file ends before the element count and unit");
    }
    const auto count = countAndUnit(*line);
    if (!count) {
        return failure(count.error());
    }
    line = next();
    if (line == nullptr) {
        return problem(0, 0, "the file ends before the taper line");
    }
    // The first taper line is known by its place alone; the test by size needs an element to
    // compare with.
    if (const auto done = taper(*line); !done) {
        return failure(done.error());
    }
    long double longest = 0;
    // Only elements count towards the total, not taper lines between them. Lines after the last
    // counted element are not read.
    while (static_cast<long>(design_.elements.size()) < *count) {
        line = next();
        if (line == nullptr) {
            return problem(lines->empty() ? 0 : lines->back().number, 0,
                           fmt::format("the file ends after {} of its {} elements",
                                       design_.elements.size(), *count));
        }
        auto fields = splitFields(line->text, separators);
        if (!fields.empty() && sameWord(fields.front().text, "spacing")) {
            if (const auto done = taper(*line); !done) {
                return failure(done.error());
            }
            continue;
        }
        const auto values = numbers(*line, fields, "element line");
        if (!values) {
            return failure(values.error());
        }
        // After the element "500 20 480" the limit is 0.25 x 480 = 120, so "10 8" is a taper line,
        // while "900 20 470" is an element. Both sides are in the file's unit.
        const bool diameters = !design_.elements.empty() &&
                               std::all_of(values->begin(), values->end(),
                                           [&](auto v) { return v < taperShare * longest; });
        if (diameters) {
            if (const auto done = taper(*line); !done) {
                return failure(done.error());
            }
            continue;
        }
        // element() relies on this check for its position and its section count.
        if (values->size() < 2) {
            return problem(line->number, 0, "expected the element's position and section lengths");
        }
        if (const auto done = element(*line, *values); !done) {
            return failure(done.error());
        }
        // Starts again for each element, so the comparison is with the latest one only; index 0,
        // the position, is left out.
        longest = 0;
        for (std::size_t i = 1; i < values->size(); ++i) {
            longest = std::max(longest, (*values)[i]);
        }
    }
    auto& elements = design_.elements;
    // The second element is the driven one, or the only one when the design has just one.
    elements[elements.size() >= 2 ? 1 : 0].driven = true;
    nameElements(design_);
    for (const ImportedElement& element : elements) {
        if (element.clampPlate) {
            design_.notes.push_back(fmt::format(
                "element {}'s first section ({} mm long, {} mm across) is its clamp plate: the "
                "element's diameter is the next section's, {} mm",
                element.name, element.sections[0].lengthMm, element.sections[0].diameterMm,
                element.diameterMm));
        }
    }
    // A member is not moved by a plain return, so the move spares a copy of the design.
    return std::move(design_);
}

} // namespace

// The reader lives only for this call, so its reference to `fileName` stays valid throughout.
Outcome<ImportedDesign, InputProblem> readYagFile(std::string_view text,
                                                  const std::string& fileName) {
    return YagReader(fileName).read(text);
}

} // namespace kalm::antenna
