/*
 * Turns the records read into what the teacher's view lists: distinct names, the indexes that a
 * filter keeps, and a summary per questionnaire. synthetiser takes indexes such as filtrer gives,
 * so both must be handed the same vector, in the same order. Pupils are told apart by eleveDe
 * throughout, and names are sorted by avantEnFrancais.
 */
#include "resultats/synthese.h"

#include <algorithm>
#include <map>
#include <set>

#include "resultats/csv.h"

namespace dov::resultats {

namespace {

// Only A to Z are lowered here; whatever else sansAccents leaves keeps its bytes.
std::string cle(const std::string& s) {
    std::string c = sansAccents(s);
    for (char& x : c)
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    return c;
}

// The set drops exact duplicates alone: "Lea" and "lea" stay two entries, which the sort then
// brings together because their keys are equal.
std::vector<std::string> distincts(const std::vector<Resultat>& r, const std::string& (*valeur)(const Resultat&)) {
    std::set<std::string> vus;
    for (const Resultat& x : r) vus.insert(valeur(x));
    std::vector<std::string> v(vus.begin(), vus.end());
    std::stable_sort(v.begin(), v.end(), avantEnFrancais);
    return v;
}

const std::string& questionnaireDe(const Resultat& r) { return r.questionnaire; }

}  // namespace

// The reference points into r and lives no longer than that record.
const std::string& eleveDe(const Resultat& r) { return r.eleve.empty() ? r.compte : r.eleve; }

// The bytes settle equal keys, so two different strings never tie and the order does not depend on
// the input's.
bool avantEnFrancais(const std::string& a, const std::string& b) {
    const std::string ca = cle(a), cb = cle(b);
    if (ca != cb) return ca < cb;
    return a < b;
}

std::vector<std::string> questionnairesDe(const std::vector<Resultat>& r) { return distincts(r, questionnaireDe); }
std::vector<std::string> elevesDe(const std::vector<Resultat>& r) { return distincts(r, eleveDe); }

// Both criteria must hold when both are set. The comparison is exact, accents and case included,
// so the values should be taken from questionnairesDe and elevesDe.
std::vector<std::size_t> filtrer(const std::vector<Resultat>& r, const Filtre& f) {
    std::vector<std::size_t> v;
    for (std::size_t i = 0; i < r.size(); ++i) {
        if (f.questionnaire && r[i].questionnaire != *f.questionnaire) continue;
        if (f.eleve && eleveDe(r[i]) != *f.eleve) continue;
        v.push_back(i);
    }
    return v;
}

std::vector<Synthese> synthetiser(const std::vector<Resultat>& r, const std::vector<std::size_t>& retenus) {
    std::map<std::string, std::vector<std::size_t>> parQuestionnaire;
    for (std::size_t i : retenus)
        if (i < r.size()) parQuestionnaire[r[i].questionnaire].push_back(i);
    std::vector<Synthese> v;
    for (const auto& [titre, lignes] : parQuestionnaire) {
        Synthese s;
        s.questionnaire = titre;
        std::vector<std::int64_t> justes;
        // Each pupil's first test ended: the earliest, the first line read
        // when two share a time.
        std::map<std::string, std::size_t> premier;
        for (std::size_t i : lignes) {
            // A test left before its end counts nowhere, but its questionnaire still gets a
            // summary, with zeros and no median.
            if (!r[i].termine) continue;
            justes.push_back(r[i].justes);
            auto [it, nouveau] = premier.emplace(eleveDe(r[i]), i);
            // Compared as text, which follows time because dateHeure runs from year to second at
            // fixed width.
            if (!nouveau && r[i].dateHeure < r[it->second].dateHeure) it->second = i;
        }
        s.testsTermines = justes.size();
        if (!justes.empty()) {
            std::sort(justes.begin(), justes.end());
            // For 4, 7, 9, 10, m is 2 and the median is (7 + 9) / 2 = 8; for 4, 7, 9, m is 1 and
            // it is 7.
            const std::size_t m = justes.size() / 2;
            s.medianeJustes = justes.size() % 2
                                  ? static_cast<double>(justes[m])
                                  : (static_cast<double>(justes[m - 1]) + static_cast<double>(justes[m])) / 2;
        }
        s.eleves = premier.size();
        std::map<std::string, std::size_t> manquees;
        for (const auto& [eleve, i] : premier) {
            // A text twice in one test (two questions that begin alike) is
            // one pupil who missed it.
            const std::set<std::string> textes(r[i].textesManques.begin(), r[i].textesManques.end());
            for (const std::string& t : textes) ++manquees[t];
        }
        for (const auto& [texte, n] : manquees) s.questions.push_back({texte, n});
        std::stable_sort(s.questions.begin(), s.questions.end(),
                         [](const QuestionManquee& a, const QuestionManquee& b) {
                             if (a.eleves != b.eleves) return a.eleves > b.eleves;
                             return avantEnFrancais(a.texte, b.texte);
                         });
        v.push_back(std::move(s));
    }
    // The map gave the titles in byte order; this puts them in the order the lists use.
    std::stable_sort(v.begin(), v.end(), [](const Synthese& a, const Synthese& b) {
        return avantEnFrancais(a.questionnaire, b.questionnaire);
    });
    return v;
}

}  // namespace dov::resultats
