// Labels and pictures lie beneath windowed controls whatever the order in
// which a window makes them; among themselves the later one is on top.
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QTest>

#include "vcl/essai.h"
#include "vcl/formes.h"
#include "vcl/passerelle.h"

using namespace dov::litteraux;

namespace {

// Places overlapping controls in a shown form, in varying order, then asks which one a point
// belongs to and which one a click reaches. Both helpers take points in the client area's
// coordinates. The form is a fixture member, so the controls local to a test are destroyed before
// it.
class Empilement : public ::testing::Test {
protected:
    // The form must be shown first: childAt passes over hidden widgets, and windowHandle() is null
    // until the native window exists.
    void SetUp() override {
        vcl::essai::reinitialiser();
        forme.setClientSize(300, 200);
        forme.Show();
    }
    // Starts from the deepest widget at p and climbs until one belongs to a control, so a widget
    // inside a composite control still counts as that control.
    vcl::TControl* sous(QPoint p) {
        for (QWidget* w = forme.zoneClient()->childAt(p); w; w = w->parentWidget())
            if (vcl::TControl* c = vcl::controleDe(w)) return c;
        return nullptr;
    }
    // The click goes to the top window, not to a chosen widget, so Qt's own hit test picks the
    // receiver.
    void cliquer(QPoint p) {
        QTest::mouseClick(forme.fenetre()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          forme.zoneClient()->mapTo(forme.fenetre(), p));
    }
    vcl::TForm forme{nullptr};
};

TEST_F(Empilement, UnLabelFaitApresUnBoutonPasseDessous) {
    vcl::TButton bouton(&forme);
    bouton.SetBounds(10, 10, 80, 30);
    int clics = 0;
    bouton.OnClick = [&](vcl::TObject*) { ++clics; };
    vcl::TLabel label(&forme);
    label.SetBounds(40, 15, 20, 20);
    label.setCaption("0");
    vcl::TImage image(&forme);
    image.SetBounds(0, 0, 100, 60);
    image.dessinerUni(100, 60, vcl::clSilver);
    int clicsImage = 0;
    image.OnClick = [&](vcl::TObject*) { ++clicsImage; };

    // (50, 25) lies in all three: button, label and picture.
    EXPECT_EQ(sous(QPoint(50, 25)), &bouton);
    cliquer(QPoint(50, 25));
    EXPECT_EQ(clics, 1);
    EXPECT_EQ(clicsImage, 0);
    // Where nothing windowed covers it, the picture keeps its own click, and
    // the label made after it lies over it.
    EXPECT_EQ(sous(QPoint(95, 55)), &image);
    cliquer(QPoint(95, 55));
    EXPECT_EQ(clicsImage, 1);
    // (45, 5) is above the button, which starts at y = 10, and above the first label, at y = 15.
    EXPECT_EQ(sous(QPoint(45, 5)), &image);
    vcl::TLabel dessus(&forme);
    dessus.SetBounds(40, 0, 20, 9);
    dessus.setCaption("x");
    EXPECT_EQ(sous(QPoint(45, 5)), &dessus);
}

TEST_F(Empilement, UnControleFenetreFaitApresResteDessus) {
    vcl::TLabel label(&forme);
    label.SetBounds(0, 0, 200, 100);
    label.setCaption("un long texte qui couvre tout");
    vcl::TEdit edit(&forme);
    edit.SetBounds(10, 10, 100, 20);
    vcl::TMemo memo(&forme);
    memo.SetBounds(10, 40, 100, 50);
    vcl::TLabel apres(&forme);
    apres.SetBounds(0, 0, 200, 100);
    apres.setCaption("un autre par-dessus");
    int edits = 0, memos = 0;
    edit.OnClick = [&](vcl::TObject*) { ++edits; };
    memo.OnClick = [&](vcl::TObject*) { ++memos; };
    EXPECT_EQ(sous(QPoint(60, 20)), &edit);
    EXPECT_EQ(sous(QPoint(60, 65)), &memo);
    // x = 150 is past the edit and the memo, which end before 110; both labels cover it and the
    // later wins.
    EXPECT_EQ(sous(QPoint(150, 50)), &apres);
    cliquer(QPoint(60, 20));
    cliquer(QPoint(60, 65));
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(memos, 1);
}

TEST_F(Empilement, SurUnPanneauAussi) {
    vcl::TPanel panneau(&forme);
    panneau.SetBounds(0, 0, 200, 100);
    vcl::TButton bouton(&panneau);
    bouton.SetBounds(10, 10, 80, 30);
    vcl::TLabel label(&panneau);
    label.SetBounds(0, 0, 150, 50);
    label.setCaption("titre");
    EXPECT_EQ(sous(QPoint(50, 25)), &bouton);
}

}  // namespace
