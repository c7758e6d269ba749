#pragma once
// What a screen reader tells of a test beyond the controls' own names: each
// new question with its place ("Question 2 sur 5 : ..."), said before the
// first answer box takes the focus; the question and its answers again, and
// the three counts, on request; the end of the test, said and shown on the
// window ("Test terminé : ..."), where the focus goes. A verdict that is only
// confirmed by the click that moves on is not said again.
#include "questionnaire/texte.h"

namespace fenetres {

class TForm1;

namespace annonces {

// Makes the window's two lines (the main window's constructor): the news
// line, off the window's visible part, and the end-of-test line.
void installer(TForm1& f);

// "Question 2 sur 5 : ...": what comes before the first answer.
dov::Texte texteQuestion(const TForm1& f);
// The question again with each shown answer and its state.
dov::Texte texteQuestionEtReponses(const TForm1& f);
// "Nombre de réponses justes : 1, Nombre de Questions : 2, Nombre d'erreurs : 1".
dov::Texte texteComptes(const TForm1& f);
// "Test terminé : 4 réponses justes du premier coup sur 5 questions, 2 erreurs".
dov::Texte texteFin();

// Tells a screen reader this text (the news line).
void dire(TForm1& f, const dov::Texte& t);
// A question of a test has just come on screen (before the focus moves).
void questionMontree(TForm1& f);
// Keys of a test: the question and its answers again; the counts.
void repeterQuestion(TForm1& f);
void direComptes(TForm1& f);
// A test starts: the end line of the last one goes.
void debutTest(TForm1& f);
// The test is over: the end line shows and takes the focus.
void finTest(TForm1& f);

// While it lives, the verdict's caption is set without being said again:
// the click that confirms "JUSTE" and moves on. When the first answer box
// held the focus at that click, the next question's news says that box too.
class SansRedire {
public:
    SansRedire(TForm1& f, bool actif);
    ~SansRedire();
    SansRedire(const SansRedire&) = delete;
    SansRedire& operator=(const SansRedire&) = delete;

private:
    TForm1& f_;
    bool actif_;
};

}  // namespace annonces
}  // namespace fenetres
