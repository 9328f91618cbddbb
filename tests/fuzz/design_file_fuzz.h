#pragma once
// What the three design-file fuzz targets check of a reader on any bytes: it returns a design
// or one problem inside the file, never crashes or hangs, and a design it returns is whole and
// can be placed on the boom; read the whole way to cut-list rows, every element is a row or
// there are problems and no row.

#include "antenna/design_files.h"
#include "antenna/design_rows.h"

#include <cmath>
#include <memory>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace kalm::fuzz {

[[noreturn]] inline void designBroken(const char* what) {
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
}

inline void checkDesignRows(antenna::DesignFormat format, std::string text, std::size_t elements) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(
        fmemopen(text.data(), text.size(), "rb"), std::fclose);
    if (!in) {
        return;
    }
    antenna::DesignReading reading;
    reading.defaults.boomDiameterMm = 20.0F;
    reading.defaults.way = kalm::Way::Bonded;
    std::size_t rows = 0;
    const auto read = antenna::readDesignRows(
        in.get(), "fuzz", {format, antenna::Overhang{50, 50}}, reading,
        [&rows](const antenna::CutListRow& row) {
            ++rows;
            if (!std::isfinite(row.cutLengthMm) ||
                row.tipCutLengthMm.has_value() == row.element.sections.empty()) {
                designBroken("a row without a finite cut length, or a tip without sections");
            }
        });
    if (read.problems.empty() ? rows != elements : rows != 0) {
        designBroken("rows handed on beside problems, or elements without their row");
    }
}

inline void checkDesignReader(antenna::DesignFormat format, const std::uint8_t* data,
                              std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto design = format == antenna::DesignFormat::Nec   ? antenna::readNecDeck(text, "fuzz")
                        : format == antenna::DesignFormat::Maa ? antenna::readMaaFile(text, "fuzz")
                                                               : antenna::readYagFile(text, "fuzz");
    long lines = 1;
    for (const char c : text) {
        lines += c == '\n' ? 1 : 0;
    }
    if (!design) {
        const auto& problem = design.error();
        if (problem.line < 0 || problem.line > lines || problem.column < 0 ||
            problem.message.empty()) {
            designBroken("a problem outside the file or without a message");
        }
        return;
    }
    if (design->elements.empty() || design->elements.size() > antenna::maxImportedElements) {
        designBroken("a design without elements or beyond the limit");
    }
    for (std::size_t i = 0; i < design->elements.size(); ++i) {
        const auto& element = design->elements[i];
        if (element.name.empty() || (i > 0 && !(element.axisMm > design->elements[i - 1].axisMm))) {
            designBroken("an element without a name or out of boom order");
        }
    }
    const auto placed =
        antenna::placeOnBoom(*design, antenna::Overhang{50, 50}, std::nullopt, "fuzz");
    if (placed && placed->elements.size() != design->elements.size()) {
        designBroken("the placed design lost elements");
    }
    checkDesignRows(format, text, design->elements.size());
}

} // namespace kalm::fuzz
