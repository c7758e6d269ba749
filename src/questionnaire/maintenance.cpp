#include "questionnaire/maintenance.h"

#include <utility>
#include <vector>

#include "questionnaire/catalogue.h"
#include "questionnaire/etat.h"

namespace dov {

namespace {

Texte messageSuppression(const Texte& nom) {
    return "Le fichier "_t + nom + " n'a pas pu être supprimé : la suppression n'est pas terminée."_t;
}

Texte messageRenumerotation(const Texte& source, const Texte& cible) {
    return "Le fichier "_t + source + " n'a pas pu être renommé en "_t + cible +
           " : la suppression n'est pas terminée."_t;
}

// The first free name "nom.recupere1", "nom.recupere2", ...
Texte nomLibreRecupere(const Texte& nom) {
    for (int i = 1;; ++i) {
        Texte n = nom + ".recupere" + enDecimal(i);
        if (!fichierExiste(n)) return n;
    }
}

// The renames of one move, in the order done, so that a failure can put the
// files back where they were.
class Deplacements {
public:
    // Renames when the source exists; false when it exists and stays.
    bool renommer(const Texte& source, const Texte& cible) {
        if (!fichierExiste(source)) return true;
        if (!renommerFichier(source, cible)) return false;
        faits_.emplace_back(source, cible);
        return true;
    }
    // Undoes every rename in reverse order; the messages of those that fail.
    Avis defaire() {
        Avis avis;
        for (auto it = faits_.rbegin(); it != faits_.rend(); ++it) {
            if (!renommerFichier(it->second, it->first))
                avis.push_back("Le fichier "_t + it->first + " n'a pas pu être remis en place : son questionnaire est dans le fichier "_t +
                               it->second + ".");
        }
        faits_.clear();
        return avis;
    }

private:
    std::vector<std::pair<Texte, Texte>> faits_;
};

}  // namespace

Avis renumeroter(int k, int n) {
    Avis avis;
    if (k < 2) return avis;
    // The slots follow the menu, whatever happens to the files.
    for (int i = k + 1; i <= n + 1 && i <= kMaxQuestionnaires; ++i)
        itemsTest[static_cast<std::size_t>(i - 2)] = itemsTest[static_cast<std::size_t>(i - 1)];
    if (k > n) {
        // The last entry: no later one takes its number, so its files go, and a
        // questionnaire created later under that number starts empty.
        for (const Texte& nom : {nomCompte(k), nomQuestions(k)})
            if (!supprimerFichier(nom)) avis.push_back(messageSuppression(nom));
        return avis;
    }
    for (int i = k + 1; i <= n + 1; ++i) {
        const Texte sourceNB = nomCompte(i), sourceQ = nomQuestions(i);
        const Texte cibleNB = nomCompte(i - 1), cibleQ = nomQuestions(i - 1);
        if (!supprimerFichier(cibleNB)) return {messageSuppression(cibleNB)};
        const bool compteDeplace = fichierExiste(sourceNB);
        if (!renommerFichier(sourceNB, cibleNB)) return {messageRenumerotation(sourceNB, cibleNB)};
        Texte echec;
        if (!supprimerFichier(cibleQ)) echec = messageSuppression(cibleQ);
        else if (!renommerFichier(sourceQ, cibleQ)) echec = messageRenumerotation(sourceQ, cibleQ);
        if (!echec.empty()) {
            // The count file goes back beside its question file.
            if (compteDeplace) renommerFichier(cibleNB, sourceNB);
            return {echec};
        }
    }
    return avis;
}

Avis echangerQuestionnaires(int k, int voisin) {
    Avis avis;
    if (k < 2 || voisin < 2 || k > nbQuestionnaires || voisin > nbQuestionnaires || (voisin != k - 1 && voisin != k + 1))
        return avis;
    EntreeTest* entreeK = itemsTest[static_cast<std::size_t>(k - 1)];
    EntreeTest* entreeVoisin = itemsTest[static_cast<std::size_t>(voisin - 1)];
    if (!entreeK || !entreeVoisin) return avis;

    // A "tempoQ" or "tempoNB" that is already there was left by a move cut
    // short: it holds a questionnaire, which is kept under a new name.
    Texte gardes;
    for (const Texte& tempo : {Texte("tempoQ"), Texte("tempoNB")}) {
        if (!fichierExiste(tempo)) continue;
        const Texte nouveau = nomLibreRecupere(tempo);
        if (!renommerFichier(tempo, nouveau)) {
            avis.push_back("Le fichier "_t + tempo + " n'a pas pu être renommé : le déplacement n'est pas fait."_t);
            return avis;
        }
        if (!gardes.empty()) gardes += Texte(", ");
        gardes += tempo + " sous le nom " + nouveau;
    }
    if (!gardes.empty())
        avis.push_back("Un questionnaire laissé par un déplacement interrompu a été gardé : "_t + gardes + ".");

    const Texte nbK = nomCompte(k), qK = nomQuestions(k);
    const Texte nbV = nomCompte(voisin), qV = nomQuestions(voisin);
    Deplacements d;
    // Entry k's files into the temporary names, the neighbour's into entry
    // k's names, then the temporary files into the neighbour's names.
    const std::pair<Texte, Texte> etapes[] = {
        {qK, "tempoQ"}, {nbK, "tempoNB"}, {qV, qK}, {nbV, nbK}, {"tempoQ", qV}, {"tempoNB", nbV},
    };
    for (const auto& [source, cible] : etapes) {
        if (!d.renommer(source, cible)) {
            avis.push_back("Le fichier "_t + source + " n'a pas pu être renommé : le déplacement n'est pas fait."_t);
            for (Texte& m : d.defaire()) avis.push_back(std::move(m));
            return avis;
        }
    }

    const Texte titreK = entreeK->titre();
    const Texte titreVoisin = entreeVoisin->titre();
    entreeK->changerTitre(titreVoisin);
    entreeVoisin->changerTitre(titreK);
    Avis ecriture = enregistrerCatalogue();
    if (!ecriture.empty()) {
        // Titles and files go back together, as the catalogue on disk still
        // lists them.
        entreeK->changerTitre(titreK);
        entreeVoisin->changerTitre(titreVoisin);
        for (Texte& m : ecriture) avis.push_back(std::move(m));
        for (Texte& m : d.defaire()) avis.push_back(std::move(m));
        return avis;
    }
    questionnaireCourant = voisin;
    composerNoms(voisin);
    return avis;
}

}  // namespace dov
