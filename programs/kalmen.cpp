// KALMEN: the English edition.
#include "dialogue/dialogue.h"
#include "dialogue/editions.h"
#include "terminal/terminal.h"

int main() {
    return kalm::runConsoleProgram(kalm::CodePage::Cp437, [](kalm::Console& console) {
        kalm::runDialogue(console, kalm::englishEdition);
    });
}
