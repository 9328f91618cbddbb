// KALMIR: the Russian edition, texts in code page 866.
#include "dialogue/dialogue.h"
#include "dialogue/editions.h"
#include "terminal/terminal.h"

int main() {
    return kalm::runConsoleProgram(kalm::CodePage::Cp866, [](kalm::Console& console) {
        kalm::runDialogue(console, kalm::russianEdition);
    });
}
