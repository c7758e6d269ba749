#pragma once
// One test's result as a line of a results file, and the reading and
// writing of whole files. A results file is UTF-8 with a byte-order mark, a
// header line, then one line per test.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "questionnaire/texte.h"

namespace dov::resultats {

struct Resultat {
    // When the test started, local time: "2024-05-06T14:03:22".
    std::string dateHeure;
    // UTF-8 texts.
    std::string compte;
    std::string poste;
    std::string eleve;  // empty when the name is not asked
    std::string questionnaire;
    std::int64_t nbQuestions = 0;
    std::int64_t justes = 0;   // right at the first try
    std::int64_t erreurs = 0;  // every wrong validation
    bool termine = false;      // all questions answered; otherwise left
    std::int64_t duree = 0;    // seconds
    // The questions missed at the first try: their numbers in the
    // questionnaire file, increasing, and the beginning of their texts.
    std::vector<std::int64_t> manquees;
    std::vector<std::string> textesManques;

    // What the questionnaire's teaching settings made of this test; all
    // empty when none was set, and the line is then the twelve columns
    // alone, as before these existed.
    // The questions asked, by their numbers in the file, in the order asked:
    // set when the test asked some of them only (a draw, or the missed
    // questions again); then nbQuestions counts them.
    std::vector<std::int64_t> posees{};
    // When the answers were shuffled: each question shown, in the order
    // shown, with its answers in the order they showed, by their written
    // numbers ("3 1 2": the third written answer showed first).
    struct OrdreMontre {
        std::int64_t question = 0;
        std::vector<std::int64_t> reponses{};
        friend bool operator==(const OrdreMontre&, const OrdreMontre&) = default;
    };
    std::vector<OrdreMontre> ordres{};
    // The questions whose right answer was shown after the wrong tries the
    // settings allow (numbers in the file, increasing).
    std::vector<std::int64_t> montrees{};
    // A test of the questions missed in the test before.
    bool desManquees = false;

    friend bool operator==(const Resultat&, const Resultat&) = default;
};

// The header's column names, in file order: the twelve of every line, then
// those of the teaching settings, which a line leaves out from its last
// non-empty one on.
inline constexpr std::size_t kNombreColonnes = 16;
inline constexpr std::size_t kColonnesDeBase = 12;
const std::vector<std::string>& colonnes();
// The header of files written before the settings' columns existed; such a
// file is read as it is, and appended to as it is.
const std::vector<std::string>& colonnesDeBase();
// The word of the last column for a test of the missed questions.
inline constexpr std::string_view kDesManquees = "oui";
// At most this many answers show for a question.
inline constexpr std::int64_t kReponsesMax = 5;
// The words of the "Fin" column.
inline constexpr std::string_view kTermine = "terminé";
inline constexpr std::string_view kAbandonne = "abandonné";
// Counts and numbers are at most this (nine digits).
inline constexpr std::int64_t kNombreMax = 999999999;

// "" when r is a record the files can hold and read back as it is (the
// fields that the reader checks), otherwise what is wrong.
std::string verifierResultat(const Resultat& r);

std::vector<std::string> versChamps(const Resultat& r);
// The record of a line's fields, or nothing when they do not make one.
std::optional<Resultat> depuisChamps(const std::vector<std::string>& champs);
// One line of a results file, CR LF included.
std::string ligneResultat(const Resultat& r);
// What a results file begins with: the byte-order mark and the header line.
std::string octetsEntete();
// A whole file: the beginning above, then one line per record.
std::string octetsResultats(const std::vector<Resultat>& resultats);

struct Lecture {
    std::vector<Resultat> resultats;
    // Lines of the file that are in no record read (blank lines and header
    // lines aside).
    std::int64_t lignesIllisibles = 0;
};
// Reads a file's bytes as far as they are sound: every line that makes a
// record gives it, every other line is counted and passed over, so a
// damaged line never hides the lines after it. A quote left open costs its
// own line only. The work stays in proportion to the size.
Lecture lireResultats(std::string_view octets);

// A file's bytes without the records that retirer picks: every other line
// (unreadable ones too) kept as it was (made valid UTF-8), the byte-order
// mark first.
struct Retrait {
    std::string octets;
    std::size_t retires = 0;     // records taken out
    std::size_t gardes = 0;      // records kept
    std::int64_t illisibles = 0;  // unreadable lines kept
};
Retrait retirerResultats(std::string_view octets, const std::function<bool(const Resultat&)>& retirer);

// The beginning of a question's text that a results line keeps: its first
// 40 characters, each run of line breaks, tabs and other control
// characters as one blank, blanks at both ends taken off; in UTF-8.
std::string extraitQuestion(const Texte& question);
inline constexpr std::size_t kLongueurExtrait = 40;

}  // namespace dov::resultats
