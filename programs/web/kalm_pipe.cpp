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
#include <fstream>
#include <iostream>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct EditionChoice {
    const kalm::Edition* edition;
    kalm::CodePage codePage;

    std::string run(std::span<const std::uint8_t> keys) const {
        const kalm::Edition& chosen = *edition;
        return kalm::runPipeMode(
            codePage, [&chosen](kalm::Console& console) { kalm::runDialogue(console, chosen); },
            keys);
    }
};

int usage(const std::string& problem) {
    std::cerr
        << "kalm-pipe: " << problem << "\n"
        << "usage: kalm-pipe --edition kalmen|kalmir [--batch OUT_DIR < list of .keys files]\n";
    return 2;
}

std::vector<std::uint8_t> bytesOf(std::istream& in) {
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            std::cerr << "kalm-pipe: " << path << ": cannot be read\n";
            return 2;
        }
        const std::vector<std::uint8_t> keys = bytesOf(in);
        const std::string transcript = choice.run(keys);
        // Written whole or not at all: into a temporary file, then renamed.
        const std::string target = outDir + "/" + transcriptName(path);
        const std::string temporary = target + ".tmp";
        std::ofstream out(temporary, std::ios::binary);
        out << transcript;
        out.close();
        if (!out || std::rename(temporary.c_str(), target.c_str()) != 0) {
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
    const std::vector<std::uint8_t> keys = bytesOf(std::cin);
    const std::string transcript = choice.run(keys);
    std::fwrite(transcript.data(), 1, transcript.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 2;
}
