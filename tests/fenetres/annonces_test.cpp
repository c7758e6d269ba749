// What a screen reader is told of a test beyond the controls' names: each
// question's place and text as news before its first answer, the verdict once
// per click and never on the click that moves on, the question and the counts
// again on F5 and F6, the result at the end, shown, with the focus on it; F10
// opens the menus (the arrows from there are the real screen reader's test,
// scripts/orca-test.sh).
#include <QAccessible>
#include <QMenu>
#include <QApplication>
#include <QMenuBar>

#include "fenetres/annonces.h"
#include "fenetres/clics.h"
#include "fenetres/programme.h"

namespace dov::essais {
namespace {

using vcl::essai::annonces;

class Annonces : public Programme {
protected:
    // Ticks the right answers of the question shown ('J') or the first box
    // turned over ('F'), by keys, then Enter.
    void valider(char quoi) {
        for (int i = 1; i <= 5; ++i) {
            bool voulu = reponseJuste(courante->codeJuste, i);
            if (quoi == 'F' && i == 1) voulu = !voulu;
            if (f->caseReponse(i)->Visible() && f->caseReponse(i)->Checked() != voulu) appuyer(*f, Qt::Key_0 + i);
        }
        appuyer(*f, Qt::Key_Return);
    }
    std::string question(int n, int sur) {
        return "Question " + std::to_string(n) + " sur " + std::to_string(sur) + " : " + courante->question.octets();
    }
    std::vector<std::string> dites() {
        std::vector<std::string> r;
        for (const Texte& t : annonces()) r.push_back(t.enUtf8());
        return r;
    }
};

TEST_F(Annonces, LaQuestionPuisLeVerdictUneFoisParClic) {
    commencer({questionSimple("Q1", 2, 10), questionSimple("Q2", 3, 1)});
    const std::string q1 = question(1, 2);
    EXPECT_EQ(dites(), (std::vector<std::string>{q1}));
    EXPECT_TRUE(f->CheckBox1->Focused()) << "the first answer comes after the news";
    // Wrong, right, then the click that moves on: its "JUSTE" is not news.
    valider('F');
    valider('J');
    // From the second box (the first one's case is the next test's).
    appuyer(*f, Qt::Key_Tab);
    ASSERT_TRUE(f->CheckBox2->Focused());
    appuyer(*f, Qt::Key_Return);
    const std::string q2 = question(2, 2);
    EXPECT_EQ(dites(), (std::vector<std::string>{q1, "FAUX", "JUSTE", q2}));
    // The news line is off the window: nobody sees it.
    EXPECT_LT(f->LabelAnnonce->Left() + f->LabelAnnonce->Width(), 0);
    EXPECT_FALSE(f->LabelFin->Visible());
}

TEST_F(Annonces, LaPremiereCaseDejaFocaliseeEstDiteAvecLaQuestion) {
    // Q1's right answer is its first box: the focus is on it when "suite"
    // moves on, and it takes the focus again at Q2, which a screen reader
    // does not say: the news says it.
    commencer({questionSimple("Q1", 2, 1), questionSimple("Q2", 2, 1)});
    valider('J');
    ASSERT_TRUE(f->CheckBox1->Focused());
    valider('J');
    EXPECT_EQ(dites().back(), question(2, 2) + ". Réponse 1 : " + f->Memo2->Text().enUtf8() + ", non cochée");
    // Moving on from the second box: the first one's focus is said by the
    // screen reader itself.
    annonces().clear();
    commencer({questionSimple("Q1", 2, 10), questionSimple("Q2", 2, 10)});
    valider('J');
    valider('J');
    EXPECT_EQ(dites().back(), question(2, 2));
}

TEST_F(Annonces, F5RediLaQuestionEtSesReponsesF6LesComptes) {
    // Alike, whichever comes first.
    commencer({questionSimple("Q1", 3, 10), questionSimple("Q2", 3, 10)});
    appuyer(*f, Qt::Key_2);
    annonces().clear();
    appuyer(*f, Qt::Key_F5);
    const std::string reponses = ". Réponse 1 : " + f->Memo2->Text().enUtf8() + ", non cochée. Réponse 2 : " +
                                 f->Memo3->Text().enUtf8() + ", cochée. Réponse 3 : " + f->Memo4->Text().enUtf8() +
                                 ", non cochée";
    EXPECT_EQ(dites(), (std::vector<std::string>{question(1, 2) + reponses}));
    valider('F');
    annonces().clear();
    appuyer(*f, Qt::Key_F6);
    EXPECT_EQ(dites(), (std::vector<std::string>{"Nombre de réponses justes : 0, Nombre de Questions : 1, Nombre "
                                                 "d'erreurs : 1"}));
    // Nothing else changed.
    EXPECT_EQ(f->Label7->Caption(), "FAUX");
    EXPECT_EQ(coches(), "11000");
}

// A whole test by keys: what each question gets ('J' right at once, 'F' wrong
// then right), and the end line that follows, its counts those of the window.
struct Fin {
    std::vector<char> plans;
    const char* attendu;
};

class FinDuTest : public Annonces, public ::testing::WithParamInterface<Fin> {};

TEST_P(FinDuTest, ElleEstDiteEtMontreeAvecLesComptesDeLaFenetre) {
    const Fin& cas = GetParam();
    std::vector<QuestionFichier> qs;
    for (std::size_t i = 0; i < cas.plans.size(); ++i)
        qs.push_back(questionSimple("Q" + std::to_string(i + 1), 3, i % 2 ? 100 : 11));
    commencer(qs);
    for (char p : cas.plans) {
        ASSERT_TRUE(f->Button2->Visible());
        if (p == 'F') valider('F');
        valider('J');
        valider('J');
    }
    ASSERT_FALSE(f->Button2->Visible()) << "the test is over";
    ASSERT_TRUE(f->LabelFin->Visible());
    EXPECT_EQ(f->LabelFin->Caption().enUtf8(), cas.attendu);
    EXPECT_EQ(f->LabelFin->Caption(), fenetres::annonces::texteFin());
    // Its counts are the window's.
    const std::string fin = f->LabelFin->Caption().enUtf8();
    const std::string justes = f->Label4->Caption().octets(), questions = f->Label5->Caption().octets(),
                      erreurs = f->Label6->Caption().octets();
    EXPECT_EQ(fin.find("Test terminé : " + justes + " "), 0u) << fin;
    EXPECT_NE(fin.find(" sur " + questions + " question"), std::string::npos) << fin;
    EXPECT_NE(fin.find(", " + erreurs + " erreur"), std::string::npos) << fin;
    // On screen, with the focus, and named so.
    EXPECT_TRUE(f->LabelFin->widget()->isVisible());
    EXPECT_TRUE(f->LabelFin->widget()->hasFocus());
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(f->LabelFin->widget());
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->text(QAccessible::Name).toStdString(), cas.attendu);
    EXPECT_TRUE(i->state().focused);
    // The next test takes it away.
    entreeTest(2)->Click();
    EXPECT_FALSE(f->LabelFin->Visible());
}

INSTANTIATE_TEST_SUITE_P(
    Annonces, FinDuTest,
    ::testing::Values(Fin{{'J', 'F', 'J', 'J', 'F'}, "Test terminé : 3 réponses justes du premier coup sur 5 "
                                                     "questions, 2 erreurs"},
                      Fin{{'J'}, "Test terminé : 1 réponse juste du premier coup sur 1 question, 0 erreur"},
                      Fin{{'F', 'F'}, "Test terminé : 0 réponse juste du premier coup sur 2 questions, 2 erreurs"}));

TEST_F(Annonces, F10OuvreLePremierMenuQuiPeutSOuvrir) {
    ecrireCatalogue({"A"});
    ecrireQuestionnaire(2, {questionSimple("Q1", 2, 1)});
    demarrer();
    QMenuBar* barre = f->MainMenu1->barre();
    ASSERT_NE(barre, nullptr);
    ASSERT_TRUE(barre->isVisible());
    appuyer(*f, Qt::Key_F10);
    // "Edition" waits for the code: "Test" opens, and the arrows go on
    // from there.
    auto ouvert = [] {
        QWidget* p = QApplication::activePopupWidget();
        return p ? p->objectName().toStdString() : std::string("(aucun)");
    };
    EXPECT_EQ(ouvert(), "Test1");
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QTest::keyClick(menu, Qt::Key_Down);
    ASSERT_NE(menu->activeAction(), nullptr);
    EXPECT_EQ(menu->activeAction()->text().toStdString(), "Tout");
    QApplication::activePopupWidget()->close();
    // With the code, "Edition" is the first one.
    deverrouiller();
    appuyer(*f, Qt::Key_F10);
    EXPECT_EQ(ouvert(), "Edition1");
    if (QApplication::activePopupWidget()) QApplication::activePopupWidget()->close();
    // No caption changed.
    EXPECT_EQ(f->Test1->Caption(), "Test");
    EXPECT_EQ(f->Apropos1->Caption(), "A propos");
}

}  // namespace
}  // namespace dov::essais
