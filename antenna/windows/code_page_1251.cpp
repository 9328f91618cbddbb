/*
 * Turns bytes of code page 1251 into UTF-8 by way of UTF-16, as the Windows calls convert only to
 * or from UTF-16. Each step calls twice, first for the size, then to fill a buffer of that size.
 */
#include "antenna/code_page_1251.h"

#include <windows.h>

namespace kalm::antenna {

std::optional<std::string> utf8FromCp1251(std::string_view bytes) {
    // Windows fails on a length of 0, so empty input is answered here and does not become nullopt.
    if (bytes.empty()) {
        return std::string();
    }
    const int size = static_cast<int>(bytes.size());
    const int wide = MultiByteToWideChar(1251, 0, bytes.data(), size, nullptr, 0);
    if (wide <= 0) {
        return std::nullopt;
    }
    std::wstring utf16(static_cast<std::size_t>(wide), L'\0');
    MultiByteToWideChar(1251, 0, bytes.data(), size, utf16.data(), wide);
    const int narrow =
        WideCharToMultiByte(CP_UTF8, 0, utf16.data(), wide, nullptr, 0, nullptr, nullptr);
    if (narrow <= 0) {
        return std::nullopt;
    }
    std::string text(static_cast<std::size_t>(narrow), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), wide, text.data(), narrow, nullptr, nullptr);
    return text;
}

} // namespace kalm::antenna
