#pragma once
// The files the kalm command writes (-o, --plot): whole or not at all, named by their option in
// messages, never onto the design being read or onto each other.

#include "antenna/atomic_file.h"
#include "antenna/outcome.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>
#include <string>

namespace kalm::cli {

using PendingFile = std::unique_ptr<antenna::AtomicOutputFile>;

// The CLI11 check of a file name option: an empty name is refused, not taken for stdout.
CLI::Validator fileNameCheck();

// The file of `option` with `bytes` in it, not yet in place: nothing reaches `path` until the
// commit.
antenna::Outcome<PendingFile> pendingFileWith(const std::string& option, const std::string& path,
                                              const std::string& bytes);

antenna::Outcome<void> commitFile(const std::string& option, const std::string& path,
                                  antenna::AtomicOutputFile& file);

// Both steps at once.
antenna::Outcome<void> writeWholeFile(const std::string& option, const std::string& path,
                                      const std::string& bytes);

// Refused when the file of `path` would replace the file `design` reads (also
// stdin). `lead` starts the message: `-o cut.txt`.
antenna::Outcome<void> checkNotTheDesign(const std::string& lead, const std::string& path,
                                         std::FILE* design, const std::string& purpose);

// Refused when the file of `path` would also be `other`'s (-o's file, or stdout).
antenna::Outcome<void> checkNotTheSame(const std::string& lead, const std::string& path,
                                       const std::string& other, const std::string& otherName);

} // namespace kalm::cli
