#pragma once
// Catalogue maintenance on disk: deleting a questionnaire (its files kept in
// "supprimes/", the later entries moved down, "Tout" rebuilt) and exchanging
// two neighbouring entries, each as one operation (journal.h).
#include <string>
#include <vector>

#include "questionnaire/fichiers.h"
#include "questionnaire/flux.h"
#include "questionnaire/pedagogie.h"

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

// A questionnaire to append (an import), and a file that goes beside it in
// the folder (a picture).
struct QuestionnaireNeuf {
    Texte titre;
    std::vector<FicheQuestion> questions;
    // Its settings, written in its complement with the rest.
    ReglagesQuestionnaire reglages = {};
};
struct FichierNeuf {
    Texte nom;
    std::string octets;
};

// Appends the questionnaires at the end of the catalogue: their count and
// question files, the files beside them, "NbItem", "Item" and the rebuilt
// "Tout", as one operation under the folder's lock, with the rules of a
// save: entries another station appended are kept and these are numbered
// after them (and after this station's entries not yet saved); any other
// change by another station refuses, and nothing changes on the disk. When
// done (`fait`), the Test menu has their entries; the list in memory, nomNB,
// nomQ and questionnaireCourant are left as they are (an entry not yet saved
// may have moved after another station's). The messages may say what "Tout"
// left out.
Avis ajouterQuestionnaires(const std::vector<QuestionnaireNeuf>& nouveaux, const std::vector<FichierNeuf>& fichiers,
                           bool* fait = nullptr);

}  // namespace dov
