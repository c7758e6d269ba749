#pragma once
// The questionnaire files: a count file ("dovNB" + k) holding the number of
// questions and a question file ("dovQ" + k) holding the questions in list
// order, each field ended by 0x00.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "questionnaire/flux.h"

namespace dov {

// The count file's bytes for n questions: decimal digits and 0x00.
std::string octetsCompte(std::int32_t n);
// The question file's bytes for the list: walks it from premiereQuestion with
// its own cursor, nbQuestions turns, stopping at a record without answers.
std::string octetsQuestions();
// The same bytes through `tampon`, a buffer that the caller keeps from one
// save to the next: each time it holds `bloc` bytes or more, and at the end,
// `deverser` receives them and the buffer is emptied for the next ones.
void ecrireQuestions(std::string& tampon, const std::function<void(std::string_view)>& deverser,
                     std::size_t bloc = std::size_t{1} << 16);

// One entry of a question file as the loader reads it from the translated
// content: the texts as read (each line break a lone LF; see lireTexte for
// their in-memory form), the two numbers (see lireNombre), and as many
// answer fields as nbReponses asks for (2 to 5). A field that the end of the
// content cuts short holds what is left, then the following ones are empty.
struct EntreeLue {
    std::string_view question, image, aide;
    std::int32_t nbReponses = 0;
    std::int32_t codeJuste = 0;
    int nombreReponses = 0;
    std::string_view reponses[5];
    // The last answer field was ended by its 0x00.
    bool entiere = false;
};
// Reads the entry that starts at p in [p, fin); returns where the next one
// starts (fin at the end).
const char* lireEntree(const char* p, const char* fin, EntreeLue& e);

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
