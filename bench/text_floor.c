/* The floor of a kalm command: a C program that writes the text the command writes, built in
 * (made by CMake from the fixtures), and does nothing else.
 *   text_floor element|cutlist */
#include <string.h>
#include <unistd.h>

static const char element[] = {
#include "floor_element.inc"
};
static const char cutlist[] = {
#include "floor_cutlist.inc"
};

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    const int isElement = strcmp(argv[1], "element") == 0;
    const char* at = isElement ? element : cutlist;
    size_t left = isElement ? sizeof element : sizeof cutlist;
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
