#pragma once
// What a teacher may set for one questionnaire beyond the plain test: the
// answers shown in a new order, a draw of some questions for each test, the
// right answer shown after some wrong tries, a review of the questions missed.
// Everything is off by default, and a questionnaire with nothing set runs
// exactly as the plain test does. The settings are kept beside the question
// files, in a file the earlier program never reads; this is their text there.
#include <array>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "questionnaire/texte.h"

namespace dov {

struct ReglagesQuestionnaire {
    bool melangerReponses = false;
    // 0: every question; otherwise this many drawn for each test.
    std::int32_t questionsParTest = 0;
    // 0: never; otherwise the right answer is shown after this many wrong
    // tries (1 to 9).
    std::int32_t montrerApres = 0;
    bool revoirManquees = false;
    // Questions whose answers keep their written order when answers are
    // shuffled ("Toutes les réponses ci-dessus"), each by the fingerprint of
    // its texts (empreinteQuestion): a flag follows its question through
    // moves and saves, and is never applied to another question, nor to its
    // question once another program changed that question's texts.
    std::set<std::uint64_t> ordreFixe;

    bool aucun() const {
        return !melangerReponses && questionsParTest == 0 && montrerApres == 0 && !revoirManquees &&
               ordreFixe.empty();
    }
    friend bool operator==(const ReglagesQuestionnaire&, const ReglagesQuestionnaire&) = default;
};

// The settings as lines "clé valeur" (ASCII, LF), in a fixed order, only
// those that differ from the default; "" when none does. These are the
// "reglage" lines of the questionnaire's complement file.
std::string ecrireReglages(const ReglagesQuestionnaire& r);

// Reads what ecrireReglages wrote, or a hand-edited form of it: blanks
// around keys and values, "clé = valeur", CR LF, comments ("#"), keys in any
// order. Each line
// that cannot be understood is left out and said in `avis` (French, one line
// each); a value out of range falls back to the default. Never throws on any
// bytes.
ReglagesQuestionnaire lireReglages(std::string_view texte, std::vector<std::string>& avis);

struct Questions;
struct FicheQuestion;
// The fingerprint of a question's texts: its question and answers, as held
// in memory.
std::uint64_t empreinteQuestion(const Questions& q);
// The same of a question as a value (the list in memory copied, or a
// question file read): equal to the record's it was made from.
std::uint64_t empreinteQuestion(const FicheQuestion& q);

// The settings of catalogue entry k, kept in its complement file ("Tout"'s
// for k = 1); the default when it has none. Lines that cannot be understood
// are said in avis.
ReglagesQuestionnaire lireReglagesDe(int k, std::vector<std::string>& avis);
// Writes them as one operation of the journal under the folder's lock: the
// complement's other lines stay as they are; a complement left with nothing
// goes. Empty when done, otherwise why not (nothing changed).
std::vector<Texte> ecrireReglagesDe(int k, const ReglagesQuestionnaire& r);

// The generator of draws and answer orders. Two stations started in the same
// second must not draw alike, so it is seeded from the system's entropy, the
// clock in nanoseconds and the process, not from the time in seconds.
class Tirage {
public:
    Tirage();
    explicit Tirage(std::uint64_t graine) : gen_(graine) {}
    // A uniform integer in [0, n), n > 0.
    std::uint64_t entier(std::uint64_t n);
    std::mt19937_64& generateur() { return gen_; }

private:
    std::mt19937_64 gen_;
};

// k distinct positions drawn uniformly among 1..n (all of them, in a random
// order, when k <= 0 or k >= n), in the order drawn.
std::vector<std::int32_t> tirerQuestions(std::int32_t n, std::int32_t k, Tirage& t);

// The order in which a question's answers are shown: position p (0-based) of
// the screen shows written answer ecrite[p] (1-based). The identity when the
// answers are not shuffled.
struct OrdreReponses {
    std::int32_t nombre = 0;
    std::array<std::int32_t, 5> ecrite{1, 2, 3, 4, 5};

    static OrdreReponses identite(std::int32_t nombre);
    static OrdreReponses tire(std::int32_t nombre, Tirage& t);
    bool estIdentite() const;
    // The screen position (1-based) of written answer i (1-based).
    std::int32_t position(std::int32_t i) const;
    // The answer key, in the written order, of boxes ticked on screen.
    std::int32_t codeEcrit(const bool cochesAffichees[5]) const;
    // Which boxes on screen are the right ones under a written key.
    std::array<bool, 5> casesJustes(std::int32_t codeJuste) const;
    friend bool operator==(const OrdreReponses&, const OrdreReponses&) = default;
};

// What happens to a question's wrong tries when the right answer is shown
// after some of them.
struct EssaisQuestion {
    std::int32_t essaisFaux = 0;
    bool reponseMontree = false;
    // After one more wrong try: whether the right answer must now be shown.
    bool apresFaux(std::int32_t montrerApres) {
        ++essaisFaux;
        if (montrerApres > 0 && !reponseMontree && essaisFaux >= montrerApres) {
            reponseMontree = true;
            return true;
        }
        return false;
    }
};

}  // namespace dov
