#include "antenna/atomic_file.h"
#include "antenna/translation.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kalm::antenna {

namespace {

Failure<std::string> systemError(const char* what) {
    return failure(std::string(what) + ": " + std::strerror(errno));
}

// mkstemp makes the file 0600; the output gets the mode a newly created file would get, or
// the mode of the file it replaces.
mode_t outputMode(const std::string& path) {
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0) {
        return existing.st_mode & 07777U;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666U & ~mask;
}

} // namespace

Outcome<std::unique_ptr<AtomicOutputFile>> AtomicOutputFile::create(const std::string& path) {
    struct stat target {};
    if (::stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode)) {
        std::FILE* device = std::fopen(path.c_str(), "wb");
        if (device == nullptr) {
            return systemError(tr("cannot open it for writing"));
        }
        std::FILE* scratch = std::tmpfile();
        if (scratch == nullptr) {
            auto problem = systemError(tr("cannot make a scratch file"));
            std::fclose(device);
            return problem;
        }
        auto file = std::unique_ptr<AtomicOutputFile>(new AtomicOutputFile(path, "", scratch));
        file->device_ = device;
        return file;
    }
    std::error_code unresolved;
    const std::filesystem::path named(path);
    if (std::filesystem::is_symlink(named, unresolved)) {
        const auto resolved = std::filesystem::weakly_canonical(named, unresolved);
        if (!unresolved) {
            return createBeside(resolved.string());
        }
    }
    return createBeside(path);
}

Outcome<std::unique_ptr<AtomicOutputFile>> AtomicOutputFile::createBeside(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string pattern = folder + "." + base + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int descriptor = ::mkstemp(name.data());
    if (descriptor < 0) {
        return systemError(tr("cannot create a temporary file beside it"));
    }
    std::string temporaryPath(name.data());
    if (::fchmod(descriptor, outputMode(path)) != 0) {
        auto problem = systemError(tr("cannot set the mode of the temporary file"));
        ::close(descriptor);
        ::unlink(temporaryPath.c_str());
        return problem;
    }
    std::FILE* stream = ::fdopen(descriptor, "wb");
    if (stream == nullptr) {
        auto problem = systemError(tr("cannot open the temporary file"));
        ::close(descriptor);
        ::unlink(temporaryPath.c_str());
        return problem;
    }
    return std::unique_ptr<AtomicOutputFile>(
        new AtomicOutputFile(path, std::move(temporaryPath), stream));
}

AtomicOutputFile::AtomicOutputFile(std::string path, std::string temporaryPath, std::FILE* stream)
    : path_(std::move(path)), temporaryPath_(std::move(temporaryPath)), stream_(stream) {}

AtomicOutputFile::~AtomicOutputFile() {
    discard();
}

void AtomicOutputFile::discard() {
    if (device_ != nullptr) {
        std::fclose(device_);
        device_ = nullptr;
    }
    if (stream_ != nullptr) {
        std::fclose(stream_);
        stream_ = nullptr;
        if (!temporaryPath_.empty()) {
            ::unlink(temporaryPath_.c_str());
        }
    }
}

void AtomicOutputFile::startWriteBack() {
#if defined(__linux__)
    // A failure here is the commit's to report: its flush and sync fail the same way.
    if (!temporaryPath_.empty() && stream_ != nullptr && std::fflush(stream_) == 0) {
        ::sync_file_range(::fileno(stream_), 0, 0, SYNC_FILE_RANGE_WRITE);
    }
#endif
}

Outcome<void> AtomicOutputFile::commit() {
    if (temporaryPath_.empty()) {
        auto copied = copyToDevice();
        discard();
        return copied;
    }
    if (std::fflush(stream_) != 0 || ::fsync(::fileno(stream_)) != 0) {
        auto problem = systemError(tr("cannot write the file"));
        discard();
        return problem;
    }
    const int closed = std::fclose(stream_);
    stream_ = nullptr;
    if (closed != 0) {
        auto problem = systemError(tr("cannot write the file"));
        ::unlink(temporaryPath_.c_str());
        return problem;
    }
    if (std::rename(temporaryPath_.c_str(), path_.c_str()) != 0) {
        auto problem = systemError(tr("cannot replace the file"));
        ::unlink(temporaryPath_.c_str());
        return problem;
    }
    return {};
}

Outcome<void> AtomicOutputFile::copyToDevice() {
    std::rewind(stream_);
    std::array<char, std::size_t{64} * 1024> buffer{};
    std::size_t size = 0;
    while ((size = std::fread(buffer.data(), 1, buffer.size(), stream_)) > 0) {
        if (std::fwrite(buffer.data(), 1, size, device_) != size) {
            return systemError(tr("cannot write the file"));
        }
    }
    const bool closed = std::ferror(stream_) == 0 && std::fclose(device_) == 0;
    device_ = nullptr;
    if (!closed) {
        return systemError(tr("cannot write the file"));
    }
    return {};
}

} // namespace kalm::antenna
