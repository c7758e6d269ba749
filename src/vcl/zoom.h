#pragma once
// The display's zoom, for the classroom projector: Ctrl and + / Ctrl and - /
// Ctrl and 0 in any window make every window, its controls, their fonts and
// pictures larger or smaller by steps; 100 % is the layout as drawn. The step
// chosen is remembered in the user's settings.
#include "questionnaire/texte.h"

namespace vcl::zoom {

// The steps, in percent of the laid-out size.
inline constexpr int kPas[] = {100, 125, 150, 175, 200, 250, 300};

int pourcent();
// The step nearest to p (out of range: the end); every window follows and
// the choice is saved.
void changer(int p);
void agrandir();
void reduire();
void retablir();  // 100 %

// A length at the zoom, and back (rounded to the nearest pixel).
int echelle(int longueur);
int inverse(int longueur);

// Takes the step the user chose last time (at start-up, before the windows).
void charger();
// Tests and benchmarks keep the setting in this file instead of the user's.
void utiliserFichier(const dov::Texte& chemin);
// 100 % again, nothing read or saved (between tests).
void reinitialiser();

}  // namespace vcl::zoom
