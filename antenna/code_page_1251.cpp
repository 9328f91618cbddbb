/*
 * Converts code page 1251 to UTF-8 with iconv, through a fixed buffer emptied after each call; any
 * error but a full buffer gives nothing.
 */
#include "antenna/code_page_1251.h"

#include <iconv.h>

#include <array>
#include <cerrno>

namespace kalm::antenna {

std::optional<std::string> utf8FromCp1251(std::string_view bytes) {
    iconv_t handle = iconv_open("UTF-8", "CP1251");
    // (iconv_t)-1 is how iconv_open reports failure.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    if (handle == reinterpret_cast<iconv_t>(-1)) {
        return std::nullopt;
    }
    std::string text;
    // Cyrillic letters take two bytes each in UTF-8.
    text.reserve(bytes.size() * 2);
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    std::array<char, 4096> buffer{};
    bool good = true;
    while (inLeft > 0 && good) {
        char* out = buffer.data();
        std::size_t outLeft = buffer.size();
        // iconv advances in and inLeft itself, so after E2BIG the next pass resumes where this one
        // stopped.
        if (iconv(handle, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1) &&
            errno != E2BIG) {
            good = false;
        }
        text.append(buffer.data(), buffer.size() - outLeft);
    }
    iconv_close(handle);
    if (!good) {
        return std::nullopt;
    }
    return text;
}

} // namespace kalm::antenna
