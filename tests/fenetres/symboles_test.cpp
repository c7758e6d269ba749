// A teacher of the electrical trades types Ω, √ and ≤ in the editor: the
// symbols come from the boxes' context menu or a key, are kept whole through
// the save and the next start, and are what the test, the help window and
// screen readers show; the question files hold their stand-ins.
#include <QAccessible>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>

#include "fenetres/Aide.h"
#include "fenetres/clics.h"
#include "fenetres/programme.h"
#include "questionnaire/complement.h"
#include "vcl/symboles.h"

namespace dov::essais {
namespace {

QPlainTextEdit* boite(vcl::TMemo* m) { return static_cast<QPlainTextEdit*>(m->widget()); }

std::string nomAccessible(vcl::TControl* c) {
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(c->widget());
    return i ? i->text(QAccessible::Name).toStdString() : "(aucune interface)";
}

class Symboles : public Programme {};

TEST_F(Symboles, LeMenuContextuelDeChaqueBoiteDeLEditeurOffreLesSymbolesDesMetiers) {
    ouvrir({});
    f->AjouteruneQuestion1->Click();
    TForm2* e = dernierEditeur();
    ASSERT_NE(e, nullptr);
    for (vcl::TMemo* m : {e->Memo1, e->Memo2, e->Memo3, e->Memo4, e->Memo5, e->Memo6, e->Memo7}) {
        SCOPED_TRACE(m->Name().octets());
        std::unique_ptr<QMenu> menu(vcl::menuContextuelAvecSymboles(boite(m), m->symboles()));
        ASSERT_NE(menu, nullptr);
        // The box's own entries come first (undo, copy, paste...), the new
        // one last, with the symbols of the trades in order, each named.
        ASSERT_GT(menu->actions().size(), 2);
        QAction* derniere = menu->actions().last();
        EXPECT_EQ(derniere->text().toStdString(), "Insérer un symbole");
        ASSERT_NE(derniere->menu(), nullptr);
        std::string caracteres;
        for (QAction* a : derniere->menu()->actions()) caracteres += a->text().section(QLatin1Char('\t'), 0, 0).toStdString();
        EXPECT_EQ(caracteres, "Ωµ°±×÷√πΔ≤≥≠≈→∞²³λφαβθρε");
        EXPECT_EQ(derniere->menu()->actions().first()->text().toStdString(), "Ω\tohm");
        EXPECT_EQ(boite(m)->contextMenuPolicy(), Qt::CustomContextMenu);
        // An entry of the menu types its symbol where the cursor is.
        m->setText("ab");
        QTextCursor c = boite(m)->textCursor();
        c.setPosition(1);
        boite(m)->setTextCursor(c);
        derniere->menu()->actions().at(9)->trigger();
        EXPECT_EQ(m->Text().enUtf8(), "a≤b");
    }
    // The main window's boxes, which a pupil reads, offer none.
    EXPECT_TRUE(f->Memo1->symboles().empty());
    e->Memo1->setText("x");
    vcl::essai::repondreChoix(std::vector<int>{0});
    e->Memo1->choisirSymbole();
    EXPECT_EQ(e->Memo1->Text().enUtf8(), "Ωx");
}

TEST_F(Symboles, UneQuestionTapeeAvecLesSymbolesEstGardeeEntiereEtMontreeTelleQuelle) {
    ouvrir({});
    f->AjouteruneQuestion1->Click();
    TForm2* e = dernierEditeur();
    ASSERT_NE(e, nullptr);
    saisir(e, "", {"23 A", "2,3 A"}, "10000", "");
    // "R = 10 " then Ω from the key, in the question box.
    e->Memo1->saisir("R = 10 ");
    e->fenetre()->activateWindow();
    boite(e->Memo1)->setFocus();
    vcl::essai::repondreChoix(std::vector<int>{0});
    appuyer(*e, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_FALSE(vcl::essai::formesModales().empty());
    EXPECT_EQ(vcl::essai::formesModales().back().enUtf8(), "Insérer un symbole");
    // The same menu from the context menu, in the help box: √ (the 7th),
    // then ≤ (the 10th) in an answer box.
    e->Memo7->saisir("I = U / R, ");
    vcl::essai::repondreChoix(std::vector<int>{6});
    e->Memo7->choisirSymbole();
    e->Memo7->saisir("2");
    e->Memo3->saisir("U ");
    vcl::essai::repondreChoix(std::vector<int>{9});
    e->Memo3->choisirSymbole();
    e->Memo3->saisir(" 50 V");
    // Cancelled: nothing is typed.
    vcl::essai::repondreChoix(std::nullopt);
    e->Memo3->choisirSymbole();
    EXPECT_EQ(e->Memo1->Text().enUtf8(), "R = 10 Ω");
    EXPECT_EQ(e->Memo7->Text().enUtf8(), "I = U / R, √2");
    EXPECT_EQ(e->Memo3->Text().enUtf8(), "2,3 AU ≤ 50 V");
    e->BitBtn1->Click();
    ASSERT_EQ(nbQuestions, 1);
    EXPECT_EQ(premiereQuestion.question.enUtf8(), "R = 10 Ω");

    // Saved: the question file holds the stand-ins, the complement the
    // texts; the teacher is told once which questionnaire.
    vcl::essai::vider();
    f->fprintf1->Click();
    ASSERT_EQ(informations().size(), 1u);
    EXPECT_NE(Texte(informations()[0]).enUtf8().find("« A » est enregistré avec tous ses caractères"), std::string::npos);
    const std::string q = lireOctets("dovQ2");
    EXPECT_NE(q.find(std::string("R = 10 Ohm") + '\0'), std::string::npos);
    EXPECT_NE(q.find("I = U / R, racine de 2"), std::string::npos);
    EXPECT_NE(q.find("2,3 AU <= 50 V"), std::string::npos);
    EXPECT_NE(lireOctets("dovC2").find("texte 1 question R = 10 Ω\n"), std::string::npos);
    vcl::essai::vider();
    f->fprintf1->Click();
    EXPECT_TRUE(informations().empty());

    // Next start, a pupil's test: the question, its answers, the help and
    // the screen reader's names, every character as typed.
    redemarrer();
    entreeTest(2)->Click();
    EXPECT_EQ(versQt(f->Memo1->Text()).toStdString(), "R = 10 Ω");
    EXPECT_EQ(boite(f->Memo1)->toPlainText().toStdString(), "R = 10 Ω");
    EXPECT_EQ(nomAccessible(f->Memo1), "R = 10 Ω");
    EXPECT_EQ(nomAccessible(f->caseReponse(2)), "2,3 AU ≤ 50 V");
    f->Button3->Click();
    TForm3* aide = nullptr;
    for (int i = 0; i < f->ComponentCount(); ++i)
        if (auto* x = dynamic_cast<TForm3*>(f->Components(i))) aide = x;
    ASSERT_NE(aide, nullptr);
    EXPECT_EQ(boite(aide->Memo1)->toPlainText().toStdString(), "I = U / R, √2");
    EXPECT_TRUE(informations().empty());
}

TEST_F(Symboles, UnFichierChangeParLAncienProgrammeEstDitALEnseignantJamaisALEleve) {
    ouvrir({});
    f->AjouteruneQuestion1->Click();
    TForm2* e = dernierEditeur();
    saisir(e, "", {"oui", "non"}, "10000", "");
    e->Memo1->setText("π = 3,14 ?"_t);
    e->BitBtn1->Click();
    f->fprintf1->Click();
    // The earlier program rewrote the question.
    std::string q = lireOctets("dovQ2");
    q.replace(q.find("pi = 3,14 ?"), 11, "pi = 3,1416");
    ecrireOctets("dovQ2", q);
    redemarrer();
    vcl::essai::vider();
    entreeTest(2)->Click();
    EXPECT_TRUE(informations().empty());
    EXPECT_EQ(boite(f->Memo1)->toPlainText().toStdString(), "pi = 3,1416");
    redemarrer();
    deverrouiller();
    vcl::essai::vider();
    entreeTest(2)->Click();
    ASSERT_EQ(informations().size(), 1u);
    EXPECT_NE(Texte(informations()[0]).enUtf8().find("dovQ2 a été changé par un autre programme"), std::string::npos);
}

}  // namespace
}  // namespace dov::essais
