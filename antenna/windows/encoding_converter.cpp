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

// MultiByteToWideChar converts whole texts only, so the blocks are gathered until the last.
class CodePageConverter final : public EncodingConverter {
public:
    explicit CodePageConverter(unsigned codePage) : codePage_(codePage) {}

    Outcome<void, std::size_t> convert(std::string_view bytes, bool last,
                                       std::string& out) override {
        pending_.append(bytes);
        if (!last || pending_.empty()) {
            return {};
        }
        const int size = static_cast<int>(pending_.size());
        const int wide =
            MultiByteToWideChar(codePage_, MB_ERR_INVALID_CHARS, pending_.data(), size, nullptr, 0);
        if (wide <= 0) {
            return failure(std::size_t{0});
        }
        std::wstring utf16(static_cast<std::size_t>(wide), L'\0');
        MultiByteToWideChar(codePage_, 0, pending_.data(), size, utf16.data(), wide);
        const int narrow =
            WideCharToMultiByte(CP_UTF8, 0, utf16.data(), wide, nullptr, 0, nullptr, nullptr);
        if (narrow <= 0) {
            return failure(std::size_t{0});
        }
        const std::size_t at = out.size();
        out.resize(at + static_cast<std::size_t>(narrow));
        WideCharToMultiByte(CP_UTF8, 0, utf16.data(), wide, out.data() + at, narrow, nullptr,
                            nullptr);
        pending_.clear();
        return {};
    }

private:
    unsigned codePage_;
    std::string pending_;
};

} // namespace

Outcome<std::unique_ptr<EncodingConverter>> converterFrom(const std::string& encoding) {
    const auto codePage = codePageNamed(encoding);
    if (!codePage) {
        return failure("the encoding \"" + encoding + "\" is unknown to Windows (expected cpNNN, " +
                       "windows-NNN or one of koi8-r, koi8-u, iso-8859-1, iso-8859-2, " +
                       "iso-8859-5, utf-16le, utf-16be)");
    }
    return std::unique_ptr<EncodingConverter>(std::make_unique<CodePageConverter>(*codePage));
}

} // namespace kalm::antenna
