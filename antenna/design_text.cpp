/*
 * Turns the bytes of a design file into numbered lines, fields with columns, and numbers.
 * readAllBytes fills one string, splitLines cuts it into views, splitFields cuts a line into
 * trimmed pieces, and plainNumber reads a number from such a piece. The lines and fields are views
 * that own nothing, so the string they were cut from must stay alive and unchanged while they are
 * in use.
 */
#include "antenna/design_text.h"

#include <array>
#include <charconv>
#include <cmath>

namespace kalm::antenna {

Outcome<std::string, InputProblem> readAllBytes(std::FILE* in, const std::string& fileName) {
    std::string bytes;
    std::array<char, 65536> buffer{};
    std::size_t got = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), in)) > 0) {
        bytes.append(buffer.data(), got);
    }
    // fread returns 0 at the end of the file and on an error alike, so the stream's error flag has
    // to tell them apart. Bytes read before an error are dropped.
    if (std::ferror(in)) {
        return failure(InputProblem{fileName, 0, 0, "the file could not be read", false});
    }
    return bytes;
}

Outcome<std::vector<TextLine>, InputProblem> splitLines(std::string_view text,
                                                        const std::string& fileName) {
    std::vector<TextLine> lines;
    long number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        ++number;
        std::string_view line = text.substr(start, end - start);
        // Measured before the CR is removed, so a CR counts towards the limit.
        if (line.size() > maxLineBytes) {
            return failure(InputProblem{fileName, number, 0,
                                        "the line is longer than 1 MiB (expected one card or row "
                                        "of a design file)",
                                        false});
        }
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.push_back({number, line});
        // Steps over the LF. "a\n" gives one line, not a second empty one, while "a\n\nb" gives
        // three and keeps the numbering true.
        start = end + 1;
    }
    return lines;
}

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::vector<TextField> splitFields(std::string_view line, std::string_view separators,
                                   int firstColumn) {
    std::vector<TextField> fields;
    std::size_t start = 0;
    while (start <= line.size()) {
        std::size_t end = line.find_first_of(separators, start);
        if (end == std::string_view::npos) {
            end = line.size();
        }
        const std::string_view raw = line.substr(start, end - start);
        const std::string_view field = trimmed(raw);
        if (!field.empty()) {
            // Only blanks were trimmed in front, so the first match is the field's start. In " 12,
            // 7" split at commas, "7" has start 4 plus 1, which is column 6.
            const auto offset = static_cast<int>(start + raw.find(field.front()));
            fields.push_back({field, firstColumn + offset});
        }
        start = end + 1;
    }
    return fields;
}

std::optional<long double> plainNumber(std::string_view text) {
    // from_chars takes no leading plus, so it is removed here; without the second check "+-5"
    // would pass as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            return std::nullopt;
        }
    }
    long double value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

bool sameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

} // namespace kalm::antenna
