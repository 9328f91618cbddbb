#include "antenna/csv_records.h"

#include <csv.h>
#include <fmt/format.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <exception>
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

// Text that holds no field; a tab is a field's end when it is the delimiter.
bool blank(std::string_view text, char delimiter) {
    return text.find_first_not_of(delimiter == '\t' ? " \r\n" : " \t\r\n") ==
           std::string_view::npos;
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
    // An exception may not pass through libcsv's C frames: it waits here until csv_parse
    // has returned.
    std::exception_ptr thrown;
};

void onField(void* data, std::size_t length, void* context) {
    auto& reading = *static_cast<Reading*>(context);
    if (reading.stopped) {
        return;
    }
    try {
        if (reading.fieldCount == reading.fields.size()) {
            reading.fields.emplace_back();
        }
        reading.fields[reading.fieldCount++].assign(static_cast<const char*>(data), length);
    } catch (...) {
        reading.thrown = std::current_exception();
        reading.stopped = true;
    }
}

void onRecordEnd(int /*terminator*/, void* context) {
    auto& reading = *static_cast<Reading*>(context);
    if (reading.stopped) {
        return;
    }
    reading.fields.resize(reading.fieldCount);
    if (reading.recordLine == 0) { // a record of empty fields, begun on this line
        reading.recordLine = reading.line;
    }
    const CsvRecord record{reading.fields, reading.recordLine, reading.delimiter};
    try {
        reading.stopped = !reading.onRecord(record);
    } catch (...) {
        reading.thrown = std::current_exception();
        reading.stopped = true;
    }
    reading.fieldCount = 0;
    reading.recordLine = 0;
}

Failure<CsvFailure> failedAt(const Reading& reading, std::string message) {
    return failure(
        CsvFailure{reading.line, static_cast<int>(reading.fieldCount) + 1, std::move(message)});
}

class Parser {
public:
    explicit Parser(char delimiter) {
        csv_init(&parser_, CSV_STRICT | CSV_STRICT_FINI);
        csv_set_delim(&parser_, static_cast<unsigned char>(delimiter));
        csv_set_space_func(&parser_, delimiter == '\t' ? isSpace : isBlank);
        // libcsv grows its field buffer by this much at a time (128 bytes unless told), which
        // makes a long field slow where realloc copies (Windows).
        csv_set_blk_size(&parser_, blockSize);
    }
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;
    ~Parser() { csv_free(&parser_); }

    // Feeds one piece of a line (ending with its line end, if it has one).
    Outcome<void, CsvFailure> feed(Reading& reading, std::string_view piece) {
        if (reading.recordLine == 0 && !blank(piece, reading.delimiter)) {
            reading.recordLine = reading.line;
        }
        const std::size_t taken =
            csv_parse(&parser_, piece.data(), piece.size(), onField, onRecordEnd, &reading);
        if (reading.thrown) {
            std::rethrow_exception(reading.thrown);
        }
        if (taken != piece.size()) {
            if (csv_error(&parser_) == CSV_ENOMEM) {
                return failedAt(reading, fmt::format("out of memory for a field of {} bytes",
                                                     parser_.entry_pos));
            }
            return failedAt(reading, "misplaced quote (expected a field wholly in quotes, with a "
                                     "quote inside it written twice, or a field without quotes)");
        }
        if (parser_.entry_pos > longestText) {
            return failedAt(reading, "a field longer than 1 MiB (expected at most 1 MiB in a "
                                     "field: is it a design file?)");
        }
        return {};
    }

    bool finish(Reading& reading) {
        const bool finished = csv_fini(&parser_, onField, onRecordEnd, &reading) == 0;
        if (reading.thrown) {
            std::rethrow_exception(reading.thrown);
        }
        return finished;
    }

private:
    csv_parser parser_{};
};

// The input a block at a time, cut into pieces that end at a line end (LF, CR LF or a lone CR)
// or at the end of the block.
class Pieces {
public:
    explicit Pieces(std::FILE* in) : in_(in) { refill(); }

    // The text of the first block, for the delimiter.
    std::string_view ahead() const { return text_; }
    void skip(std::size_t size) { text_.remove_prefix(size); }
    // Reads the next block once the last piece of this one has been fed.
    bool atEnd() {
        if (text_.empty()) {
            refill();
        }
        return text_.empty();
    }

    std::string_view next() {
        std::size_t size = text_.find_first_of("\r\n");
        if (size == std::string_view::npos) {
            size = text_.size();
        } else {
            size +=
                text_[size] == '\r' && size + 1 < text_.size() && text_[size + 1] == '\n' ? 2 : 1;
        }
        const std::string_view piece = text_.substr(0, size);
        text_.remove_prefix(size);
        return piece;
    }

    // Whether anything but blanks is left, read on as far as that takes.
    bool onlyBlanksLeft(char delimiter) {
        while (!atEnd()) {
            if (!blank(text_, delimiter)) {
                return false;
            }
            text_ = {};
        }
        return true;
    }

    int readError() const { return readError_; }

private:
    void refill() {
        text_ = std::string_view(block_.data(), std::fread(block_.data(), 1, block_.size(), in_));
        if (text_.size() < block_.size() && std::ferror(in_) != 0) {
            readError_ = errno;
        }
    }

    std::FILE* in_;
    std::array<char, blockSize> block_{};
    std::string_view text_;
    int readError_ = 0; // errno of a failed read
};

} // namespace

Outcome<CsvEnd, CsvFailure> readCsvRecords(std::FILE* in,
                                           const std::function<bool(const CsvRecord&)>& onRecord) {
    Reading reading(onRecord);
    Pieces pieces(in);
    if (pieces.ahead().substr(0, 3) == "\xEF\xBB\xBF") {
        pieces.skip(3);
    }
    const std::string_view first = pieces.ahead();
    reading.delimiter = delimiterOf(first.substr(0, first.find_first_of("\r\n")));
    Parser parser(reading.delimiter);
    std::size_t lineLength = 0;
    bool afterCr = false; // the LF of a CR LF cut between two blocks ends no line of its own
    while (!reading.stopped && !pieces.atEnd()) {
        const std::string_view piece = pieces.next();
        const bool restOfCrLf = afterCr && piece.front() == '\n';
        lineLength += piece.size();
        if (lineLength > longestText) {
            return failedAt(reading, "a line longer than 1 MiB (expected lines of text: is it a "
                                     "design file?)");
        }
        if (auto fed = parser.feed(reading, piece); !fed) {
            return failure(fed.error());
        }
        const char last = piece.back();
        if ((last == '\n' || last == '\r') && !restOfCrLf) {
            ++reading.line;
        }
        if (last == '\n' || last == '\r') {
            lineLength = 0;
        }
        afterCr = last == '\r';
    }
    if (pieces.readError() != 0) {
        return failure(CsvFailure{reading.line, 0,
                                  std::string("the file could not be read: ") +
                                      std::strerror(pieces.readError())});
    }
    if (reading.stopped) {
        return pieces.onlyBlanksLeft(reading.delimiter) ? CsvEnd::AtTheEnd : CsvEnd::RestUnread;
    }
    const long openedOn = reading.recordLine;
    const std::size_t openField = reading.fieldCount + 1;
    if (!parser.finish(reading)) {
        return failure(CsvFailure{openedOn, static_cast<int>(openField),
                                  "unterminated quoted field: the file ends inside it (expected "
                                  "a closing quote)"});
    }
    return CsvEnd::AtTheEnd;
}

} // namespace kalm::antenna
