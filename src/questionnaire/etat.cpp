#include "questionnaire/etat.h"

#include "questionnaire/catalogue.h"

namespace dov {

std::int32_t numeroTest = 1;
std::int32_t nbJustes = 0;
std::int32_t nbErreurs = 0;
std::int32_t nbEssais = 0;
bool premierEssai = true;
Texte imageCourante("V.bmp");
Texte aideCourante(" ");
bool editionDeverrouillee = false;
std::int32_t nbQuestionnaires = 1;
std::int32_t questionnaireCourant = 0;
bool copieAncien = false;
Texte nomNB;
Texte nomQ;
Questions* couranteEdition = nullptr;
Questions* precedente = nullptr;
Questions copiePremiere;
std::array<EntreeTest*, kMaxQuestionnaires> itemsTest{};
std::int32_t numeroQuestion = 1;
bool listeModifiee = false;
bool catalogueIncomplet = false;

void reinitialiserEtat() {
    numeroTest = 1;
    nbJustes = 0;
    nbErreurs = 0;
    nbEssais = 0;
    premierEssai = true;
    imageCourante = Texte("V.bmp");
    aideCourante = Texte(" ");
    editionDeverrouillee = false;
    nbQuestionnaires = 1;
    questionnaireCourant = 0;
    copieAncien = false;
    nomNB = Texte();
    nomQ = Texte();
    couranteEdition = nullptr;
    precedente = nullptr;
    // copiePremiere only ever aliases records of the list: nothing of it is
    // released here.
    copiePremiere = Questions{};
    itemsTest.fill(nullptr);
    numeroQuestion = 1;
    listeModifiee = false;
    catalogueIncomplet = false;
    // What this station read of the catalogue goes with the rest.
    poste::oublier();
    viderListe();
}

}  // namespace dov
