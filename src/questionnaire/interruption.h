#pragma once
// A seam for the tests that cut a command short at any of its steps: once
// armed with n, the n-th data-file step from then on (a file read, a group
// write, a removal, a rename, an answer read while a questionnaire loads)
// raises Interruption instead of running. Every such step calls
// franchirEtape(); unarmed, it costs one comparison.
#include <stdexcept>

namespace dov {

class Interruption : public std::runtime_error {
public:
    Interruption() : std::runtime_error("Opération interrompue (essai).") {}
};

// The n-th step from now raises (n >= 1); 0 disarms.
void armerInterruption(int n);
// Steps passed since the last armerInterruption().
int etapesFranchies();
// One data-file step: raises Interruption when its turn has come.
void franchirEtape();

}  // namespace dov
