// Writes the console's state to a file: the input and output modes and the code pages, read
// through CONIN$ and CONOUT$ whatever the standard handles are. A test runs it before and
// after a program in the same console.
//
//   console_probe.exe FILE
#include <cstdio>
#include <windows.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: console_probe FILE\n");
        return 2;
    }
    const HANDLE input =
        CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    const HANDLE output =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD inputMode = 0;
    DWORD outputMode = 0;
    if (!GetConsoleMode(input, &inputMode) || !GetConsoleMode(output, &outputMode)) {
        std::fprintf(stderr, "console_probe: no console\n");
        return 1;
    }
    std::FILE* file = std::fopen(argv[1], "w");
    if (file == nullptr) {
        std::fprintf(stderr, "console_probe: cannot write %s\n", argv[1]);
        return 1;
    }
    std::fprintf(file, "input mode %#lx, output mode %#lx, code pages %u/%u\n", inputMode,
                 outputMode, GetConsoleCP(), GetConsoleOutputCP());
    return std::fclose(file) == 0 ? 0 : 1;
}
