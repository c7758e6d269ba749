#pragma once
// Start and end of a run of the program, shared by the entry and the tests.

namespace fenetres {

// The shared state takes its start values, the main window is created (its
// creation reads the catalogue of the working directory), then the About
// dialog; the main window is shown maximised.
void creerFenetres();
// Destroys the main window and with it every window it owns.
void detruireFenetres();

}  // namespace fenetres
