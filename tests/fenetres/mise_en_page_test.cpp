// Every text of every window fits the control that shows it, at 100 %: each
// label's letters lie in its rectangle and clear of the windowed controls
// laid over it (drawn above labels, as the form library drew them), each
// button's caption fits inside its frame, each edit box holds a line, and a
// text box shows only whole lines. Walked in each state a window is seen in.
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>

#include "fenetres/Aide.h"
#include "programme.h"

namespace dov::essais {
namespace {

struct Controle {
    std::string nom;
    QRect rect;
    QWidget* widget;
};

std::string texte(const QRect& r) {
    return "(" + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height()) + ")";
}

// What does not fit in this window as it stands, one line each.
std::vector<std::string> debordements(vcl::TForm& forme, const std::string& etat) {
    std::vector<Controle> visibles;
    for (int i = 0; i < forme.ComponentCount(); ++i) {
        auto* c = dynamic_cast<vcl::TControl*>(forme.Components(i));
        if (!c || !c->Visible() || c->Parent() != &forme) continue;
        visibles.push_back({c->Name().octets(), QRect(c->Left(), c->Top(), c->Width(), c->Height()), c->widget()});
    }
    std::vector<std::string> fautes;
    auto faute = [&](const Controle& c, const std::string& quoi) {
        fautes.push_back(etat + " " + forme.Name().octets() + "." + c.nom + " " + texte(c.rect) + " : " + quoi);
    };
    for (const Controle& c : visibles) {
        QWidget* w = c.widget;
        const QFontMetrics m(w->font());
        if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->text().isEmpty()) continue;
            // Top-aligned: the first line's baseline lies one ascent down.
            const QRect encre = m.tightBoundingRect(l->text()).translated(c.rect.left(), c.rect.top() + m.ascent());
            if (!c.rect.contains(encre)) faute(c, "le texte " + texte(encre) + " sort de l'étiquette");
            for (const Controle& autre : visibles) {
                // (A label the layout itself puts wholly under a control is
                // hidden by design: the editor's "0" under "suivante".)
                if (qobject_cast<QLabel*>(autre.widget) || autre.rect.contains(c.rect)) continue;
                if (autre.rect.intersects(encre))
                    faute(c, "le texte " + texte(encre) + " passe sous " + autre.nom + " " + texte(autre.rect));
            }
        } else if (auto* b = qobject_cast<QPushButton*>(w)) {
            const int cadre = w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w);
            const int image = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
            const int largeur = m.horizontalAdvance(b->text()) + image;
            if (largeur > c.rect.width() - 2 * (cadre + 2) || m.height() > c.rect.height() - 2 * cadre)
                faute(c, "le texte et l'image (" + std::to_string(largeur) + "x" + std::to_string(m.height()) +
                             ") débordent du bouton");
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            const int cadre = e->hasFrame() ? w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w) : 0;
            if (m.height() > c.rect.height() - 2 * cadre) faute(c, "une ligne n'y tient pas");
        } else if (auto* t = qobject_cast<QPlainTextEdit*>(w)) {
            // Filled with lines, none of them is cut by the bottom of the box.
            const QString avant = t->toPlainText();
            QStringList lignes;
            for (int n = 1; n <= 40; ++n) lignes << QStringLiteral("Ligne %1").arg(n);
            t->setPlainText(lignes.join(QLatin1Char('\n')));
            QApplication::processEvents();
            const QRect vue = t->viewport()->rect();
            // What the box paints: a line the viewport cuts leaves no ink.
            const QImage peinte = t->viewport()->grab().toImage();
            const QColor fond = t->viewport()->palette().color(t->viewport()->backgroundRole());
            auto sansEncre = [&](const QRect& zone) {
                const QRect z = zone.intersected(vue);
                for (int y = z.top(); y <= z.bottom(); ++y)
                    for (int x = 0; x < peinte.width(); ++x)
                        if (peinte.pixelColor(x, y) != fond) return false;
                return true;
            };
            int entieres = 0;
            for (QTextBlock bloc = t->document()->firstBlock(); bloc.isValid(); bloc = bloc.next()) {
                QTextCursor curseur(bloc);
                const QRect ligne = t->cursorRect(curseur);
                if (!vue.intersects(ligne)) continue;
                if (vue.contains(ligne)) ++entieres;
                else if (!sansEncre(ligne))
                    faute(c, "la ligne " + std::to_string(bloc.blockNumber() + 1) + " " + texte(ligne) +
                                 " n'est vue qu'en partie (zone " + texte(vue) + ")");
            }
            if (entieres == 0) faute(c, "aucune ligne entière");
            // Exactly as many lines as it shows whole: no scroll bar.
            t->setPlainText(lignes.mid(0, entieres).join(QLatin1Char('\n')));
            QApplication::processEvents();
            if (t->verticalScrollBar()->isVisible() || t->horizontalScrollBar()->isVisible())
                faute(c, "une barre de défilement pour " + std::to_string(entieres) + " lignes qu'elle montre entières");
            t->setPlainText(avant);
        }
    }
    return fautes;
}

class MiseEnPage : public Programme {
protected:
    void SetUp() override {
        Programme::SetUp();
        ecrireCatalogue({"A"});
        ecrireQuestionnaire(2, {questionSimple("Q1", 5, 10101), questionSimple("Q2", 2, 1)});
        demarrer();
    }
    std::vector<std::string> fautes;
    void verifier(vcl::TForm& forme, const std::string& etat) {
        QApplication::processEvents();
        for (const std::string& e : debordements(forme, etat)) fautes.push_back(e);
    }
};

TEST_F(MiseEnPage, AucunTexteNeDebordeDeSonControle) {
    verifier(*f, "démarrage");
    f->version1->Click();
    verifier(*AboutBox, "à propos");
    f->Code1->Click();
    verifier(*f, "code");
    f->Edit1->setText("faux");
    f->Edit1->DblClick();
    // A pupil's test: a question, the verdict, the help.
    entreeTest(2)->Click();
    verifier(*f, "test");
    f->Button2->Click();
    verifier(*f, "verdict");
    f->Button3->Click();
    TForm3* aide = nullptr;
    for (int i = 0; i < f->ComponentCount(); ++i)
        if (auto* a = dynamic_cast<TForm3*>(f->Components(i))) aide = a;
    ASSERT_NE(aide, nullptr);
    verifier(*aide, "aide");
    // The teacher's commands.
    redemarrer();
    deverrouiller();
    entreeTest(2)->Click();
    f->Supprimerunequestion1->Click();
    verifier(*f, "revue de suppression");
    f->Button5->Click();
    f->Nouveauquestionnaire1->Click();
    verifier(*f, "titre");
    f->Edit2->setText("B");
    f->Edit2->DblClick();
    ASSERT_NE(dernierEditeur(), nullptr);
    verifier(*dernierEditeur(), "ajout");
    dernierEditeur()->Close();
    entreeTest(2)->Click();
    f->Editeur1->Click();
    ASSERT_NE(Form2, nullptr);
    verifier(*Form2, "modification");
    std::string dit;
    for (const std::string& e : fautes) dit += e + "\n";
    EXPECT_EQ(dit, "");
}

}  // namespace
}  // namespace dov::essais
