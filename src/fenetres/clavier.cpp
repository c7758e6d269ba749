#include "fenetres/clavier.h"

#include "fenetres/DOV03.h"
#include "fenetres/annonces.h"
#include "fenetres/lecture.h"

namespace fenetres::clavier {

namespace {

// The answer (1 to 5) a key stands for, or 0.
int reponseDeLaCle(TCle cle) {
    for (int i = 1; i <= 5; ++i)
        if (cle == touches::chiffre(i) || cle == touches::pave(i)) return i;
    return 0;
}

// What a click on the box does, and the focus with it, so that a screen
// reader says which answer is now ticked.
void basculer(TForm1& f, int i) {
    TCheckBox* c = f.caseReponse(i);
    c->Click();
    c->SetFocusAuClavier();
    // The focus may have been on it already: in a zoomed window the view
    // still comes back to it.
    c->amenerEnVue();
}

void toucheAppuyee(TForm1& f, TCle& cle, TShiftState etat) {
    // Reading aloud is turned on and off, and its rate changed, anywhere
    // outside the prompts.
    if (cle == touches::fonction(9) && !etat.Alt && !etat.Shift && !f.Edit1->Visible() && !f.Edit2->Visible()) {
        if (etat.Ctrl) lecture::changerDebit(f);
        else lecture::basculer(f);
        cle = 0;
        return;
    }
    // Shift is allowed for the digits: an AZERTY keyboard needs it.
    if (!enTest(f) || etat.Ctrl || etat.Alt) return;
    if (const int i = reponseDeLaCle(cle)) {
        if (!f.caseReponse(i)->Visible()) return;
        basculer(f, i);
        cle = 0;
        return;
    }
    if (etat.Shift) return;
    if (cle == touches::Entree) {
        // A button that holds the focus keeps Enter, as everywhere else.
        if (dynamic_cast<TButton*>(f.ActiveControl())) return;
        f.Button2->Click();
        cle = 0;
    } else if (cle == touches::F1 && f.Button3->Visible()) {
        f.Button3->Click();
        cle = 0;
    } else if (cle == touches::fonction(5) && f.Memo1->Visible()) {
        annonces::repeterQuestion(f);
        cle = 0;
    } else if (cle == touches::fonction(6)) {
        annonces::direComptes(f);
        cle = 0;
    } else if (cle == touches::fonction(7)) {
        lecture::lireQuestion(f);
        cle = 0;
    } else if (cle == touches::fonction(8)) {
        lecture::lireAide(f);
        cle = 0;
    }
}

}  // namespace

bool enTest(const TForm1& f) { return f.Button2->Visible() && !f.Edit1->Visible() && !f.Edit2->Visible(); }

void installer(TForm1& f) {
    f.OnKeyDown = [&f](TObject*, TCle& cle, TShiftState etat) { toucheAppuyee(f, cle, etat); };
    for (int i = 1; i <= 5; ++i) {
        // The text is a larger target than its box; outside a test (a review
        // shows the right answers in the boxes) it stays a text.
        f.memoReponse(i)->OnClick = [&f, i](TObject*) {
            if (f.Button2->Visible() && f.caseReponse(i)->Visible()) basculer(f, i);
        };
    }
}

void questionMontree(TForm1& f) {
    if (enTest(f) && f.CheckBox1->Visible()) {
        f.CheckBox1->SetFocus();
        f.CheckBox1->amenerEnVue();
    }
}

}  // namespace fenetres::clavier
