#pragma once
// What the fuzz target of the results reader checks, shared with the test
// that replays its inputs (tests/resultats/rejeu_test.cpp). The input is the
// bytes of a results file. Returns "" when every invariant holds, otherwise
// a description of the first one broken. No engine and no framework here.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "resultats/csv.h"
#include "resultats/resultat.h"

namespace dov::fuzz {

// A sound line whose fields hold no quote: whatever comes before it, a
// reader that starts again on each line after a fault finds it.
inline resultats::Resultat resultatTemoin() {
    return {.dateHeure = "2024-05-06T14:03:22",
            .compte = "temoin",
            .poste = "poste",
            .eleve = "",
            .questionnaire = "Fractions",
            .nbQuestions = 3,
            .justes = 2,
            .erreurs = 1,
            .termine = true,
            .duree = 60,
            .manquees = {2},
            .textesManques = {"Simplifier 6/8"}};
}

inline std::string verifierResultats(std::string_view entree) {
    using namespace resultats;
    const Lecture l = lireResultats(entree);
    // Every record read is one that the files can hold, and no more records
    // or unreadable lines come out than the input has lines.
    const std::size_t lignes = 1 + static_cast<std::size_t>(std::count(entree.begin(), entree.end(), '\n')) +
                               static_cast<std::size_t>(std::count(entree.begin(), entree.end(), '\r'));
    if (l.lignesIllisibles < 0 || static_cast<std::size_t>(l.lignesIllisibles) > lignes)
        return "plus de lignes illisibles que de lignes";
    if (l.resultats.size() + static_cast<std::size_t>(l.lignesIllisibles) > lignes)
        return "plus de résultats et de lignes illisibles que de lignes";
    for (const Resultat& r : l.resultats) {
        const std::string e = verifierResultat(r);
        if (!e.empty()) return "un résultat lu est mal formé : " + e;
        // Each one alone, as its own line, reads back as itself.
        const Lecture seul = lireResultats(ligneResultat(r));
        if (seul.lignesIllisibles != 0 || seul.resultats.size() != 1 || !(seul.resultats[0] == r))
            return "la ligne d'un résultat lu ne se relit pas en ce résultat";
    }
    // The records written again read back as the same records, without a
    // fault, and write again as the same bytes.
    const std::string ecrit = octetsResultats(l.resultats);
    const Lecture relue = lireResultats(ecrit);
    if (relue.lignesIllisibles != 0) return "le fichier réécrit a des lignes illisibles";
    if (relue.resultats != l.resultats) return "le fichier réécrit ne se relit pas en les mêmes résultats";
    if (octetsResultats(relue.resultats) != ecrit) return "la seconde écriture diffère de la première";
    // Damage never hides a sound line after it: the line that the next
    // append adds is read whatever the file held.
    const resultats::Resultat temoin = resultatTemoin();
    const Lecture suivie = lireResultats(std::string(entree) + "\r\n" + ligneResultat(temoin));
    if (suivie.resultats.empty() || !(suivie.resultats.back() == temoin))
        return "une ligne saine après ces octets n'est pas lue";
    // The input as a field of a line reads back as itself (made UTF-8).
    const std::string champ = enUtf8Valide(entree);
    const std::string ligne = ligneCsv({champ, "fin"});
    const Enregistrement e = lireEnregistrement(ligne, 0, ligne.size());
    if (e.malForme || e.fin != ligne.size() || e.champs != std::vector<std::string>{champ, "fin"})
        return "un champ écrit ne se relit pas";
    if (enUtf8Valide(champ) != champ) return "enUtf8Valide ne rend pas de l'UTF-8 valide";
    return {};
}

}  // namespace dov::fuzz
