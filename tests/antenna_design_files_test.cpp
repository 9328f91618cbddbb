// The design files of modelling programs: each fixture shows one trap of real files, and each
// format's placed design is checked against the one written out by hand.

#include "antenna/design_files.h"
#include "antenna/design_text.h"
#include "antenna/expression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace kalm::antenna {
namespace {

// Reads in binary mode so that CR LF line ends and bytes of other code pages reach the reader
// unchanged.
std::string fixture(const std::string& name) {
    std::ifstream in(std::string(DESIGN_FIXTURES) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // A file that cannot be opened gives an empty text, so this check catches a wrong name or
    // folder. It cannot be an ASSERT, which returns without a value.
    EXPECT_FALSE(text.str().empty()) << name;
    return text.str();
}

// Every reader gets the name "design", which the Refusals test expects at the head of each
// message. The default branch takes all formats but the first two to the .yag reader, so a new
// format needs a case of its own.
Outcome<ImportedDesign, InputProblem> readText(DesignFormat format, const std::string& text) {
    switch (format) {
    case DesignFormat::Nec:
        return readNecDeck(text, "design");
    case DesignFormat::Maa:
        return readMaaFile(text, "design");
    default:
        return readYagFile(text, "design");
    }
}

// The name must end in an extension that formatFromExtension knows, since its result is used
// without a test. A file that is refused fails the test with the reader's message and comes back
// as an empty design.
ImportedDesign read(const std::string& name) {
    auto design = readText(*formatFromExtension(name), fixture(name));
    EXPECT_TRUE(design) << (design ? "" : problemText(design.error()));
    return design ? *design : ImportedDesign{};
}

// What a test expects of one element; sections from the boom outwards.
struct Expected {
    std::string name;
    float lengthMm;
    // The diameter next to the boom, but not that of a clamp plate: the reflector of plates.yag
    // has 0.5 inch here although its first section is 2 inches wide.
    float diameterMm;
    // Counted from the first element, so the expected values do not depend on where a file puts
    // its origin.
    float axisMm;
    // Covers one half of the element. Left empty, the sections are not checked at all.
    std::vector<ElementSection> sections;
};

void expectElements(const ImportedDesign& design, const std::vector<Expected>& expected) {
    ASSERT_EQ(design.elements.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const ImportedElement& element = design.elements[i];
        const Expected& want = expected[i];
        SCOPED_TRACE(want.name);
        EXPECT_EQ(element.name, want.name);
        EXPECT_NEAR(element.lengthMm, want.lengthMm, 1e-3);
        EXPECT_NEAR(element.diameterMm, want.diameterMm, 1e-4);
        // Subtracts the first element's position from each one; the first expected value is
        // therefore 0 in every list.
        EXPECT_NEAR(element.axisMm - design.elements.front().axisMm, want.axisMm, 1e-3);
        // Ties the flag to the name in both directions: DE must be driven and no other element may
        // be.
        EXPECT_EQ(element.driven, want.name == "DE");
        if (!want.sections.empty()) {
            ASSERT_EQ(element.sections.size(), want.sections.size());
            for (std::size_t s = 0; s < want.sections.size(); ++s) {
                EXPECT_NEAR(element.sections[s].lengthMm, want.sections[s].lengthMm, 1e-3);
                EXPECT_NEAR(element.sections[s].diameterMm, want.sections[s].diameterMm, 1e-4);
            }
        }
    }
}

// Centres count from the rear end of the boom. The end distance runs from the nearer boom end to
// the element's edge: on a boom of 460, D1 of 4 mm at 430 has 460 - 430 - 2 = 28, and DE of 6 mm
// at 230 has 230 - 3 = 227.
void expectPlaced(const PlacedDesign& placed, float boomLengthMm,
                  const std::vector<PlacedElement>& expected) {
    EXPECT_NEAR(placed.boomLengthMm, boomLengthMm, 1e-3);
    ASSERT_EQ(placed.elements.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(placed.elements[i].name, expected[i].name);
        EXPECT_NEAR(placed.elements[i].centerMm, expected[i].centerMm, 1e-3);
        EXPECT_NEAR(placed.elements[i].endDistanceMm, expected[i].endDistanceMm, 1e-3);
    }
}

// A note matches when it contains the words, so the tests do not fix its full text.
bool hasNote(const ImportedDesign& design, const std::string& words) {
    for (const std::string& note : design.notes) {
        if (note.find(words) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The three elements most fixtures hold: REF, a split or whole DE, D1 (mm).
const std::vector<Expected> threeElements{{"REF", 1040, 6, 0, {{520, 6}}},
                                          {"DE", 980, 6, 200, {{490, 6}}},
                                          {"D1", 940, 4, 400, {{470, 4}}}};

TEST(NecDeck, SplitDrivenElementAndBoomWirePlaceTheDesign) {
    const ImportedDesign design = read("split_driven.nec");
    expectElements(design, threeElements);
    EXPECT_FLOAT_EQ(design.frequencyMHz, 144.3F);
    EXPECT_FALSE(design.frequencyDefaulted);
    ASSERT_TRUE(design.boom);
    // The elements span 400 mm and the wire goes 30 mm beyond each end.
    EXPECT_NEAR(design.boom->frontMm - design.boom->rearMm, 460, 1e-3);
    // With neither option given, the overhangs and the boom diameter both come from the boom wire.
    const auto placed = placeOnBoom(design, std::nullopt, std::nullopt, "design");
    ASSERT_TRUE(placed) << problemText(placed.error());
    EXPECT_FLOAT_EQ(*placed->boomDiameterMm, 20);
    expectPlaced(*placed, 460, {{"REF", 30, 27}, {"DE", 230, 227}, {"D1", 430, 28}});
    // The options win over the wire.
    const auto overhung = placeOnBoom(design, Overhang{50, 20}, 25.0F, "design");
    ASSERT_TRUE(overhung);
    EXPECT_FLOAT_EQ(*overhung->boomDiameterMm, 25);
    // The overhang is given rear first: 50 + 400 + 20 = 470. DE at 250 is now nearer the front
    // end, 220 mm away, less its radius of 3.
    expectPlaced(*overhung, 470, {{"REF", 50, 47}, {"DE", 250, 217}, {"D1", 450, 18}});
}

TEST(NecDeck, ModelDrawnFrontToRearIsTurnedRound) {
    // The same antenna with the directors towards -x: the boom wire's ends turn with it.
    const auto design = readNecDeck("GW 4 21 -0.4 -0.47 0 -0.4 0.47 0 0.002\n"
                                    "GW 2 10 -0.2 0 0 -0.2 -0.49 0 0.003\n"
                                    "GW 3 10 -0.2 0 0 -0.2 0.49 0 0.003\n"
                                    "GW 1 21 0 -0.52 0 0 0.52 0 0.003\n"
                                    "GW 9 9 -0.43 0 -0.015 0.03 0 -0.015 0.01\n"
                                    "EX 0 3 1 0 1 0\n",
                                    "design");
    ASSERT_TRUE(design) << problemText(design.error());
    // The elements at x = 0, -0.2 and -0.4 come out at 0, 200 and 400, in reverse order of the
    // cards. The two halves of the driven element, wires 2 and 3, are joined into one.
    expectElements(*design, threeElements);
    const auto placed = placeOnBoom(*design, std::nullopt, std::nullopt, "design");
    ASSERT_TRUE(placed) << problemText(placed.error());
    // The wire's end at x = 0.03 becomes the rear end, 30 mm behind REF, and the end at -0.43 the
    // front. Turning the elements without the wire would put them off the boom.
    expectPlaced(*placed, 460, {{"REF", 30, 27}, {"DE", 230, 227}, {"D1", 430, 28}});
}

TEST(NecDeck, SourceByTagOrBySegmentOfTheWholeStructure) {
    const std::string wires =
        "GW 1 5 0 -0.52 0 0 0.52 0 0.003\nGW 2 5 0.2 -0.49 0 0.2 0.49 0 0.003\n";
    // The three cards mean the same segment. With tag 0 the number counts through the whole
    // structure: wire 1 has 5 segments, so segment 8 is the third of wire 2. Types 0 and 5 are
    // both voltage sources.
    for (const std::string source : {"EX 0 2 3 0 1 0\n", "EX 0 0 8 0 1 0\n", "EX 5 2 3 0 1 0\n"}) {
        const auto design = readNecDeck(wires + source, "design");
        ASSERT_TRUE(design) << source;
        EXPECT_EQ(design->elements[1].name, "DE") << source;
        EXPECT_EQ(design->elements[0].name, "REF") << source;
    }
    // An incident plane wave is no source.
    const auto wave = readNecDeck(wires + "EX 1 1 1 0 0 0 0\n", "design");
    ASSERT_TRUE(wave);
    // The card names no segment to feed, so neither element may end up driven.
    EXPECT_FALSE(wave->elements[0].driven || wave->elements[1].driven);
}

TEST(NecDeck, VerticalElementsMovedCopiedAndScaled) {
    const ImportedDesign design = read("vertical_gm.nec");
    // The sections are left empty here, so only lengths, diameters and positions are compared.
    expectElements(design, {{"REF", 1040, 6, 0, {}},
                            {"DE", 980, 6, 200, {}},
                            {"D1", 940, 4, 400, {}},
                            {"D2", 940, 4, 550, {}},
                            {"D3", 940, 4, 700, {}}});
    const auto placed = placeOnBoom(design, Overhang{50, 50}, std::nullopt, "design");
    ASSERT_TRUE(placed);
    // No diameter was passed and the design supplies none, so the field stays empty and the
    // placing still succeeds.
    EXPECT_FALSE(placed->boomDiameterMm);
    // 50 + 700 + 50 makes 800. D1 at 450 lies nearer the front end: 350 less its radius of 2 is
    // 348.
    expectPlaced(
        *placed, 800,
        {{"REF", 50, 47}, {"DE", 250, 247}, {"D1", 450, 348}, {"D2", 600, 198}, {"D3", 750, 48}});
}

TEST(NecDeck, HalfModelCompletedByReflectionWithDefaultFrequency) {
    const ImportedDesign design = read("half_model.nec");
    expectElements(design, threeElements);
    // 299.8 MHz is the NEC default, a wavelength of one metre. The flag beside it lets a caller
    // tell this value from the same one written in a deck.
    EXPECT_FLOAT_EQ(design.frequencyMHz, 299.8F);
    EXPECT_TRUE(design.frequencyDefaulted);
    EXPECT_FALSE(design.boom);
    const auto placed = placeOnBoom(design, std::nullopt, std::nullopt, "design");
    // Without a boom wire or an overhang option nothing fixes the boom's ends, so placing fails
    // and the message has to name the option that helps.
    ASSERT_FALSE(placed);
    EXPECT_NE(placed.error().message.find("--overhang"), std::string::npos);
    // Each digit of IXYZ mirrors its own axis: here the elements run along x.
    const auto alongX =
        readNecDeck("GW 1 10 0 0 0 0.52 0 0 0.003\nGW 2 10 0 0.2 0 0.49 0.2 0 0.003\n"
                    "GW 3 10 0 0.4 0 0.47 0.4 0 0.002\nGX 10 100\nEX 0 2 1 0 1 0\n",
                    "design");
    ASSERT_TRUE(alongX) << problemText(alongX.error());
    // The digits 100 mirror x alone: the half of 0.52 m becomes an element of 1040 mm. A reader
    // that took the digits in another order would leave the halves as they are.
    expectElements(*alongX, threeElements);
}

TEST(NecDeck, SymbolsWithUnitsAndTabSeparatedExpressions) {
    const ImportedDesign design = read("symbols.nec");
    // The wavelength in metres, about 2.0776. The factor 500 below gives half of it in
    // millimetres, and with 1.02 the reflector comes to about 1059.56 mm.
    const double lambda = 299.792458 / 144.3;
    expectElements(design, {{"REF", static_cast<float>(500 * lambda * 1.02), 6, 0, {}},
                            {"DE", 980, 6, 200, {}},
                            {"D1", 940, 4, 400, {}}});
    EXPECT_FLOAT_EQ(design.frequencyMHz, 144.3F);
}

TEST(NecDeck, TaperedHalvesGiveTheSectionsFromTheBoom) {
    const ImportedDesign design = read("taper.nec");
    // Each half of DE is 250 + 250 = 500 mm, so the element is 1000 long and takes the 10 mm of
    // its inner section as its diameter.
    expectElements(design,
                   {{"REF", 1040, 8, 0, {{520, 8}}}, {"DE", 1000, 10, 200, {{250, 10}, {250, 5}}}});
}

TEST(NecDeck, ElementsAreNamedInBoomOrderWithoutASource) {
    const auto design = readNecDeck("GW 1 5 0.3 -0.5 0 0.3 0.5 0 0.002\n"
                                    "GW 2 5 0 -0.5 0 0 0.5 0 0.002\n",
                                    "design");
    ASSERT_TRUE(design);
    const std::string prefix = "E";
    // The wire at x = 0 is the second card but comes first on the boom. With no source there is no
    // driven element to tell a reflector from directors, so the names are plain numbers.
    EXPECT_EQ(design->elements[0].name, prefix + "1");
    EXPECT_EQ(design->elements[1].name, prefix + "2");
    EXPECT_NEAR(design->elements[1].axisMm - design->elements[0].axisMm, 300, 1e-3);
    EXPECT_TRUE(hasNote(*design, "no element carries a source"));
}

TEST(NecDeck, SweepIsFlagged) {
    const auto design = readNecDeck("GW 1 5 0 -0.5 0 0 0.5 0 0.002\nEX 0 1 3 0 1 0\n"
                                    "FR 0 11 0 0 140 1\n",
                                    "design");
    ASSERT_TRUE(design);
    // Eleven frequencies from 140 MHz in steps of 1 MHz are a sweep, not one design frequency; the
    // deck is still read.
    EXPECT_TRUE(design->sweep);
    EXPECT_EQ(design->elements[0].name, "DE");
}

TEST(NecDeck, BoomWireEndingAtAnElementIsRefusedWithAHint) {
    const auto design = readNecDeck("GW 1 9 0 -0.52 0 0 0.52 0 0.003\n"
                                    "GW 2 9 0.2 -0.49 0 0.2 0.49 0 0.003\n"
                                    "GW 3 9 0 0 0 0.2 0 0 0.01\n"
                                    "EX 0 2 5 0 1 0\n",
                                    "boom.nec");
    // Reading succeeds, as the wire is a valid boom in itself. The refusal comes only when the
    // elements are placed on it.
    ASSERT_TRUE(design);
    const auto placed = placeOnBoom(*design, std::nullopt, std::nullopt, "boom.nec");
    ASSERT_FALSE(placed);
    // The design remembers the line of the boom's card, so a problem found after reading can still
    // point into the file.
    EXPECT_EQ(placed.error().line, 3);
    EXPECT_NE(placed.error().message.find("element REF"), std::string::npos);
    EXPECT_NE(placed.error().message.find("--overhang"), std::string::npos);
}

TEST(MaaFile, CodePage1251WithCrLfTabsAndRoundingNoise) {
    const ImportedDesign design = read("russian.maa");
    // The bytes of code page 1251 must come out as UTF-8, the encoding of this literal.
    EXPECT_EQ(design.title, "Антенна Уда-Яги 3 эл.");
    expectElements(design, threeElements);
    EXPECT_FLOAT_EQ(design.frequencyMHz, 144.3F);
    const auto placed = placeOnBoom(design, Overhang{30, 30}, 20.0F, "design");
    ASSERT_TRUE(placed);
    // Overhangs of 30 at both ends give the same numbers as the boom wire does in the
    // split-element deck.
    expectPlaced(*placed, 460, {{"REF", 30, 27}, {"DE", 230, 227}, {"D1", 430, 28}});
}

TEST(MaaFile, OlderLayoutWithTaperRow) {
    const ImportedDesign design = read("taper.maa");
    // The half of DE is 200 + 200 + 100 = 500 mm, with the thickest section at the boom. The other
    // two elements have one section each, so the taper must not spread to them.
    expectElements(design, {{"REF", 1040, 6, 0, {{520, 6}}},
                            {"DE", 1000, 12, 200, {{200, 12}, {200, 10}, {100, 8}}},
                            {"D1", 940, 4, 400, {{470, 4}}}});
}

TEST(MaaFile, FoldedDipoleIsTakenByItsSpan) {
    const ImportedDesign design = read("folded.maa");
    // DE has to measure 980 from end to end, not the length of all the wire in its loop. Only the
    // flag and the note below tell that it is not a plain rod.
    expectElements(design, threeElements);
    EXPECT_FALSE(design.elements[1].straight);
    EXPECT_TRUE(design.elements[0].straight);
    EXPECT_TRUE(hasNote(design, "element DE is not one straight wire"));
}

TEST(YagFile, SpacingAndClampPlates) {
    const ImportedDesign design = read("plates.yag");
    constexpr float inch = 25.4F;
    // The first section is the clamp plate, counted as part of the half element: 1.64 + 30 + 27.5
    // = 59.14 inches, which is doubled below for the full length.
    const std::vector<ElementSection> reflector{
        {1.64F * inch, 2 * inch}, {30 * inch, 0.5F * inch}, {27.5F * inch, 0.375F * inch}};
    // The gaps of 30, 40 and 50 inches add up to positions of 30, 70 and 120.
    expectElements(design, {{"REF", 2 * 59.14F * inch, 0.5F * inch, 0, reflector},
                            {"DE", 2 * 56.64F * inch, 0.5F * inch, 30 * inch, {}},
                            {"D1", 2 * 55.14F * inch, 0.5F * inch, 70 * inch, {}},
                            {"D2", 2 * 53.64F * inch, 0.5F * inch, 120 * inch, {}}});
    EXPECT_FLOAT_EQ(design.frequencyMHz, 50.1F);
    EXPECT_TRUE(design.elements[0].clampPlate);
    EXPECT_TRUE(hasNote(design, "clamp plate"));
    const auto placed = placeOnBoom(design, Overhang{2 * inch, 3 * inch}, std::nullopt, "design");
    ASSERT_TRUE(placed);
    // 2 + 120 + 3 inches make the boom. The end distance uses the rod's radius and not the
    // plate's: 2 - 0.25 = 1.75 for REF.
    expectPlaced(*placed, 125 * inch,
                 {{"REF", 2 * inch, 1.75F * inch},
                  {"DE", 32 * inch, 31.75F * inch},
                  {"D1", 72 * inch, 52.75F * inch},
                  {"D2", 122 * inch, 2.75F * inch}});
}

TEST(YagFile, AbsolutePositionsAndASecondTaperLine) {
    const ImportedDesign design = read("absolute.yag");
    // The halves are 300 + 220 = 520 and 300 + 190 = 490, while D1 is a single section of 470.
    // Elements of one file may differ in their number of sections.
    expectElements(design, {{"REF", 1040, 10, 0, {{300, 10}, {220, 8}}},
                            {"DE", 980, 10, 200, {{300, 10}, {190, 8}}},
                            {"D1", 940, 6, 400, {{470, 6}}}});
    // A step from 10 to 8 mm is ordinary taper and must not be taken for a plate.
    EXPECT_FALSE(design.elements[0].clampPlate);
}

TEST(YagFile, EveryUnitWord) {
    struct Case {
        std::string unit;
        float mm;
    };
    // One word has a capital, so case must not matter. A wavelength depends on the file's own
    // frequency: at 300 MHz it is 299792.458 / 300, about 999.31 mm.
    for (const Case& c : {Case{"feet", 304.8F}, Case{"Inches", 25.4F}, Case{"meters", 1000},
                          Case{"centimeters", 10}, Case{"millimeters", 1},
                          Case{"wavelengths", 299792.458F / 300}}) {
        const auto design =
            readYagFile("t\n300 MHz\n1 elements, " + c.unit + "\n0.01\n0 0.25\n", "design");
        ASSERT_TRUE(design) << c.unit;
        // The file gives a half length of 0.25, so the element is 0.5 units long, 152.4 mm in
        // feet. The tolerance grows with the unit.
        EXPECT_NEAR(design->elements[0].lengthMm, 0.5F * c.mm, 1e-3 * c.mm) << c.unit;
        // A lone element is taken as the driven one, not as a reflector.
        EXPECT_EQ(design->elements[0].name, "DE");
    }
}

TEST(DesignFiles, Refusals) {
    struct Case {
        DesignFormat format;
        std::string text;
        // The line counts from 1, with comment and separator lines included. It is 0 when the
        // problem belongs to the file as a whole, such as a deck without wires.
        long line;
        std::string words;
    };
    const std::string reflector = "GW 1 9 0 -0.52 0 0 0.52 0 0.003\n";
    const std::string driven = "GW 2 9 0.2 -0.49 0 0.2 0.49 0 0.003\n";
    // One wire and 10000 copies make 10001, one past the limit, from two short lines. The limit
    // has to count copies as well as cards.
    std::string tooMany = "GW 1 1 0 -0.5 0 0 0.5 0 0.001\nGM 1 10000 0 0 0 0.1 0 0 0\n";
    const std::vector<Case> cases{
        {DesignFormat::Nec, "GW 1 9 0 -0.5 0 0 0.5 0 6mn\n", 1, "GW field RAD \"6mn\""},
        {DesignFormat::Nec, "GW 1 9.5 0 -0.5 0 0 0.5 0 0.003\n", 1, "NS \"9.5\" is not a whole"},
        {DesignFormat::Nec, "SY a=2*(3\n", 1, "expected )"},
        {DesignFormat::Nec, "GW 1 9 0 -0.5 0 0 0.5 0 b\n", 1, "unknown symbol B"},
        {DesignFormat::Nec, "GW 1 9 0 -0.5 0 0 0.5\n", 1, "ends before its field Z2"},
        {DesignFormat::Nec, "ZZ 1 2\n", 1, "unknown card \"ZZ\""},
        {DesignFormat::Nec, "GA 1 9 0.5 0 90 0.001\n", 1, "not supported"},
        {DesignFormat::Nec, "GW 1 9 0 -0.5 0 0 0.5 0 0\nEX 0 1 1\n", 1, "GC card"},
        {DesignFormat::Nec, reflector + "EX 0 5 1 0 1\n", 2, "tag 5"},
        {DesignFormat::Nec, "FR 0 1 0 0 144\nEN\n", 0, "no wires"},
        {DesignFormat::Nec, reflector + driven + "GW 3 9 0.4 0.6 0 0.4 1.5 0 0.002\n", 3,
         "wire 3 does not cross the boom axis"},
        {DesignFormat::Nec, reflector + driven + "GW 3 9 0.4 -0.4 -0.3 0.4 0.4 0.3 0.002\n", 3,
         "wire 3 crosses the boom axis but is not parallel"},
        {DesignFormat::Nec, reflector + driven + "GW 3 9 0 -0.5 1.5 0 0.5 1.5 0.003\n", 1,
         "do not lie on one axis: the element of wire 1 is 198.2"},
        {DesignFormat::Nec, reflector + "GW 2 9 0.3 0 1 0.6 0 1 0.01\n", 2, "second boom"},
        {DesignFormat::Nec, reflector + "GW 2 9 0 -0.1 0 0 0.6 0 0.003\n", 2, "overlaps"},
        {DesignFormat::Nec, tooMany, 0, "more than 10000"},
        {DesignFormat::Nec, "GW 1 9 0 -0.5 0 0 0.5 0 " + std::string(maxLineBytes, '1') + "\n", 1,
         "longer than 1 MiB"},
        {DesignFormat::Maa, "t\n*\n144\n*\n1\n0, -0.5, 0, 0, 0.5, x, 0.003, 9\n", 6,
         "wire row field 6 \"x\""},
        {DesignFormat::Maa, "t\n*\nfast\n", 3, "frequency in MHz"},
        {DesignFormat::Maa, "t\n*\n144\n*\n2\n0, -0.5, 0, 0, 0.5, 0, 0.003, 9\n", 6,
         "after 1 of its 2 wires"},
        {DesignFormat::Maa,
         "t\n*\n144\n*\n1\n0, -0.5, 0, 0, 0.5, 0, 0.003, 9\n*\n1, 1\nw3c, 0, 1\n", 9,
         "source's place \"w3c\""},
        {DesignFormat::Maa, "t\n*\n144\n*\n1\n0, -0.5, 0, 0, 0.5, 0, -2, 9\n*\n0, 1\n", 6,
         "taper row"},
        {DesignFormat::Yag, "t\n144 MHz\n2 elements, furlongs\n", 3, "unknown unit"},
        {DesignFormat::Yag, "t\n144 146 MHz\n", 2, "low, centre and high"},
        {DesignFormat::Yag, "t\n144 MHz\n2 elements, millimeters\n6\n0 500\n", 5,
         "after 1 of its 2"},
        {DesignFormat::Yag, "t\n144 MHz\n2 elements, millimeters\n6\n0 500\n0 480\n", 6,
         "ahead of"},
        {DesignFormat::Yag, "t\n144 MHz\n1 elements, millimeters\n6\n0 500 20\n", 5, "2 sections"},
        {DesignFormat::Yag, "t\n144 MHz\n20000 elements, millimeters\n", 3, "from 1 to 10000"},
    };
    for (const Case& c : cases) {
        const auto design = readText(c.format, c.text);
        // Cut to 80 characters because one case holds a line of more than 1 MiB, which would flood
        // the test's output.
        const std::string shown = c.text.substr(0, 80);
        ASSERT_FALSE(design) << shown;
        EXPECT_EQ(design.error().line, c.line) << shown << "\n" << problemText(design.error());
        EXPECT_NE(design.error().message.find(c.words), std::string::npos)
            << shown << "\n"
            << problemText(design.error());
        // Searching backwards from position 0 can match only at the start, so this tests that the
        // message opens with the name handed to the reader.
        EXPECT_EQ(problemText(design.error()).rfind("design:", 0), 0U);
    }
}

TEST(DesignFiles, FormatsByExtensionInAnyCase) {
    EXPECT_EQ(formatFromExtension("yagi.NEC"), DesignFormat::Nec);
    EXPECT_EQ(formatFromExtension("dir.v2/yagi.Maa"), DesignFormat::Maa);
    EXPECT_EQ(formatFromExtension("a.yag"), DesignFormat::Yag);
    EXPECT_EQ(formatFromExtension("a.csv"), DesignFormat::Csv);
    // A dot in a folder's name is not an extension; only the last part of the path counts.
    EXPECT_EQ(formatFromExtension("dir.nec/yagi"), std::nullopt);
    EXPECT_EQ(formatFromExtension("yagi.txt"), std::nullopt);
}

TEST(Expression, ValuesAndMistakes) {
    // The keys are in capitals while the expressions below use small letters too, so a name must
    // be raised to capitals before it is looked up.
    const Symbols symbols{{"L1", 2.0L}, {"XDIR2", 0.5L}};
    struct Case {
        std::string text;
        long double value;
    };
    // Powers group from the right, 2^(3^2) = 512 and not 64, and bind tighter than the sign, so
    // -2^2 is -4. Angles are in degrees: cos(60) is 0.5 and atn(1) is 45. Lengths with a unit
    // become metres: 2ft+1in is 0.6096 + 0.0254 = 0.635.
    for (const Case& c : {Case{"-l1/2", -1}, Case{"2^3^2", 512}, Case{"-2^2", -4},
                          Case{"(1+2)*3 - 4/8", 8.5L}, Case{"SQR(16)+cos(60)", 4.5L},
                          Case{"sin(30)*2", 1}, Case{"25.4mm", 0.0254L}, Case{"2ft+1in", 0.6350L},
                          Case{"1e-3*2", 0.002L}, Case{"x + (xdir2 / 2)", 0}, Case{"atn(1)", 45}}) {
        Symbols withX = symbols;
        // Set in a copy, so the mistakes below run without it. With XDIR2 / 2 = 0.25 the sum is 0,
        // which also shows that a name starting with X is read whole.
        withX["X"] = -0.25L;
        const auto value = evaluate(c.text, withX);
        ASSERT_TRUE(value) << c.text << ": " << value.error().message;
        // For the larger values this asks for the very same double: near 512 or 45, neighbouring
        // doubles lie further apart than 1e-15.
        EXPECT_NEAR(static_cast<double>(*value), static_cast<double>(c.value), 1e-15) << c.text;
    }
    struct Mistake {
        std::string text;
        // Counts from 0 and points at the part to blame: in "1/(2-2)" it is 2, the start of the
        // divisor, and in "2*" it is 2, just past the end, where a value was expected.
        int offset;
        std::string words;
    };
    for (const Mistake& m :
         {Mistake{"1/(2-2)", 2, "division by zero"}, Mistake{"3 4", 2, "unexpected"},
          Mistake{"2*", 2, "ends"}, Mistake{"FOO(1)", 0, "unknown function"},
          Mistake{"5furlong", 1, "unknown unit"},
          Mistake{std::string(500, '(') + "1" + std::string(500, ')'), 0, "nested too deeply"},
          Mistake{"SQR(-1)", 0, "not a finite number"}}) {
        const auto value = evaluate(m.text, symbols);
        ASSERT_FALSE(value) << m.text;
        EXPECT_NE(value.error().message.find(m.words), std::string::npos)
            << m.text << ": " << value.error().message;
        // Where deep nesting is stopped depends on the depth limit, so the 0 in that row is only a
        // filler and is not compared.
        if (m.words != "nested too deeply") {
            EXPECT_EQ(value.error().offset, m.offset) << m.text;
        }
    }
}

} // namespace
} // namespace kalm::antenna
