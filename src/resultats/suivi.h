#pragma once
// The record of the test under way: what the pupil missed at the first try,
// and the line written when the test ends or is left. It reads the test's
// counts from the shared state, as the main window shows them.
#include <cstdint>
#include <map>
#include <string>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "questionnaire/questions.h"
#include "questionnaire/texte.h"

namespace dov::resultats {

class Suivi {
public:
    // A test starts on the questionnaire just loaded, still in file order.
    // Nothing is kept of a test that is not recorded.
    void commencer(bool enregistrer, const Texte& questionnaire, const Texte& eleve);
    // A click on "suite" about to be scored: juste tells whether the ticks
    // are right. Only the first validation of each question counts here.
    void validation(bool juste);
    // What the questionnaire's settings make of the test, told as it goes.
    // The test asks these questions only, by their numbers in the file, in
    // the order asked (a draw, or desManquees: the questions missed in the
    // test before): the line counts them and lists them.
    void questionsPosees(const std::vector<std::int64_t>& numeros, bool desManquees);
    // q shows with its answers in this order, by their written numbers.
    void ordreMontre(const Questions& q, const std::vector<std::int64_t>& ecrites);
    // q's right answer was shown after wrong tries.
    void reponseMontree(const Questions& q);
    // The test ends (every question answered), or is left before its end.
    // Each writes the test's line once; nothing when no test is recorded.
    void terminer();
    void abandonner();
    bool enCours() const { return enCours_; }

    // The last name a pupil gave at this station during this run.
    const Texte& dernierNom() const { return dernierNom_; }
    void retenirNom(const Texte& nom) { dernierNom_ = nom; }

    // The first failure to write not yet shown to the teacher, with how many
    // tests went unrecorded since; then forgotten. Empty when none.
    Texte echecASignaler();
    // The end of the run: the test under way is left, everything forgotten.
    void fermer();

private:
    void ecrire(bool termine);
    bool enCours_ = false;
    std::string questionnaire_;
    std::string eleve_;
    std::string dateHeure_;
    std::int64_t debut_ = 0;
    std::int64_t nbQuestions_ = 0;
    // Each question by its answers (they travel with it through the
    // shuffle): its number in the file.
    std::unordered_map<const Reponses*, std::int64_t> numeros_;
    std::map<std::int64_t, std::string> manquees_;
    std::vector<std::int64_t> posees_;
    bool desManquees_ = false;
    std::vector<std::pair<std::int64_t, std::vector<std::int64_t>>> ordres_;
    std::set<std::int64_t> montrees_;
    Texte dernierNom_;
    Texte echec_;
    std::int64_t echecs_ = 0;
};

// The one of the program.
Suivi& suivi();

}  // namespace dov::resultats
