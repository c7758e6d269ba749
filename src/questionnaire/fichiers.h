#pragma once
// The questionnaire files: a count file ("dovNB" + k) holding the number of
// questions and a question file ("dovQ" + k) holding the questions in list
// order, each field ended by 0x00.
#include <string>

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

// Moves f past at most `nombre` whole entries, as the loader would read
// them, and returns how many it passed; f stops after the last whole one.
std::int32_t passerEntrees(FluxLecture& f, std::int32_t nombre);

// The disk part of "Enregistrer sur Disque": "NbItem", "Item", the count
// file nomNB and the question file nomQ written as one group (either all
// new or all as before). Nothing is written when nomNB is empty. The
// combined questionnaire is rebuilt afterwards by reconstruireTout().
Avis enregistrerQuestionnaire();

}  // namespace dov
