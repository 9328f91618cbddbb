/*
 * Converts text from a named encoding to UTF-8 with the Windows code page functions. converterFrom
 * turns the name into a code page number and hands out a converter for it, or an error for a name
 * it cannot resolve. The converter gathers blocks and does the real work on the last one, so a bad
 * byte is reported only then.
 */
#include "antenna/text_encoding.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

namespace kalm::antenna {

namespace {

struct NamedCodePage {
    std::string_view name;
    unsigned codePage;
};

// Windows has no iconv: the names iconv gives the code pages Windows converts.
constexpr std::array<NamedCodePage, 12> namedCodePages{{
    {"utf-8", CP_UTF8},
    {"koi8-r", 20866},
    {"koi8-u", 21866},
    {"iso-8859-1", 28591},
    {"iso-8859-2", 28592},
    {"iso-8859-5", 28595},
    {"latin1", 28591},
    {"us-ascii", 20127},
    {"ascii", 20127},
    {"utf-16le", 1200},
    {"utf-16be", 1201},
    {"macintosh", 10000},
}};

// The table is in lower case, so the name is lowered first. A name outside it must be "windows-"
// or "cp" and then digits alone: "CP1251" -> "cp1251" -> 1251, while "cp1251x" fails because the
// reading stops before the end. IsValidCodePage has the last word.
std::optional<unsigned> codePageNamed(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const NamedCodePage& entry : namedCodePages) {
        if (entry.name == name) {
            return entry.codePage;
        }
    }
    for (const std::string_view prefix : {"windows-", "cp"}) {
        if (name.rfind(prefix, 0) == 0) {
            unsigned number = 0;
            const char* end = name.data() + name.size();
            const auto read = std::from_chars(name.data() + prefix.size(), end, number);
            if (read.ec == std::errc() && read.ptr == end && IsValidCodePage(number)) {
                return number;
            }
        }
    }
    return std::nullopt;
}

// `bytes` in UTF-8 appended to `out`; false if a byte is not of the code page.
bool appendConverted(unsigned codePage, std::string_view bytes, std::string& out) {
    if (bytes.empty()) {
        return true;
    }
    const int size = static_cast<int>(bytes.size());
    const int wide =
        MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    if (wide <= 0) {
        return false;
    }
    std::wstring utf16(static_cast<std::size_t>(wide), L'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), size, utf16.data(), wide);
    const int narrow =
        WideCharToMultiByte(CP_UTF8, 0, utf16.data(), wide, nullptr, 0, nullptr, nullptr);
    if (narrow <= 0) {
        return false;
    }
    // `out` grows only after both sizes are known to be good, so a failed call leaves it as it
    // was.
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(narrow));
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), wide, out.data() + at, narrow, nullptr, nullptr);
    return true;
}

// MultiByteToWideChar converts whole texts only, so the blocks are gathered until the last.
// It does not say where a bad byte is: the longest prefix that converts tells.
class CodePageConverter final : public EncodingConverter {
public:
    explicit CodePageConverter(unsigned codePage) : codePage_(codePage) {}

    Outcome<void, char> convert(std::string_view bytes, bool last, std::string& out) override {
        pending_.append(bytes);
        if (!last) {
            return {};
        }
        if (appendConverted(codePage_, pending_, out)) {
            pending_.clear();
            return {};
        }
        // The prefix of `good` bytes converts, starting with the empty one, and the prefix of
        // `bad` bytes does not. Each step keeps that rule and halves the distance, so the loop
        // ends with bad == good + 1 and pending_[good] lies within the text.
        std::size_t good = 0;
        std::size_t bad = pending_.size();
        while (bad - good > 1) {
            const std::size_t middle = good + (bad - good) / 2;
            std::string ignored;
            if (appendConverted(codePage_, std::string_view(pending_).substr(0, middle), ignored)) {
                good = middle;
            } else {
                bad = middle;
            }
        }
        // The caller gets the text before that byte even though the call fails.
        appendConverted(codePage_, std::string_view(pending_).substr(0, good), out);
        const char byte = pending_[good];
        // Emptied on failure too, so that the next text does not start with this one's bytes.
        pending_.clear();
        return failure(byte);
    }

private:
    unsigned codePage_;
    std::string pending_;
};

} // namespace

Outcome<std::unique_ptr<EncodingConverter>> converterFrom(const std::string& encoding) {
    const auto codePage = codePageNamed(encoding);
    if (!codePage) {
        return failure(unknownEncoding(encoding));
    }
    return std::unique_ptr<EncodingConverter>(std::make_unique<CodePageConverter>(*codePage));
}

} // namespace kalm::antenna
