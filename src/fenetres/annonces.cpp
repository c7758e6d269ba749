#include "fenetres/annonces.h"

#include "fenetres/deroulement.h"

#include <string>

#include "fenetres/DOV03.h"
#include "fenetres/clavier.h"
#include "fenetres/construction.h"
#include "questionnaire/etat.h"

namespace fenetres::annonces {

using namespace dov;
using namespace dov::litteraux;
using namespace construction;

namespace {

Texte nombre(long long n, const Texte& singulier, const Texte& pluriel) {
    return enDecimal(n) + " " + (n <= 1 ? singulier : pluriel);
}

// A text on one line: each run of line breaks is a blank.
Texte enUneLigne(const Texte& t) {
    std::string r;
    for (char c : t.octets()) {
        if (c != '\r' && c != '\n') r += c;
        else if (!r.empty() && r.back() != ' ') r += ' ';
    }
    return Texte(r);
}

// Whether the first answer box held the focus at the click that moved on:
// it takes the focus again at the next question, and a screen reader does
// not speak the control it was on already (Orca drops a focus change that a
// newer one follows at once, so it never saw the focus leave).
bool premiereCaseDejaDite = false;

}  // namespace

void dire(TForm1& f, const Texte& t) {
    // A screen reader speaks the news line each time it shows; it lies far
    // off the window, where nobody sees it.
    TLabel* l = f.LabelAnnonce;
    l->Hide();
    l->setCaption(enUneLigne(t));
    l->Show();
}

void installer(TForm1& f) {
    f.LabelAnnonce = etiquette(&f, "LabelAnnonce", -10000, -10000, 1, 1, Texte());
    f.LabelAnnonce->setAlerte(true);
    f.LabelAnnonce->Hide();
    // Beneath the counts, in their purple.
    f.LabelFin = etiquette(&f, "LabelFin", 40, 416, 400, 16, Texte());
    f.LabelFin->setFont(police(clPurple, 13, true));
    f.LabelFin->setFocalisable(true);
    f.LabelFin->Hide();
}

Texte texteQuestion(const TForm1& f) {
    // A test of a draw asks fewer questions than the questionnaire holds.
    const std::int32_t sur = deroulement::questionsDuTest() > 0 ? deroulement::questionsDuTest() : nbQuestions;
    return "Question "_t + enDecimal(numeroTest) + " sur " + enDecimal(sur) + " : " + f.Memo1->Text();
}

Texte texteQuestionEtReponses(const TForm1& f) {
    Texte t = texteQuestion(f);
    for (int i = 1; i <= 5; ++i) {
        const TCheckBox* c = f.caseReponse(i);
        if (!c->Visible()) continue;
        t = t + ". Réponse "_t + enDecimal(i) + " : " + f.memoReponse(i)->Text() +
            (c->Checked() ? ", cochée"_t : ", non cochée"_t);
    }
    return t;
}

Texte texteComptes(const TForm1& f) {
    return f.Label1->Caption() + " : " + f.Label4->Caption() + ", " + f.Label2->Caption() + " : " +
           f.Label5->Caption() + ", " + f.Label3->Caption() + " : " + f.Label6->Caption();
}

Texte texteFin() {
    // The move to the next question counted one more than the questions
    // taken.
    const long long questions = numeroTest - 1;
    return "Test terminé : "_t + nombre(nbJustes, "réponse juste"_t, "réponses justes"_t) + " du premier coup sur " +
           nombre(questions, "question", "questions") + ", " + nombre(nbErreurs, "erreur", "erreurs");
}

void questionMontree(TForm1& f) {
    if (!clavier::enTest(f)) return;
    Texte t = texteQuestion(f);
    if (premiereCaseDejaDite && f.CheckBox1->Visible())
        t = t + ". Réponse 1 : "_t + f.Memo2->Text() + (f.CheckBox1->Checked() ? ", cochée"_t : ", non cochée"_t);
    premiereCaseDejaDite = false;
    dire(f, t);
}

void repeterQuestion(TForm1& f) { dire(f, texteQuestionEtReponses(f)); }

void direComptes(TForm1& f) { dire(f, texteComptes(f)); }

void debutTest(TForm1& f) {
    premiereCaseDejaDite = false;
    f.LabelFin->Hide();
    f.LabelAnnonce->Hide();
}

void finTest(TForm1& f) {
    f.LabelFin->setCaption(texteFin());
    f.LabelFin->Show();
    // What the focus lands on is said: the result, on screen.
    f.LabelFin->prendreFocus();
    f.LabelFin->amenerEnVue();
}

SansRedire::SansRedire(TForm1& f, bool actif) : f_(f), actif_(actif) {
    if (!actif_) return;
    f_.Label7->setAlerte(false);
    premiereCaseDejaDite = f_.CheckBox1->Visible() && f_.CheckBox1->Focused();
}

SansRedire::~SansRedire() {
    if (actif_) f_.Label7->setAlerte(true);
    // In a zoomed window larger than the screen, what the click changed
    // comes into view: the counts, then the verdict and "suite", the last
    // brought in being the surest to show.
    if (f_.Label7->Visible()) {
        for (TLabel* l : {f_.Label1, f_.Label4, f_.Label2, f_.Label5, f_.Label3, f_.Label6}) l->amenerEnVue();
        f_.Label7->amenerEnVue();
        f_.Button2->amenerEnVue();
    }
}

}  // namespace fenetres::annonces
