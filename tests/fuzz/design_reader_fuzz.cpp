// The design file reader on any bytes: it reads to the end or stops at a problem, never
// crashes or hangs; each problem names a place inside the file (a line, never 0 but for the
// closing word on the whole file), in file order; the rows handed on are written in every
// output form. The first byte picks the options: bit 0 a boom length, bit 1
// inches, bit 2 the frequency and boom as options or not, bit 3 the edition.

#include "antenna/design_reader.h"
#include "antenna/editions.h"
#include "antenna/writers.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

kalm::antenna::DesignReading readingFor(std::uint8_t choice) {
    kalm::antenna::DesignReading reading;
    reading.unit = (choice & 2U) != 0 ? kalm::antenna::LengthUnit::Inch
                                      : kalm::antenna::LengthUnit::Millimetre;
    if ((choice & 1U) != 0) {
        reading.defaults.boomLengthMm = 1200;
    }
    if ((choice & 4U) != 0) {
        reading.defaults.frequencyMHz = 144;
        reading.defaults.boomDiameterMm = 20;
        reading.defaults.way = kalm::Way::Near;
        reading.defaults.gapMm = 1;
    }
    reading.model = (choice & 8U) != 0 ? kalm::kalmir : kalm::kalmen;
    return reading;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const kalm::antenna::DesignReading reading = readingFor(data[0]);
    std::FILE* in = fmemopen(const_cast<std::uint8_t*>(data + 1), size - 1, "rb");
    std::FILE* out = std::fopen("/dev/null", "wb");
    if (in == nullptr || out == nullptr) {
        std::abort();
    }
    const auto edition = kalm::antenna::editionNamed((data[0] & 8U) != 0 ? "kalmir" : "kalmen");
    const kalm::antenna::Presentation shown{*edition->edition, edition->name, reading.unit,
                                            edition->model.endDistanceCapRatio};
    kalm::antenna::CutListWriter csv(out, kalm::antenna::OutputFormat::Csv, shown);
    kalm::antenna::CutListWriter json(out, kalm::antenna::OutputFormat::Json, shown);
    kalm::antenna::CutListWriter table(out, kalm::antenna::OutputFormat::Table, shown);
    const auto problems = kalm::antenna::readCutList(in, "fuzz.csv", reading,
                                                     [&](const kalm::antenna::CutListRow& row) {
                                                         csv.add(row);
                                                         json.add(row);
                                                         table.add(row);
                                                     });
    long lines = 1; // a line ends with LF, CR LF or CR alone
    for (std::size_t i = 1; i < size; ++i) {
        lines += data[i] == '\n' || (data[i] == '\r' && (i + 1 == size || data[i + 1] != '\n'))
                     ? 1
                     : 0;
    }
    long previous = 0; // the problems of the rows come in file order
    for (std::size_t i = 0; i < problems.size(); ++i) {
        const auto& problem = problems[i];
        // Line 0 is the whole file: the last word only (an empty file, too many errors).
        const bool placed = problem.line > 0 || i + 1 == problems.size();
        if (!placed || problem.line < 0 || problem.line > lines || problem.column < 0 ||
            (problem.line > 0 && problem.line < previous) || problemText(problem).empty()) {
            std::abort();
        }
        previous = std::max(previous, problem.line);
    }
    (void)csv.finish();
    (void)json.finish();
    (void)table.finish();
    std::fclose(in);
    std::fclose(out);
    return 0;
}
