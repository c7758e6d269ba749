#pragma once
// "dov3 --changer-code": the access code changed from a terminal.

namespace fenetres {

// Asks the code in effect (three tries at most), then the new code twice,
// without echo, and stores it: in the user's settings, or with
// pourLaMachine (an administrator) in the machine's setting, which then
// holds for every account. Returns the program's exit status: 0 changed,
// 1 refused, 2 no terminal.
int changerCodeSurTerminal(bool pourLaMachine);

}  // namespace fenetres
