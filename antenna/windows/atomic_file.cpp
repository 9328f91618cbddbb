// The output file written whole or not at all, on Windows: a temporary file beside the target,
// flushed to disk, then moved over the target in one step (MoveFileEx replaces an existing
// file, which rename does not do there). Descriptor names and symbolic links are POSIX's; the
// ending signals are not caught here (Ctrl+C ends the process through the console).

#include "antenna/atomic_file.h"
#include "antenna/translation.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <io.h>
#include <optional>
#include <windows.h>

namespace kalm::antenna {

namespace {

// The system's text ends in a line break, which is taken off so that the message stays on one
// line. IGNORE_INSERTS leaves a % sequence in the text alone, as no arguments are given for it. If
// no text is found, the zeroed buffer adds nothing after the colon.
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

// For calls of the C runtime, which report through errno; Win32 calls go through windowsError()
// instead.
Failure<std::string> cError(const char* what) {
    return failure(std::string(what) + ": " + std::strerror(errno));
}

} // namespace

Outcome<std::unique_ptr<AtomicOutputFile>> AtomicOutputFile::create(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        // For out/rows.csv, process 4120 tries out/.rows.csv.4120-0.tmp first. Staying in the
        // target's folder keeps both names on one volume, which the final move needs: without
        // MOVEFILE_COPY_ALLOWED it cannot cross volumes.
        const std::string temporaryPath = folder + "." + base + "." +
                                          std::to_string(GetCurrentProcessId()) + "-" +
                                          std::to_string(attempt) + ".tmp";
        // CREATE_NEW fails on a name that exists, so no file is overwritten and a leftover costs
        // one attempt. The share mode 0 keeps others from opening the file while it is written.
        const HANDLE file = CreateFileA(temporaryPath.c_str(), GENERIC_WRITE, 0, nullptr,
                                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS) {
                continue;
            }
            return windowsError(tr("cannot create a temporary file beside it"));
        }
        // Ownership moves up in steps: the descriptor takes over the handle, then the stream takes
        // over the descriptor. On failure only the present owner is closed, as closing both would
        // close the handle twice.
        const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_BINARY);
        std::FILE* stream = descriptor < 0 ? nullptr : _fdopen(descriptor, "wb");
        if (stream == nullptr) {
            // The message is built before the clean-up, whose calls may change errno.
            auto problem = cError(tr("cannot open the temporary file"));
            if (descriptor < 0) {
                CloseHandle(file);
            } else {
                _close(descriptor);
            }
            DeleteFileA(temporaryPath.c_str());
            return problem;
        }
        auto output = std::unique_ptr<AtomicOutputFile>(
            new AtomicOutputFile(Target::Replaced, path, FilePointer(stream, std::fclose)));
        output->temporaryPath_ = temporaryPath;
        return output;
    }
    return failure(
        std::string(tr("cannot create a temporary file beside it: every name is taken")));
}

AtomicOutputFile::AtomicOutputFile(Target target, std::string path, FilePointer stream)
    : target_(target), path_(std::move(path)), stream_(std::move(stream)) {}

AtomicOutputFile::~AtomicOutputFile() {
    discard();
}

// stream_ also marks that there is a temporary file to remove: after replace() has released it,
// the destructor does nothing. The stream is closed before the deletion because Windows does not
// delete a file that is open without delete sharing.
void AtomicOutputFile::discard() {
    if (stream_) {
        stream_.reset();
        DeleteFileA(temporaryPath_.c_str());
    }
}

void AtomicOutputFile::startWriteBack() {} // the commit's _commit does it all

Outcome<void> AtomicOutputFile::commit() {
    return replace();
}

Outcome<void> AtomicOutputFile::replace() {
    // From here this function owns the stream, and each failure below removes the temporary file
    // itself. stream_ is null afterwards, so commit() can be called only once for an object.
    std::FILE* stream = stream_.release();
    // fflush hands the C library's buffer to the system, and _commit sends it on to the disk. Both
    // come before the move, so that the target's name does not get a file whose data is still
    // unwritten.
    if (std::fflush(stream) != 0 || _commit(_fileno(stream)) != 0) {
        auto problem = cError(tr("cannot write the file"));
        std::fclose(stream);
        DeleteFileA(temporaryPath_.c_str());
        return problem;
    }
    // Closing can still report a failed write, and it has to come before the move, as the handle
    // shares nothing. The stream is gone even when fclose fails, so it is not closed again.
    if (std::fclose(stream) != 0) {
        auto problem = cError(tr("cannot write the file"));
        DeleteFileA(temporaryPath_.c_str());
        return problem;
    }
    // The target is touched here for the first time, so any earlier failure leaves its old
    // contents in place. WRITE_THROUGH makes the call return only when the move has reached the
    // disk.
    if (!MoveFileExA(temporaryPath_.c_str(), path_.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        auto problem = windowsError(tr("cannot replace the file"));
        DeleteFileA(temporaryPath_.c_str());
        return problem;
    }
    return {};
}

// GetTempPath follows TMP and TEMP; the file goes when its last handle closes.
Outcome<FilePointer> openScratchFile() {
    char folder[MAX_PATH + 1] = {};
    char name[MAX_PATH + 1] = {};
    // With 0 as its number GetTempFileNameA picks a free name and creates an empty file under it.
    // That is why the open below uses CREATE_ALWAYS, and why the file must be deleted by hand if
    // that open fails.
    if (GetTempPathA(sizeof folder, folder) == 0 || GetTempFileNameA(folder, "klm", 0, name) == 0) {
        return windowsError(tr("cannot make a scratch file"));
    }
    const HANDLE file = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // Taken before DeleteFileA, which could replace the error that GetLastError gives.
        auto problem = windowsError(tr("cannot make a scratch file"));
        DeleteFileA(name);
        return problem;
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_BINARY);
    std::FILE* stream = descriptor < 0 ? nullptr : _fdopen(descriptor, "w+b");
    if (stream == nullptr) {
        auto problem = cError(tr("cannot open the scratch file"));
        // Closing is enough here: DELETE_ON_CLOSE removes the file with its last handle.
        if (descriptor < 0) {
            CloseHandle(file);
        } else {
            _close(descriptor);
        }
        return problem;
    }
    return FilePointer(stream, std::fclose);
}

namespace {

// The volume and index of a file, which say whether two handles open the same file.
struct FileIdentity {
    DWORD volume = 0;
    DWORD high = 0;
    DWORD low = 0;
    bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> identityOf(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &information)) {
        return std::nullopt;
    }
    return FileIdentity{information.dwVolumeSerialNumber, information.nFileIndexHigh,
                        information.nFileIndexLow};
}

std::optional<FileIdentity> identityOf(const std::string& path) {
    // Access 0 asks for the file's attributes alone, and full sharing keeps this open from
    // hindering others. BACKUP_SEMANTICS lets CreateFileA open a folder too. A path that cannot be
    // opened has no identity.
    const HANDLE handle =
        CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    const auto identity = identityOf(handle);
    if (handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
    }
    return identity;
}

} // namespace

// Compares files and not names, so a hard link or another spelling of the path is recognised. A
// target that does not exist yet gives false.
bool writesInto(const std::string& path, std::FILE* open) {
    const auto target = identityOf(path);
    const auto read = identityOf(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(open))));
    return target && read && *target == *read;
}

bool sameOutput(const std::string& path, const std::string& other) {
    const auto a = identityOf(path);
    const auto b = identityOf(other);
    // If only one path has an identity, the answer is no; names are compared only when neither has
    // one.
    if (a || b) {
        return a && b && *a == *b;
    }
    std::error_code error;
    // Resolves the part of the path that exists and tidies the rest as text, so new/../a.csv and
    // a.csv come out equal.
    const auto canonicalA =
        std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
    const auto canonicalB =
        std::filesystem::weakly_canonical(std::filesystem::absolute(other, error), error);
    return !error && canonicalA == canonicalB;
}

namespace {

bool stdinClosed = false;

} // namespace

void holdClosedStandardStreams() {
    // -1 stands for an invalid handle, -2 for a descriptor tied to no stream. The answer is kept
    // for standardInputClosed(), so this should run before other files are opened, as one of them
    // could be given descriptor 0.
    stdinClosed = _get_osfhandle(0) == -1 || _get_osfhandle(0) == -2;
}

bool standardInputClosed() {
    return stdinClosed;
}

} // namespace kalm::antenna
