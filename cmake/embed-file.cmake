# Writes a C++ source that holds a file's bytes, for a program that must carry the file in
# itself:  cmake -DINPUT=file -DOUTPUT=source.cpp -DNAME=identifier -P embed-file.cmake
# The array and its size are in kalm::antenna::detail.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Sixteen bytes a line (CMake's expressions have no counted repeat).
string(REPEAT "0x..," 16 line)
string(REGEX REPLACE "(${line})" "\\1\n    " bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
"// Generated from ${INPUT} by cmake/embed-file.cmake.
#include <cstddef>

namespace kalm::antenna::detail {
extern const unsigned char ${NAME}[];
extern const std::size_t ${NAME}Size;
const unsigned char ${NAME}[] = {
    ${bytes}};
const std::size_t ${NAME}Size = ${size};
} // namespace kalm::antenna::detail
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
