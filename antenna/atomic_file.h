#pragma once
// An output file that is written whole or not at all. What that takes depends on what the
// target is:
// - a regular file, or a name not yet taken: the data go to a temporary file in the same
//   folder, which replaces the target only once everything is written and synced. Symbolic
//   links are followed, also a dangling one, whose file is made: the file it names is replaced
//   and the link stays. A loop of links is an error (ELOOP).
// - a name of one of the process's descriptors (/dev/stdout, /dev/stderr, /dev/fd/N,
//   /proc/self/fd/N): the data are written through that descriptor, at its offset, appending
//   where it was opened to append; the file behind it is never reopened or truncated.
// - anything else that exists (a device, a FIFO): it is opened only at the commit, so that a
//   FIFO without a reader does not hold up the reading of the input.
// Until the commit the data of the last two wait in a scratch file.
//
// A temporary file not committed is removed: by the destructor, and when the process is ended
// by SIGINT, SIGTERM, SIGHUP or SIGPIPE, before it ends by that signal.

#include "antenna/outcome.h"

#include <cstdio>
#include <memory>
#include <string>

namespace kalm::antenna {

using FilePointer = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

class AtomicOutputFile {
public:
    // The file that will take the data, or why it cannot be made.
    static Outcome<std::unique_ptr<AtomicOutputFile>> create(const std::string& path);

    AtomicOutputFile(const AtomicOutputFile&) = delete;
    AtomicOutputFile& operator=(const AtomicOutputFile&) = delete;
    ~AtomicOutputFile();

    std::FILE* stream() const { return stream_.get(); }

    // Starts the disk writing what the stream holds so far, without waiting for it, so that
    // the sync of the commit has little left to wait for. For a large file, every few MiB.
    void startWriteBack();

    // Puts the data in place; fails, with the temporary file removed, when any step does.
    Outcome<void> commit();

private:
    enum class Target { Replaced, Opened, Descriptor };
    AtomicOutputFile(Target target, std::string path, FilePointer stream);
    static Outcome<std::unique_ptr<AtomicOutputFile>> createBeside(const std::string& path);
    Outcome<void> replace();
    Outcome<void> copyTo(int descriptor);
    void discard();

    Target target_;
    std::string path_;          // the file written, links followed
    std::string temporaryPath_; // Replaced: the file renamed onto path_
    int descriptor_ = -1;       // Descriptor: the process's own, not closed here
    FilePointer stream_;
};

// A scratch file that no other process sees: made in $TMPDIR (else /tmp) and unlinked at once,
// so that nothing is left behind however the program ends.
Outcome<FilePointer> openScratchFile();

// Whether -o `path` would write into the file that `open` reads (the design).
bool writesInto(const std::string& path, std::FILE* open);

// Whether -o `path` and -o `other` would write the same file, existing or not.
bool sameOutput(const std::string& path, const std::string& other);

// Standard input, output and error that the caller left closed are held by /dev/null opened
// the wrong way round, so that no file opened later takes their numbers (a scratch file read
// as the design, a cut list written into a message) and reading or writing them fails as on a
// closed descriptor. Called once, first thing.
void holdClosedStandardStreams();

// Whether standard input was closed when holdClosedStandardStreams was called.
bool standardInputClosed();

} // namespace kalm::antenna
