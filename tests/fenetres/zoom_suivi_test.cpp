// At the projector's largest zoom in a laptop's window (300 % in 1366 x 768),
// the layout is larger than the window: a test taken by keys keeps the
// focused control in view, and after each "suite" the verdict and "suite"
// come into view, with the counts as far as they fit.
#include "fenetres/clics.h"
#include "fenetres/programme.h"
#include "vcl/zoom.h"

namespace dov::essais {
namespace {

class ZoomSuivi : public Programme {
protected:
    void preparer() {
        vcl::zoom::changer(300);
        f->setWindowState(vcl::TWindowState::wsNormal);
        f->fenetre()->resize(1366, 768);
        vcl::Application->ProcessMessages();
        ASSERT_LT(f->defilement()->viewport()->width(), f->zoneClient()->width()) << "the layout is larger";
        ASSERT_LT(f->defilement()->viewport()->height(), f->zoneClient()->height());
    }
    vcl::TControl* focus() { return f->ActiveControl(); }
    void focusEnVue(const std::string& etape) {
        vcl::Application->ProcessMessages();
        ASSERT_NE(focus(), nullptr) << etape;
        EXPECT_TRUE(focus()->enVue()) << etape << ": " << nomDe(focus());
    }
};

TEST_F(ZoomSuivi, LeFocusPuisLeVerdictEtSuiteRestentEnVue) {
    // Five answers each: the last box lies at the bottom, far from the
    // first one.
    ecrireCatalogue({"A"});
    ecrireQuestionnaire(2, {questionSimple("Q1", 5, 10001), questionSimple("Q2", 5, 11), questionSimple("Q3", 5, 100)});
    demarrer();
    preparer();
    entreeTest(2)->Click();
    vcl::Application->ProcessMessages();
    int validations = 0;
    for (int tour = 0; tour < 20 && f->Button2->Visible(); ++tour) {
        const std::string q = courante->question.octets();
        focusEnVue(q + " shown");
        // A wrong try first on each question, then the right answers.
        for (int essai = 0; essai < 2; ++essai) {
            for (int i = 5; i >= 1; --i) {
                bool voulu = reponseJuste(courante->codeJuste, i);
                if (essai == 0 && i == 1) voulu = !voulu;
                if (f->caseReponse(i)->Checked() == voulu) continue;
                appuyer(*f, Qt::Key_0 + i);
                focusEnVue(q + " box " + std::to_string(i));
            }
            appuyer(*f, Qt::Key_Return);
            vcl::Application->ProcessMessages();
            ++validations;
            ASSERT_TRUE(f->Label7->Visible());
            EXPECT_TRUE(f->Label7->enVue()) << q << " verdict " << f->Label7->Caption().octets();
            EXPECT_TRUE(f->Button2->enVue()) << q << " suite";
            EXPECT_TRUE(f->Label4->enVue() && f->Label5->enVue() && f->Label6->enVue()) << q << " counts";
            // The next key brings the focus back into view.
            if (essai == 0) {
                appuyer(*f, Qt::Key_1);
                focusEnVue(q + " back to box 1");
                appuyer(*f, Qt::Key_1);
            }
        }
        appuyer(*f, Qt::Key_Return);
    }
    EXPECT_EQ(validations, 6);
    ASSERT_FALSE(f->Button2->Visible());
    // The end line has the focus, in view.
    vcl::Application->ProcessMessages();
    EXPECT_TRUE(f->LabelFin->widget()->hasFocus());
    // At 300 % the line is wider than the window: its beginning is in view,
    // and as much of it as the window can show.
    QWidget* vue = f->defilement()->viewport();
    QWidget* fin = f->LabelFin->widget();
    const QRect r(fin->mapTo(vue, QPoint(0, 0)), fin->size());
    EXPECT_TRUE(vue->rect().contains(r.topLeft())) << r.x() << "," << r.y();
    EXPECT_GE((vue->rect() & r).width(), std::min(r.width(), vue->width()) - vcl::zoom::echelle(8));
    EXPECT_TRUE(vue->rect().contains(QRect(r.x(), r.y(), 1, r.height())));
}

TEST_F(ZoomSuivi, A100PourCentRienNeDefile) {
    commencer({questionSimple("Q1", 5, 10000)});
    f->setWindowState(vcl::TWindowState::wsNormal);
    f->fenetre()->resize(1366, 768);
    vcl::Application->ProcessMessages();
    appuyer(*f, Qt::Key_5);
    appuyer(*f, Qt::Key_Return);
    vcl::Application->ProcessMessages();
    EXPECT_EQ(f->zoneClient()->pos(), QPoint(0, 0));
    EXPECT_TRUE(f->Label7->enVue());
}

}  // namespace
}  // namespace dov::essais
