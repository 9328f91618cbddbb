/*
 * Finds a design's format from a word or a file extension and passes the whole text of the file to
 * that format's reader. The overload that takes a path opens the file and hands the stream to the
 * other one, which loads all the bytes before it looks at the format. CSV ends in a problem here,
 * although formatNamed knows the word.
 */
#include "antenna/design_files.h"

#include "antenna/design_text.h"

#include <array>
#include <memory>

namespace kalm::antenna {
namespace {

struct FormatWord {
    std::string_view word;
    DesignFormat format;
};

constexpr std::array formatWords{
    FormatWord{"csv", DesignFormat::Csv}, FormatWord{"nec", DesignFormat::Nec},
    FormatWord{"maa", DesignFormat::Maa}, FormatWord{"yag", DesignFormat::Yag}};

} // namespace

std::optional<DesignFormat> formatNamed(std::string_view word) {
    for (const FormatWord& entry : formatWords) {
        if (sameWord(word, entry.word)) {
            return entry.format;
        }
    }
    return std::nullopt;
}

std::optional<DesignFormat> formatFromExtension(std::string_view path) {
    // A dot before the last slash belongs to a directory: in "v1.2/yagi" the dot is at 2 and the
    // slash at 4, so the path has no extension.
    const auto dot = path.rfind('.');
    const auto slash = path.find_last_of("/\\");
    if (dot == std::string_view::npos || (slash != std::string_view::npos && slash > dot)) {
        return std::nullopt;
    }
    return formatNamed(path.substr(dot + 1));
}

Outcome<ImportedDesign, InputProblem> readDesignFile(std::FILE* in, DesignFormat format,
                                                     const std::string& fileName) {
    auto bytes = readAllBytes(in, fileName);
    if (!bytes) {
        return failure(bytes.error());
    }
    switch (format) {
    case DesignFormat::Nec:
        return readNecDeck(*bytes, fileName);
    case DesignFormat::Maa:
        return readMaaFile(*bytes, fileName);
    case DesignFormat::Yag:
        return readYagFile(*bytes, fileName);
    case DesignFormat::Csv:
        break;
    }
    return failure(InputProblem{fileName, 0, 0,
                                "a CSV design is read by the design reader, row by row", false});
}

Outcome<ImportedDesign, InputProblem> readDesignFile(const std::string& path, DesignFormat format) {
    // The pointer closes the file on each way out, and calls no fclose when it is null after a
    // failed open.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "rb"),
                                                             std::fclose);
    if (!in) {
        return failure(InputProblem{path, 0, 0, "the file could not be opened", false});
    }
    return readDesignFile(in.get(), format, path);
}

} // namespace kalm::antenna
