#include "fenetres/demarrage.h"

#include "fenetres/AproposUnit1.h"
#include "fenetres/DOV03.h"
#include "fenetres/DOVfeuille03.h"
#include "questionnaire/catalogue.h"
#include "questionnaire/etat.h"
#include "vcl/voix.h"
#include "vcl/zoom.h"

namespace fenetres {

void creerFenetres() {
    dov::reinitialiserEtat();
    // The windows are made at the zoom the user chose last time.
    vcl::zoom::charger();
    vcl::voix::charger();
    Form1 = new TForm1(nullptr);
    Application->setMainForm(Form1);
    Form1->creer();
    // The About dialog is made when "version" first shows it: nobody sees it
    // before.
    Form1->Show();
}

void detruireFenetres() {
    delete Form1;
    Form1 = nullptr;
    AboutBox = nullptr;
    Form2 = nullptr;
    dov::menuTest = nullptr;
    dov::reinitialiserEtat();
}

}  // namespace fenetres
