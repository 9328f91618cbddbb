#pragma once
// The output forms of one element and of a cut list: text and an aligned table for people,
// CSV and JSON for programs (the fields of fields.h). The cut list is written as it comes,
// row by row, except the table, whose columns need every row first.

#include "antenna/cut_list.h"
#include "antenna/fields.h"

#include <cstdio>
#include <string>
#include <vector>

namespace kalm::antenna {

enum class OutputFormat { Text, Table, Csv, Json };

// The one element of `kalm element`: text, CSV (a header and one row) or JSON (one object).
std::string elementReport(const CutListRow& row, const Presentation& shown, OutputFormat format);

// How many elements, and how many with an input outside its interval.
struct CutListSummary {
    long elements = 0;
    long outside = 0;
};

std::string summaryLine(const CutListSummary& summary);

class CutListWriter {
public:
    CutListWriter(std::FILE* out, OutputFormat format, const Presentation& shown);
    void add(const CutListRow& row);
    // Writes what is left (the table, the JSON tail); false when a write failed.
    bool finish();
    const CutListSummary& summary() const { return summary_; }

private:
    void put(const std::string& text);

    std::FILE* out_;
    OutputFormat format_;
    Presentation shown_;
    CutListSummary summary_;
    std::vector<CutListRow> tableRows_;
    std::string line_; // one CSV row, its capacity kept from row to row
    bool failed_ = false;
};

} // namespace kalm::antenna
