#pragma once
// RFC 4180 records from a stream, with the line on which each begins. The delimiter is taken
// from the first line: a tab if it has one, else a semicolon if it has one, else a comma.

#include "antenna/outcome.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace kalm::antenna {

struct CsvRecord {
    const std::vector<std::string>& fields;
    long line; // where the record begins; a quoted field may take it over several lines
    char delimiter;
};

// A malformed file: where, and what.
struct CsvFailure {
    long line = 0;
    int column = 0; // the field, from 1
    std::string message;
};

// Hands every record to `onRecord` (which returns false to stop); fails with what ended the
// reading early. Blank lines are skipped; a UTF-8 byte order mark is read over.
Outcome<void, CsvFailure> readCsvRecords(std::FILE* in,
                                         const std::function<bool(const CsvRecord&)>& onRecord);

} // namespace kalm::antenna
