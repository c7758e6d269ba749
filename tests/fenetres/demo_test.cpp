// The demonstration catalogue of demo/, as a newcomer meets it: the program
// starts on a copy of it, the Test menu lists its questionnaires, and each of
// them can be taken to its end with no error box.
#include <filesystem>

#include "fenetres/programme.h"
#include "questionnaire/fichiers.h"

namespace dov::essais {
namespace {

namespace fs = std::filesystem;

fs::path dossierDemo() { return fs::path(DOV_TEST_DATA).parent_path().parent_path() / "demo"; }

class Demo : public Programme {
protected:
    void SetUp() override {
        Programme::SetUp();
        for (const auto& e : fs::directory_iterator(dossierDemo()))
            fs::copy_file(e.path(), dossier_.chemin() / e.path().filename(), fs::copy_options::overwrite_existing);
        demarrer();
    }
    void cocherJustes() {
        for (int i = 1; i <= 5; ++i) f->caseReponse(i)->setChecked(reponseJuste(courante->codeJuste, i));
    }
};

TEST_F(Demo, LeMenuTestListeLesQuestionnaires) {
    EXPECT_EQ(titresMenu(), (std::vector<std::string>{"Tout", "Sécurité électrique"_t.octets(),
                                                      "Hygiène à l'atelier"_t.octets(), "Lecture de plans"_t.octets()}));
    EXPECT_EQ(nbQuestionnaires, 4);
    EXPECT_TRUE(vcl::essai::boites().empty());
}

// What a teacher's editor could have written: 2 to 5 answers, at least one
// right and none beyond the answers, a help text, a picture of the folder.
TEST_F(Demo, ChaqueQuestionEstComplete) {
    int total = 0;
    for (int k = 2; k <= nbQuestionnaires; ++k) {
        SCOPED_TRACE(k);
        chargerQuestionnaire(nomCompte(k), nomQuestions(k));
        EXPECT_GE(nbQuestions, 4);
        EXPECT_LE(nbQuestions, 6);
        total += nbQuestions;
        int n = 0;
        for (const Questions* q = &premiereQuestion; q != derniere; q = q->suivante, ++n) {
            SCOPED_TRACE(q->question.enUtf8());
            EXPECT_GE(q->nbReponses, 2);
            EXPECT_LE(q->nbReponses, 5);
            EXPECT_EQ(longueurChaine(q->reponses), q->nbReponses);
            EXPECT_NE(q->codeJuste, 0);
            for (int i = q->nbReponses + 1; i <= 5; ++i) EXPECT_FALSE(reponseJuste(q->codeJuste, i)) << i;
            EXPECT_FALSE(q->aide.empty());
            EXPECT_FALSE(q->image.empty());
        }
        EXPECT_EQ(n, nbQuestions);
    }
    EXPECT_EQ(lireNombreQuestions(1), total);
}

class DemoJusquaLaFin : public Demo, public ::testing::WithParamInterface<int> {};

// Every question answered right: the right boxes ticked, "suite" shows
// "JUSTE", "suite" again moves on, until "suite" hides at the end.
TEST_P(DemoJusquaLaFin, ToutJusteSansBoiteDErreur) {
    const int k = GetParam();
    const std::int32_t attendues = lireNombreQuestions(k);
    ASSERT_GT(attendues, 0);
    entreeTest(k)->Click();
    ASSERT_EQ(nbQuestions, attendues);
    int posees = 0;
    while (f->Button2->Visible() && posees <= attendues) {
        ++posees;
        SCOPED_TRACE(courante->question.enUtf8());
        ASSERT_TRUE(f->Memo1->Visible());
        EXPECT_EQ(f->Memo1->Text(), courante->question);
        // The picture of the question is the one on screen, whatever the case
        // of its name (the demo names one "GANTS.BMP").
        EXPECT_EQ(f->Image1->fichier(), courante->image);
        EXPECT_EQ(f->Image1->largeurImage(), courante->image == "V.bmp" ? 350 : 200);
        EXPECT_EQ(aideCourante, courante->aide);
        EXPECT_EQ(reponsesVisibles(), std::string(static_cast<std::size_t>(courante->nbReponses), '1') +
                                          std::string(static_cast<std::size_t>(5 - courante->nbReponses), '0'));
        cocherJustes();
        f->Button2->Click();
        EXPECT_EQ(f->Label7->Caption(), "JUSTE");
        EXPECT_TRUE(f->Label7->Visible());
        f->Button2->Click();
    }
    EXPECT_EQ(posees, attendues);
    EXPECT_FALSE(f->Button2->Visible());
    EXPECT_FALSE(f->Button3->Visible());
    EXPECT_FALSE(f->Memo1->Visible());
    EXPECT_TRUE(f->Apropos1->Enabled());
    EXPECT_EQ(f->Label4->Caption(), enDecimal(attendues));
    EXPECT_EQ(f->Label5->Caption(), enDecimal(attendues));
    EXPECT_EQ(f->Label6->Caption(), "0");
    EXPECT_EQ(erreurs(), std::vector<std::string>{});
    EXPECT_EQ(informations(), std::vector<std::string>{});
}

// "Tout" and the three questionnaires.
INSTANTIATE_TEST_SUITE_P(Demo, DemoJusquaLaFin, ::testing::Values(1, 2, 3, 4));

}  // namespace
}  // namespace dov::essais
