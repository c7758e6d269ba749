// The controls over their Qt widgets: flags, names, texts, fonts, events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextDocument>

#include "vcl/essai.h"
#include "vcl/formes.h"
#include "vcl/passerelle.h"

using dov::Texte;
using namespace dov::litteraux;

namespace {

class Controles : public ::testing::Test {
protected:
    // The form is a member, so it is already built when this reset runs, before the body of each
    // test.
    void SetUp() override { vcl::essai::reinitialiser(); }
    vcl::TForm forme{nullptr};
};

// The event goes straight to the widget and is handled before sendEvent returns, so a test can
// check its counters on the next line. A release reports no button still held, as Qt does for a
// real one.
void souris(QWidget* w, QEvent::Type type) {
    const QPointF p(5, 5);
    QMouseEvent e(type, p, w->mapToGlobal(p), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// Sends a press and then a release to the widget itself; it needs neither the focus nor a shown
// window.
void touche(QWidget* w, int k) {
    QKeyEvent appui(QEvent::KeyPress, k, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &appui);
    QKeyEvent relache(QEvent::KeyRelease, k, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &relache);
}

// An unchecked cast: it holds only as long as TMemo is built on a QPlainTextEdit.
QPlainTextEdit* edition(vcl::TMemo& m) { return static_cast<QPlainTextEdit*>(m.widget()); }

}  // namespace

TEST_F(Controles, VisibleEstLeDrapeauDuControleMemeFenetreCachee) {
    // Controls made on the stack are declared after their owner, so they go first and have left
    // its list before the owner is destroyed.
    vcl::TLabel label(&forme);
    ASSERT_FALSE(forme.Showing());
    EXPECT_TRUE(label.Visible());
    EXPECT_FALSE(label.widget()->isVisible());  // Qt's view: the window is hidden
    label.Hide();
    EXPECT_FALSE(label.Visible());
    forme.Show();
    // Hide() was called on the label itself, so showing the form must not bring it back; only its
    // own Show() does.
    EXPECT_FALSE(label.widget()->isVisible());
    label.Show();
    EXPECT_TRUE(label.Visible());
    EXPECT_TRUE(label.widget()->isVisible());
    forme.Close();
    // Closing hides the window but leaves the flags of its controls alone, so they are right when
    // the form is shown again.
    EXPECT_TRUE(label.Visible());
    EXPECT_FALSE(forme.Showing());
}

TEST_F(Controles, LeNomEstLeNomDeLObjetQt) {
    forme.setName("Form1");
    auto* memo = new vcl::TMemo(&forme);
    memo->setName("Memo2");
    auto* panneau = new vcl::TPanel(&forme);
    panneau->setName("Panel1");
    auto* label = new vcl::TLabel(panneau);
    label->setName("Label7");
    EXPECT_EQ(forme.fenetre()->objectName(), QStringLiteral("Form1"));
    EXPECT_EQ(memo->widget()->objectName(), QStringLiteral("Memo2"));
    // findChild searches the whole widget tree, so the form finds Label7 inside the panel.
    // FindComponent looks only at what a component owns directly: the panel finds Label7, the form
    // gets nullptr.
    EXPECT_EQ(forme.fenetre()->findChild<QPlainTextEdit*>(QStringLiteral("Memo2")), memo->widget());
    EXPECT_EQ(forme.fenetre()->findChild<QLabel*>(QStringLiteral("Label7")), label->widget());
    EXPECT_EQ(forme.FindComponent("Memo2"), memo);
    EXPECT_EQ(panneau->FindComponent("Label7"), label);
    EXPECT_EQ(forme.FindComponent("Label7"), nullptr);
    EXPECT_EQ(vcl::controleDe(label->widget()), label);
}

TEST_F(Controles, LeProprietaireDetruitSesComposants) {
    auto* aide = new vcl::TForm(&forme);
    auto* memo = new vcl::TMemo(aide);
    // A QPointer turns null when its object is destroyed, which lets the end of the test look at
    // deleted windows without touching freed memory.
    QPointer<QMainWindow> fenetreAide = aide->fenetre();
    QPointer<QWidget> widgetMemo = memo->widget();
    // A form owned by another is a window of its own, above its owner.
    EXPECT_TRUE(fenetreAide->isWindow());
    EXPECT_EQ(fenetreAide->parentWidget(), forme.fenetre());
    EXPECT_EQ(aide->Owner(), &forme);
    auto* label = new vcl::TLabel(&forme);
    const int avant = forme.ComponentCount();
    delete label;
    // A component deleted by hand must leave its owner's list, or the owner would delete it a
    // second time.
    EXPECT_EQ(forme.ComponentCount(), avant - 1);
    {
        // Only the owner leaves the scope; the inner form and its button are never deleted by
        // hand. widgetMemo is used again here for the owner's own window.
        vcl::TForm proprietaire(nullptr);
        auto* autre = new vcl::TForm(&proprietaire);
        new vcl::TButton(autre);
        fenetreAide = autre->fenetre();
        widgetMemo = proprietaire.fenetre();
    }
    EXPECT_TRUE(fenetreAide.isNull());
    EXPECT_TRUE(widgetMemo.isNull());
}

TEST_F(Controles, MemoUnTexteNonModifieRevientOctetPourOctet) {
    vcl::TMemo memo(&forme);
    const Texte charge("Question\r\r\nsur deux lignes\r\r\n");
    memo.setText(charge);
    // Three blocks: "Question", "sur deux lignes" and the empty one after the last line break.
    EXPECT_EQ(edition(memo)->document()->blockCount(), 3) << "CR CR LF is one line break";
    EXPECT_EQ(edition(memo)->toPlainText(), QStringLiteral("Question\nsur deux lignes\n"));
    // The document holds only plain line breaks, yet the CR CR LF comes back, because nothing has
    // been edited since setText.
    EXPECT_EQ(memo.Text(), charge);

    std::string tous;
    // Every byte value from 1 to 255 except CR and LF, 253 in all, so that a character lost on the
    // way to Qt and back would show.
    for (int b = 1; b < 256; ++b)
        if (b != '\r' && b != '\n') tous += static_cast<char>(b);
    memo.setText(Texte(tous + "\r\nfin"));
    EXPECT_EQ(memo.Text().octets(), tous + "\r\nfin");
}

TEST_F(Controles, MemoUnTexteModifieRendDesCRLF) {
    vcl::TMemo memo(&forme);
    memo.setText("a\r\r\nb");
    memo.saisir("c\r\nd");
    // The first edit gives up the loaded bytes: the old CR CR LF comes back as CR LF, like the
    // typed one. The typed text lands after the "b".
    EXPECT_EQ(memo.Text(), "a\r\nbc\r\nd");
    // What a user types, line breaks included, as the document holds it.
    edition(memo)->setPlainText(QString::fromUtf8("x\ny\u2029z œ"));
    // Both \n and the paragraph separator U+2029 become CR LF, and œ becomes the single byte 9C.
    EXPECT_EQ(memo.Text(), "x\r\ny\r\nz \x9C");
    memo.Clear();
    EXPECT_EQ(memo.Text(), "");
}

TEST_F(Controles, MemoEnLectureSeuleNAcceptePasLaSaisie) {
    vcl::TMemo memo(&forme);
    memo.setReadOnly(true);
    memo.setText("aide");
    memo.saisir("x");
    // Read-only stops typing, not the program: setText was called after setReadOnly and still took
    // effect.
    EXPECT_EQ(memo.Text(), "aide");
    EXPECT_TRUE(edition(memo)->isReadOnly());
}

TEST_F(Controles, MemoUnTexteDeMegaoctetsResteEntierEtIntouchable) {
    vcl::TMemo m(&forme);
    // What a damaged file can hold: one "word" of 10 MB.
    const Texte enorme(std::string(10 * 1024 * 1024, 'x') + "\r\r\nfin");
    m.setText(enorme);
    // Text() must give the whole text although the widget shows less than 100 K characters of it;
    // code that needs the content must not read it from the widget.
    EXPECT_EQ(m.Text(), enorme);
    auto* e = static_cast<QPlainTextEdit*>(m.widget());
    EXPECT_TRUE(e->isReadOnly());
    EXPECT_LT(e->toPlainText().size(), 100 * 1024);
    // A single huge word has no place to break, so wrapping at words would leave one endless line.
    EXPECT_EQ(e->wordWrapMode(), QTextOption::WrapAnywhere);
    m.saisir("plus");
    // Typing is refused because the widget holds only a part: an edit there could not be turned
    // back into the full text.
    EXPECT_EQ(m.Text(), enorme);
    // A text of normal size is editable again and wraps at words.
    m.setText("court");
    EXPECT_FALSE(e->isReadOnly());
    EXPECT_EQ(e->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
}

TEST_F(Controles, LabelMontreLeTexteTelQuelEtSonFond) {
    vcl::TLabel label(&forme);
    label.setCaption("A & <b>B</b> é"_t);
    auto* q = static_cast<QLabel*>(label.widget());
    // With its automatic format QLabel would take the <b> tags for rich text and hide them.
    EXPECT_EQ(q->textFormat(), Qt::PlainText);
    EXPECT_EQ(q->text(), QString::fromUtf8("A & <b>B</b> é"));
    EXPECT_EQ(label.Caption(), "A & <b>B</b> é"_t);

    label.SetBounds(312, 332, 57, 24);
    label.setCaption("JUSTE");
    label.setColor(vcl::clLime);
    // The label is 57 x 24, so (54, 21) lies near its bottom right corner, where the background
    // shows rather than a letter of the caption.
    EXPECT_EQ(q->grab().toImage().pixelColor(54, 21), QColor(0, 255, 0));
    label.setColor(vcl::clRed);
    EXPECT_EQ(q->grab().toImage().pixelColor(54, 21), QColor(255, 0, 0));
    label.setTransparent(true);
    EXPECT_FALSE(q->autoFillBackground());
}

TEST_F(Controles, PoliceEtPosition) {
    vcl::TLabel label(&forme);
    label.SetBounds(40, 328, 166, 16);
    EXPECT_EQ(label.widget()->geometry(), QRect(40, 328, 166, 16));
    EXPECT_EQ(label.Left(), 40);
    EXPECT_EQ(label.Width(), 166);
    // The form's default font: MS Sans Serif, 11 px, or the first of its
    // stand-ins that the machine has.
    EXPECT_EQ(label.widget()->font().pixelSize(), 11);
    QString installee;
    const QStringList familles = QFontDatabase::families();
    // The order of the list is the order of preference: the first family that is installed must be
    // the one the control uses, so this list has to agree with the control's own.
    for (const char* f : {"MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans", "Arial", "DejaVu Sans"}) {
        if (familles.contains(QString::fromLatin1(f), Qt::CaseInsensitive)) {
            installee = QString::fromLatin1(f);
            break;
        }
    }
    ASSERT_FALSE(installee.isEmpty()) << "scripts/installer-dependances.sh installs Liberation and DejaVu";
    EXPECT_EQ(label.widget()->font().families(), QStringList{installee});
    // font() tells what was asked for, QFontInfo what Qt really draws with; both must name the
    // same family, or Qt has put in another one.
    EXPECT_EQ(QFontInfo(label.widget()->font()).family(), installee);
    label.setFont({"MS Sans Serif", 19, vcl::clPurple, true});
    EXPECT_EQ(label.widget()->font().pixelSize(), 19);
    EXPECT_TRUE(label.widget()->font().bold());
    EXPECT_EQ(label.widget()->palette().color(QPalette::Active, QPalette::WindowText), QColor(128, 0, 128));
    EXPECT_EQ(label.Font().Height, 19);

    vcl::TLabel autre(&forme);
    forme.setFontForme({"MS Sans Serif", 13, vcl::clBlack, false});
    // A change of the form's font reaches controls that already exist, but only those without a
    // font of their own: autre goes to 13, while label keeps the 19 it was given.
    EXPECT_EQ(autre.Font().Height, 13);
    EXPECT_EQ(autre.widget()->font().pixelSize(), 13);
    EXPECT_EQ(label.Font().Height, 19) << "a control's own font stays";
    forme.setFont({"MS Sans Serif", 16, vcl::clBlack, true});
    EXPECT_EQ(autre.Font().Height, 16);
    EXPECT_TRUE(autre.widget()->font().bold());
    EXPECT_EQ(label.widget()->font().pixelSize(), 19);
}

TEST_F(Controles, EditDoubleClicSeulementPasClicNiEntree) {
    forme.Show();
    vcl::TEdit edit(&forme);
    int doubles = 0;
    edit.OnDblClick = [&](vcl::TObject* s) {
        EXPECT_EQ(s, &edit);
        ++doubles;
    };
    souris(edit.widget(), QEvent::MouseButtonPress);
    souris(edit.widget(), QEvent::MouseButtonRelease);
    // Neither a single click nor Return or Enter may count as a double click, so the count must
    // still be 0 after these four calls.
    touche(edit.widget(), Qt::Key_Return);
    touche(edit.widget(), Qt::Key_Enter);
    EXPECT_EQ(doubles, 0);
    souris(edit.widget(), QEvent::MouseButtonDblClick);
    EXPECT_EQ(doubles, 1);
    edit.DblClick();
    // DblClick() called by the program runs the same handler as the mouse, with the control as
    // sender.
    EXPECT_EQ(doubles, 2);
    edit.Hide();
    edit.DblClick();
    edit.Show();
    edit.setEnabled(false);
    edit.DblClick();
    souris(edit.widget(), QEvent::MouseButtonDblClick);
    // Still 2: a hidden or disabled edit ignores the call, and a disabled one the mouse as well.
    EXPECT_EQ(doubles, 2);
}

TEST_F(Controles, EditTexteEtMasque) {
    vcl::TEdit edit(&forme);
    edit.setText("Brav\x9C");
    // The byte 9C must reach Qt as the character œ, not as a control character of Latin-1.
    EXPECT_EQ(static_cast<QLineEdit*>(edit.widget())->text(), QString::fromUtf8("Bravœ"));
    static_cast<QLineEdit*>(edit.widget())->setText(QString::fromUtf8("code\u0141"));
    // Kept whole; the bytes hold '?', the table having nothing for Ł.
    EXPECT_EQ(edit.Text().octets(), "code?");
    EXPECT_EQ(edit.Text().enUtf8(), "code\u0141");
    edit.setMasque(true);
    EXPECT_EQ(static_cast<QLineEdit*>(edit.widget())->echoMode(), QLineEdit::Password);
    edit.Clear();
    EXPECT_EQ(edit.Text(), "");
}

TEST_F(Controles, EntreeEtEchapPressentLesBoutonsParDefautEtDAnnulation) {
    vcl::TMemo memo(&forme);
    // Read-only, so that Return is free to press the default button; an editable QPlainTextEdit
    // takes it as a line break.
    memo.setReadOnly(true);
    vcl::TEdit edit(&forme);
    vcl::TButton ok(&forme), annuler(&forme), autre(&forme);
    ok.setDefault(true);
    annuler.setCancel(true);
    int nOk = 0, nAnnuler = 0, nAutre = 0;
    ok.OnClick = [&](vcl::TObject*) { ++nOk; };
    annuler.OnClick = [&](vcl::TObject*) { ++nAnnuler; };
    autre.OnClick = [&](vcl::TObject*) { ++nAutre; };
    forme.Show();

    touche(memo.widget(), Qt::Key_Return);
    touche(edit.widget(), Qt::Key_Enter);
    EXPECT_EQ(nOk, 2);
    touche(edit.widget(), Qt::Key_Escape);
    EXPECT_EQ(nAnnuler, 1);
    touche(edit.widget(), Qt::Key_A);
    // The letter has pressed nothing: the sum is still the two presses of ok and the one of
    // annuler.
    EXPECT_EQ(nOk + nAnnuler + nAutre, 3);
    // A hidden default button is not pressed.
    ok.Hide();
    touche(edit.widget(), Qt::Key_Return);
    // No other button takes the place of the hidden default one, so autre stays at 0 too.
    EXPECT_EQ(nOk, 2);
    EXPECT_EQ(nAutre, 0);
}

TEST_F(Controles, UnBoutonALaFoisParDefautEtDAnnulation) {
    vcl::TMemo memo(&forme);
    memo.setReadOnly(true);
    vcl::TBitBtn ok(&forme);
    ok.setDefault(true);
    ok.setCancel(true);
    int n = 0;
    ok.OnClick = [&](vcl::TObject*) { ++n; };
    touche(memo.widget(), Qt::Key_Return);
    touche(memo.widget(), Qt::Key_Escape);
    // One press for each key: having both roles must neither double a press nor let one role
    // replace the other.
    EXPECT_EQ(n, 2);
}

TEST_F(Controles, ClickSeulementVisibleEtActif) {
    auto* panneau = new vcl::TPanel(&forme);
    vcl::TButton bouton(panneau);
    int n = 0;
    bouton.OnClick = [&](vcl::TObject*) { ++n; };
    // Goes through Qt's own click, where Click() below goes through the control; each must call
    // OnClick exactly once.
    static_cast<QPushButton*>(bouton.widget())->click();  // a real click
    bouton.Click();
    EXPECT_EQ(n, 2);
    bouton.setEnabled(false);
    bouton.Click();
    bouton.setEnabled(true);
    bouton.Hide();
    bouton.Click();
    bouton.Show();
    // The button's own flag stays true here; a hidden parent is enough to make Click() do nothing.
    panneau->Hide();
    bouton.Click();
    // The three calls on a disabled button, a hidden button and a button in a hidden panel have
    // added nothing.
    EXPECT_EQ(n, 2);
    panneau->Show();
    bouton.Click();
    EXPECT_EQ(n, 3);
}

TEST_F(Controles, CaseACocher) {
    vcl::TCheckBox c(&forme);
    int n = 0;
    c.OnClick = [&](vcl::TObject*) { ++n; };
    EXPECT_FALSE(c.Checked());
    EXPECT_TRUE(static_cast<QCheckBox*>(c.widget())->text().isEmpty());
    // Click() turns the box over before the check and calls OnClick, as a click of the user does.
    c.Click();
    EXPECT_TRUE(c.Checked());
    static_cast<QCheckBox*>(c.widget())->click();
    EXPECT_FALSE(c.Checked());
    EXPECT_EQ(n, 2);
    c.setChecked(true);
    EXPECT_TRUE(c.Checked());
    // Setting the state from the program does not call OnClick, so a form can fill in its boxes
    // without running their handlers.
    EXPECT_EQ(n, 2);
}

TEST_F(Controles, BoutonAImageCocheVerteEtGrisee) {
    vcl::TBitBtn b(&forme);
    b.setCaption("OK");
    auto* q = static_cast<QPushButton*>(b.widget());
    ASSERT_FALSE(q->icon().isNull());
    const QImage actif = q->icon().pixmap(16, 16, QIcon::Normal).toImage();
    const QImage grise = q->icon().pixmap(16, 16, QIcon::Disabled).toImage();
    int verts = 0, gris = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const QColor a = actif.pixelColor(x, y), g = grise.pixelColor(x, y);
            // Counts nearly opaque, clearly green pixels: (0, 128, 0) passes. The disabled picture
            // must have equal red, green and blue below 200, which leaves out white.
            if (a.alpha() > 200 && a.green() > 100 && a.red() < 60 && a.blue() < 60) ++verts;
            if (g.alpha() > 200 && g.red() == g.green() && g.green() == g.blue() && g.red() < 200) ++gris;
        }
    // A low limit out of 256 pixels, so that the exact drawing and its smoothing may change.
    EXPECT_GT(verts, 10);
    EXPECT_GT(gris, 10);
    EXPECT_EQ(q->layoutDirection(), Qt::LeftToRight);
    b.setDisposition(vcl::TBitBtn::Disposition::GlyphADroite);
    // Qt has no setting for the icon's side; turning the layout direction round puts the icon to
    // the right of the caption.
    EXPECT_EQ(q->layoutDirection(), Qt::RightToLeft);
}

TEST_F(Controles, DoubleClicSurLeFondDeLaForme) {
    int n = 0;
    forme.OnDblClick = [&](vcl::TObject* s) {
        EXPECT_EQ(s, &forme);
        ++n;
    };
    // The event goes to the client area, not to the window, and must still arrive with the form as
    // sender.
    souris(forme.zoneClient(), QEvent::MouseButtonDblClick);
    forme.DblClick();
    EXPECT_EQ(n, 2);
}

TEST_F(Controles, OrdreDeTabulation) {
    vcl::TEdit a(&forme), b(&forme), c(&forme);
    vcl::TLabel label(&forme);
    // The order asked for differs from the order of creation a, b, c, so the default order could
    // not pass the test.
    forme.setOrdreTabulation({&c, &a, &b});
    // The widgets that Tab stops at, from c on around the chain.
    std::vector<QWidget*> arrets;
    QWidget* w = c.widget();
    // Qt's focus chain is a ring that also holds widgets Tab does not stop at, such as the label,
    // hence the test of the focus policy. The limit of ten stops the walk if it goes round without
    // meeting c again.
    do {
        if (w->focusPolicy() & Qt::TabFocus) arrets.push_back(w);
        w = w->nextInFocusChain();
    } while (w != c.widget() && arrets.size() < 10);
    EXPECT_EQ(arrets, (std::vector<QWidget*>{c.widget(), a.widget(), b.widget()}));
    EXPECT_EQ(forme.ordreTabulation().size(), 3u);
}
