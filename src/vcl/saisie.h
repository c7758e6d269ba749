#pragma once
// The input box: one line of text asked in a small modal dialog.
#include "questionnaire/texte.h"

namespace vcl {

// Shows the title, the prompt above an edit box that holds valeur (all of
// it selected, so typing replaces it), "OK" and "Annuler". True, with what
// was typed in valeur, for "OK" or Enter; false, valeur unchanged, for
// "Annuler", Escape or the title bar's close button. At most longueurMax
// characters can be typed. In test mode the answer comes from the seam
// (essai::repondreSaisie).
bool boiteSaisie(const dov::Texte& titre, const dov::Texte& invite, dov::Texte& valeur, int longueurMax = 255);

}  // namespace vcl
