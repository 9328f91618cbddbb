// The .maa reader on any bytes (see design_file_fuzz.h).

#include "design_file_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kalm::fuzz::checkDesignReader(kalm::antenna::DesignFormat::Maa, data, size);
    return 0;
}
