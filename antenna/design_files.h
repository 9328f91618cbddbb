#pragma once
// The design files of antenna modelling programs, read into one reader-neutral design.

#include "antenna/design.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace kalm::antenna {

enum class DesignFormat { Csv, Nec, Maa, Yag };

// "csv", "nec", "maa", "yag": the --from word, any case.
std::optional<DesignFormat> formatNamed(std::string_view word);

// The format of a file by its extension, any case: "Yagi.NEC" is a NEC deck.
std::optional<DesignFormat> formatFromExtension(std::string_view path);

// NEC decks, .maa and .yag files (not CSV, which the design reader takes row by row). `fileName`
// names the input in problems. On success, the design's elements are named and in boom order.
Outcome<ImportedDesign, InputProblem> readDesignFile(std::FILE* in, DesignFormat format,
                                                     const std::string& fileName);
Outcome<ImportedDesign, InputProblem> readDesignFile(const std::string& path, DesignFormat format);

// Each reader on the whole text of its file.
Outcome<ImportedDesign, InputProblem> readNecDeck(std::string_view text,
                                                  const std::string& fileName);
Outcome<ImportedDesign, InputProblem> readMaaFile(std::string_view text,
                                                  const std::string& fileName);
Outcome<ImportedDesign, InputProblem> readYagFile(std::string_view text,
                                                  const std::string& fileName);

} // namespace kalm::antenna
