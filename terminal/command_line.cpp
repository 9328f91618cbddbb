/*
 * Answers a command line that asks for something other than the dialogue and turns the outcome
 * into an exit status. Fixed texts pass through the charset's glyphs one code at a time and are
 * joined into one string, which writeAll sends to the stream. The argument being named skips the
 * glyph table: shownArgument takes it as already encoded for the output and only masks its control
 * characters.
 */
#include "terminal/command_line.h"

#include <cerrno>
#include <string>
#include <unistd.h>

namespace kalm {

namespace {

// Codes of the edition's code page -> the same characters in the locale's encoding.
std::string inLocaleEncoding(std::string_view codes, const Charset& charset) {
    std::string text;
    for (const char code : codes) {
        // The cast keeps codes from 128 up from becoming negative indexes where char is signed.
        text += charset.glyphs[static_cast<unsigned char>(code)];
    }
    return text;
}

std::string linesInLocaleEncoding(std::span<const std::string_view> lines, const Charset& charset) {
    std::string text;
    for (const std::string_view line : lines) {
        text += inLocaleEncoding(line, charset) + '\n';
    }
    return text;
}

bool writeAll(int descriptor, std::string_view text) {
    // write may take only part of the text, so what it took is dropped and the rest tried again; a
    // result of 0 counts as failure, which keeps the loop from spinning.
    while (!text.empty()) {
        const ssize_t written = write(descriptor, text.data(), text.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

std::string shownArgument(std::string_view argument, bool utf8) {
    std::string shown;
    for (std::size_t at = 0; at < argument.size(); ++at) {
        const auto byte = static_cast<unsigned char>(argument[at]);
        // U+0080..U+009F is C2 80..C2 9F in UTF-8.
        const bool c1 = utf8 && byte == 0xC2 && at + 1 < argument.size() &&
                        static_cast<unsigned char>(argument[at + 1]) <= 0x9F &&
                        static_cast<unsigned char>(argument[at + 1]) >= 0x80;
        if (byte < 0x20 || byte == 0x7F || c1) {
            shown += '?';
            // Skips the second byte of the pair, so that C2 9B gives one "?" and not two.
            at += c1 ? 1 : 0;
        } else {
            shown += argument[at];
        }
    }
    return shown;
}

int answerArguments(std::span<const char* const> arguments, const Charset& charset,
                    const ArgumentTexts& texts) {
    const auto isRequest = [](std::string_view argument) {
        return argument == "--help" || argument == "--version";
    };
    // Needs at least one argument, since the first is read without a test.
    const std::string_view first = arguments[0];
    if (arguments.size() == 1 && isRequest(first)) {
        const std::string text = first == "--help"
                                     ? linesInLocaleEncoding(texts.usage, charset)
                                     : inLocaleEncoding(texts.version, charset) + '\n';
        return writeAll(STDOUT_FILENO, text) ? 0 : 1;
    }
    // Named: the first argument that is not understood, or the one too many.
    const std::string_view wrong = isRequest(first) ? std::string_view(arguments[1]) : first;
    const std::string message = inLocaleEncoding(texts.wrongArgument, charset) + " \"" +
                                shownArgument(wrong, charset.utf8Input) + "\"\n" +
                                linesInLocaleEncoding(texts.usage, charset);
    writeAll(STDERR_FILENO, message);
    return 2;
}

} // namespace kalm
