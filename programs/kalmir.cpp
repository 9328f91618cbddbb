// KALMIR: the Russian edition, texts in code page 866.
#include "console/terminal.h"
#include "dialogue/dialogue.h"
#include "dialogue/editions.h"

int main() {
    return kalm::runConsoleProgram(kalm::CodePage::Cp866, [](kalm::Console& console) {
        kalm::runDialogue(console, kalm::russianEdition);
    });
}
