#include "cli/language.h"

#include "antenna/translation.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <sstream>
#include <string_view>

namespace kalm::cli {

namespace {

// The value of the last --lang before "--", as CLI11 would take it; nothing when there is none
// or it is not a language (CLI11 then says what is wrong with it).
std::optional<antenna::Language> languageArgument(int argc, char** argv) {
    std::optional<antenna::Language> language;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--") {
            break;
        }
        if (argument == "--lang" && i + 1 < argc) {
            language = antenna::languageNamed(argv[++i]);
        } else if (argument.starts_with("--lang=")) {
            language = antenna::languageNamed(argument.substr(7));
        }
    }
    return language;
}

// CLI11 pads an option's name column by its bytes; a translated word ("REQUIRED") can have more
// bytes than columns, so the pad is widened by the difference.
class ColumnFormatter : public CLI::Formatter {
public:
    std::string make_option(const CLI::Option* option, bool positional) const override {
        const std::string name = make_option_name(option, positional) + make_option_opts(option);
        const std::size_t columns = antenna::textColumns(name) + 2; // format_help's indent
        const std::size_t width = get_column_width();
        const std::size_t padded = columns >= width ? width : width + name.size() + 2 - columns;
        std::stringstream out;
        CLI::detail::format_help(out, name, make_option_desc(option), padded);
        return out.str();
    }
};

} // namespace

void chooseLanguage(int argc, char** argv) {
    const antenna::LocaleVariables variables = antenna::processLocaleVariables();
    const auto asked = languageArgument(argc, argv);
    const antenna::TranslationSetup setup{asked.value_or(antenna::messageLanguage(variables)),
                                          antenna::outputCodeset(variables),
                                          antenna::installedCatalogueDirectory()};
    if (!antenna::useTranslation(setup) && asked) {
        std::fprintf(stderr,
                     "kalm: note: the Russian messages are not installed (kalm.mo in %s); "
                     "writing English\n",
                     setup.catalogueDirectory.string().c_str());
    }
}

void translateHelpWords(CLI::App& app) {
    auto formatter = std::make_shared<ColumnFormatter>();
    app.formatter(formatter);
    // TRANSLATORS: CLI11's words in the help: "Usage: kalm [OPTIONS] SUBCOMMAND".
    formatter->label("Usage", antenna::tr("Usage"));
    formatter->label("OPTIONS", antenna::tr("OPTIONS"));
    formatter->label("SUBCOMMAND", antenna::tr("SUBCOMMAND"));
    formatter->label("SUBCOMMANDS", antenna::tr("SUBCOMMANDS"));
    formatter->label("Positionals", antenna::tr("Positionals"));
    formatter->label("REQUIRED", antenna::tr("REQUIRED"));
    app.option_defaults()->group(antenna::tr("Options"));
    app.set_help_flag("-h,--help", antenna::tr("Print this help message and exit"));
}

void addLanguageOption(CLI::App& app) {
    const auto add = [](CLI::App& to) {
        to.add_option("--lang")
            ->type_name("TEXT")
            ->description(antenna::tr("Language of the texts (default: the locale's); never of "
                                      "the numbers"))
            ->check(CLI::IsMember({"en", "ru"}));
    };
    add(app);
    for (CLI::App* command : app.get_subcommands({})) {
        add(*command);
        command->group(antenna::tr("Subcommands"));
        // A subcommand's help flag is made before it takes the app's option defaults.
        command->get_help_ptr()->group(antenna::tr("Options"));
    }
}

} // namespace kalm::cli
