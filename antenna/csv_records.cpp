#include "antenna/csv_records.h"

#include "antenna/text_encoding.h"

#include <csv.h>
#include <fmt/format.h>

#include <array>
#include <cerrno>
#include <cstring>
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
        "misplaced quote (expected a field wholly in quotes, with a quote inside it written "
        "twice, or a field without quotes)"});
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
            take(std::string_view(raw_.data(), size));
        }
        advance(text_);
        if (bad_ && text_.empty()) {
            return failure(*bad_);
        }
        return std::string_view(text_);
    }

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
            converter_ ? "expected a file in the encoding --encoding names"
                       : "expected UTF-8 text; for a file in another encoding give --encoding "
                         "NAME, for example --encoding cp1251";
        return {line_, column_,
                fmt::format("byte 0x{:02X} is not {} ({})", static_cast<unsigned char>(byte),
                            encoding, hint)};
    }

    // Moves the place of the next character over `text`, which follows the text before it.
    void advance(std::string_view text) {
        for (const char c : text) {
            if (c == '\n') {
                ++line_;
                column_ = 1;
            } else if ((static_cast<unsigned char>(c) & 0xC0U) != 0x80U) {
                ++column_;
            }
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
    bool ended_ = false;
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

} // namespace

Outcome<void, CsvFailure> readCsvRecords(std::FILE* in, const std::string& encoding,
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
    auto block = blocks.next();
    if (!block) {
        return failure(block.error());
    }
    std::string_view text = *block;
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
            block = blocks.next();
            if (!block) {
                return failure(block.error());
            }
            text = *block;
        }
    }
    if (std::ferror(in) != 0) {
        return failure(CsvFailure{
            reading.line, 0, std::string("the file could not be read: ") + std::strerror(errno)});
    }
    const long openedOn = reading.recordLine;
    const std::size_t openField = reading.fieldCount + 1;
    if (!reading.stopped && !parser.finish(reading)) {
        return failure(CsvFailure{openedOn, static_cast<int>(openField),
                                  "unterminated quoted field: the file ends inside it (expected "
                                  "a closing quote)"});
    }
    return {};
}

} // namespace kalm::antenna
