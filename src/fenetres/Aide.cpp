#include "fenetres/Aide.h"

#include "fenetres/lecteur_ecran.h"
#include "questionnaire/etat.h"

namespace fenetres {

TForm3::TForm3(TForm* owner) : TForm(owner) {
    setName("Form3");
    setCaption("Aide");
    setBoundsRestaures(125, 113, 435, 284);
    TFont fenetre;
    fenetre.Height = 11;
    setFontForme(fenetre);
    setIcone("programme");

    Memo1 = new TMemo(this);
    Memo1->setName("Memo1");
    Memo1->SetBounds(24, 8, 377, 209);
    Memo1->setReadOnly(true);
    Memo1->setWordWrap(true);
    TFont texte;
    texte.Height = 16;
    texte.Bold = true;
    Memo1->setFont(texte);

    BitBtn1 = new TBitBtn(this);
    BitBtn1->setName("BitBtn1");
    BitBtn1->SetBounds(184, 224, 75, 33);
    BitBtn1->setCaption("OK");
    BitBtn1->setDisposition(TBitBtn::Disposition::GlyphADroite);
    // Enter and Escape both close the window.
    BitBtn1->setDefault(true);
    BitBtn1->setCancel(true);
    BitBtn1->OnClick = [this](TObject* s) { BitBtn1Click(s); };

    lecteurEcran::nommer(*this);
    OnCreate = [this](TObject* s) { FormCreate(s); };
    creer();
}

void TForm3::FormCreate(TObject*) {
    // The text is fixed now: it does not follow the test as it moves on.
    Memo1->setText(dov::aideCourante);
    Repaint();
}

void TForm3::BitBtn1Click(TObject*) { Close(); }

}  // namespace fenetres
