#pragma once
// The state that every command shares, in plain variables that live for the
// whole run. The question list itself is in questions.h.
#include <array>
#include <cstdint>

#include "questionnaire/questions.h"
#include "questionnaire/texte.h"

namespace dov {

class EntreeTest;  // catalogue.h

extern std::int32_t numeroTest;
extern std::int32_t nbJustes;
extern std::int32_t nbErreurs;
extern std::int32_t nbEssais;
extern bool premierEssai;
extern Texte imageCourante;
extern Texte aideCourante;
extern bool editionDeverrouillee;
extern std::int32_t nbQuestionnaires;
extern std::int32_t questionnaireCourant;
extern bool copieAncien;
// Count file and question file names of the current questionnaire; empty
// when none is chosen.
extern Texte nomNB;
extern Texte nomQ;
extern Questions* couranteEdition;
extern Questions* precedente;
extern Questions copiePremiere;
// The catalogue holds at most this many entries, "Tout" included.
inline constexpr int kMaxQuestionnaires = 49;
// Slot k-1 holds the Test menu entry of catalogue entry k.
extern std::array<EntreeTest*, kMaxQuestionnaires> itemsTest;
extern std::int32_t numeroQuestion;
// The list holds additions, changes or deletions that no save has written
// yet: set by every change of the list, cleared by a save and by a load.
extern bool listeModifiee;
// The catalogue could not be read whole at start: writing it would drop the
// entries that were not read, so editing stays closed for this run.
extern bool catalogueIncomplet;

// Puts every item back to its start value and releases the question list.
// The program does this once before any window exists; tests do it for each
// fresh program.
void reinitialiserEtat();

}  // namespace dov
