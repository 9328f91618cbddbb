/*
 * Keeps output in a temporary or scratch file and delivers it only at the commit. A path is first
 * followed to a descriptor or a file name, and what is found there picks one of three targets,
 * which decides where the data wait and how they are delivered. A temporary file beside its target
 * is also entered in a table shared with the signal handler, and the entry has to last as long as
 * the temporary name does. Separate helpers tell whether two names mean one file, and fill closed
 * standard descriptors, which has to happen before other files are opened.
 */
#include "antenna/atomic_file.h"
#include "antenna/translation.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <variant>
#include <vector>

namespace kalm::antenna {

namespace {

// The default argument is evaluated at each call, so it takes errno as it stands there. Where
// cleanup runs first, the caller saves errno and passes it in.
Failure<std::string> systemError(const char* what, int error = errno) {
    return failure(std::string(what) + ": " + std::strerror(error));
}

// mkstemp makes the file 0600; the output gets the mode a newly created file would get, or
// the mode of the file it replaces.
mode_t outputMode(const std::string& path) {
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0) {
        // The mask keeps the set-user, set-group and sticky bits along with the permissions, and
        // drops the file type.
        return existing.st_mode & 07777U;
    }
    // umask can only be read by setting it, hence the second call that puts it back. With a mask
    // of 022 a new file gets 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666U & ~mask;
}

// The temporary files not yet committed, for the signal handler: a few fixed slots of
// pointers, which a handler may read.
std::array<std::atomic<const char*>, 4> pendingFiles{};
constexpr std::array<int, 4> endingSignals{SIGINT, SIGTERM, SIGHUP, SIGPIPE};

extern "C" void removePendingFilesAndEnd(int signal) {
    for (auto& slot : pendingFiles) {
        if (const char* path = slot.load()) {
            ::unlink(path);
        }
    }
    // Blocked while the handler runs, the signal raised again ends the process on return.
    struct sigaction initial {};
    initial.sa_handler = SIG_DFL;
    ::sigaction(signal, &initial, nullptr);
    ::raise(signal);
}

// Once: a signal the caller ignores (nohup's SIGHUP) stays ignored.
void catchEndingSignals() {
    // The static's initializer runs at the first call only, so later output files leave the
    // handlers as they are.
    static const bool caught = [] {
        for (const int signal : endingSignals) {
            struct sigaction old {};
            if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) {
                continue;
            }
            struct sigaction handler {};
            handler.sa_handler = removePendingFilesAndEnd;
            // With an empty mask only the signal being handled is blocked while the handler runs.
            sigemptyset(&handler.sa_mask);
            ::sigaction(signal, &handler, nullptr);
        }
        return true;
    }();
    (void)caught;
}

// Stores the pointer, not a copy, so the string behind it must stay alive and unchanged until
// unmarkPending. The exchange succeeds only on an empty slot, so a slot in use is never
// overwritten.
void markPending(const char* path) {
    for (auto& slot : pendingFiles) {
        const char* none = nullptr;
        if (slot.compare_exchange_strong(none, path)) {
            return;
        }
    }
}

// Compares addresses, not text: it must be given the same pointer that markPending got. Slots
// holding other files are left alone, and a path that was never marked changes nothing.
void unmarkPending(const char* path) {
    for (auto& slot : pendingFiles) {
        const char* same = path;
        slot.compare_exchange_strong(same, nullptr);
    }
}

// The ending signals held off while a temporary file is made and marked, so that none comes
// between the two.
class SignalsHeld {
public:
    // The mask from before is saved and later restored as it was, so a signal the caller had
    // already blocked stays blocked. One that arrives meanwhile is delivered at the restore, when
    // the handler can find the new file in its slot.
    SignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (const int signal : endingSignals) {
            sigaddset(&held, signal);
        }
        ::sigprocmask(SIG_BLOCK, &held, &before_);
    }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;
    ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }

private:
    sigset_t before_{};
};

// /dev/stdout -> 1, /proc/self/fd/4 -> 4; nothing for a name that is no descriptor's.
std::optional<int> descriptorNamed(const std::string& path) {
    // Normalizing lets other spellings match too: "/dev//fd/./4" becomes "/dev/fd/4".
    const std::string name = std::filesystem::path(path).lexically_normal().string();
    constexpr std::array<std::pair<std::string_view, int>, 3> standard{
        {{"/dev/stdin", 0}, {"/dev/stdout", 1}, {"/dev/stderr", 2}}};
    for (const auto& [named, descriptor] : standard) {
        if (name == named) {
            return descriptor;
        }
    }
    const std::string self = "/proc/" + std::to_string(::getpid()) + "/fd/";
    for (const std::string_view folder :
         {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/"),
          std::string_view(self)}) {
        if (name.size() > folder.size() && name.compare(0, folder.size(), folder) == 0) {
            int descriptor = -1;
            const char* end = name.data() + name.size();
            const auto [at, error] = std::from_chars(name.data() + folder.size(), end, descriptor);
            // The number must fill the rest of the name, so "/dev/fd/4x" is not taken for
            // descriptor 4.
            if (error == std::errc() && at == end) {
                return descriptor;
            }
        }
    }
    return std::nullopt;
}

// Where a path leads once its symbolic links are followed one by one: a descriptor, or the
// name of the file to write, which may not exist yet (the end of a dangling link). An errno
// when it leads nowhere (ELOOP for a loop).
using Resolved = std::variant<int, std::string>;
Outcome<Resolved, int> resolve(std::string path) {
    constexpr int maxLinks = 40; // as the kernel follows
    // The extra pass looks at what the 40th link leads to; if that is a link again, the result is
    // ELOOP.
    for (int followed = 0; followed <= maxLinks; ++followed) {
        // Tested before lstat, because /dev/stdout is itself a symbolic link on Linux: following
        // it would end at the file behind the descriptor and lose the descriptor.
        if (const auto descriptor = descriptorNamed(path)) {
            return Resolved(*descriptor);
        }
        struct stat link {};
        if (::lstat(path.c_str(), &link) != 0) {
            // A missing folder gives ENOENT as well; such a path passes here and fails when the
            // temporary file is made in that folder.
            if (errno == ENOENT) {
                return Resolved(path);
            }
            return failure(errno);
        }
        if (!S_ISLNK(link.st_mode)) {
            return Resolved(path);
        }
        // Some links, as in /proc, report a size of 0 and get 256 bytes instead. readlink adds no
        // terminator, so the string is built from the count it returns.
        std::vector<char> target(static_cast<std::size_t>(link.st_size > 0 ? link.st_size : 255) +
                                 1);
        const ssize_t size = ::readlink(path.c_str(), target.data(), target.size());
        if (size < 0) {
            return failure(errno);
        }
        const std::filesystem::path next(
            std::string(target.data(), static_cast<std::size_t>(size)));
        // A relative target counts from the link's own folder: "out/a" pointing to "b" leads to
        // "out/b".
        path = next.is_absolute() ? next.string()
                                  : (std::filesystem::path(path).parent_path() / next).string();
    }
    return failure(ELOOP);
}

// Empty when the status cannot be had, as for a file still to be made; callers take that as "not
// there yet".
std::optional<struct stat> statusOf(const Resolved& resolved) {
    struct stat status {};
    const bool known = std::holds_alternative<int>(resolved)
                           ? ::fstat(std::get<int>(resolved), &status) == 0
                           : ::stat(std::get<std::string>(resolved).c_str(), &status) == 0;
    return known ? std::optional(status) : std::nullopt;
}

// Inode numbers are unique only within one device, so both must agree.
bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

Outcome<FilePointer> openScratchFile() {
    const char* variable = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; otherwise the file would be made in the root folder.
    const std::string folder = variable != nullptr && *variable != '\0' ? variable : "/tmp";
    const std::string pattern = folder + "/kalm.XXXXXX";
    // mkostemp writes the chosen name over the X's, so it needs a writable, terminated buffer.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int descriptor = ::mkostemp(name.data(), O_CLOEXEC);
    if (descriptor < 0) {
        return systemError((tr("cannot make a scratch file in ") + folder).c_str());
    }
    ::unlink(name.data());
    FilePointer file(::fdopen(descriptor, "w+b"), std::fclose);
    if (!file) {
        // The message is made before close, which could change errno. The descriptor is closed by
        // hand because no stream took it over.
        auto problem = systemError(tr("cannot open the scratch file"));
        ::close(descriptor);
        return problem;
    }
    return file;
}

Outcome<std::unique_ptr<AtomicOutputFile>> AtomicOutputFile::create(const std::string& path) {
    const auto resolved = resolve(path);
    if (!resolved) {
        return systemError(tr("cannot follow its links"), resolved.error());
    }
    const auto status = statusOf(*resolved);
    if (std::holds_alternative<int>(*resolved)) {
        const int descriptor = std::get<int>(*resolved);
        const int flags = ::fcntl(descriptor, F_GETFL);
        // The access mode is a field of its own within the flags, so it is masked out before
        // comparing. EBADF is passed explicitly since a successful fcntl sets no errno.
        if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) {
            return systemError(tr("cannot write through its descriptor"), EBADF);
        }
        auto scratch = openScratchFile();
        if (!scratch) {
            return failure(scratch.error());
        }
        auto file = std::unique_ptr<AtomicOutputFile>(
            new AtomicOutputFile(Target::Descriptor, path, std::move(*scratch)));
        // Only borrowed: the commit writes through it and leaves it open.
        file->descriptor_ = descriptor;
        return file;
    }
    const std::string& named = std::get<std::string>(*resolved);
    if (status && S_ISDIR(status->st_mode)) {
        return systemError(tr("cannot write it"), EISDIR);
    }
    if (status && !S_ISREG(status->st_mode)) {
        auto scratch = openScratchFile();
        if (!scratch) {
            return failure(scratch.error());
        }
        return std::unique_ptr<AtomicOutputFile>(
            new AtomicOutputFile(Target::Opened, named, std::move(*scratch)));
    }
    return createBeside(named);
}

Outcome<std::unique_ptr<AtomicOutputFile>> AtomicOutputFile::createBeside(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    // "out/cut.csv" gives "out/.cut.csv.XXXXXX", and a bare "cut.csv" gives ".cut.csv.XXXXXX". The
    // shared folder matters because rename cannot move a file to another file system.
    std::string pattern = folder + "." + base + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    catchEndingSignals();
    // Held until the function returns, so a signal finds either no temporary file or one that is
    // marked; the error path below unlinks its file before the mask is restored.
    const SignalsHeld held;
    const int descriptor = ::mkostemp(name.data(), O_CLOEXEC);
    if (descriptor < 0) {
        return systemError(tr("cannot create a temporary file beside it"));
    }
    FilePointer stream(::fdopen(descriptor, "wb"), std::fclose);
    if (!stream || ::fchmod(descriptor, outputMode(path)) != 0) {
        auto problem = systemError(stream ? tr("cannot set the mode of the temporary file")
                                          : tr("cannot open the temporary file"));
        if (!stream) {
            ::close(descriptor);
        }
        ::unlink(name.data());
        return problem;
    }
    auto file = std::unique_ptr<AtomicOutputFile>(
        new AtomicOutputFile(Target::Replaced, path, std::move(stream)));
    // Set before marking, since the slot points into this very string. The object lives on the
    // heap and cannot be copied, so the pointer stays good when the unique_ptr is handed on.
    file->temporaryPath_ = name.data();
    markPending(file->temporaryPath_.c_str());
    return file;
}

AtomicOutputFile::AtomicOutputFile(Target target, std::string path, FilePointer stream)
    : target_(target), path_(std::move(path)), stream_(std::move(stream)) {}

AtomicOutputFile::~AtomicOutputFile() {
    discard();
}

// Does nothing once the stream is gone, so the destructor is harmless after a commit: replace
// releases the stream, and the other targets have discarded theirs by then.
void AtomicOutputFile::discard() {
    if (!stream_) {
        return;
    }
    stream_.reset();
    if (target_ == Target::Replaced) {
        ::unlink(temporaryPath_.c_str());
        // Unmarked after the unlink: the other way round, a signal in between would leave the file
        // behind.
        unmarkPending(temporaryPath_.c_str());
    }
}

void AtomicOutputFile::startWriteBack() {
#if defined(__linux__)
    // A failure here is the commit's to report: its flush and sync fail the same way.
    if (target_ == Target::Replaced && stream_ && std::fflush(stream_.get()) == 0) {
        ::sync_file_range(::fileno(stream_.get()), 0, 0, SYNC_FILE_RANGE_WRITE);
    }
#endif
}

// Good for one call, as every path through it gives up the stream; stream() returns null
// afterwards.
Outcome<void> AtomicOutputFile::commit() {
    if (target_ == Target::Replaced) {
        return replace();
    }
    if (target_ == Target::Descriptor) {
        auto copied = copyTo(descriptor_);
        discard();
        return copied;
    }
    // A FIFO blocks here until it has a reader, once the data are known to be whole.
    const int device = ::open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (device < 0) {
        auto problem = systemError(tr("cannot open it for writing"));
        discard();
        return problem;
    }
    auto copied = copyTo(device);
    // A close can report a late write error, but it does not displace an earlier one from the
    // copy.
    if (::close(device) != 0 && copied) {
        copied = systemError(tr("cannot write the file"));
    }
    discard();
    return copied;
}

Outcome<void> AtomicOutputFile::replace() {
    // Released so that the result of fclose can be checked, and so that the destructor neither
    // closes the stream again nor unlinks the name.
    std::FILE* stream = stream_.release();
    // fflush hands the buffered data to the kernel and fsync waits for the disk. Both come before
    // the rename, so the target's name never moves to data that failed to be written.
    if (std::fflush(stream) != 0 || ::fsync(::fileno(stream)) != 0) {
        const int error = errno;
        std::fclose(stream);
        ::unlink(temporaryPath_.c_str());
        unmarkPending(temporaryPath_.c_str());
        return systemError(tr("cannot write the file"), error);
    }
    if (std::fclose(stream) != 0) {
        const int error = errno;
        ::unlink(temporaryPath_.c_str());
        unmarkPending(temporaryPath_.c_str());
        return systemError(tr("cannot write the file"), error);
    }
    const bool renamed = std::rename(temporaryPath_.c_str(), path_.c_str()) == 0;
    const int error = errno;
    if (!renamed) {
        ::unlink(temporaryPath_.c_str());
    }
    // Kept marked until the rename is over. A signal just after it makes the handler unlink a name
    // that no longer exists, which does no harm.
    unmarkPending(temporaryPath_.c_str());
    if (!renamed) {
        return systemError(tr("cannot replace the file"), error);
    }
    return {};
}

Outcome<void> AtomicOutputFile::copyTo(int descriptor) {
    std::FILE* scratch = stream_.get();
    if (std::fflush(scratch) != 0) {
        return systemError(tr("cannot write the scratch file"));
    }
    // The stream stands at its end after writing; without the rewind nothing would be read back.
    std::rewind(scratch);
    std::array<char, std::size_t{64} * 1024> buffer{};
    std::size_t size = 0;
    while ((size = std::fread(buffer.data(), 1, buffer.size(), scratch)) > 0) {
        // A write may take only part: if 4096 of 65536 bytes go through, the next call starts at
        // 4096 with 61440 left. An interrupted call is repeated from the same place.
        for (std::size_t done = 0; done < size;) {
            const ssize_t written = ::write(descriptor, buffer.data() + done, size - done);
            if (written < 0 && errno == EINTR) {
                continue;
            }
            if (written <= 0) {
                return systemError(tr("cannot write the file"));
            }
            done += static_cast<std::size_t>(written);
        }
    }
    // fread returns 0 both at the end and on an error, so only this tells a whole copy from a cut
    // one.
    if (std::ferror(scratch) != 0) {
        return systemError(tr("cannot read the scratch file"));
    }
    return {};
}

// False also when the path leads nowhere or names a file that does not exist yet, as neither can
// be the open file.
bool writesInto(const std::string& path, std::FILE* open) {
    struct stat read {};
    const auto resolved = resolve(path);
    if (!resolved || ::fstat(::fileno(open), &read) != 0) {
        return false;
    }
    const auto target = statusOf(*resolved);
    return target && sameFile(*target, read);
}

bool sameOutput(const std::string& path, const std::string& other) {
    const auto a = resolve(path);
    const auto b = resolve(other);
    if (!a || !b) {
        return false;
    }
    const auto statusA = statusOf(*a);
    const auto statusB = statusOf(*b);
    if (statusA && statusB) { // a device such as /dev/null takes both
        return sameFile(*statusA, *statusB) && !S_ISCHR(statusA->st_mode);
    }
    // A file that exists and one that does not cannot be the same, and a descriptor without a
    // status has no name to compare.
    if (statusA || statusB || std::holds_alternative<int>(*a) || std::holds_alternative<int>(*b)) {
        return false;
    }
    // Two files still to be made: the same when their folders are the same and so is the name.
    std::error_code error;
    // Made absolute first, because weakly_canonical may leave a relative path relative: in /work,
    // "cut.csv" has to match "/work/cut.csv".
    const auto canonicalA = std::filesystem::weakly_canonical(
        std::filesystem::absolute(std::get<std::string>(*a), error), error);
    const auto canonicalB = std::filesystem::weakly_canonical(
        std::filesystem::absolute(std::get<std::string>(*b), error), error);
    return !error && canonicalA == canonicalB;
}

namespace {

// Remembered here because descriptor 0 looks open once /dev/null holds it.
bool stdinClosed = false;

} // namespace

void holdClosedStandardStreams() {
    // Going upwards matters: the lower numbers are already taken when a closed one is reached, so
    // open returns that one.
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (::fcntl(descriptor, F_GETFD) >= 0 || errno != EBADF) {
            continue;
        }
        // open takes the lowest free number: this one.
        const int held = ::open("/dev/null", descriptor == 0 ? O_WRONLY : O_RDONLY);
        if (held >= 0 && held != descriptor) {
            ::dup2(held, descriptor);
            ::close(held);
        }
        stdinClosed = stdinClosed || descriptor == 0;
    }
}

bool standardInputClosed() {
    return stdinClosed;
}

} // namespace kalm::antenna
