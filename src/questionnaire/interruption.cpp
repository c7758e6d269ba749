#include "questionnaire/interruption.h"

namespace dov {

namespace {
int arme = 0;
int franchies = 0;
}  // namespace

void armerInterruption(int n) {
    arme = n > 0 ? n : 0;
    franchies = 0;
}

int etapesFranchies() { return franchies; }

void franchirEtape() {
    if (arme == 0) return;
    if (++franchies == arme) {
        // Once only: what the command does to recover runs unhindered.
        arme = 0;
        throw Interruption();
    }
}

}  // namespace dov
