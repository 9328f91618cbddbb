/*
 * Reads what a session needs from the environment before it starts: the escape delay, reported on
 * stderr when unusable, and the character tables for the locale's encoding. The rejected value
 * goes through quotedForMessage before it is printed.
 */
#include "terminal/posix/environment.h"

#include "terminal/posix/iconv_charset.h"
#include "terminal/terminal.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace kalm {

const char* programName() {
    return program_invocation_short_name;
}

std::string quotedForMessage(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F || c == '"' || c == '\\') {
            // Room for a backslash, an x, two hex digits and the final null: byte 0x1B becomes
            // \x1B, and a two-byte UTF-8 letter becomes two such groups.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            quoted += escaped;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

std::optional<Milliseconds> escapeDelayFromEnvironment(bool inputIsTerminal) {
    const char* text = std::getenv("ESCDELAY");
    if (!inputIsTerminal || text == nullptr || *text == '\0') {
        return defaultEscapeDelayMs;
    }
    const std::optional<Milliseconds> delay = parseEscapeDelay(text);
    if (!delay) {
        std::fprintf(stderr,
                     "%s: ESCDELAY=%s in the environment: expected a whole number of "
                     "milliseconds from 0 to %lld\n",
                     programName(), quotedForMessage(text).c_str(),
                     static_cast<long long>(longestEscapeDelayMs));
    }
    // When this is empty, runConsoleProgram returns environmentRefused before it changes the
    // terminal's settings.
    return delay;
}

Charset localCharset(CodePage codePage) {
    return makeCharset(codePage, localeEncoding());
}

} // namespace kalm
