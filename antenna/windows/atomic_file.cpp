// The output file written whole or not at all, on Windows: a temporary file beside the target,
// flushed to disk, then moved over the target in one step (MoveFileEx replaces an existing
// file, which rename does not do there).

#include "antenna/atomic_file.h"
#include "antenna/translation.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace kalm::antenna {

namespace {

Failure<std::string> windowsError(const char* what) {
    char text[256] = {};
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   GetLastError(), 0, text, sizeof text, nullptr);
    std::string message = std::string(what) + ": " + text;
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
        message.pop_back();
    }
    return failure(std::move(message));
}

Failure<std::string> cError(const char* what) {
    return failure(std::string(what) + ": " + std::strerror(errno));
}

} // namespace

Outcome<std::unique_ptr<AtomicOutputFile>> AtomicOutputFile::create(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const std::string temporaryPath = folder + "." + base + "." +
                                          std::to_string(GetCurrentProcessId()) + "-" +
                                          std::to_string(attempt) + ".tmp";
        const HANDLE file = CreateFileA(temporaryPath.c_str(), GENERIC_WRITE, 0, nullptr,
                                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS) {
                continue;
            }
            return windowsError(tr("cannot create a temporary file beside it"));
        }
        const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_BINARY);
        std::FILE* stream = descriptor < 0 ? nullptr : _fdopen(descriptor, "wb");
        if (stream == nullptr) {
            auto problem = cError(tr("cannot open the temporary file"));
            if (descriptor < 0) {
                CloseHandle(file);
            } else {
                _close(descriptor);
            }
            DeleteFileA(temporaryPath.c_str());
            return problem;
        }
        return std::unique_ptr<AtomicOutputFile>(new AtomicOutputFile(path, temporaryPath, stream));
    }
    return failure(
        std::string(tr("cannot create a temporary file beside it: every name is taken")));
}

AtomicOutputFile::AtomicOutputFile(std::string path, std::string temporaryPath, std::FILE* stream)
    : path_(std::move(path)), temporaryPath_(std::move(temporaryPath)), stream_(stream) {}

AtomicOutputFile::~AtomicOutputFile() {
    discard();
}

void AtomicOutputFile::discard() {
    if (stream_ != nullptr) {
        std::fclose(stream_);
        stream_ = nullptr;
        DeleteFileA(temporaryPath_.c_str());
    }
}

void AtomicOutputFile::startWriteBack() {} // the commit's _commit does it all

Outcome<void> AtomicOutputFile::commit() {
    if (std::fflush(stream_) != 0 || _commit(_fileno(stream_)) != 0) {
        auto problem = cError(tr("cannot write the file"));
        discard();
        return problem;
    }
    const int closed = std::fclose(stream_);
    stream_ = nullptr;
    if (closed != 0) {
        auto problem = cError(tr("cannot write the file"));
        DeleteFileA(temporaryPath_.c_str());
        return problem;
    }
    if (!MoveFileExA(temporaryPath_.c_str(), path_.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        auto problem = windowsError(tr("cannot replace the file"));
        DeleteFileA(temporaryPath_.c_str());
        return problem;
    }
    return {};
}

} // namespace kalm::antenna
