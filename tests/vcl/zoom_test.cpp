// The display's zoom: its steps, what it scales (places, sizes, fonts,
// pictures, tick boxes, the windows), the keys, the scrolling of a layout
// larger than its window, and the setting that keeps it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTest>

#include <cmath>
#include <chrono>
#include <filesystem>

#include "support/support.h"
#include "vcl/essai.h"
#include "vcl/formes.h"
#include "vcl/passerelle.h"
#include "vcl/zoom.h"

using namespace dov::litteraux;

namespace {

// The zoom is one value for the whole program, not for each form. Every test therefore gets a
// settings file of its own, and the zoom is put back afterwards.
class Zoom : public ::testing::Test {
protected:
    void SetUp() override {
        vcl::essai::reinitialiser();
        vcl::zoom::utiliserFichier((dossier_.chemin() / "reglages.ini").string());
    }
    void TearDown() override {
        // Without this, the zoom left by one test would enlarge the forms of the next.
        vcl::zoom::reinitialiser();
        vcl::zoom::utiliserFichier("");
    }
    // The expected size in pixels, rounded to the nearest with halves going up for these positive
    // sizes: z(25, 150) is 37.5, so 38.
    static int z(int v, int p) { return static_cast<int>(std::lround(v * p / 100.0)); }
    dov::essais::DossierTemporaire dossier_;
};

TEST_F(Zoom, LesPas) {
    EXPECT_EQ(vcl::zoom::pourcent(), 100);
    // 137 lies between the steps 125 and 150 and lands on 125. Values out of range go to the
    // nearest end: 1000 gives 300 and 0 gives 100, and agrandir() and reduire() stay put once
    // there.
    vcl::zoom::changer(137);
    EXPECT_EQ(vcl::zoom::pourcent(), 125);
    vcl::zoom::agrandir();
    EXPECT_EQ(vcl::zoom::pourcent(), 150);
    vcl::zoom::changer(1000);
    EXPECT_EQ(vcl::zoom::pourcent(), 300);
    vcl::zoom::agrandir();
    EXPECT_EQ(vcl::zoom::pourcent(), 300);
    vcl::zoom::reduire();
    EXPECT_EQ(vcl::zoom::pourcent(), 250);
    vcl::zoom::retablir();
    EXPECT_EQ(vcl::zoom::pourcent(), 100);
    vcl::zoom::reduire();
    EXPECT_EQ(vcl::zoom::pourcent(), 100);
    vcl::zoom::changer(0);
    EXPECT_EQ(vcl::zoom::pourcent(), 100);
}

TEST_F(Zoom, ToutGranditEtRevientALIdentique) {
    vcl::TForm forme(nullptr);
    // This font serves the controls that have none of their own: sansPolice and bouton follow its
    // 11 pixels, while label keeps its own 13.
    forme.setFontForme({"MS Sans Serif", 11, vcl::clBlack, false});
    vcl::TButton bouton(&forme);
    bouton.SetBounds(10, 20, 75, 25);
    vcl::TLabel label(&forme);
    label.SetBounds(40, 328, 166, 16);
    label.setCaption("Nombre de réponses justes"_t);
    label.setFont({"MS Sans Serif", 13, vcl::clPurple, false});
    vcl::TLabel sansPolice(&forme);
    sansPolice.SetBounds(214, 329, 6, 13);
    sansPolice.setCaption("0");
    vcl::TImage image(&forme);
    image.SetBounds(17, 128, 350, 200);
    // With automatic size, the picture drawn next decides the size: 40 by 30, and no longer the
    // 350 by 200 given above.
    image.setAutoSize(true);
    image.dessinerUni(40, 30, vcl::clSilver);
    vcl::TCheckBox coche(&forme);
    coche.SetBounds(387, 72, 17, 17);
    vcl::TBitBtn ok(&forme);
    ok.SetBounds(272, 392, 75, 25);
    forme.Show();
    // The label's real geometry is recorded instead of being taken from SetBounds, because the
    // label may be wider than asked; that is also why its width is only checked as a minimum
    // below.
    const QRect avantLabel = label.widget()->geometry();
    const QStyle* styleAvant = coche.widget()->style();
    const int caseAvant = styleAvant->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, coche.widget());

    // The zoom goes from 150 to 300 without passing through 100. Each size must be worked out from
    // the original one: a left edge of 10 scaled from its enlarged value would give 15, then 45,
    // instead of 30.
    for (int p : {150, 300}) {
        SCOPED_TRACE(p);
        vcl::zoom::changer(p);
        EXPECT_EQ(bouton.widget()->geometry(), QRect(z(10, p), z(20, p), z(75, p), z(25, p)));
        // The properties the program reads stay in the units of the original layout; only the
        // widgets grow.
        EXPECT_EQ(bouton.Left(), 10);
        EXPECT_EQ(bouton.Width(), 75);
        EXPECT_EQ(label.widget()->pos(), QPoint(z(40, p), z(328, p)));
        EXPECT_GE(label.widget()->width(), z(166, p));
        EXPECT_EQ(label.widget()->font().pixelSize(), z(13, p));
        EXPECT_EQ(sansPolice.widget()->font().pixelSize(), z(11, p));
        EXPECT_EQ(bouton.widget()->font().pixelSize(), z(11, p));
        // The picture is shown larger; it is still the same picture.
        EXPECT_EQ(image.widget()->size(), QSize(z(40, p), z(30, p)));
        EXPECT_EQ(static_cast<QLabel*>(image.widget())->pixmap().size(), QSize(z(40, p), z(30, p)));
        EXPECT_EQ(image.largeurImage(), 40);
        EXPECT_EQ(image.Width(), 40);
        EXPECT_EQ(coche.widget()->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, coche.widget()),
                  z(caseAvant, p));
        EXPECT_EQ(static_cast<QPushButton*>(ok.widget())->iconSize(), QSize(z(16, p), z(16, p)));
    }
    vcl::zoom::retablir();
    EXPECT_EQ(bouton.widget()->geometry(), QRect(10, 20, 75, 25));
    EXPECT_EQ(label.widget()->geometry(), avantLabel);
    EXPECT_EQ(label.widget()->font().pixelSize(), 13);
    EXPECT_EQ(sansPolice.widget()->font().pixelSize(), 11);
    EXPECT_EQ(static_cast<QLabel*>(image.widget())->pixmap().size(), QSize(40, 30));
    // The very same style object must be back, not merely one that draws alike.
    EXPECT_EQ(coche.widget()->style(), styleAvant);
    EXPECT_EQ(static_cast<QPushButton*>(ok.widget())->iconSize(), QSize(16, 16));
}

TEST_F(Zoom, UneFenetreFaiteAuZoomEstAuZoom) {
    // The zoom is set before anything exists, so the sizes given later have to be scaled as they
    // are set: the memo's 24, 8, 100, 50 becomes 48, 16, 200, 100.
    vcl::zoom::changer(200);
    vcl::TForm principale(nullptr);
    vcl::TForm aide(&principale);
    aide.setBoundsRestaures(125, 113, 300, 200);
    vcl::TMemo memo(&aide);
    memo.SetBounds(24, 8, 100, 50);
    memo.setFont({"MS Sans Serif", 16, vcl::clBlack, true});
    EXPECT_EQ(memo.widget()->geometry(), QRect(48, 16, 200, 100));
    EXPECT_EQ(memo.widget()->font().pixelSize(), 32);
    EXPECT_EQ(aide.fenetre()->size(), QSize(600, 400));
    vcl::zoom::retablir();
    EXPECT_EQ(aide.fenetre()->size(), QSize(300, 200));
    // The window's place on the screen is in real pixels: back at 100 %, it is where it was asked
    // to be.
    EXPECT_EQ(aide.fenetre()->pos(), QPoint(125, 113));
}

TEST_F(Zoom, UnDialogueAFixeTailleLaSuit) {
    vcl::TForm principale(nullptr);
    vcl::TForm apropos(&principale);
    apropos.setBorderStyle(vcl::TBorderStyle::bsDialog);
    apropos.setClientSize(298, 213);
    apropos.Show();
    EXPECT_EQ(apropos.fenetre()->size(), QSize(298, 213));
    vcl::zoom::changer(150);
    // 298 gives 447 exactly; 213 gives 319.5, rounded to 320.
    EXPECT_EQ(apropos.fenetre()->size(), QSize(447, 320));
    // A fixed size is held by equal limits, so both limits have to move with the zoom or they
    // would block the new size.
    EXPECT_EQ(apropos.fenetre()->minimumSize(), apropos.fenetre()->maximumSize()) << "still fixed";
    EXPECT_EQ(apropos.ClientWidth(), 298);
    vcl::zoom::retablir();
    EXPECT_EQ(apropos.fenetre()->size(), QSize(298, 213));
}

TEST_F(Zoom, UneMiseEnPagePlusGrandeQueLaFenetreDefile) {
    vcl::TForm forme(nullptr);
    forme.setBoundsRestaures(0, 0, 300, 200);
    vcl::TEdit edit(&forme);
    edit.SetBounds(0, 0, 50, 20);
    vcl::TButton bouton(&forme);
    // This button sets the extent of the layout: it ends at 250 + 75 = 325 across and 200 + 25 =
    // 225 down.
    bouton.SetBounds(250, 200, 75, 25);
    forme.Show();
    vcl::Application->ProcessMessages();
    QScrollArea* d = forme.defilement();
    // At 100 % nothing scrolls, even though the button reaches past the 300 by 200 given to the
    // form.
    EXPECT_EQ(d->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(d->verticalScrollBar()->maximum(), 0);
    vcl::zoom::changer(300);
    vcl::Application->ProcessMessages();
    // The area must hold the whole enlarged layout, 975 by 675 at 300 %, so that the last control
    // can be reached.
    EXPECT_GE(forme.zoneClient()->width(), z(325, 300));
    EXPECT_GE(forme.zoneClient()->height(), z(225, 300));
    EXPECT_GT(d->horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(d->verticalScrollBar()->maximum(), 0);
    // The control that takes the focus from the keyboard comes into view.
    forme.fenetre()->activateWindow();
    // The focus only really moves in an active window, and activation takes place through events,
    // so the test has to wait for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(forme.fenetre()));
    edit.SetFocus();
    // The bars go back to the origin after edit has the focus, so that only the move to bouton can
    // account for the scrolling checked next.
    d->horizontalScrollBar()->setValue(0);
    d->verticalScrollBar()->setValue(0);
    bouton.SetFocus();
    EXPECT_GT(d->horizontalScrollBar()->value(), 0);
    EXPECT_GT(d->verticalScrollBar()->value(), 0);
    vcl::zoom::retablir();
    vcl::Application->ProcessMessages();
    EXPECT_EQ(d->horizontalScrollBar()->maximum(), 0);
    // The minimum size that made the area scroll has to be lifted, or the bars would remain at 100
    // %.
    EXPECT_EQ(forme.zoneClient()->minimumSize(), QSize(0, 0));
}

TEST_F(Zoom, LesTouchesDansToutesLesFenetres) {
    vcl::TForm principale(nullptr);
    vcl::TForm aide(&principale);
    int touchesVues = 0;
    principale.OnKeyDown = [&](vcl::TObject*, vcl::TCle&, vcl::TShiftState) { ++touchesVues; };
    principale.Show();
    aide.Show();
    // Keys are sent to the window and not to a widget, so they take Qt's usual path and the zoom's
    // keys can be caught before the form sees them.
    auto appuyer = [](vcl::TForm& f, Qt::Key k, Qt::KeyboardModifiers m) {
        QTest::keyClick(f.fenetre()->windowHandle(), k, m);
    };
    // The steps run 100, 125, 150, 175, then back down to 100, with keys pressed in both windows:
    // each window acts on the same zoom. Plus works with Shift or from the keypad, and the equals
    // key counts as plus.
    appuyer(principale, Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(vcl::zoom::pourcent(), 125);
    appuyer(principale, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(vcl::zoom::pourcent(), 150);
    appuyer(aide, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(vcl::zoom::pourcent(), 175);
    appuyer(aide, Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(vcl::zoom::pourcent(), 150);
    appuyer(principale, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(vcl::zoom::pourcent(), 125);
    appuyer(principale, Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(vcl::zoom::pourcent(), 100);
    EXPECT_EQ(touchesVues, 0) << "the zoom's keys are the display's";
    // Without Ctrl, plus is an ordinary key: it reaches OnKeyDown and leaves the zoom alone.
    appuyer(principale, Qt::Key_Plus, Qt::NoModifier);
    EXPECT_EQ(vcl::zoom::pourcent(), 100);
    EXPECT_EQ(touchesVues, 1);
}

TEST_F(Zoom, LeReglageLeGarde) {
    const std::filesystem::path fichier = dossier_.chemin() / "reglages.ini";
    // The new value is written at once; there is no separate call to save it.
    vcl::zoom::changer(200);
    const std::string ecrit = dov::essais::lireOctets(fichier);
    EXPECT_NE(ecrit.find("[affichage]"), std::string::npos) << ecrit;
    EXPECT_NE(ecrit.find("zoom=200"), std::string::npos) << ecrit;
#ifndef _WIN32
    EXPECT_EQ(std::filesystem::status(fichier).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
#endif
    // Only the value in memory goes back to 100. The file keeps 200, which charger() then brings
    // back.
    vcl::zoom::reinitialiser();
    EXPECT_EQ(vcl::zoom::pourcent(), 100);
    EXPECT_NE(dov::essais::lireOctets(fichier).find("zoom=200"), std::string::npos) << "not forgotten";
    vcl::zoom::charger();
    EXPECT_EQ(vcl::zoom::pourcent(), 200);
    // A value we do not offer, or none, is 100 %.
    int secondes = 0;
    // Reading is stricter than changer(): 137 is not brought to the nearest step, 125, but refused
    // in favour of 100.
    for (const char* contenu : {"[affichage]\nzoom=137\n", "[affichage]\nzoom=abc\n", ""}) {
        // The first two contents have the same length, so their size cannot tell them apart; the
        // file's time, moved one second further on each turn, does.
        dov::essais::ecrireOctets(fichier, contenu);
        // Qt keeps a settings file read while its size and time stay: a file
        // rewritten within the same instant at the same size would not be
        // read again.
        std::filesystem::last_write_time(fichier, std::filesystem::file_time_type::clock::now() +
                                                      std::chrono::seconds(++secondes));
        vcl::zoom::reinitialiser();
        vcl::zoom::charger();
        EXPECT_EQ(vcl::zoom::pourcent(), 100) << contenu;
    }
}

TEST_F(Zoom, LesTestsNeTouchentPasAuxReglagesDuCompte) {
    vcl::zoom::utiliserFichier("");
    // Checked before the zoom changes, because it is test mode that keeps the next lines away from
    // the account's own settings. If it were off, the test stops here.
    ASSERT_TRUE(vcl::essai::actif());
    vcl::zoom::changer(150);
    vcl::zoom::reinitialiser();
    vcl::zoom::charger();
    // Had 150 been saved anywhere, charger() would have brought it back after the reset.
    EXPECT_EQ(vcl::zoom::pourcent(), 100) << "nothing was saved nor read";
}

}  // namespace
