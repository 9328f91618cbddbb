#pragma once
// Any design file, CSV or a modelling program's, read into the rows of a cut list: the one way
// in for every command that takes a design.

#include "antenna/design.h"
#include "antenna/design_files.h"
#include "antenna/design_reader.h"

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kalm::antenna {

// How a design is read beyond the options of a CSV design.
struct DesignSource {
    DesignFormat format = DesignFormat::Csv;
    std::optional<Overhang> overhang; // for a modelling program's design: the boom's ends
};

// What a design gives besides its rows.
struct DesignRows {
    std::vector<InputProblem> problems; // none: every row was handed on
    std::vector<std::string> notes;     // what the file left to assumption, for stderr
    std::optional<float> boomLengthMm;  // known from the options or the placing on the boom
};

// Reads `in` (`fileName` names it in problems) and hands each row of the cut list to `onRow`, in
// boom order for a modelling program's design. The options of `reading` stand in for what a CSV
// design leaves out; for another design they win over what its file says (the frequency, the
// element and boom diameters). No row is handed on when there is a problem. `onLayout` learns a
// CSV design's layout before its first row.
DesignRows readDesignRows(std::FILE* in, const std::string& fileName, const DesignSource& source,
                          const DesignReading& reading,
                          const std::function<void(const CutListRow&)>& onRow,
                          const std::function<void(const DesignLayout&)>& onLayout = {});

} // namespace kalm::antenna
