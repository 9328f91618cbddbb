// KALMEN: the English edition.
#include "console/terminal.h"
#include "dialogue/dialogue.h"
#include "dialogue/editions.h"

int main() {
    return kalm::runConsoleProgram(kalm::CodePage::Cp437, [](kalm::Console& console) {
        kalm::runDialogue(console, kalm::englishEdition);
    });
}
