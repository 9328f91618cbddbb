#include "antenna/csv_records.h"
#include "antenna/translation.h"

#include <csv.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace kalm::antenna {

namespace {

constexpr std::size_t blockSize = std::size_t{64} * 1024;

// Blanks around an unquoted field are not part of it, but a tab is when it delimits.
int isBlank(unsigned char c) {
    return c == CSV_SPACE || c == CSV_TAB ? 1 : 0;
}

int isSpace(unsigned char c) {
    return c == CSV_SPACE ? 1 : 0;
}

char delimiterOf(std::string_view firstLine) {
    if (firstLine.find('\t') != std::string_view::npos) {
        return '\t';
    }
    return firstLine.find(';') != std::string_view::npos ? ';' : ',';
}

bool blank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// The parser's callbacks and the line bookkeeping around them.
struct Reading {
    explicit Reading(const std::function<bool(const CsvRecord&)>& handler) : onRecord(handler) {}

    const std::function<bool(const CsvRecord&)>& onRecord;
    char delimiter = ',';
    std::vector<std::string> fields;
    std::size_t fieldCount = 0; // fields of the current record; the vector is reused
    long line = 1;              // the line being fed to the parser
    long recordLine = 0;        // where the current record began; 0: not yet begun
    bool stopped = false;
};

void onField(void* data, std::size_t length, void* context) {
    auto& reading = *static_cast<Reading*>(context);
    if (reading.fieldCount == reading.fields.size()) {
        reading.fields.emplace_back();
    }
    reading.fields[reading.fieldCount++].assign(static_cast<const char*>(data), length);
}

void onRecordEnd(int /*terminator*/, void* context) {
    auto& reading = *static_cast<Reading*>(context);
    if (reading.stopped) {
        return;
    }
    reading.fields.resize(reading.fieldCount);
    const CsvRecord record{reading.fields, reading.recordLine, reading.delimiter};
    reading.stopped = !reading.onRecord(record);
    reading.fieldCount = 0;
    reading.recordLine = 0;
}

Failure<CsvFailure> malformed(const Reading& reading, long line) {
    return failure(CsvFailure{
        line, static_cast<int>(reading.fieldCount) + 1,
        tr("misplaced quote (expected a field wholly in quotes, with a quote inside it written "
           "twice, or a field without quotes)")});
}

class Parser {
public:
    explicit Parser(char delimiter) {
        csv_init(&parser_, CSV_STRICT | CSV_STRICT_FINI);
        csv_set_delim(&parser_, static_cast<unsigned char>(delimiter));
        csv_set_space_func(&parser_, delimiter == '\t' ? isSpace : isBlank);
    }
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;
    ~Parser() { csv_free(&parser_); }

    // Feeds one piece of a line (ending with its newline, if it has one).
    bool feed(Reading& reading, std::string_view piece) {
        if (reading.recordLine == 0 && !blank(piece)) {
            reading.recordLine = reading.line;
        }
        const std::size_t taken =
            csv_parse(&parser_, piece.data(), piece.size(), onField, onRecordEnd, &reading);
        return taken == piece.size();
    }

    bool finish(Reading& reading) {
        return csv_fini(&parser_, onField, onRecordEnd, &reading) == 0;
    }

private:
    csv_parser parser_{};
};

} // namespace

Outcome<void, CsvFailure> readCsvRecords(std::FILE* in,
                                         const std::function<bool(const CsvRecord&)>& onRecord) {
    Reading reading(onRecord);
    std::array<char, blockSize> block{};
    std::size_t size = std::fread(block.data(), 1, block.size(), in);
    std::string_view text(block.data(), size);
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    reading.delimiter = delimiterOf(text.substr(0, text.find('\n')));
    Parser parser(reading.delimiter);
    while (!text.empty() && !reading.stopped) {
        const std::size_t newline = text.find('\n');
        const std::string_view piece =
            text.substr(0, newline == std::string_view::npos ? text.size() : newline + 1);
        if (!parser.feed(reading, piece)) {
            return malformed(reading, reading.line);
        }
        text.remove_prefix(piece.size());
        if (piece.back() == '\n') {
            ++reading.line;
        }
        if (text.empty()) {
            size = std::fread(block.data(), 1, block.size(), in);
            text = std::string_view(block.data(), size);
        }
    }
    if (std::ferror(in) != 0) {
        return failure(
            CsvFailure{reading.line, 0,
                       std::string(tr("the file could not be read: ")) + std::strerror(errno)});
    }
    const long openedOn = reading.recordLine;
    const std::size_t openField = reading.fieldCount + 1;
    if (!reading.stopped && !parser.finish(reading)) {
        return failure(CsvFailure{openedOn, static_cast<int>(openField),
                                  tr("unterminated quoted field: the file ends inside it "
                                     "(expected a closing quote)")});
    }
    return {};
}

} // namespace kalm::antenna
