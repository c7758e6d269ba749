#pragma once
// The recording of the pupils' tests, as the main window meets it: one call
// at each moment of a test, the Edition menu entry of the teacher's view,
// and the command-line switch. Each does nothing in a folder where the
// teacher has not turned recording on.
#include <optional>

namespace fenetres {

class TForm1;

// Appends a separator and "Résultats des élèves…" to the end of the Edition
// menu (N_Resultats1, Resultatsdeseleves1).
void ajouterMenuResultats(TForm1& f);
// Opens the teacher's view (only with editing unlocked).
void ouvrirResultats(TForm1& f);

// A test is about to start on the questionnaire just loaded (before the
// shuffle): asks the pupil's name when the folder wants it.
void resultatsDebutTest();
// A click on "suite" about to be scored.
void resultatsValidation(bool juste);
// The test has ended: every question answered.
void resultatsFinTest();
// The test under way is dropped (another questionnaire chosen).
void resultatsAbandonTest();
// The main window goes: the test under way is left.
void resultatsFermeture();

// "dov3 --resultats oui|non": turns recording on or off in the working
// directory after the access code, asked on the terminal. The exit code,
// or nullopt when the command line does not hold it.
std::optional<int> commandeResultats(int argc, char** argv);

}  // namespace fenetres
