#pragma once
// The output forms of one element and of a cut list: text and an aligned table for people,
// CSV and JSON for programs (the fields of fields.h). The cut list is written as it comes,
// row by row, except the table, whose columns need every row first.

#include "antenna/cut_list.h"
#include "antenna/design_reader.h"
#include "antenna/fields.h"
#include "antenna/outcome.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kalm::antenna {

enum class OutputFormat { Text, Table, Csv, Json };

// A number's shortest text (or its text as typed, with a point) as a JSON number of the same
// digits: "6000" as an integer, "983.61" as the double that prints back as those digits.
nlohmann::ordered_json jsonNumber(std::string_view text);

// How the CSV form separates fields and writes a decimal.
struct CsvStyle {
    char delimiter = ',';
    bool decimalComma = false;
};

// How a cut list is written beyond its format. What is not chosen follows the design: a file
// read with ';' or tabs goes out the same way, with decimal commas.
struct CutListForm {
    OutputFormat format = OutputFormat::Table;
    std::optional<char> delimiter;     // CSV: ',', ';' or '\t'
    std::optional<bool> decimalComma;  // CSV; JSON always has points
    int inchFraction = 0;              // the table in inches: 16, 32 or 64ths beside the decimals
    std::optional<float> boomLengthMm; // for the table's heading
};

// The one element of `kalm element`: text, CSV (a header and one row) or JSON (one object).
std::string elementReport(const CutListRow& row, const Presentation& shown, OutputFormat format);

// How many elements, and how many with an input outside its interval.
struct CutListSummary {
    long elements = 0;
    long outside = 0;
};

std::string summaryLine(const CutListSummary& summary);

class CutListWriter {
    static CutListForm formOf(OutputFormat format) {
        CutListForm form;
        form.format = format;
        return form;
    }

public:
    // `afterMebibyte`, when given, is called after each MiB that goes out.
    CutListWriter(std::FILE* out, const CutListForm& form, const Presentation& shown,
                  std::function<void()> afterMebibyte = {});
    CutListWriter(std::FILE* out, OutputFormat format, const Presentation& shown,
                  std::function<void()> afterMebibyte = {})
        : CutListWriter(out, formOf(format), shown, std::move(afterMebibyte)) {}
    // The design's header, before the first row: its delimiter and the columns carried over.
    void setLayout(const DesignLayout& layout);
    void add(const CutListRow& row);
    // Writes what is left (the table, the JSON tail); fails with the error of the first write
    // that failed ("No space left on device").
    Outcome<void> finish();
    const CutListSummary& summary() const { return summary_; }

private:
    // CSV rows wait in `pending_` until about this many bytes, then go out in one write.
    static constexpr std::size_t flushSize = std::size_t{64} * 1024;
    static constexpr std::size_t mebibyte = std::size_t{1024} * 1024;

    void put(std::string_view text);
    void flush();
    void begin();
    CsvStyle csvStyle() const;

    std::FILE* out_;
    CutListForm form_;
    Presentation shown_;
    DesignLayout layout_;
    bool begun_ = false;
    CutListSummary summary_;
    std::vector<CutListRow> tableRows_;
    TextBuffer pending_; // CSV rows not yet written
    std::function<void()> afterMebibyte_;
    std::size_t sinceMebibyte_ = 0; // bytes written since the last call
    int error_ = 0;                 // errno of the first write that failed
};

} // namespace kalm::antenna
