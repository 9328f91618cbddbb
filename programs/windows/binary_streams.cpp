// kalm on Windows reads and writes the same bytes as on Linux: the C runtime's standard
// streams in binary mode, without text mode's CR LF. Set before main runs.
#include <cstdio>
#include <fcntl.h>
#include <initializer_list>
#include <io.h>

namespace {

const bool binaryStreams = [] {
    for (std::FILE* stream : {stdin, stdout, stderr}) {
        _setmode(_fileno(stream), _O_BINARY);
    }
    return true;
}();

} // namespace
