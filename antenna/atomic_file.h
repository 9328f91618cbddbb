#pragma once
// An output file that is written whole or not at all: the data go to a temporary file in the
// same folder, which replaces the target only once everything is written and synced. A file
// not committed is removed, so a failed run leaves an existing target as it was. A symbolic
// link is followed: the file it names is replaced, the link stays. A target that exists but is
// not a regular file (/dev/stdout, a FIFO) cannot be replaced: the data wait in a scratch file
// and are copied to it at the commit.

#include "antenna/outcome.h"

#include <cstdio>
#include <memory>
#include <string>

namespace kalm::antenna {

class AtomicOutputFile {
public:
    // The temporary file beside `path`, or why it cannot be made.
    static Outcome<std::unique_ptr<AtomicOutputFile>> create(const std::string& path);

    AtomicOutputFile(const AtomicOutputFile&) = delete;
    AtomicOutputFile& operator=(const AtomicOutputFile&) = delete;
    ~AtomicOutputFile();

    std::FILE* stream() const { return stream_; }
    const std::string& path() const { return path_; }

    // Starts the disk writing what the stream holds so far, without waiting for it, so that
    // the sync of the commit has little left to wait for. For a large file, every few MiB.
    void startWriteBack();

    // Flushes, syncs and closes the temporary file and renames it to the target; fails, with
    // the temporary file removed, when any step does.
    Outcome<void> commit();

private:
    AtomicOutputFile(std::string path, std::string temporaryPath, std::FILE* stream);
    Outcome<void> copyToDevice();
    static Outcome<std::unique_ptr<AtomicOutputFile>> createBeside(const std::string& path);
    void discard();

    std::string path_;
    std::string temporaryPath_; // empty: the target is not a regular file
    std::FILE* stream_;
    std::FILE* device_ = nullptr; // that target, open for writing
};

} // namespace kalm::antenna
