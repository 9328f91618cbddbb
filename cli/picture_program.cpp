#include "cli/picture_program.h"

#include <array>
#include <climits>
#include <cstdlib>
#include <string>
#include <string_view>

#include <unistd.h>

namespace kalm::cli {

namespace {

// A command line that is certain to draw nothing; anything else goes to the picture program,
// which runs every command line as the whole kalm command would.
bool drawsNothing(int argc, char** argv) {
    if (argc < 2) {
        return false;
    }
    const std::string_view command = argv[1];
    // The cut list's help lists --plot, which only the picture program has.
    for (int i = 2; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h" ||
            (command == "cutlist" && (argument == "--plot" || argument.starts_with("--plot=")))) {
            return false;
        }
    }
    return command == "element" || command == "cutlist";
}

// This program's folder, from the kernel's link to it.
std::string ownFolder() {
    std::array<char, PATH_MAX> path{};
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0) {
        return {};
    }
    const std::string_view self(path.data(), static_cast<std::size_t>(length));
    return std::string(self.substr(0, self.rfind('/') + 1));
}

} // namespace

void handOverPictures(int argc, char** argv) {
    if (drawsNothing(argc, argv)) {
        return;
    }
    const std::string folder = ownFolder();
    if (folder.empty()) {
        return;
    }
    // Beside the program in the build tree; installed, in its libexec folder.
    for (const std::string& candidate :
         {folder + "kalm-pictures", folder + KALM_PICTURES_FROM_BINDIR "/kalm-pictures"}) {
        ::execv(candidate.c_str(), argv);
    }
}

} // namespace kalm::cli
