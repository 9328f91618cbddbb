// The code pages' tables: the built-in UTF-8 ones against the system's iconv, and those iconv
// makes for the locale's encoding.

#include "terminal/code_page.h"
#include "terminal/posix/iconv_charset.h"
#include "terminal_fixture.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kalm {
namespace {

using testing::cp437Utf8;
using testing::cp866Utf8;
using testing::decodeTerminal;

TEST(Charset, GlyphsCarryNoControlByte) {
    for (const CodePage page : {CodePage::Cp437, CodePage::Cp866}) {
        for (const char* encoding : {"UTF-8", "KOI8-R", "CP866", "ISO-8859-1", "no-such-code"}) {
            const Charset charset = makeCharset(page, encoding);
            for (int code = 0; code < 256; ++code) {
                const std::string_view glyph = charset.glyphs[static_cast<std::size_t>(code)];
                ASSERT_FALSE(glyph.empty());
                for (const char byte : glyph) {
                    const auto b = static_cast<unsigned char>(byte);
                    EXPECT_TRUE(b >= 0x20 && b != 0x7F) << encoding << " code " << code;
                }
            }
        }
    }
}

TEST(Charset, ShowsCodePageAndPcGlyphs) {
    const Charset& ru = cp866Utf8();
    EXPECT_EQ(ru.glyphs[0x8F], "П");
    EXPECT_EQ(ru.glyphs[0xEF], "я");
    EXPECT_EQ(ru.glyphs[0], " ");
    EXPECT_EQ(ru.glyphs[1], "☺");
    EXPECT_EQ(ru.glyphs[27], "←");
    EXPECT_EQ(ru.glyphs[127], "⌂");
    EXPECT_EQ(cp437Utf8().glyphs[0x82], "é");

    // A KOI8-R terminal shows the same letters through its own bytes, and types them so.
    const Charset koi8 = makeCharset(CodePage::Cp866, "KOI8-R");
    EXPECT_EQ(koi8.glyphs[0x8F], "\xF0");
    EXPECT_EQ(koi8.glyphs[1], "?"); // KOI8-R has no "☺"
    EXPECT_FALSE(koi8.utf8Input);
    EXPECT_EQ(decodeTerminal(koi8, "\xF0\xD1"), (std::vector<Key>{0x8F, 0xEF}));
}

// The built-in tables of the code pages against the system's iconv, code by code.
TEST(Charset, BuiltInTablesAgreeWithIconv) {
    for (const auto& [page, name] :
         {std::pair{CodePage::Cp437, "IBM437"}, std::pair{CodePage::Cp866, "CP866"}}) {
        const iconv_t toUtf8 = iconv_open("UTF-8", name);
        // (iconv_t)-1 is how iconv_open reports failure.
        // NOLINTNEXTLINE(performance-no-int-to-ptr)
        ASSERT_NE(toUtf8, reinterpret_cast<iconv_t>(-1)) << name;
        const Charset charset = makeCharset(page, "UTF-8");
        for (int code = 0x80; code < 256; ++code) {
            char in = static_cast<char>(code);
            char out[8] = {};
            char* inAt = &in;
            char* outAt = out;
            std::size_t inLeft = 1;
            std::size_t outLeft = sizeof out;
            ASSERT_NE(iconv(toUtf8, &inAt, &inLeft, &outAt, &outLeft),
                      static_cast<std::size_t>(-1));
            EXPECT_EQ(charset.glyphs[static_cast<std::size_t>(code)],
                      std::string(out, sizeof out - outLeft))
                << name << " code " << code;
        }
        iconv_close(toUtf8);
    }
}

// The ends of the sorted table of typed characters (the decoder tests cover the rest).
TEST(Charset, TypedCharactersAtTheEndsOfTheTable) {
    EXPECT_EQ(keyForCharacter(cp437Utf8(), U'\u00A0'), 0xFF);
    EXPECT_EQ(keyForCharacter(cp437Utf8(), U'\u0080'), keyWithoutCode);     // below every entry
    EXPECT_EQ(keyForCharacter(cp866Utf8(), U'\U0001F600'), keyWithoutCode); // above every entry
    EXPECT_EQ(keyForCharacter(cp866Utf8(), U'Я'), 0x9F);
}

// Which environments settle the encoding without loading a locale.
TEST(LocaleNames, UnsetCAndUtf8NamesNeedNoLocale) {
    struct NamesCase {
        LocaleNames names;
        std::optional<std::string> encoding;
    };
    const std::optional<std::string> utf8 = "UTF-8";
    const std::optional<std::string> ask;
    const std::vector<NamesCase> cases = {
        {{}, utf8},
        {{nullptr, nullptr, "ru_RU.UTF-8"}, utf8},
        {{nullptr, nullptr, "C.utf8"}, utf8},
        {{"de_DE.utf-8@euro", nullptr, nullptr}, utf8},
        {{nullptr, nullptr, "POSIX"}, utf8},
        {{"C", nullptr, "ru_RU.KOI8-R"}, utf8},     // LC_ALL decides
        {{"", "ru_RU.KOI8-R", "ru_RU.UTF-8"}, ask}, // an empty LC_ALL does not
        {{nullptr, "ru_RU.UTF-8", "ru_RU.KOI8-R"}, utf8},
        {{nullptr, nullptr, "ru_RU"}, ask}, // its codeset is the locale's
        {{nullptr, nullptr, "ru_RU.CP866"}, ask},
        {{nullptr, nullptr, "en_US.UTF-16"}, ask},
        {{nullptr, nullptr, "utf8"}, ask}, // a language, not a codeset
    };
    for (const NamesCase& c : cases) {
        const auto shown = [](const char* name) {
            return name ? "\"" + std::string(name) + "\"" : "unset";
        };
        EXPECT_EQ(encodingNamedBy(c.names), c.encoding)
            << "LC_ALL " << shown(c.names.all) << ", LC_CTYPE " << shown(c.names.ctype) << ", LANG "
            << shown(c.names.lang);
    }
}

} // namespace
} // namespace kalm
