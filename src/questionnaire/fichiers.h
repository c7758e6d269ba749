#pragma once
// The questionnaire files: a count file ("dovNB" + k) holding the number of
// questions and a question file ("dovQ" + k) holding the questions in list
// order, each field ended by 0x00.
#include <cstdint>
#include <string>
#include <vector>

#include "questionnaire/flux.h"

namespace dov {

// The count file's bytes for n questions: decimal digits and 0x00.
std::string octetsCompte(std::int32_t n);
// The question file's bytes for the list: walks it from premiereQuestion with
// its own cursor, nbQuestions turns, stopping at a record without answers.
std::string octetsQuestions();

// Loads the two files into the list (viderListe first). A count file that
// cannot be opened, is negative or holds no number gives 0; no record is
// made for an entry past the end of the question file, so nbQuestions is
// the number of entries actually read. derniere and courante end on the
// blank trailing record.
void chargerQuestionnaire(const Texte& nomNB, const Texte& nomQ);

// One entry of a question file as a plain value, outside the list: for the
// code that reads or writes a questionnaire other than the one loaded.
struct FicheQuestion {
    std::int32_t nbReponses = 0;
    std::int32_t codeJuste = 0;
    Texte question;
    Texte image;
    Texte aide;
    // The answer fields the entry holds (2 to 5).
    std::vector<Texte> reponses;
    friend bool operator==(const FicheQuestion&, const FicheQuestion&) = default;
};

// Reads the two files as chargerQuestionnaire() does, into values; the list
// in memory is not touched.
std::vector<FicheQuestion> lireFiches(const Texte& nomNB, const Texte& nomQ);
// The question file's bytes for these entries, as a save writes them.
std::string octetsQuestions(const std::vector<FicheQuestion>& fiches);

// Moves f past at most `nombre` whole entries, as the loader would read
// them, and returns how many it passed; f stops after the last whole one.
std::int32_t passerEntrees(FluxLecture& f, std::int32_t nombre);

// The disk part of "Enregistrer sur Disque": "NbItem", "Item", the count
// file nomNB and the question file nomQ written as one group (either all
// new or all as before). Nothing is written when nomNB is empty. The
// combined questionnaire is rebuilt afterwards by reconstruireTout().
Avis enregistrerQuestionnaire();

}  // namespace dov
