#include "antenna/atomic_file.h"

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

std::string systemError(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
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

std::unique_ptr<AtomicOutputFile> AtomicOutputFile::create(const std::string& path,
                                                           std::string& error) {
    struct stat target {};
    if (::stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode)) {
        std::FILE* device = std::fopen(path.c_str(), "wb");
        if (device == nullptr) {
            error = systemError("cannot open it for writing");
            return nullptr;
        }
        std::FILE* scratch = std::tmpfile();
        if (scratch == nullptr) {
            error = systemError("cannot make a scratch file");
            std::fclose(device);
            return nullptr;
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
            return createBeside(resolved.string(), error);
        }
    }
    return createBeside(path, error);
}

std::unique_ptr<AtomicOutputFile> AtomicOutputFile::createBeside(const std::string& path,
                                                                 std::string& error) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string pattern = folder + "." + base + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int descriptor = ::mkstemp(name.data());
    if (descriptor < 0) {
        error = systemError("cannot create a temporary file beside it");
        return nullptr;
    }
    std::string temporaryPath(name.data());
    if (::fchmod(descriptor, outputMode(path)) != 0) {
        error = systemError("cannot set the mode of the temporary file");
        ::close(descriptor);
        ::unlink(temporaryPath.c_str());
        return nullptr;
    }
    std::FILE* stream = ::fdopen(descriptor, "wb");
    if (stream == nullptr) {
        error = systemError("cannot open the temporary file");
        ::close(descriptor);
        ::unlink(temporaryPath.c_str());
        return nullptr;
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

bool AtomicOutputFile::commit(std::string& error) {
    if (temporaryPath_.empty()) {
        const bool copied = copyToDevice(error);
        discard();
        return copied;
    }
    if (std::fflush(stream_) != 0 || ::fsync(::fileno(stream_)) != 0) {
        error = systemError("cannot write the file");
        discard();
        return false;
    }
    const int closed = std::fclose(stream_);
    stream_ = nullptr;
    if (closed != 0) {
        error = systemError("cannot write the file");
        ::unlink(temporaryPath_.c_str());
        return false;
    }
    if (std::rename(temporaryPath_.c_str(), path_.c_str()) != 0) {
        error = systemError("cannot replace the file");
        ::unlink(temporaryPath_.c_str());
        return false;
    }
    return true;
}

bool AtomicOutputFile::copyToDevice(std::string& error) {
    std::rewind(stream_);
    std::array<char, std::size_t{64} * 1024> buffer{};
    std::size_t size = 0;
    while ((size = std::fread(buffer.data(), 1, buffer.size(), stream_)) > 0) {
        if (std::fwrite(buffer.data(), 1, size, device_) != size) {
            error = systemError("cannot write the file");
            return false;
        }
    }
    const bool closed = std::ferror(stream_) == 0 && std::fclose(device_) == 0;
    device_ = nullptr;
    if (!closed) {
        error = systemError("cannot write the file");
    }
    return closed;
}

} // namespace kalm::antenna
