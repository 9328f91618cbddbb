/*
 * Converts text to UTF-8 block by block through iconv. converterFrom opens the handle and gives it
 * to an IconvConverter, which closes it when destroyed. Blocks must arrive in file order, since a
 * character cut at a block's end waits in pending_ for the next call.
 */
#include "antenna/text_encoding.h"

#include <iconv.h>

#include <array>
#include <cerrno>

namespace kalm::antenna {

namespace {

class IconvConverter final : public EncodingConverter {
public:
    explicit IconvConverter(iconv_t handle) : handle_(handle) {}
    // A copy would close the same handle twice.
    IconvConverter(const IconvConverter&) = delete;
    IconvConverter& operator=(const IconvConverter&) = delete;
    ~IconvConverter() override { iconv_close(handle_); }

    Outcome<void, char> convert(std::string_view bytes, bool last, std::string& out) override {
        // A character cut off by the last block comes first.
        pending_.append(bytes);
        char* in = pending_.data();
        std::size_t inLeft = pending_.size();
        std::array<char, 4096> buffer{};
        while (inLeft > 0) {
            char* to = buffer.data();
            std::size_t toLeft = buffer.size();
            const std::size_t result = iconv(handle_, &in, &inLeft, &to, &toLeft);
            // Read at once, because the append below may allocate and change errno.
            const int error = errno;
            out.append(buffer.data(), buffer.size() - toLeft);
            // E2BIG means the buffer is full: its text has been appended, so the loop goes on with
            // an empty one.
            if (result != static_cast<std::size_t>(-1) || error == E2BIG) {
                continue;
            }
            const auto at = static_cast<std::size_t>(in - pending_.data());
            // EINVAL marks an incomplete character at the end of the input. In the last block
            // nothing can complete it, so it becomes a failure.
            if (error == EINVAL && !last) {
                pending_.erase(0, at);
                return {};
            }
            return failure(pending_[at]);
        }
        pending_.clear();
        return {};
    }

private:
    iconv_t handle_;
    std::string pending_;
};

} // namespace

Outcome<std::unique_ptr<EncodingConverter>> converterFrom(const std::string& encoding) {
    iconv_t handle = iconv_open("UTF-8", encoding.c_str());
    // (iconv_t)-1 is how iconv_open reports failure.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    if (handle == reinterpret_cast<iconv_t>(-1)) {
        return failure(unknownEncoding(encoding));
    }
    return std::unique_ptr<EncodingConverter>(std::make_unique<IconvConverter>(handle));
}

} // namespace kalm::antenna
