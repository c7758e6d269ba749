/*
 * Builds the about window, a dialog centred on the screen with a panel for the icon and the labels
 * and an OK button under it. The constructor sets everything, and AboutBox holds the function that
 * creates the window, with Form1 as its owner.
 */
#include "fenetres/AproposUnit1.h"

#include "fenetres/DOV03.h"

namespace fenetres {

using namespace dov::litteraux;

// Form1 is read when the function runs, not when this global is initialised; while it is null, no
// window is made.
ALaDemande<TAboutBox> AboutBox([]() -> TAboutBox* { return Form1 ? new TAboutBox(Form1) : nullptr; });

TAboutBox::TAboutBox(TForm* owner) : TForm(owner) {
    setName("AboutBox");
    setCaption("A propos");
    setBorderStyle(TBorderStyle::bsDialog);
    setPosition(TPosition::poScreenCenter);
    setClientSize(298, 213);
    TFont fenetre;
    fenetre.Height = 11;
    setFontForme(fenetre);
    setIcone("programme");

    Panel1 = new TPanel(this);
    Panel1->setName("Panel1");
    Panel1->SetBounds(8, 8, 281, 161);

    ProgramIcon = new TImage(Panel1);
    ProgramIcon->setName("ProgramIcon");
    ProgramIcon->SetBounds(8, 8, 65, 57);
    ProgramIcon->dessinerIconeProgramme(48);

    ProductName = new TLabel(Panel1);
    ProductName->setName("ProductName");
    ProductName->SetBounds(88, 16, 180, 13);
    ProductName->setCaption("DOV - questionnaires à choix multiples"_t);
    Version = new TLabel(Panel1);
    Version->setName("Version");
    Version->SetBounds(88, 40, 180, 13);
    Version->setCaption("Version 3.0");
    Copyright = new TLabel(Panel1);
    Copyright->setName("Copyright");
    Copyright->SetBounds(8, 80, 265, 13);
    Copyright->setCaption("Réalisé pour le Lycée Tarvinel Valdorne"_t);
    Comments = new TLabel(Panel1);
    Comments->setName("Comments");
    Comments->SetBounds(8, 104, 265, 39);
    Comments->setCaption("Contact : le secrétariat du lycée"_t);

    OKButton = new TButton(this);
    OKButton->setName("OKButton");
    // (298 - 75) / 2 is 111.5, so a left edge of 111 centres the button in the client width.
    OKButton->SetBounds(111, 180, 75, 25);
    OKButton->setCaption("OK");
    OKButton->setDefault(true);
    OKButton->ModalResult = mrOk;
}

}  // namespace fenetres
