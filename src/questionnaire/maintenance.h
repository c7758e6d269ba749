#pragma once
// Catalogue maintenance on disk: deleting a questionnaire (its files kept in
// "supprimes/", the later entries moved down, "Tout" rebuilt) and exchanging
// two neighbouring entries, each as one operation (journal.h).
#include "questionnaire/flux.h"

namespace dov {

namespace journal {
class Operation;
}

// Adds to `op` the renames that move the files of entries k+1 to n+1 down
// one number, after entry k was deleted (n entries remain); the last
// entry's number is left without files.
void renumeroter(journal::Operation& op, int k, int n);

// "Supprimer un questionnaire" on the disk, for entry k: its two files go
// into "supprimes/" under names with its title and the date, the later
// entries' files move down one number, the catalogue loses its title and
// "Tout" is rebuilt, all as one operation. When done (`fait`), the Test menu
// has lost the entry (an entry beyond the 49 shown comes into it) and the
// slots of itemsTest follow. Refused, with nothing changed, when another
// station changed the catalogue or this questionnaire since this one read
// them. The messages may say what "Tout" left out.
Avis supprimerQuestionnaire(int k, bool* fait = nullptr);

// Exchanges the titles (on their Test menu entries) and the files of entries
// k and voisin (k - 1 or k + 1), and writes the catalogue, as one
// operation; questionnaireCourant becomes voisin, nomNB and nomQ name it. A
// file that does not exist is not moved. "tempoQ" and "tempoNB" are not
// used: one left by the earlier program stays as it is.
Avis echangerQuestionnaires(int k, int voisin);

}  // namespace dov
