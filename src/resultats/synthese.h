#pragma once
// What the teacher's view makes of the results: filters, and a summary per
// questionnaire.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "resultats/resultat.h"

namespace dov::resultats {

// The pupil a line is about: the name given when there is one (a shared
// classroom account), the account otherwise.
const std::string& eleveDe(const Resultat& r);

// The order in which names are listed: letters before their accents are
// looked at, upper and lower case alike.
bool avantEnFrancais(const std::string& a, const std::string& b);

// The questionnaires and the pupils of these lines, each once, in that order.
std::vector<std::string> questionnairesDe(const std::vector<Resultat>& r);
std::vector<std::string> elevesDe(const std::vector<Resultat>& r);

// Which lines a view keeps (no value: every one), their indexes in order.
struct Filtre {
    std::optional<std::string> questionnaire;
    std::optional<std::string> eleve;
};
std::vector<std::size_t> filtrer(const std::vector<Resultat>& r, const Filtre& f);

struct QuestionManquee {
    std::string texte;       // the beginning of the question's text
    std::size_t eleves = 0;  // pupils who missed it at the first try
};
struct Synthese {
    std::string questionnaire;
    std::size_t testsTermines = 0;
    // The median of "right at the first try" over the tests ended (none
    // when no test was ended).
    std::optional<double> medianeJustes;
    // The pupils with a test ended; for each, their first test ended (the
    // earliest) is the one that tells which questions they missed at the
    // first try: a test taken again says less of what they knew.
    std::size_t eleves = 0;
    // Most missed first; alike, by text.
    std::vector<QuestionManquee> questions;
};
// One summary per questionnaire of the lines kept, in title order.
std::vector<Synthese> synthetiser(const std::vector<Resultat>& r, const std::vector<std::size_t>& retenus);

}  // namespace dov::resultats
