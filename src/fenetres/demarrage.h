#pragma once
// Start and end of a run of the program, shared by the entry and the tests.

namespace fenetres {

// The shared state takes its start values, the main window is created (its
// creation reads the catalogue of the working directory) and shown
// maximised; the About dialog waits for its first use.
void creerFenetres();
// Destroys the main window and with it every window it owns.
void detruireFenetres();

}  // namespace fenetres
