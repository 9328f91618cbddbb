/* The floor of a piped pass: a C program that takes its keys and writes the transcript of the
 * 432 MHz pass, through the boom and insulated, that KALMEN writes for them, and does nothing
 * else. The transcript is built in (floor_transcript.inc, made by CMake from the end-to-end
 * fixture), so the floor reads no file. */
#include <unistd.h>

static const char transcript[] = {
#include "floor_transcript.inc"
};

int main(void) {
    char keys[4096];
    while (read(STDIN_FILENO, keys, sizeof keys) > 0) {
    }
    const char* at = transcript;
    size_t left = sizeof transcript;
    while (left > 0) {
        const ssize_t written = write(STDOUT_FILENO, at, left);
        if (written <= 0) {
            return 1;
        }
        at += written;
        left -= (size_t)written;
    }
    return 0;
}
