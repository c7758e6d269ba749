#include "fenetres/modifications_en_cours.h"

#include "fenetres/DOV03.h"
#include "fenetres/DOVfeuille03.h"
#include "questionnaire/etat.h"

namespace fenetres {

using namespace dov::litteraux;

namespace {

Texte titreBoite() { return "Modifications non enregistrées"_t; }

Texte titreCourant() {
    const int k = dov::questionnaireCourant;
    if (k < 1 || k > dov::kMaxQuestionnaires) return Texte();
    const dov::EntreeTest* e = dov::itemsTest[static_cast<std::size_t>(k - 1)];
    return e ? e->titre() : Texte();
}

}  // namespace

bool accepterPerteModifications(TForm1& f) {
    const bool saisie = Form2 && Form2->saisieEnAttente();
    // A list that belongs to no questionnaire has nowhere to be saved.
    if ((!dov::listeModifiee && !saisie) || dov::nomNB.empty()) return true;
    if (dov::questionnaireCourant == 1) {
        const int r = boiteQuestion(titreBoite(),
                                    "Les modifications de « Tout » ne peuvent pas être gardées : « Tout » est refait "
                                    "à partir des autres questionnaires à chaque enregistrement. Pour garder une "
                                    "modification, faites-la dans son questionnaire.\n\nAbandonner ces "
                                    "modifications ?"_t,
                                    {"Abandonner", "Annuler"}, 1, 1);
        return r == 0;
    }
    const int r = boiteQuestion(titreBoite(),
                                "Les modifications du questionnaire « "_t + titreCourant() +
                                    " » ne sont pas enregistrées.\n\nVoulez-vous les enregistrer ?"_t,
                                {"Enregistrer", "Ne pas enregistrer", "Annuler"}, 0, 2);
    if (r == 1) return true;
    if (r != 0) return false;
    if (saisie) Form2->recopierQuestion(dov::couranteEdition);
    // The command goes on only if the save held: a save that failed has said
    // why, and the changes are still there to save again.
    f.fprintf1Click(nullptr);
    return !dov::listeModifiee;
}

void enregistrerAvantFermetureEdition(TForm1& f) {
    const bool saisie = Form2 && Form2->saisieEnAttente();
    if ((!dov::listeModifiee && !saisie) || dov::nomNB.empty()) return;
    if (dov::questionnaireCourant == 1) {
        boiteQuestion(titreBoite(),
                      "Les modifications de « Tout » ne sont pas gardées : « Tout » est refait à partir des autres "
                      "questionnaires à chaque enregistrement. Pour garder une modification, faites-la dans son "
                      "questionnaire."_t,
                      {"OK"}, 0, 0);
        dov::listeModifiee = false;
        return;
    }
    // Escape and the close button save: with no way back to editing, the
    // answer that loses nothing.
    const int r = boiteQuestion(titreBoite(),
                                "Les modifications du questionnaire « "_t + titreCourant() +
                                    " » ne sont pas enregistrées.\n\nVoulez-vous les enregistrer ?"_t,
                                {"Enregistrer", "Ne pas enregistrer"}, 0, 0);
    if (r != 0) {
        dov::listeModifiee = false;
        return;
    }
    if (saisie) Form2->recopierQuestion(dov::couranteEdition);
    // A save that fails says why itself.
    f.fprintf1Click(nullptr);
}

}  // namespace fenetres
