// The translation of kalm's messages: the language and encoding the locale variables choose,
// the catalogue through gettext in that encoding, and the compiled-in catalogue's reader.
#include "antenna/message_catalogue.h"
#include "antenna/translation.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using kalm::antenna::Language;
using kalm::antenna::LocaleVariables;

// The build defines the macro. Below this folder the catalogue lies at ru/LC_MESSAGES/kalm.mo, the
// layout gettext searches: language, category, then domain.
const std::filesystem::path fixtureDirectory = KALM_TRANSLATION_FIXTURE_DIR;

// The locale comes from the first non-empty variable of LC_ALL, LC_MESSAGES and LANG, and counts
// as C if there is none. Outside the C and POSIX locales LANGUAGE can then override it: "de:ru:en"
// passes over de and stops at ru, while "de" alone names nothing kalm has, so LANG decides.
TEST(MessageLanguage, FollowsTheVariablesAsGettextDoes) {
    struct Case {
        // A null member stands for a variable that is not set. Designated initializers must follow
        // the order in which the members are declared, so a new case has to keep it.
        LocaleVariables variables;
        Language expected;
    };
    const Case cases[] = {
        {{}, Language::english},
        {{.lang = "ru_RU.UTF-8"}, Language::russian},
        {{.lang = "ru"}, Language::russian},
        {{.lang = "de_DE.UTF-8"}, Language::english},
        {{.lcMessages = "ru_RU.KOI8-R", .lang = "en_GB.UTF-8"}, Language::russian},
        {{.lcAll = "C", .lcMessages = "ru_RU.UTF-8"}, Language::english},
        {{.lcAll = "ru_RU.UTF-8", .lcMessages = "en_US.UTF-8"}, Language::russian},
        // LANGUAGE goes first, its first language that kalm has deciding...
        {{.language = "ru", .lang = "en_US.UTF-8"}, Language::russian},
        {{.language = "de:ru:en", .lang = "en_US.UTF-8"}, Language::russian},
        {{.language = "fr:en:ru", .lang = "ru_RU.UTF-8"}, Language::english},
        {{.language = "de", .lang = "ru_RU.UTF-8"}, Language::russian},
        // ...unless the locale is C: C.UTF-8 is not.
        {{.language = "ru", .lang = "C"}, Language::english},
        {{.language = "ru", .lang = "POSIX"}, Language::english},
        {{.language = "ru"}, Language::english},
        {{.language = "ru", .lang = "C.UTF-8"}, Language::russian},
        // An empty variable counts as one not set.
        {{.lcAll = "", .lcMessages = "", .lang = "ru_RU.UTF-8"}, Language::russian},
        // The character type alone does not choose the language.
        {{.lcCtype = "ru_RU.UTF-8"}, Language::english},
    };
    for (const Case& c : cases) {
        // Streaming a null char pointer is undefined, so an unset variable is replaced by a word
        // before it reaches the failure message.
        const auto show = [](const char* value) { return value ? value : "(unset)"; };
        EXPECT_EQ(kalm::antenna::messageLanguage(c.variables), c.expected)
            << "LANGUAGE=" << show(c.variables.language) << " LC_ALL=" << show(c.variables.lcAll)
            << " LC_MESSAGES=" << show(c.variables.lcMessages)
            << " LANG=" << show(c.variables.lang);
    }
}

// The match is exact and case-sensitive: a locale name such as "ru_RU", which messageLanguage
// would accept, gives no language here, and neither does an empty string.
TEST(MessageLanguage, LangTakesOnlyItsTwoNames) {
    EXPECT_EQ(kalm::antenna::languageNamed("ru"), Language::russian);
    EXPECT_EQ(kalm::antenna::languageNamed("en"), Language::english);
    for (const char* name : {"", "RU", "ru_RU", "de", "english"}) {
        EXPECT_FALSE(kalm::antenna::languageNamed(name)) << name;
    }
}

// The order is LC_ALL, LC_CTYPE, LANG, and the first one set decides even if a later one names
// another encoding. With LC_ALL ru_RU.UTF-8 and LC_CTYPE ru_RU.KOI8-R the answer is UTF-8.
TEST(OutputCodeset, IsTheCharacterTypesOrUtf8) {
    struct Case {
        LocaleVariables variables;
        const char* expected;
    };
    const Case cases[] = {
        {{}, "UTF-8"},
        {{.lang = "C"}, "UTF-8"}, // ASCII has no Cyrillic
        {{.lang = "POSIX"}, "UTF-8"},
        {{.lang = "C.UTF-8"}, "UTF-8"},
        {{.lang = "ru_RU.KOI8-R"}, "KOI8-R"},
        {{.lcCtype = "ru_RU.KOI8-R", .lang = "ru_RU.UTF-8"}, "KOI8-R"},
        {{.lcAll = "ru_RU.UTF-8", .lcCtype = "ru_RU.KOI8-R"}, "UTF-8"},
        // The messages' locale does not set the encoding.
        {{.lcMessages = "ru_RU.KOI8-R", .lang = "C.UTF-8"}, "UTF-8"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kalm::antenna::outputCodeset(c.variables), c.expected)
            << (c.variables.lang ? c.variables.lang : "");
    }
}

class Translation : public testing::Test {
protected:
    // tr() takes no translation as an argument, so the choice made by useTranslation outlives a
    // test. Setting the default one here keeps Russian from leaking into the next test.
    void TearDown() override { kalm::antenna::useTranslation({}); }
};

TEST_F(Translation, RussianIsWrittenInTheChosenEncoding) {
    ASSERT_TRUE(kalm::antenna::useTranslation({Language::russian, "UTF-8", fixtureDirectory}));
    EXPECT_STREQ(kalm::antenna::tr("the boom"), "траверса ёж");
    EXPECT_STREQ(kalm::antenna::tr("{} is not a number"), "{} не число");
    // A message without a translation comes back as it was passed in, so callers need no check for
    // null.
    EXPECT_STREQ(kalm::antenna::tr("a message the catalogue lacks"),
                 "a message the catalogue lacks");

    // The second call changes the encoding within the same process, so text already looked up in
    // UTF-8 must not be served again.
    ASSERT_TRUE(kalm::antenna::useTranslation({Language::russian, "KOI8-R", fixtureDirectory}));
    EXPECT_STREQ(kalm::antenna::tr("the boom"), "\xd4\xd2\xc1\xd7\xc5\xd2\xd3\xc1 \xa3\xd6");
    // The pictures' texts stay UTF-8.
    EXPECT_STREQ(kalm::antenna::trUtf8("the boom"), "траверса ёж");
    EXPECT_STREQ(kalm::antenna::trUtf8("a message the catalogue lacks"),
                 "a message the catalogue lacks");
}

// A Russian LC_NUMERIC would print 4,50 and change the numbers the program writes. Choosing the
// translation therefore has to leave these categories of the process's locale at C.
TEST_F(Translation, NumbersKeepThePoint) {
    ASSERT_TRUE(kalm::antenna::useTranslation({Language::russian, "UTF-8", fixtureDirectory}));
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", 4.5);
    EXPECT_STREQ(text, "4.50");
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
}

TEST_F(Translation, EnglishOrNoCatalogueLeavesTheMessage) {
    ASSERT_TRUE(kalm::antenna::useTranslation({Language::english, "UTF-8", fixtureDirectory}));
    EXPECT_STREQ(kalm::antenna::tr("the boom"), "the boom");
    // A missing catalogue is reported by the return value alone, and tr() stays usable afterwards,
    // giving the English text.
    EXPECT_FALSE(kalm::antenna::useTranslation(
        {Language::russian, "UTF-8", fixtureDirectory / "no such folder"}));
    EXPECT_STREQ(kalm::antenna::tr("the boom"), "the boom");
}

// The phrase has ten Cyrillic letters and a space: 21 bytes in UTF-8 but 11 in KOI8-R. The same
// width in both shows that textColumns counts by the encoding in use, which it learns from the
// last useTranslation call.
TEST_F(Translation, ColumnsAreCharactersInUtf8AndBytesInKoi8r) {
    ASSERT_TRUE(kalm::antenna::useTranslation({Language::russian, "UTF-8", fixtureDirectory}));
    EXPECT_EQ(kalm::antenna::textColumns(kalm::antenna::tr("the boom")), 11U);
    ASSERT_TRUE(kalm::antenna::useTranslation({Language::russian, "KOI8-R", fixtureDirectory}));
    EXPECT_EQ(kalm::antenna::textColumns(kalm::antenna::tr("the boom")), 11U);
}

std::vector<unsigned char> fixtureCatalogue() {
    std::ifstream file(fixtureDirectory / "ru/LC_MESSAGES/kalm.mo", std::ios::binary);
    // The stream-buffer iterators copy every byte, whitespace included. A file that cannot be
    // opened yields an empty vector, which the reader refuses, so the test fails with its error.
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(MessageCatalogue, ReadsWhatMsgfmtWrote) {
    const auto catalogue = kalm::antenna::readMessageCatalogue(fixtureCatalogue());
    ASSERT_TRUE(catalogue) << catalogue.error();
    const kalm::antenna::MessageCatalogue expected{{"the boom", "траверса ёж"},
                                                   {"{} is not a number", "{} не число"}};
    // Equality also catches an entry too many, not just a missing or garbled one.
    EXPECT_EQ(*catalogue, expected);
}

// A catalogue of one message, "a" -> "b", laid out by hand in either byte order.
std::vector<unsigned char> oneMessage(bool bigEndian) {
    // Seven header words come first: magic number, revision, one message, the tables' offsets 28
    // and 36, and an empty hash table. Each table then holds a length and an offset: "a" at 44,
    // right after these eleven words, and "b" at 46.
    const std::uint32_t words[] = {0x950412DEU, 0, 1, 28, 36, 0, 0, 1, 44, 1, 46};
    std::vector<unsigned char> bytes;
    for (std::uint32_t word : words) {
        for (int i = 0; i < 4; ++i) {
            // The first byte written is the highest in big-endian order and the lowest otherwise:
            // 28 becomes 00 00 00 1C or 1C 00 00 00.
            const int shift = bigEndian ? 24 - 8 * i : 8 * i;
            bytes.push_back(static_cast<unsigned char>(word >> shift));
        }
    }
    // Each string ends in a NUL that its stored length of 1 leaves out, which is why "b" starts
    // two bytes after "a".
    for (unsigned char c : {'a', '\0', 'b', '\0'}) {
        bytes.push_back(c);
    }
    return bytes;
}

TEST(MessageCatalogue, ReadsEitherByteOrder) {
    for (bool bigEndian : {false, true}) {
        const auto catalogue = kalm::antenna::readMessageCatalogue(oneMessage(bigEndian));
        ASSERT_TRUE(catalogue) << catalogue.error();
        // The extra parentheses keep the preprocessor from taking the comma inside the braces as
        // one between macro arguments.
        EXPECT_EQ(*catalogue, (kalm::antenna::MessageCatalogue{{"a", "b"}}));
    }
}

TEST(MessageCatalogue, RefusesBytesCutShortOrForeign) {
    const std::vector<unsigned char> whole = oneMessage(false);
    // Every length from 0 to 47 of the 48 bytes must be refused. The longest cut lacks only the
    // final NUL, so the reader has to check the terminator as well as the text.
    for (std::size_t length = 0; length < whole.size(); ++length) {
        const std::vector<unsigned char> cut(whole.begin(),
                                             whole.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_FALSE(kalm::antenna::readMessageCatalogue(cut)) << length << " bytes";
    }
    std::vector<unsigned char> foreign = whole;
    // One flipped bit turns the first byte from DE to DF, so the magic number matches in neither
    // byte order.
    foreign[0] ^= 1U;
    EXPECT_FALSE(kalm::antenna::readMessageCatalogue(foreign));
    // A string's offset far past the end.
    std::vector<unsigned char> pointingOut = whole;
    // The offset fills bytes 32 to 35, lowest first, so 44 becomes 0x7F00002C.
    pointingOut[35] = 0x7F; // the high byte of the original's offset
    EXPECT_FALSE(kalm::antenna::readMessageCatalogue(pointingOut));
}

} // namespace
