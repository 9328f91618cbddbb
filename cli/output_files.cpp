/*
 * Writes output in two steps, so that a failure before the second leaves the target path
 * untouched: pendingFileWith creates a file and fills it, commitFile puts it in place. A caller
 * with several outputs can prepare them all before committing the first; writeWholeFile does both
 * steps for a single one. The two checks at the end compare paths and change nothing, so they
 * belong before the commit.
 */
#include "cli/output_files.h"

#include "antenna/quantity_text.h"
#include "antenna/translation.h"

#include <fmt/format.h>

#include <cstdio>

namespace kalm::cli {

namespace {

std::string named(const std::string& option, const std::string& path) {
    return fmt::format("{} \"{}\"", option, antenna::printable(path));
}

} // namespace

// CLI11 reads the returned string as the error: an empty one accepts the name, any other text
// refuses it.
CLI::Validator fileNameCheck() {
    return {[](const std::string& name) {
                return name.empty()
                           ? std::string(antenna::tr("an empty file name (expected a file's name)"))
                           : std::string();
            },
            "", antenna::tr("a file name")};
}

antenna::Outcome<PendingFile> pendingFileWith(const std::string& option, const std::string& path,
                                              const std::string& bytes) {
    auto file = antenna::AtomicOutputFile::create(path);
    if (!file) {
        return antenna::failure(fmt::format("{}: {}", named(option, path), file.error()));
    }
    // A short count is the failure sign. Empty `bytes` pass, since 0 of 0 were written, and give
    // an empty file.
    if (std::fwrite(bytes.data(), 1, bytes.size(), (*file)->stream()) != bytes.size()) {
        return antenna::failure(named(option, path) + ": " +
                                antenna::tr("the file could not be written"));
    }
    // A unique_ptr cannot be copied, so it is moved out of the Outcome; the caller then owns the
    // uncommitted file.
    return std::move(*file);
}

antenna::Outcome<void> commitFile(const std::string& option, const std::string& path,
                                  antenna::AtomicOutputFile& file) {
    const auto committed = file.commit();
    if (!committed) {
        return antenna::failure(fmt::format("{}: {}", named(option, path), committed.error()));
    }
    return {};
}

antenna::Outcome<void> writeWholeFile(const std::string& option, const std::string& path,
                                      const std::string& bytes) {
    auto file = pendingFileWith(option, path, bytes);
    if (!file) {
        // Passed on as it is: pendingFileWith has already put the option and path in front.
        return antenna::failure(file.error());
    }
    return commitFile(option, path, **file);
}

antenna::Outcome<void> checkNotTheDesign(const std::string& lead, const std::string& path,
                                         std::FILE* design, const std::string& purpose) {
    if (antenna::writesInto(path, design)) {
        // `purpose` is itself a message to look up, so it is translated on its own before it goes
        // into the sentence.
        return antenna::failure(
            fmt::format(fmt::runtime(antenna::tr(
                            "{}: is the design file itself (expected another file for the {})")),
                        lead, antenna::tr(purpose.c_str())));
    }
    return {};
}

antenna::Outcome<void> checkNotTheSame(const std::string& lead, const std::string& path,
                                       const std::string& other, const std::string& otherName) {
    if (antenna::sameOutput(path, other)) {
        return antenna::failure(
            fmt::format(fmt::runtime(antenna::tr("{}: is also {} (expected another file)")), lead,
                        antenna::tr(otherName.c_str())));
    }
    return {};
}

} // namespace kalm::cli
