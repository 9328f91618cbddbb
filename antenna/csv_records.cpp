#include "antenna/csv_records.h"
#include "antenna/translation.h"

#include "antenna/text_encoding.h"

#include <csv.h>
#include <fmt/format.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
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
                return failedAt(
                    reading, fmt::format(fmt::runtime(tr("out of memory for a field of {} bytes")),
                                         parser_.entry_pos));
            }
            return failedAt(reading,
                            tr("misplaced quote (expected a field wholly in quotes, with a "
                               "quote inside it written twice, or a field without quotes)"));
        }
        if (parser_.entry_pos > longestText) {
            return failedAt(reading, tr("a field longer than 1 MiB (expected at most 1 MiB in a "
                                        "field: is it a design file?)"));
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
// The stream's text in UTF-8, block by block: checked, or converted from another encoding. A
// byte that is not of the encoding stops it at its line and column (in characters, from 1).
class Utf8Blocks {
public:
    Utf8Blocks(std::FILE* in, std::unique_ptr<EncodingConverter> converter, std::string encoding)
        : in_(in), converter_(std::move(converter)), encoding_(std::move(encoding)) {}

    // The next block; empty at the end of the stream. The text before a bad byte comes first,
    // so that the problems before it are told in their order.
    Outcome<std::string_view, CsvFailure> next() {
        if (bad_) {
            return failure(*bad_);
        }
        text_.clear();
        while (text_.empty() && !ended_ && !bad_) {
            const std::size_t size = std::fread(raw_.data(), 1, raw_.size(), in_);
            ended_ = size < raw_.size();
            if (ended_ && std::ferror(in_) != 0) {
                readError_ = errno;
            }
            take(std::string_view(raw_.data(), size));
        }
        advance(text_);
        if (bad_ && text_.empty()) {
            return failure(*bad_);
        }
        return std::string_view(text_);
    }

    int readError() const { return readError_; }

private:
    void take(std::string_view bytes) {
        if (converter_) {
            const auto converted = converter_->convert(bytes, ended_, text_);
            dropByteOrderMark();
            if (!converted) {
                badAfter(text_, converted.error(), encoding_);
            }
            return;
        }
        text_ = carried_;
        text_.append(bytes);
        const Utf8Prefix valid = utf8Prefix(text_);
        carried_ = text_.substr(valid.length);
        text_.resize(valid.length);
        dropByteOrderMark();
        if (!carried_.empty() && (!valid.cutOff || ended_)) {
            badAfter(text_, carried_.front(), "UTF-8");
        }
    }

    void dropByteOrderMark() {
        if (first_ && (text_.size() >= utf8ByteOrderMark.size() || ended_ || bad_)) {
            first_ = false;
            if (text_.starts_with(utf8ByteOrderMark)) {
                text_.erase(0, utf8ByteOrderMark.size());
            }
        }
    }

    // The bad byte follows `text`, which is yet to be handed on.
    void badAfter(std::string_view text, char byte, std::string_view encoding) {
        const long line = line_;
        const int column = column_;
        advance(text);
        bad_ = notOfTheEncoding(byte, encoding);
        line_ = line;
        column_ = column;
    }

    CsvFailure notOfTheEncoding(char byte, std::string_view encoding) const {
        const std::string hint =
            converter_ ? tr("expected a file in the encoding --encoding names")
                       : tr("expected UTF-8 text; for a file in another encoding give --encoding "
                            "NAME, for example --encoding cp1251");
        return {line_, column_,
                fmt::format(fmt::runtime(tr("byte 0x{:02X} is not {} ({})")),
                            static_cast<unsigned char>(byte), encoding, hint)};
    }

    // Moves the place of the next character over `text`, which follows the text before it.
    // LF, CR LF and a lone CR each end one line.
    void advance(std::string_view text) {
        for (const char c : text) {
            if (c == '\n' || c == '\r') {
                line_ += c == '\n' && afterCr_ ? 0 : 1;
                column_ = 1;
            } else if ((static_cast<unsigned char>(c) & 0xC0U) != 0x80U) {
                ++column_;
            }
            afterCr_ = c == '\r';
        }
    }

    std::FILE* in_;
    std::unique_ptr<EncodingConverter> converter_;
    std::string encoding_;
    std::array<char, blockSize> raw_{};
    std::string text_;
    std::string carried_; // a character cut off at the end of the block before
    long line_ = 1;
    int column_ = 1;
    bool first_ = true;
    bool afterCr_ = false;
    bool ended_ = false;
    int readError_ = 0; // errno of a failed read
    std::optional<CsvFailure> bad_;
};

bool namesUtf8(std::string_view encoding) {
    std::string lower;
    for (const char c : encoding) {
        if (c != '-' && c != '_') {
            lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
    }
    return lower.empty() || lower == "utf8";
}

// The text a block at a time, cut into pieces that end at a line end (LF, CR LF or a lone CR)
// or at the end of the block.
class Pieces {
public:
    explicit Pieces(Utf8Blocks& blocks) : blocks_(blocks) { refill(); }

    // The text of the first block, for the delimiter.
    std::string_view ahead() const { return text_; }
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
        return !bad_;
    }

    // A byte not of the encoding, which ended the text.
    const std::optional<CsvFailure>& bad() const { return bad_; }

private:
    void refill() {
        text_ = {};
        if (bad_) {
            return;
        }
        auto block = blocks_.next();
        if (block) {
            text_ = *block;
        } else {
            bad_ = block.error();
        }
    }

    Utf8Blocks& blocks_;
    std::string_view text_;
    std::optional<CsvFailure> bad_;
};

} // namespace

Outcome<CsvEnd, CsvFailure> readCsvRecords(std::FILE* in, const std::string& encoding,
                                           const std::function<bool(const CsvRecord&)>& onRecord) {
    Reading reading(onRecord);
    std::unique_ptr<EncodingConverter> converter;
    if (!namesUtf8(encoding)) {
        auto opened = converterFrom(encoding);
        if (!opened) {
            return failure(CsvFailure{0, 0, opened.error()});
        }
        converter = std::move(*opened);
    }
    Utf8Blocks blocks(in, std::move(converter), encoding);
    Pieces pieces(blocks);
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
            return failedAt(reading, tr("a line longer than 1 MiB (expected lines of text: is it a "
                                        "design file?)"));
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
    if (blocks.readError() != 0) {
        return failure(CsvFailure{reading.line, 0,
                                  std::string(tr("the file could not be read: ")) +
                                      std::strerror(blocks.readError())});
    }
    if (reading.stopped) {
        return pieces.onlyBlanksLeft(reading.delimiter) ? CsvEnd::AtTheEnd : CsvEnd::RestUnread;
    }
    if (pieces.bad()) {
        return failure(*pieces.bad());
    }
    const long openedOn = reading.recordLine;
    const std::size_t openField = reading.fieldCount + 1;
    if (!parser.finish(reading)) {
        return failure(CsvFailure{openedOn, static_cast<int>(openField),
                                  tr("unterminated quoted field: the file ends inside it "
                                     "(expected a closing quote)")});
    }
    return CsvEnd::AtTheEnd;
}

} // namespace kalm::antenna
