/*
 * Takes text as it is when its bytes have the form of UTF-8, without a leading byte-order mark,
 * and otherwise hands it to the code page 1251 conversion, whose failure is passed on as nothing.
 */
#include "antenna/code_page_1251.h"

namespace kalm::antenna {

bool isUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const std::size_t length = lead < 0x80U            ? 1
                                   : (lead >> 5U) == 0x6U  ? 2
                                   : (lead >> 4U) == 0xEU  ? 3
                                   : (lead >> 3U) == 0x1EU ? 4
                                                           : 0;
        // C0 and C1 could only begin overlong forms. The length test refuses a cut-off last
        // character and keeps the inner loop within the bytes.
        if (length == 0 || (length == 2 && lead < 0xC2U) || i + length > bytes.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(bytes[i + k]) >> 6U) != 0x2U) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

std::optional<std::string> utf8Text(std::string_view bytes) {
    if (isUtf8(bytes)) {
        if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
            bytes.remove_prefix(3);
        }
        return std::string(bytes);
    }
    return utf8FromCp1251(bytes);
}

} // namespace kalm::antenna
