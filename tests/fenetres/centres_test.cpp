// A label or a picture never takes the click meant for a windowed control
// (button, text box, edit box, tick box): in every window, in every state
// that shows them, at every zoom, the centre of each windowed control shown
// belongs to it, and a real click there reaches its handler.
#include "fenetres/Aide.h"
#include "fenetres/clics.h"
#include "fenetres/programme.h"
#include "vcl/zoom.h"

namespace dov::essais {
namespace {

class Centres : public Programme, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        Programme::SetUp();
        ecrireOctets("plan.bmp", bmpUni(120, 90, 10, 80, 200));
        QuestionFichier q = questionSimple("Q1", 5, 10101, "plan.bmp");
        ecrireCatalogue({"A"});
        ecrireQuestionnaire(2, {q, questionSimple("Q2", 3, 10)});
        demarrer();
        vcl::zoom::changer(GetParam());
        ASSERT_EQ(vcl::zoom::pourcent(), GetParam());
    }

    // Every windowed control shown: its centre is its own (or, for a panel,
    // one of its children's), and a click there runs its handler once.
    void verifier(vcl::TForm& forme, const std::string& etat) {
        vcl::Application->ProcessMessages();
        int vus = 0;
        for (vcl::TWinControl* c : controlesFenetres(&forme)) {
            if (!montre(c)) continue;
            SCOPED_TRACE(etat + " : " + nomDe(c));
            ++vus;
            const QPoint p = centre(c);
            vcl::TControl* dessous = controleSous(forme, p);
            bool sien = dessous == c;
            for (vcl::TControl* x = dessous; x && !sien; x = x->Parent()) sien = x == c;
            EXPECT_TRUE(sien) << "the centre belongs to " << nomDe(dessous);
            if (dynamic_cast<vcl::TPanel*>(c)) continue;
            int clics = 0;
            Remplacement r(c->OnClick, [&](vcl::TObject* s) {
                EXPECT_EQ(s, c);
                ++clics;
            });
            cliquer(forme, p);
            EXPECT_EQ(clics, 1);
        }
        EXPECT_GT(vus, 0) << etat;
    }

    void toutMontrer(vcl::TForm& forme) {
        for (vcl::TWinControl* c : controlesFenetres(&forme)) c->Show();
    }

    // The add editor, opened on the questionnaire by a teacher.
    TForm2* ouvrirAjout() {
        deverrouiller();
        entreeTest(2)->Click();
        f->AjouteruneQuestion1->Click();
        for (int i = f->ComponentCount() - 1; i >= 0; --i)
            if (auto* e = dynamic_cast<TForm2*>(f->Components(i))) return e;
        return nullptr;
    }

    TForm3* derniereAide() {
        for (int i = f->ComponentCount() - 1; i >= 0; --i)
            if (auto* a = dynamic_cast<TForm3*>(f->Components(i))) return a;
        return nullptr;
    }
};

TEST_P(Centres, FenetrePrincipale) {
    entreeTest(2)->Click();
    verifier(*f, "test");
    // The code prompt over the picture, during the test.
    f->Code1->Click();
    verifier(*f, "code");
    f->Edit1->setText("Bravoul");
    f->Edit1->DblClick();
    f->Nouveauquestionnaire1->Click();
    verifier(*f, "titre");
    f->Edit2->DblClick();  // an empty title closes the prompt
    entreeTest(2)->Click();
    f->Supprimerunequestion1->Click();
    verifier(*f, "suppression");
    toutMontrer(*f);
    verifier(*f, "tout");
}

TEST_P(Centres, Editeurs) {
    TForm2* ajout = ouvrirAjout();
    ASSERT_NE(ajout, nullptr);
    if (GetParam() == 100) {
        // What made it matter: the "0" lies over the centre of "suivante".
        EXPECT_TRUE(ajout->Label7->widget()->geometry().contains(ajout->BitBtn2->widget()->geometry().center()));
    }
    verifier(*ajout, "ajout");
    toutMontrer(*ajout);
    verifier(*ajout, "ajout, tout");
    ajout->Close();
    f->Editeur1->Click();
    ASSERT_NE(Form2, nullptr);
    verifier(*Form2, "modification");
}

TEST_P(Centres, UneImageGardeSonClicLaOuRienNeLaCouvre) {
    TForm2* ajout = ouvrirAjout();
    ASSERT_NE(ajout, nullptr);
    vcl::Application->ProcessMessages();
    const QPoint p = centre(ajout->Image1);
    EXPECT_EQ(controleSous(*ajout, p), ajout->Image1);
    cliquer(*ajout, p);
    EXPECT_EQ(vcl::essai::dialoguesFichier().size(), 1u) << "the click chose a picture";
}

TEST_P(Centres, AideEtAPropos) {
    entreeTest(2)->Click();
    f->Button3->Click();
    TForm3* aide = derniereAide();
    ASSERT_NE(aide, nullptr);
    verifier(*aide, "aide");
    AboutBox->Show();
    verifier(*AboutBox, "a propos");
    AboutBox->Close();
}

INSTANTIATE_TEST_SUITE_P(Zoom, Centres, ::testing::Values(100, 150, 300),
                         [](const ::testing::TestParamInfo<int>& i) { return std::to_string(i.param); });

}  // namespace
}  // namespace dov::essais
