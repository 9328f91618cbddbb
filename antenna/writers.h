#pragma once
// The output forms of one element and of a cut list: text and an aligned table for people,
// CSV and JSON for programs (the fields of fields.h). The cut list is written as it comes,
// row by row, except the table, whose columns need every row first.

#include "antenna/cut_list.h"
#include "antenna/fields.h"

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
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
    // `afterMebibyte`, when given, is called after each MiB that goes out.
    CutListWriter(std::FILE* out, OutputFormat format, const Presentation& shown,
                  std::function<void()> afterMebibyte = {});
    void add(const CutListRow& row);
    // Writes what is left (the table, the JSON tail); false when a write failed.
    bool finish();
    const CutListSummary& summary() const { return summary_; }

private:
    // CSV rows wait in `pending_` until about this many bytes, then go out in one write.
    static constexpr std::size_t flushSize = std::size_t{64} * 1024;
    static constexpr std::size_t mebibyte = std::size_t{1024} * 1024;

    void put(std::string_view text);
    void flush();

    std::FILE* out_;
    OutputFormat format_;
    Presentation shown_;
    CutListSummary summary_;
    std::vector<CutListRow> tableRows_;
    TextBuffer pending_; // CSV rows not yet written
    std::function<void()> afterMebibyte_;
    std::size_t sinceMebibyte_ = 0; // bytes written since the last call
    bool failed_ = false;
};

} // namespace kalm::antenna
