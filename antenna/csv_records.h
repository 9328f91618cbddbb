#pragma once
// RFC 4180 records from a stream, with the line on which each begins. The delimiter is taken
// from the first line: a tab if it has one, else a semicolon if it has one, else a comma. A line
// ends with LF, CR LF or CR alone. The work is bounded: a line or a field longer than
// `longestText` ends the reading at its place, so a binary file or /dev/zero ends at once.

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

inline constexpr std::size_t longestText = std::size_t{1024} * 1024;

// How the reading ended without a failure: at the end of the input, or stopped by the caller
// with more than blanks still unread.
enum class CsvEnd { AtTheEnd, RestUnread };

// Hands every record to `onRecord` (which returns false to stop); fails with what ended the
// reading early. Blank lines are skipped; a UTF-8 byte order mark is read over. The text must
// be UTF-8, or in `encoding` (an iconv name; empty: UTF-8), which is converted first. An
// exception from `onRecord` passes out of it once libcsv's C code has returned.
Outcome<CsvEnd, CsvFailure> readCsvRecords(std::FILE* in, const std::string& encoding,
                                           const std::function<bool(const CsvRecord&)>& onRecord);

} // namespace kalm::antenna
