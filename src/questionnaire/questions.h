#pragma once
// The question records and the question list: one questionnaire in memory, a
// chain of Questions from the fixed head premiereQuestion that always ends
// with a blank trailing record.
#include <cstdint>
#include <string>
#include <vector>

#include "questionnaire/texte.h"

namespace dov {

// One answer. Destroying it releases its text only, never its successor.
struct Reponses {
    Texte texte;
    Reponses* suivante = nullptr;
};

// One question. Destroying it releases its texts only: the answer chain and
// the successor belong to the list operations below.
struct Questions {
    std::int32_t nbReponses = 0;
    std::int32_t codeJuste = 0;
    Texte question;
    Reponses* reponses = nullptr;
    Texte image;
    Texte aide;
    Questions* suivante = nullptr;
};

// What the blank trailing record holds.
void rendreVierge(Questions& q);

// The head of the list, a record that lives for the whole run.
extern Questions premiereQuestion;
// The blank trailing record.
extern Questions* derniere;
// The question on screen (test, reviews, modification).
extern Questions* courante;
// Number of real records, before the blank trailing record.
extern std::int32_t nbQuestions;

// Releases every record after the head and the head's answers; the head
// becomes the blank trailing record; nbQuestions is 0; derniere and courante
// refer to the head.
void viderListe();
// Links a new blank trailing record after derniere and makes it derniere.
void creerDerniere();

// A new answer chain holding these texts in order (at least one).
Reponses* creerChaine(const std::vector<Texte>& textes);
// Releases an answer chain, walking it by count.
void libererChaine(Reponses* r, std::int32_t nombre);
// The i-th answer node (1-based) of q's chain, or nullptr.
Reponses* reponse(const Questions& q, int i);
// Number of nodes of a chain.
int longueurChaine(const Reponses* r);

// Writes a question into the blank trailing record and links a new one
// after it (nbQuestions grows by 1). Like every change of the list, it sets
// listeModifiee (etat.h).
void ajouterQuestion(std::int32_t codeJuste, const Texte& question, const Texte& image,
                     const Texte& aide, const std::vector<Texte>& reponses);
// Unlinks precedente's successor, releases it with its answers, nbQuestions - 1.
void retirerQuestion(Questions* precedente);

// The answer-key tests: is answer i (1 to 5) right under this key?
bool reponseJuste(std::int32_t codeJuste, int i);
// The key built from five ticks: 1, 10, 100, 1000, 10000.
std::int32_t codeDesCases(const bool coches[5]);

// Checks every invariant of the list; returns an empty string when all hold,
// otherwise a description of the first one broken.
std::string verifierListe();

}  // namespace dov
