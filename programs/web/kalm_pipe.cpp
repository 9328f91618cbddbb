// kalm-pipe: KALMEN or KALMIR in pipe mode under Node, from the same WebAssembly build as the
// page. Keys from standard input, the screen as lines on standard output:
//
//   node kalm-pipe.js --edition kalmen < keys > transcript
//   ls *.keys | node kalm-pipe.js --edition kalmir --batch OUT_DIR
//
// --batch reads the paths of key files from standard input, one a line, runs each in turn and
// writes OUT_DIR/<name>.txt (the name without .keys), so that thousands of scripts need one
// process (and no command line as long as their names). Exit status: 0, or 2 for a usage error
// or a file that cannot be read or written (one message on stderr).
#include "dialogue/dialogue.h"
#include "dialogue/editions.h"
#include "terminal/web/web_session.h"

#include <cstdio>
#include <iostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct EditionChoice {
    const kalm::Edition* edition;
    kalm::CodePage codePage;

    // Keys from `in`, the transcript into `out` as it grows; false when it could not be
    // written whole.
    bool run(std::FILE* in, std::FILE* out) const {
        const kalm::Edition& chosen = *edition;
        const kalm::PipeStreams streams{
            [in](std::span<std::uint8_t> buffer) {
                return std::fread(buffer.data(), 1, buffer.size(), in);
            },
            [out](std::string_view text) {
                return std::fwrite(text.data(), 1, text.size(), out) == text.size();
            },
        };
        return kalm::runPipeMode(
                   codePage,
                   [&chosen](kalm::Console& console) { kalm::runDialogue(console, chosen); },
                   streams) &&
               std::fflush(out) == 0;
    }
};

int usage(const std::string& problem) {
    std::cerr
        << "kalm-pipe: " << problem << "\n"
        << "usage: kalm-pipe --edition kalmen|kalmir [--batch OUT_DIR < list of .keys files]\n";
    return 2;
}

std::string transcriptName(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    if (name.size() > 5 && name.ends_with(".keys")) {
        name.resize(name.size() - 5);
    }
    return name + ".txt";
}

int runBatch(const EditionChoice& choice, const std::string& outDir,
             const std::vector<std::string>& files) {
    for (const std::string& path : files) {
        std::FILE* in = std::fopen(path.c_str(), "rb");
        if (in == nullptr) {
            std::cerr << "kalm-pipe: " << path << ": cannot be read\n";
            return 2;
        }
        // Written whole or not at all: into a temporary file, then renamed.
        const std::string target = outDir + "/" + transcriptName(path);
        const std::string temporary = target + ".tmp";
        std::FILE* out = std::fopen(temporary.c_str(), "wb");
        const bool written = out != nullptr && choice.run(in, out);
        const bool read = std::ferror(in) == 0;
        std::fclose(in);
        const bool closed = out != nullptr && std::fclose(out) == 0;
        if (!read) {
            std::remove(temporary.c_str());
            std::cerr << "kalm-pipe: " << path << ": cannot be read\n";
            return 2;
        }
        if (!written || !closed || std::rename(temporary.c_str(), target.c_str()) != 0) {
            std::remove(temporary.c_str());
            std::cerr << "kalm-pipe: " << target << ": cannot be written\n";
            return 2;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() < 2 || args[0] != "--edition") {
        return usage("--edition is required");
    }
    EditionChoice choice{};
    if (args[1] == "kalmen") {
        choice = {&kalm::englishEdition, kalm::CodePage::Cp437};
    } else if (args[1] == "kalmir") {
        choice = {&kalm::russianEdition, kalm::CodePage::Cp866};
    } else {
        return usage("unknown edition \"" + args[1] + "\"");
    }
    if (args.size() >= 3) {
        if (args[2] != "--batch" || args.size() != 4) {
            return usage("unexpected argument \"" + args[2] + "\"");
        }
        std::vector<std::string> files;
        for (std::string line; std::getline(std::cin, line);) {
            if (!line.empty()) {
                files.push_back(line);
            }
        }
        return runBatch(choice, args[3], files);
    }
    if (!choice.run(stdin, stdout)) {
        std::cerr << "kalm-pipe: standard output: cannot be written\n";
        return 2;
    }
    return 0;
}
