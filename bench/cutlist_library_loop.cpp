// The library side of bench/cutlist_throughput.py: the designs of a generated design file,
// read before the clock starts, each checked and corrected by the library as kalm cutlist does
// (kalm::check, then kalm::correct), timed over the whole file. Writes the nanoseconds per
// row.
//   cutlist_library_loop DESIGN.csv FREQ_MHZ BOOM_MM [kalmen|kalmir]

#include "kalm/kalm.hpp"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

kalm::Way wayOf(const char* word) {
    if (std::strcmp(word, "near") == 0) {
        return kalm::Way::Near;
    }
    return std::strcmp(word, "insulated") == 0 ? kalm::Way::Insulated : kalm::Way::Bonded;
}

// Rows of name,length,element,end,way,gap as the generator writes them.
std::vector<kalm::Design> readDesigns(const char* path, float frequency, float boom) {
    std::vector<kalm::Design> designs;
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr) {
        return designs;
    }
    char line[256];
    std::fgets(line, sizeof line, file); // the header
    while (std::fgets(line, sizeof line, file) != nullptr) {
        char name[64];
        char way[16];
        float length = 0;
        kalm::Design design;
        design.frequencyMHz = frequency;
        design.boomDiameterMm = boom;
        const int read = std::sscanf(line, "%63[^,],%f,%f,%f,%15[^,],%f", name, &length,
                                     &design.elementDiameterMm, &design.endDistanceMm, way,
                                     &design.gapMm);
        if (read >= 5) {
            design.way = wayOf(way);
            designs.push_back(design);
        }
    }
    std::fclose(file);
    return designs;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: cutlist_library_loop DESIGN.csv FREQ_MHZ BOOM_MM [kalmir]\n");
        return 2;
    }
    const std::vector<kalm::Design> designs =
        readDesigns(argv[1], std::stof(argv[2]), std::stof(argv[3]));
    const kalm::Parameters model =
        argc > 4 && std::strcmp(argv[4], "kalmir") == 0 ? kalm::kalmir : kalm::kalmen;
    if (designs.empty()) {
        std::fprintf(stderr, "cutlist_library_loop: no designs in %s\n", argv[1]);
        return 2;
    }
    double sum = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const kalm::Design& design : designs) {
        const auto intervals = kalm::check(design, model);
        const auto correction = kalm::correct(design, model);
        if (intervals && correction) {
            sum += correction->lengtheningMm + static_cast<float>(intervals->outsideCount);
        }
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const double ns = std::chrono::duration<double, std::nano>(elapsed).count();
    // The sum keeps the calls from being optimised away.
    std::printf("%.1f %zu %.6g\n", ns / static_cast<double>(designs.size()), designs.size(), sum);
    return 0;
}
