// KALMEN: the English edition.
#include "dialogue/command_line_texts.h"
#include "dialogue/dialogue.h"
#include "dialogue/editions.h"
#include "terminal/command_line.h"
#include "terminal/terminal.h"

#include <span>

int main(int argc, char** argv) {
    const kalm::CommandLineTexts& texts = kalm::englishCommandLine;
    // argc is 1 when only the program name is given, and the dialogue starts. With an argument,
    // the program answers it and ends without opening the console.
    if (argc > 1) {
        // Starts at argv + 1 to leave out the program name.
        return kalm::answerArguments(std::span<const char* const>(argv + 1, argv + argc),
                                     kalm::localCharset(kalm::CodePage::Cp437),
                                     {texts.usage, texts.version, texts.wrongArgument});
    }
    return kalm::runConsoleProgram(kalm::CodePage::Cp437, [](kalm::Console& console) {
        kalm::runDialogue(console, kalm::englishEdition);
    });
}
