#pragma once
// Catalogue maintenance on disk: the files of later entries moved down after
// a deletion, and two neighbouring entries exchanged by a move.
#include "questionnaire/flux.h"

namespace dov {

// After entry k was deleted (n entries remain): the files of entries k+1 to
// n+1 move down one number, and so do their itemsTest slots. When k was the
// last entry, its two files are removed, so a questionnaire created later
// under that number starts empty.
Avis renumeroter(int k, int n);

// Exchanges the titles (on their Test menu entries) and the files of entries
// k and voisin (k - 1 or k + 1) through "tempoQ" and "tempoNB";
// questionnaireCourant becomes voisin, nomNB and nomQ name it, and the
// catalogue is written. A "tempoQ" or "tempoNB" left by a crash in an earlier
// move is kept under a new name ("tempoQ.recupere1", ...) and the message
// says so. A file that does not exist is not moved.
Avis echangerQuestionnaires(int k, int voisin);

}  // namespace dov
