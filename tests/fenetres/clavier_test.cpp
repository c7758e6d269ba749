// A test taken from the keyboard: digits tick, Enter validates, F1 opens the
// help, the focus waits on the first answer box; a click on an answer's text
// ticks its box. The same test by keys and by mouse gives the same verdicts
// and counts; outside a test and in the prompts the keys do nothing.
#include <map>

#include "fenetres/Aide.h"
#include "fenetres/clics.h"
#include "fenetres/programme.h"
#include "vcl/zoom.h"

namespace dov::essais {
namespace {

class Clavier : public Programme {
protected:
    std::string comptes() {
        return f->Label4->Caption().octets() + "/" + f->Label5->Caption().octets() + "/" +
               f->Label6->Caption().octets();
    }
    std::vector<TForm3*> aides() {
        std::vector<TForm3*> a;
        for (int i = 0; i < f->ComponentCount(); ++i)
            if (auto* x = dynamic_cast<TForm3*>(f->Components(i))) a.push_back(x);
        return a;
    }
    std::string verdict() { return f->Label7->Visible() ? f->Label7->Caption().octets() : ""; }
    // Everything the keys could change.
    std::string etat() {
        return comptes() + " " + coches() + " " + verdict() + " " + std::to_string(aides().size()) + " " +
               courante->question.octets();
    }
    void toutesLesTouches() {
        for (int k = Qt::Key_1; k <= Qt::Key_5; ++k) {
            appuyer(*f, k);
            appuyer(*f, k, Qt::KeypadModifier);
        }
        appuyer(*f, Qt::Key_Return);
        appuyer(*f, Qt::Key_Enter, Qt::KeypadModifier);
        appuyer(*f, Qt::Key_F1);
    }
};

// What the pupil ticks at each validation of a question: 'J' the right
// answers, 'F' the right answers with the first box turned over.
const std::map<std::string, std::string> kPlans = {
    {"Q1", "JJ"}, {"Q2", "FJJ"}, {"Q3", "JFJJ"}, {"Q4", "FFJJ"}};

struct Deroulement {
    std::map<std::string, std::string> verdicts;  // per question, one letter per validation
    std::string comptes;
    std::vector<Texte> aides;
};

class ParClavierEtSouris : public Clavier {
protected:
    // The whole test, by keys alone or by the mouse alone.
    Deroulement passer(bool clavier) {
        Deroulement d;
        entreeTest(2)->Click();
        vcl::Application->ProcessMessages();
        std::map<std::string, std::size_t> pas;
        for (int tour = 0; tour < 40 && f->Button2->Visible(); ++tour) {
            const std::string q = courante->question.octets();
            const std::string& plan = kPlans.at(q);
            const std::size_t k = pas[q]++;
            std::string voulu;
            for (int i = 1; i <= 5; ++i) voulu += reponseJuste(courante->codeJuste, i) ? '1' : '0';
            if (k < plan.size() && plan[k] == 'F') voulu[0] = voulu[0] == '1' ? '0' : '1';
            if (q == "Q2" && k == 0) {
                if (clavier) appuyer(*f, Qt::Key_F1);
                else cliquer(f->Button3);
            }
            for (int i = 1; i <= 5; ++i) {
                if ((coches()[static_cast<std::size_t>(i - 1)] == '1') == (voulu[static_cast<std::size_t>(i - 1)] == '1'))
                    continue;
                // Both rows of digits, and both the box and its text.
                if (clavier) appuyer(*f, Qt::Key_0 + i, i % 2 ? Qt::NoModifier : Qt::KeypadModifier);
                else cliquer(i % 2 ? static_cast<vcl::TControl*>(f->caseReponse(i)) : f->memoReponse(i));
            }
            EXPECT_EQ(coches(), voulu) << q;
            if (clavier) appuyer(*f, k % 2 ? Qt::Key_Enter : Qt::Key_Return, k % 2 ? Qt::KeypadModifier : Qt::NoModifier);
            else cliquer(f->Button2);
            const std::string v = verdict();
            d.verdicts[q] += v.empty() ? '-' : v[0];
        }
        EXPECT_FALSE(f->Button2->Visible()) << "the test went to its end";
        d.comptes = comptes();
        for (TForm3* a : aides()) d.aides.push_back(a->Memo1->Text());
        return d;
    }
};

TEST_F(ParClavierEtSouris, MemesVerdictsMemesComptes) {
    ecrireCatalogue({"A"});
    ecrireQuestionnaire(2, {questionSimple("Q1", 2, 10), questionSimple("Q2", 5, 10101),
                            questionSimple("Q3", 3, 110), questionSimple("Q4", 4, 1001)});
    demarrer();
    const Deroulement touches = passer(true);
    const Deroulement souris = passer(false);
    EXPECT_EQ(touches.comptes, "2/4/4");
    EXPECT_EQ(touches.verdicts, (std::map<std::string, std::string>{
                                    {"Q1", "J-"}, {"Q2", "FJ-"}, {"Q3", "JFJ-"}, {"Q4", "FFJ-"}}));
    EXPECT_EQ(souris.comptes, touches.comptes);
    EXPECT_EQ(souris.verdicts, touches.verdicts);
    ASSERT_EQ(touches.aides.size(), 1u);
    EXPECT_EQ(touches.aides[0], "aide Q2");
    ASSERT_EQ(souris.aides.size(), 2u);
    EXPECT_EQ(souris.aides[1], touches.aides[0]);
}

TEST_F(Clavier, LeFocusAttendSurLaPremiereCase) {
    commencer({questionSimple("Q1", 3, 1), questionSimple("Q2", 3, 1)});
    EXPECT_TRUE(f->CheckBox1->Focused());
    EXPECT_EQ(f->ActiveControl(), f->CheckBox1);
    // Space and Tab from there, as in any window.
    appuyer(*f, Qt::Key_Space);
    EXPECT_EQ(coches(), "10000");
    appuyer(*f, Qt::Key_Tab);
    EXPECT_TRUE(f->CheckBox2->Focused());
    // A mouse click on "suite" takes the focus; the next question gives it
    // back to its first box.
    Questions* premiere = courante;
    cliquer(f->Button2);
    ASSERT_EQ(verdict(), "JUSTE");
    EXPECT_TRUE(f->Button2->Focused());
    cliquer(f->Button2);
    ASSERT_NE(courante, premiere);
    EXPECT_TRUE(f->CheckBox1->Focused());
    EXPECT_EQ(coches(), "00000");
    // And Enter from the box moves on in the same way.
    appuyer(*f, Qt::Key_1);
    appuyer(*f, Qt::Key_Return);
    ASSERT_EQ(verdict(), "JUSTE");
    EXPECT_TRUE(f->CheckBox1->Focused());
}

TEST_F(Clavier, UnChiffreSansCaseNeFaitRien) {
    commencer({questionSimple("Q1", 2, 1)});
    appuyer(*f, Qt::Key_3);
    appuyer(*f, Qt::Key_5, Qt::KeypadModifier);
    EXPECT_EQ(coches(), "00000");
    EXPECT_EQ(reponsesVisibles(), "11000");
}

TEST_F(Clavier, EntreeSurUnBoutonPresseCeBouton) {
    commencer({questionSimple("Q1", 2, 1)});
    f->Button3->SetFocus();
    appuyer(*f, Qt::Key_Return);
    EXPECT_EQ(aides().size(), 1u);
    EXPECT_EQ(verdict(), "") << "Enter went to the button that held the focus";
}

TEST_F(Clavier, RienHorsDUnTest) {
    ecrireCatalogue({"A"});
    ecrireQuestionnaire(2, {questionSimple("Q1", 2, 1)});
    demarrer();
    toutesLesTouches();
    EXPECT_TRUE(aides().empty());
    EXPECT_EQ(verdict(), "");
    EXPECT_EQ(coches(), "00000");

    // After the end of a test.
    entreeTest(2)->Click();
    appuyer(*f, Qt::Key_1);
    appuyer(*f, Qt::Key_Return);
    appuyer(*f, Qt::Key_Return);
    ASSERT_FALSE(f->Button2->Visible());
    const std::string fin = etat();
    toutesLesTouches();
    EXPECT_EQ(etat(), fin);

    // A review shows the right answers in the boxes: keys and texts leave
    // them be.
    deverrouiller();
    entreeTest(2)->Click();
    f->EditerlesQuestions1->Click();
    ASSERT_EQ(coches(), "10000");
    toutesLesTouches();
    cliquer(f->Memo2);
    cliquer(f->Memo3);
    EXPECT_EQ(coches(), "10000");
    EXPECT_TRUE(aides().empty());
}

TEST_F(Clavier, RienPendantLaSaisieDuCodeNiDuTitre) {
    commencer({questionSimple("Q1", 3, 1), questionSimple("Q2", 3, 1)});
    // The code as a teacher types it after a test: the digits are the code's.
    appuyer(*f, Qt::Key_1);
    appuyer(*f, Qt::Key_Return);
    appuyer(*f, Qt::Key_Return);
    appuyer(*f, Qt::Key_1);
    appuyer(*f, Qt::Key_Return);
    appuyer(*f, Qt::Key_Return);
    ASSERT_FALSE(f->Button2->Visible());
    f->Code1->Click();
    ASSERT_TRUE(f->Edit1->Visible());
    f->Edit1->SetFocus();
    const std::string fin = etat();
    toutesLesTouches();
    EXPECT_EQ(f->Edit1->Text(), "1122334455");
    EXPECT_EQ(etat(), fin);
    f->Edit1->DblClick();

    // Whatever opens a prompt while a question shows, the keys wait for it
    // to close.
    entreeTest(2)->Click();
    appuyer(*f, Qt::Key_2);
    const std::string avant = etat();
    f->Code1Click(nullptr);
    f->CheckBox1->SetFocus();
    toutesLesTouches();
    EXPECT_EQ(etat(), avant);
    f->Edit1->DblClick();
    f->Nouveauquestionnaire1Click(nullptr);
    ASSERT_TRUE(f->Edit2->Visible());
    f->CheckBox1->SetFocus();
    toutesLesTouches();
    EXPECT_EQ(etat(), avant);
    // Closed, the prompt gives the keys back to the test.
    f->Edit2->DblClick();
    appuyer(*f, Qt::Key_2);
    EXPECT_EQ(coches(), "00000");
}

TEST_F(Clavier, UnClicSurLeTexteCocheSaCase) {
    commencer({questionSimple("Q1", 4, 1)});
    cliquer(f->Memo4);
    EXPECT_EQ(coches(), "00100");
    EXPECT_TRUE(f->CheckBox3->Focused());
    cliquer(f->Memo4);
    cliquer(f->Memo2);
    EXPECT_EQ(coches(), "10000");
    // A double click on a text is one click: the box is ticked, not ticked
    // and unticked.
    QTest::mouseDClick(f->fenetre()->windowHandle(), Qt::LeftButton, Qt::NoModifier, centre(f->Memo3));
    EXPECT_EQ(coches(), "11000");
}

#if defined(__unix__) && !defined(__APPLE__)
TEST_F(Clavier, LesChiffresDUnClavierAzerty) {
    commencer({questionSimple("Q1", 5, 1)});
    // Without Shift the main row gives & é " ' ( : the keys are known by
    // their place; with Shift they give the digits.
    appuyerALaPlace(*f, Qt::Key_Ampersand, 10, QStringLiteral("&"));
    appuyerALaPlace(*f, Qt::Key_Eacute, 11, QString::fromUtf8("é"));
    appuyerALaPlace(*f, Qt::Key_ParenLeft, 14, QStringLiteral("("));
    EXPECT_EQ(coches(), "11001");
    appuyerALaPlace(*f, Qt::Key_3, 12, QStringLiteral("3"), Qt::ShiftModifier);
    EXPECT_EQ(coches(), "11101");
    // The zoom: "-" is the key of 6, "+" that of "=" with Shift, and 0 is à.
    appuyerALaPlace(*f, Qt::Key_Plus, 21, QStringLiteral("+"), Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(vcl::zoom::pourcent(), 125);
    appuyerALaPlace(*f, Qt::Key_Plus, 21, QStringLiteral("+"), Qt::ControlModifier | Qt::ShiftModifier);
    appuyerALaPlace(*f, Qt::Key_Minus, 15, QStringLiteral("-"), Qt::ControlModifier);
    EXPECT_EQ(vcl::zoom::pourcent(), 125);
    appuyerALaPlace(*f, Qt::Key_Agrave, 19, QString::fromUtf8("à"), Qt::ControlModifier);
    EXPECT_EQ(vcl::zoom::pourcent(), 100) << "Ctrl and the key of 0";
    EXPECT_EQ(coches(), "11101");
}
#endif

}  // namespace
}  // namespace dov::essais
