#pragma once
// The design file of an antenna: CSV with a header row, one element per row. Read as a stream:
// each good row is computed and handed on while the file is still being read, so that memory
// stays flat however long the file is.

#include "antenna/cut_list.h"
#include "antenna/quantity_text.h"

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kalm::antenna {

// One problem of the input, at its place in the file (line 0: the whole file; column 0: the
// whole row).
struct InputProblem {
    std::string file;
    long line = 0;
    int column = 0;
    std::string message; // what was found and what was expected
    bool fault = false;  // an arithmetic fault, not a malformed input
};

// "design.csv:7:3: error: element diameter "4,5x" is not a number (expected ...)".
std::string problemText(const InputProblem& problem);

// The options that stand in for an absent column or an empty cell, converted to mm.
struct DesignDefaults {
    std::optional<kalm::Way> way;
    std::optional<float> frequencyMHz;
    std::optional<float> elementDiameterMm;
    std::optional<float> boomDiameterMm;
    std::optional<float> gapMm;
    std::optional<float> boomLengthMm;   // positions then give the nearer end
    std::vector<std::string> splitNames; // the elements cut as two halves (--split)
};

struct DesignReading {
    LengthUnit unit = LengthUnit::Millimetre;
    std::string encoding; // the file's, as iconv names it; empty: UTF-8
    DesignDefaults defaults;
    kalm::Parameters model = kalm::kalmen;
    std::size_t maxProblems = 20; // then the reading stops
};

// What the header row says of the rows that follow it.
struct DesignLayout {
    char delimiter = ',';                  // ';' or a tab: numbers may have a decimal comma
    std::vector<std::string> otherColumns; // the names kalm does not read, in the header's order
};

// Reads `in` to its end (`fileName` names it in messages), hands each row to `onRow` as soon as
// it is computed, on the caller's thread, and returns the problems in file order; none means
// every row was good. No row is handed on after a problem. The reading stops at the row that
// makes `maxProblems`; a last problem on the whole file (line 0) then says so when the file
// held more, marked a fault when every problem before it is one. `onLayout`, if given, learns
// the header's layout before the first row.
std::vector<InputProblem>
readCutList(std::FILE* in, std::string_view fileName, const DesignReading& reading,
            const std::function<void(const CutListRow&)>& onRow,
            const std::function<void(const DesignLayout&)>& onLayout = {});

} // namespace kalm::antenna
