// The program's windows at the projector's zoom: every control keeps its
// place relative to the others, the help window and the editors follow,
// 100 % is the layout as drawn, and the step chosen outlives the program.
#include <QFontMetrics>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>

#include <cmath>
#include <map>

#include "fenetres/Aide.h"
#include "fenetres/clics.h"
#include "fenetres/programme.h"
#include "vcl/zoom.h"

namespace dov::essais {
namespace {

class Zoom : public Programme {
protected:
    static int z(int v, int p) { return static_cast<int>(std::lround(v * p / 100.0)); }

    struct Releve {
        QRect place;
        int police;
    };
    // Every control of the window, by name.
    static std::map<std::string, Releve> relever(vcl::TForm& forme) {
        std::map<std::string, Releve> r;
        for (vcl::TControl* c : tousLesControles(&forme))
            r[c->Name().octets()] = {c->widget()->geometry(), c->widget()->font().pixelSize()};
        return r;
    }
    // At p %, each control is where its laid-out place scaled by p puts it:
    // the relative places of all of them are kept.
    static void comparer(vcl::TForm& forme, const std::map<std::string, Releve>& a100, int p) {
        ASSERT_FALSE(a100.empty());
        for (vcl::TControl* c : tousLesControles(&forme)) {
            SCOPED_TRACE(forme.Name().octets() + "." + c->Name().octets() + " at " + std::to_string(p));
            const Releve& r = a100.at(c->Name().octets());
            const QRect g = c->widget()->geometry();
            EXPECT_EQ(g.topLeft(), QPoint(z(r.place.x(), p), z(r.place.y(), p)));
            if (auto* l = dynamic_cast<vcl::TLabel*>(c)) {
                // A label still grows to show its caption, in the font as
                // the screen draws it at that size.
                const QSize texte = QFontMetrics(c->widget()->font()).size(Qt::TextSingleLine, vcl::versQt(l->Caption()));
                EXPECT_GE(g.width(), texte.width());
                EXPECT_LE(g.width(), std::max(z(r.place.width(), p), texte.width() + 2));
                EXPECT_LE(g.height(), std::max(z(r.place.height(), p), texte.height()));
            } else {
                EXPECT_EQ(g.size(), QSize(z(r.place.width(), p), z(r.place.height(), p)));
            }
            EXPECT_EQ(c->widget()->font().pixelSize(), z(r.police, p));
            EXPECT_EQ(c->Left(), r.place.x()) << "the layout's own pixels";
        }
    }

    TForm3* aide() {
        for (int i = f->ComponentCount() - 1; i >= 0; --i)
            if (auto* a = dynamic_cast<TForm3*>(f->Components(i))) return a;
        return nullptr;
    }
    TForm2* editeurAjout() {
        for (int i = f->ComponentCount() - 1; i >= 0; --i)
            if (auto* e = dynamic_cast<TForm2*>(f->Components(i)); e && e != Form2) return e;
        return nullptr;
    }
};

TEST_F(Zoom, ChaqueFenetreGardeSaMiseEnPage) {
    ecrireCatalogue({"A"});
    ecrireQuestionnaire(2, {questionSimple("Q1", 5, 1)});
    demarrer();
    entreeTest(2)->Click();
    f->Button3->Click();  // a help window, open before the zoom changes
    ASSERT_NE(aide(), nullptr);
    AboutBox->Show();
    std::vector<vcl::TForm*> formes = {f, aide(), AboutBox};
    std::map<vcl::TForm*, std::map<std::string, Releve>> a100;
    std::map<vcl::TForm*, QSize> tailles;
    for (vcl::TForm* x : formes) {
        a100[x] = relever(*x);
        tailles[x] = x->fenetre()->size();
    }
    EXPECT_EQ(a100[f].at("Memo2").place, QRect(408, 56, 201, 50));
    EXPECT_EQ(a100[f].at("Label1").police, 13);
    const QFont menu100 = f->Test1->menu()->font();
    const int barre100 = f->MainMenu1->barre()->font().pixelSize();
    for (int p : {150, 300, 100}) {
        vcl::zoom::changer(p);
        for (vcl::TForm* x : formes) comparer(*x, a100[x], p);
        // The menu bar and its drop-down menus grow too.
        EXPECT_EQ(f->MainMenu1->barre()->font().pixelSize(), z(barre100, p));
        if (menu100.pointSizeF() > 0) {
            EXPECT_DOUBLE_EQ(f->Test1->menu()->font().pointSizeF(), menu100.pointSizeF() * p / 100);
        } else {
            EXPECT_EQ(f->Test1->menu()->font().pixelSize(), z(menu100.pixelSize(), p));
        }
        EXPECT_EQ(f->Image1->widget()->size(), QSize(z(350, p), z(200, p)));
        // A window of its own size grows with it, as far as the screen goes.
        const QSize aideVoulue(z(tailles[aide()].width(), p), z(tailles[aide()].height(), p));
        EXPECT_EQ(aide()->fenetre()->size(), aideVoulue.boundedTo(aide()->fenetre()->screen()->availableGeometry().size()));
        EXPECT_EQ(f->WindowState(), vcl::TWindowState::wsMaximized);
    }
    for (vcl::TForm* x : formes) EXPECT_EQ(x->fenetre()->size(), tailles[x]) << x->Name().octets();
    EXPECT_FALSE(f->Test1->menu()->testAttribute(Qt::WA_SetFont)) << "Qt's own font again";

    // An editor opened at 150 % is at 150 % at once.
    vcl::zoom::changer(150);
    f->CheckBox1->setChecked(true);
    f->Button2->Click();
    f->Button2->Click();
    ASSERT_FALSE(f->Button2->Visible());
    deverrouiller();
    ASSERT_TRUE(editionDeverrouillee);
    entreeTest(2)->Click();
    f->AjouteruneQuestion1->Click();
    TForm2* editeur = editeurAjout();
    ASSERT_NE(editeur, nullptr);
    EXPECT_EQ(editeur->BitBtn2->widget()->geometry(), QRect(z(184, 150), z(400, 150), z(75, 150), z(25, 150)));
    EXPECT_EQ(editeur->Memo1->widget()->font().pixelSize(), z(19, 150));
    vcl::zoom::retablir();
    EXPECT_EQ(editeur->BitBtn2->widget()->geometry(), QRect(184, 400, 75, 25));
}

TEST_F(Zoom, LesTouchesEtLeReglageQuiResteDUneFoisALAutre) {
    demarrer();
    appuyer(*f, Qt::Key_Plus, Qt::ControlModifier);
    appuyer(*f, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(vcl::zoom::pourcent(), 150);
    EXPECT_EQ(f->Label1->widget()->pos(), QPoint(60, 492));
    redemarrer();
    vcl::zoom::reinitialiser();
    EXPECT_EQ(vcl::zoom::pourcent(), 100);
    redemarrer();
    EXPECT_EQ(vcl::zoom::pourcent(), 150) << "read back at start";
    EXPECT_EQ(f->Label1->widget()->pos(), QPoint(60, 492));
    EXPECT_EQ(f->Memo2->widget()->geometry(), QRect(612, 84, 302, 75));
    appuyer(*f, Qt::Key_0, Qt::ControlModifier);
    redemarrer();
    EXPECT_EQ(vcl::zoom::pourcent(), 100);
    EXPECT_EQ(f->Memo2->widget()->geometry(), QRect(408, 56, 201, 50));
}

TEST_F(Zoom, AuZoomLaFenetreDefile) {
    demarrer();
    vcl::Application->ProcessMessages();
    EXPECT_EQ(f->zoneClient()->minimumSize(), QSize(0, 0));
    vcl::zoom::changer(300);
    vcl::Application->ProcessMessages();
    // The client area holds the whole layout three times over: as far right
    // as the answers, as low as the buttons.
    EXPECT_GE(f->zoneClient()->width(), z(609, 300));
    EXPECT_GE(f->zoneClient()->height(), z(401, 300));
    const QSize ecran = f->fenetre()->screen()->availableGeometry().size();
    if (ecran.width() < z(609, 300)) {
        EXPECT_GT(f->defilement()->horizontalScrollBar()->maximum(), 0);
    }
}

}  // namespace
}  // namespace dov::essais
