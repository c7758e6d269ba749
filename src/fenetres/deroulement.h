#pragma once
// A test run under the teaching settings of its questionnaire: the questions
// drawn for this test, each question's answers in the order shown, the right
// answer shown after some wrong tries. With no setting on, nothing here
// changes the plain test: the questions keep the plain shuffle, the answers
// their written order, and every key checks as written.
#include <cstdint>
#include <vector>

#include "questionnaire/pedagogie.h"
#include "questionnaire/questions.h"

namespace fenetres {

class TForm1;

namespace deroulement {

// The settings of the questionnaire the next test is taken on (the
// storage's, or a test's own).
void fixerReglages(const dov::ReglagesQuestionnaire& r);
const dov::ReglagesQuestionnaire& reglages();
// The generator of draws and answer orders; semer fixes its seed (tests).
dov::Tirage& tirage();
void semer(std::uint64_t graine);

// The loaded questionnaire, still in its file's order, put in the order of
// this test: the questions drawn first when a draw is set (uniformly, by the
// generator above), otherwise the plain shuffle. Returns how many questions
// the test asks.
std::int32_t ordonnerPourLeTest();
// The number of questions this test draws (0: no draw, every question).
std::int32_t questionsDuTest();
// Question `numero` of the test is past the questions drawn.
bool auDelaDuTirage(std::int32_t numero);
// The question's number in its file (1-based), known from the load.
std::int32_t numeroDansLeFichier(const dov::Questions& q);

// The answers of q on the window, in the order shown: a new order when the
// answers are shuffled and q keeps no fixed order, otherwise as written.
// Keeps the order while q stays on screen (the pupil's retries).
void montrerReponses(TForm1& f, const dov::Questions& q);
const dov::OrdreReponses& ordreCourant();
// The key, in the written order, of the boxes ticked on screen.
std::int32_t codeCoche(TForm1& f);
// A wrong try on the question on screen: true when the right answer is now
// to be shown (the right boxes are then ticked).
bool apresFaux(TForm1& f, const dov::Questions& q);
// The right answer was shown on the question on screen.
bool reponseMontree();

// A click on "suite" about to be scored: a first try that is wrong makes
// the question one missed at the first try.
void validation(const dov::Questions& q, bool juste, std::int32_t essaisAvant);
// The test has ended: when the settings offer it and questions were
// missed at the first try, the buttons "Revoir les questions manquées" and
// "Refaire les questions manquées" show.
void finDuTest(TForm1& f);
// The questions missed at the first try in the test that ended (numbers in
// the file).
std::vector<std::int32_t> manquees();
// Their review: each with its right answers ticked and its help text.
void revoirManquees(TForm1& f);
void questionManqueeSuivante(TForm1& f);
// A test of those questions alone, in a new order.
void refaireManquees(TForm1& f);
// The test under way asks only the questions missed in the one before.
bool testDesManquees();
// Hides what the end of a test or a review showed (another command runs).
void cacherFin(TForm1& f);
// The main window goes: everything here is forgotten with it.
void oublier();

}  // namespace deroulement
}  // namespace fenetres
