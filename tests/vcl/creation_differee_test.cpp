// A control's widget is made when the control first shows on a window on
// screen, or when something needs it; made late, it is what it would have
// been made at once: what it was given, its place among its siblings, its
// place in the tab order, the zoom, the screen readers' names.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

#include <functional>
#include <string>
#include <vector>

#include "vcl/essai.h"
#include "vcl/formes.h"
#include "vcl/passerelle.h"
#include "vcl/zoom.h"

using dov::Texte;
using namespace dov::litteraux;

namespace {

// No form is a member here, so a test can set the zoom or switch on announcements before it makes
// one. The zoom is set for all forms at once, and TearDown must reset it or the next test would
// inherit it.
class CreationDifferee : public ::testing::Test {
protected:
    void SetUp() override { vcl::essai::reinitialiser(); }
    void TearDown() override {
        vcl::zoom::reinitialiser();
        vcl::essai::reinitialiser();
    }
};

// What Qt shows of a widget, as far as the controls set it.
std::string releve(QWidget* w) {
    // Builds one string of name and value pairs, so two widgets are compared by a single string
    // and a failure shows which value differs. The type-specific parts are added only when the
    // cast succeeds.
    std::string r;
    auto ajouter = [&](const char* nom, const QString& v) { r += std::string(nom) + "=" + v.toStdString() + "; "; };
    const QRect g = w->geometry();
    ajouter("nom", w->objectName());
    ajouter("geometrie", QStringLiteral("%1,%2 %3x%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height()));
    // isVisibleTo(parent) gives the widget's own state even when the window is hidden, where
    // isVisible() would be false.
    ajouter("visible", w->isVisibleTo(w->parentWidget()) ? QStringLiteral("oui") : QStringLiteral("non"));
    ajouter("actif", w->isEnabled() ? QStringLiteral("oui") : QStringLiteral("non"));
    ajouter("police", w->font().toString());
    const QPalette p = w->palette();
    // All entries share the name couleur; the fixed order of roles, then groups, tells them apart
    // when reading a failure.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::Window, QPalette::Base,
                      QPalette::Button})
        for (auto groupe : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            ajouter("couleur", p.color(groupe, role).name());
    ajouter("fond", w->autoFillBackground() ? QStringLiteral("oui") : QStringLiteral("non"));
    ajouter("lecteur", w->accessibleName() + QStringLiteral(" / ") + w->accessibleDescription());
    ajouter("sens", w->layoutDirection() == Qt::RightToLeft ? QStringLiteral("rtl") : QStringLiteral("ltr"));
    if (auto* l = qobject_cast<QLabel*>(w)) {
        ajouter("texte", l->text());
        ajouter("alerte", w->property("vcl.alerte").toBool() ? QStringLiteral("oui") : QStringLiteral("non"));
        // A null pixmap has cache key 0 and no pixel to read, hence the test first. The keys
        // themselves cannot be compared, as two pictures drawn alike have different ones.
        ajouter("image", QString::number(l->pixmap().cacheKey() != 0 ? l->pixmap().toImage().pixel(1, 1) : 0));
    }
    if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
        ajouter("texte", e->toPlainText());
        ajouter("lecture", e->isReadOnly() ? QStringLiteral("oui") : QStringLiteral("non"));
        ajouter("lignes", QString::number(e->lineWrapMode()) + QString::number(e->wordWrapMode()));
    }
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        ajouter("texte", e->text());
        ajouter("masque", QString::number(e->echoMode()));
    }
    // The style is asked for this very widget, so an indicator size that depends on the widget, as
    // with the zoom, is compared too.
    ajouter("case", QString::number(w->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w)));
    // Covers check boxes and push buttons together; only QPushButton has a default state, so that
    // one is read apart.
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        ajouter("texte", b->text());
        ajouter("coche", b->isChecked() ? QStringLiteral("oui") : QStringLiteral("non"));
        ajouter("icone", QStringLiteral("%1x%2").arg(b->iconSize().width()).arg(b->iconSize().height()));
    }
    if (auto* b = qobject_cast<QPushButton*>(w)) ajouter("defaut", b->isDefault() ? QStringLiteral("oui") : QStringLiteral("non"));
    return r;
}

// One kind of control, given everything it can be given.
struct Recette {
    // nom labels failures. faire makes a new control owned by the given form, which also destroys
    // it; the caller must not delete the pointer.
    const char* nom;
    std::function<vcl::TControl*(vcl::TForm&)> faire;
};

vcl::TFont police(vcl::TColor c, int h, bool gras) { return {"MS Sans Serif", h, c, gras}; }

// The list is built once, but each call of a recipe makes a fresh control. Recipes should only set
// things: reading a geometry such as Width() would create the widget early and defeat the late
// half of the comparison.
const std::vector<Recette>& recettes() {
    static const std::vector<Recette> r = {
        {"etiquette",
         [](vcl::TForm& f) {
             auto* l = new vcl::TLabel(&f);
             l->setName("Label7");
             l->SetBounds(312, 332, 57, 24);
             // The caption is too long for 57 pixels, so whatever is done about the overflow must
             // come out the same early and late.
             l->setCaption("un texte plus long que sa place");
             l->setTransparent(false);
             l->setColor(vcl::clRed);
             l->setFont(police(vcl::clBlack, 19, true));
             l->setAlerte(true);
             l->setNomAccessible("Verdict");
             return l;
         }},
        {"texte",
         [](vcl::TForm& f) {
             auto* m = new vcl::TMemo(&f);
             m->setName("Memo2");
             m->SetBounds(408, 56, 201, 50);
             m->setFont(police(vcl::clGreen, 16, true));
             m->setReadOnly(true);
             m->setWordWrap(false);
             // The doubled CR checks that a late widget receives the same converted text as an
             // early one.
             m->setText("Deux\r\r\nlignes");
             m->setDescriptionAccessible("Réponse 1"_t);
             return m;
         }},
        {"saisie",
         [](vcl::TForm& f) {
             auto* e = new vcl::TEdit(&f);
             e->setName("Edit1");
             e->SetBounds(64, 176, 137, 21);
             e->setMasque(true);
             // Set after the mask and before disabling, so three states must all reach the widget.
             e->setText("secret");
             e->setEnabled(false);
             return e;
         }},
        {"case",
         [](vcl::TForm& f) {
             auto* c = new vcl::TCheckBox(&f);
             c->setName("CheckBox1");
             c->SetBounds(387, 72, 17, 17);
             c->setCaption("A & B");
             c->setChecked(true);
             return c;
         }},
        {"bouton",
         [](vcl::TForm& f) {
             auto* b = new vcl::TBitBtn(&f);
             b->setName("BitBtn1");
             b->SetBounds(528, 376, 75, 25);
             b->setCaption("OK");
             b->setDefault(true);
             b->setDisposition(vcl::TBitBtn::Disposition::GlyphADroite);
             b->setColor(vcl::clLime);
             return b;
         }},
        {"image",
         [](vcl::TForm& f) {
             auto* i = new vcl::TImage(&f);
             i->setName("Image1");
             i->SetBounds(17, 128, 10, 10);
             // The bounds say 10 x 10 while the picture is 350 x 200, so both ways of making the
             // image must settle on the same size.
             i->setAutoSize(true);
             i->dessinerUni(350, 200, vcl::clSilver);
             return i;
         }},
    };
    return r;
}

}  // namespace

// Runs each recipe twice per zoom, on a shown form, where each setter meets a live widget, and on
// a hidden one, where the settings wait until the widget is made. The two reports must match.
TEST_F(CreationDifferee, FaitTardUnControleEstCeQuIlAuraitEteFaitTout) {
    for (const int zoom : {100, 150}) {
        // The zoom changes before the forms are made, so it is already in force when they and
        // their widgets are set up.
        vcl::zoom::changer(zoom);
        for (const Recette& recette : recettes()) {
            SCOPED_TRACE(std::string(recette.nom) + " " + std::to_string(zoom));
            // Made at once: on a window already on screen.
            vcl::TForm montree(nullptr);
            montree.setClientSize(640, 480);
            montree.Show();
            vcl::TControl* aussitot = recette.faire(montree);
            ASSERT_TRUE(aussitot->widgetFait());
            // Made later: given everything first, shown when its window shows.
            vcl::TForm cachee(nullptr);
            cachee.setClientSize(640, 480);
            vcl::TControl* tard = recette.faire(cachee);
            // Proves that the recipe itself did not force the widget; otherwise the comparison
            // would be between two early ones.
            EXPECT_FALSE(tard->widgetFait());
            cachee.Show();
            ASSERT_TRUE(tard->widgetFait());
            EXPECT_EQ(releve(tard->widget()), releve(aussitot->widget()));
            // The way back from widget to control must also be registered when creation is late.
            EXPECT_EQ(vcl::controleDe(tard->widget()), tard);
            montree.Close();
            cachee.Close();
        }
    }
}

// Showing the form makes widgets only for controls that will be seen: neither a hidden button, nor
// a hidden panel, nor what that panel holds.
TEST_F(CreationDifferee, CeQuiNeSeMontrePasNestPasFait) {
    vcl::TForm forme(nullptr);
    auto* visible = new vcl::TLabel(&forme);
    auto* cache = new vcl::TButton(&forme);
    cache->SetBounds(10, 10, 80, 25);
    cache->Hide();
    auto* panneau = new vcl::TPanel(&forme);
    panneau->Hide();
    auto* dansLePanneau = new vcl::TEdit(panneau);
    forme.Show();
    EXPECT_TRUE(visible->widgetFait());
    EXPECT_FALSE(cache->widgetFait());
    EXPECT_FALSE(panneau->widgetFait());
    // The edit's own flag is still true, so the panel alone holds it back.
    EXPECT_FALSE(dansLePanneau->widgetFait()) << "its panel is hidden";
    // What it holds answers without it.
    EXPECT_TRUE(dansLePanneau->Visible());
    EXPECT_EQ(dansLePanneau->Text(), "");
    panneau->Show();
    EXPECT_TRUE(panneau->widgetFait());
    EXPECT_TRUE(dansLePanneau->widgetFait());
    // Showing the panel makes the panel and its content, but leaves its hidden sibling unmade.
    EXPECT_FALSE(cache->widgetFait());
    // A real geometry is a need: the widget is made then, still hidden.
    EXPECT_EQ(cache->Width(), 80);
    EXPECT_TRUE(cache->widgetFait());
    // Making the widget for a measurement must not make it appear.
    EXPECT_FALSE(cache->widget()->isVisibleTo(forme.zoneClient()));
    EXPECT_TRUE(dansLePanneau->widget()->isVisible());
    forme.Close();
}

// Code that holds a Qt pointer can walk to siblings and parents, so asking for one widget makes
// those of the whole form, hidden or nested ones included, even though the form has not been
// shown.
TEST_F(CreationDifferee, QuiRegardeCoteQtVoitToutLaFenetre) {
    vcl::TForm forme(nullptr);
    auto* a = new vcl::TEdit(&forme);
    auto* b = new vcl::TMemo(&forme);
    b->Hide();
    auto* panneau = new vcl::TPanel(&forme);
    auto* c = new vcl::TLabel(panneau);
    // Called only for its effect; the result is not needed.
    a->widget();
    for (vcl::TControl* x : std::initializer_list<vcl::TControl*>{a, b, panneau, c}) EXPECT_TRUE(x->widgetFait());
    EXPECT_EQ(c->widget()->parentWidget(), panneau->widget());
}

// Stacking follows kind, then order of making: labels and images lie beneath the buttons, whatever
// order the widgets come into being.
TEST_F(CreationDifferee, LEmpilementNeDependPasDeLOrdreOuLesWidgetsSontFaits) {
    vcl::TForm forme(nullptr);
    forme.setClientSize(300, 200);
    std::vector<vcl::TControl*> faits;
    auto* boutonA = new vcl::TButton(&forme);
    auto* label = new vcl::TLabel(&forme);
    auto* image = new vcl::TImage(&forme);
    auto* boutonB = new vcl::TButton(&forme);
    auto* label2 = new vcl::TLabel(&forme);
    for (vcl::TControl* c : std::initializer_list<vcl::TControl*>{boutonA, label, image, boutonB, label2}) c->Hide();
    forme.Show();
    // Shown in an order that is neither the making nor the stacking one.
    for (vcl::TControl* c : std::initializer_list<vcl::TControl*>{boutonB, label2, boutonA, image, label}) c->Show();
    std::vector<vcl::TControl*> dessousVersDessus;
    // Qt keeps child widgets in stacking order, the lowest first, so the list can be read as
    // bottom to top. Children that belong to no control are skipped.
    for (QObject* o : forme.zoneClient()->children())
        if (vcl::TControl* c = vcl::controleDe(qobject_cast<QWidget*>(o))) dessousVersDessus.push_back(c);
    // Made as boutonA, label, image, boutonB, label2: the graphic ones give label, image, label2,
    // then come boutonA and boutonB.
    EXPECT_EQ(dessousVersDessus, (std::vector<vcl::TControl*>{label, image, label2, boutonA, boutonB}));
    forme.Close();
}

TEST_F(CreationDifferee, LOrdreDeTabulationNeDependPasDeLOrdreOuLesWidgetsSontFaits) {
    vcl::TForm forme(nullptr);
    vcl::TEdit a(&forme), b(&forme), c(&forme), d(&forme);
    // A panel takes no focus; what it holds does, in its place.
    vcl::TPanel panneau(&forme);
    vcl::TEdit e(&panneau);
    // d and e are left out on purpose, to show where unlisted controls go.
    forme.setOrdreTabulation({&c, &a, &b});
    for (vcl::TEdit* x : {&a, &b, &c, &d, &e}) x->Hide();
    forme.Show();
    // Another order than both the making and the tab order, so a chain built merely as widgets
    // appear would come out as e, d, b, c, a.
    for (vcl::TEdit* x : {&e, &d, &b, &c, &a}) x->Show();
    std::vector<QWidget*> arrets;
    QWidget* w = c.widget();
    do {
        if (w->focusPolicy() & Qt::TabFocus) arrets.push_back(w);
        w = w->nextInFocusChain();
    } while (w != c.widget() && arrets.size() < 10);
    // The order given, then those left out in the order they were made.
    EXPECT_EQ(arrets, (std::vector<QWidget*>{c.widget(), a.widget(), b.widget(), d.widget(), e.widget()}));
    forme.Close();
}

// An alert label must be announced when it appears, even if its widget is only made at that
// moment, and with the caption it has then.
TEST_F(CreationDifferee, UnVerdictMontrePourLaPremiereFoisEstAnnonce) {
    vcl::essai::activer();
    vcl::TForm forme(nullptr);
    auto* verdict = new vcl::TLabel(&forme);
    verdict->setCaption("FAUX");
    verdict->setAlerte(true);
    verdict->Hide();
    forme.Show();
    ASSERT_FALSE(verdict->widgetFait());
    // The caption changes while the window is on screen but the label is hidden; the change is
    // kept without being spoken.
    verdict->setCaption("JUSTE");
    EXPECT_TRUE(vcl::essai::annonces().empty()) << "hidden: nothing to say";
    verdict->Show();
    EXPECT_TRUE(verdict->widgetFait());
    // Exactly one announcement: the earlier FAUX must not appear, nor JUSTE twice.
    EXPECT_EQ(vcl::essai::annonces(), std::vector<Texte>{"JUSTE"});
    // setAlerte came before the widget existed, so the mark must be carried over when it is made.
    EXPECT_EQ(verdict->widget()->property("vcl.alerte").toBool(), true);
    forme.Close();
}

// The client zone must reserve room for hidden controls without making their widgets, so that
// showing them later does not enlarge it.
TEST_F(CreationDifferee, AuZoomLaZoneCompteLesControlesPasEncoreFaits) {
    vcl::zoom::changer(150);
    vcl::TForm forme(nullptr);
    // Smaller than where either control lies, so they and not the form decide the minimum.
    forme.setClientSize(100, 100);
    auto* loin = new vcl::TButton(&forme);
    loin->SetBounds(500, 400, 50, 20);
    loin->Hide();
    auto* legende = new vcl::TLabel(&forme);
    // Its top, 450 * 1.5 = 675, is already below the button's bottom, 420 * 1.5 = 630, so the
    // label sets the height. Its 5 x 5 bounds are too small for the caption.
    legende->SetBounds(10, 450, 5, 5);
    legende->setCaption("une légende qui dépasse sa place"_t);
    legende->Hide();
    forme.Show();
    EXPECT_FALSE(loin->widgetFait());
    EXPECT_FALSE(legende->widgetFait());
    // Read before either control is shown, as the value must be right while no widget exists to
    // measure.
    const QSize minimum = forme.zoneClient()->minimumSize();
    // Shown later, neither needs more room than the zone made for it.
    loin->Show();
    legende->Show();
    // QRect::right() is x + width - 1, so 1 is added to get a width; bottom() works the same way.
    // The real geometries are used, so any growth for the caption counts.
    EXPECT_EQ(minimum.width(), std::max(loin->widget()->geometry().right(), legende->widget()->geometry().right()) + 1);
    EXPECT_EQ(minimum.height(), std::max(loin->widget()->geometry().bottom(), legende->widget()->geometry().bottom()) + 1);
    forme.Close();
}
