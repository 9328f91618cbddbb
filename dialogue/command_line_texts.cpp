/*
 * Holds the command-line texts of both editions as constants: usage lines, a version line and the
 * start of the wrong-argument message. The Russian literals are converted to code page 866 while
 * compiling, and the English ones are stored as written. Each exported record refers to its usage
 * array through a span, so the arrays need the static storage they have here. A usage line of 80
 * codes or more stops the build.
 */
#include "dialogue/command_line_texts.h"

#include "dialogue/cp866.h"

#include <algorithm>
#include <array>

namespace kalm {

namespace {

// clang-format off
constexpr std::array russianUsage{
    cp866<"Использование: kalmir">(),
    cp866<"               kalmir --help | --version">(),
    cp866<"">(),
    cp866<"KALMIR, русская версия: на сколько следует удлинить полуволновый вибратор,">(),
    cp866<"закреплённый на металлической траверсе. Без аргументов программа ведёт диалог">(),
    cp866<"в терминале, а через каналы читает ответы построчно из стандартного ввода">(),
    cp866<"и пишет запись экрана в стандартный вывод.">(),
    cp866<"">(),
    cp866<"  --help     вывести этот текст и закончить">(),
    cp866<"  --version  вывести версию и закончить">(),
    cp866<"">(),
    cp866<"Числа пишутся с точкой: \"4,5\" читается как 4 (число кончается на запятой).">(),
    cp866<"Код возврата: 0, также после сообщения об ошибке (сценарий читает запись">(),
    cp866<"диалога); 2 при неверном аргументе; 1, если текст не удалось вывести.">(),
    cp866<"Подробнее: man kalmir, README.md в документации пакета kalm.">(),
};

// The element type is spelled out because bare literals would make this an array of const char*,
// which does not convert to the record's span of string_view.
constexpr std::array englishUsage{
    std::string_view{"Usage: kalmen"},
    std::string_view{"       kalmen --help | --version"},
    std::string_view{""},
    std::string_view{"KALMEN, the English edition: how much longer a half-wave antenna element"},
    std::string_view{"must be when it is fixed to a metal boom. Without arguments the program runs"},
    std::string_view{"its dialogue in the terminal; through pipes it reads the answers from"},
    std::string_view{"standard input, one a line, and writes the transcript of the screen to"},
    std::string_view{"standard output."},
    std::string_view{""},
    std::string_view{"  --help     write this text and exit"},
    std::string_view{"  --version  write the version and exit"},
    std::string_view{""},
    std::string_view{"Numbers are written with a point: \"4,5\" is read as 4 (the comma ends it)."},
    std::string_view{"Exit status: 0, also after a fault report (a script reads the transcript);"},
    std::string_view{"2 for a wrong argument; 1 when this text cannot be written."},
    std::string_view{"More: man kalmen, and README.md in the documentation of the kalm package."},
};
// clang-format on

// One character a code: no line is wider than an 80-column terminal leaves for text.
constexpr bool fitsTerminal(std::span<const std::string_view> lines) {
    // std::all_of rather than its ranges form, which WebAssembly's C++ library lacks.
    return std::all_of(lines.begin(), lines.end(),
                       [](std::string_view line) { return line.size() < 80; });
}
// Checked after conversion, where a Cyrillic letter is one byte instead of the two it takes in
// UTF-8: 79 letters pass, 80 fail.
static_assert(fitsTerminal(russianUsage) && fitsTerminal(englishUsage));

} // namespace

// KALM_VERSION has to be a string literal, since it is joined to its neighbour before cp866
// receives the whole as a template argument.
const CommandLineTexts russianCommandLine{
    russianUsage,
    cp866<"kalmir (kalm) " KALM_VERSION>(),
    cp866<"kalmir: неизвестный аргумент">(),
};

// No conversion happens here, so a character outside ASCII would go out as its source bytes.
const CommandLineTexts englishCommandLine{
    englishUsage,
    "kalmen (kalm) " KALM_VERSION,
    "kalmen: unknown argument",
};

} // namespace kalm
