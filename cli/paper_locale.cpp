#include "cli/paper_locale.h"

#include "cli/choices.h"

#include <array>
#include <cstdlib>
#include <langinfo.h>
#include <locale.h>

namespace kalm::cli {

namespace {

// The territories whose printers take US letter.
constexpr std::array<std::string_view, 10> letterTerritories{"US", "CA", "MX", "CL", "CO",
                                                             "CR", "GT", "PA", "PH", "PR"};

std::string_view localeName() {
    for (const char* variable : {"LC_ALL", "LC_PAPER", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return value;
        }
    }
    return {};
}

constexpr std::array<Choice<PaperName>, 2> papers{{
    {"a4", PaperName::A4},
    {"letter", PaperName::Letter},
}};

} // namespace

void addPaperOption(CLI::App& command, std::optional<PaperName>& paper, const std::string& help) {
    takeChoices(command.add_option("--paper", paper, help), papers, WordCase::Ignored);
}

PaperName paperOf(const std::optional<PaperName>& given) {
    return given ? *given : localePaper();
}

PaperName paperOfLocaleName(std::string_view name) {
    // language_TERRITORY.codeset@modifier
    const auto underscore = name.find('_');
    if (underscore == std::string_view::npos) {
        return PaperName::A4;
    }
    const std::string_view rest = name.substr(underscore + 1);
    const std::string_view territory = rest.substr(0, rest.find_first_of(".@"));
    for (const std::string_view letter : letterTerritories) {
        if (territory == letter) {
            return PaperName::Letter;
        }
    }
    return PaperName::A4;
}

PaperName localePaper() {
#ifdef _NL_PAPER_HEIGHT
    // Read through a locale of its own: the process's locale stays as it is.
    if (const locale_t paper = ::newlocale(LC_PAPER_MASK, "", static_cast<locale_t>(nullptr))) {
        // glibc gives the height in mm as a word in the place of the string.
        union {
            const char* string;
            unsigned int word;
        } height{::nl_langinfo_l(_NL_PAPER_HEIGHT, paper)};
        const unsigned int heightMm = height.word; // NOLINT: that union is glibc's interface
        ::freelocale(paper);
        if (heightMm == 279) {
            return PaperName::Letter;
        }
        if (heightMm == 297) {
            return PaperName::A4;
        }
    }
#endif
    return paperOfLocaleName(localeName());
}

} // namespace kalm::cli
