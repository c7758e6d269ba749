// A pupil's test: the start, the answer checking and scoring, the end, the
// help windows.
#include "fenetres/Aide.h"
#include "fenetres/programme.h"

namespace dov::essais {
namespace {

// Drives a test the way a pupil does: tick the boxes, click Button2, read the labels. The right
// ticks are worked out from courante, the question on screen, at the moment of each call, so the
// tests need not know in which order the questions come.
class Passage : public Programme {
protected:
    // motif needs at least five characters, '1' for a ticked box, the first one for answer 1. All
    // five boxes are set, hidden ones too, so ticks from an earlier try never linger.
    void cocher(const std::string& motif) {
        for (int i = 1; i <= 5; ++i) f->caseReponse(i)->setChecked(motif[static_cast<std::size_t>(i - 1)] == '1');
    }
    // The ticks that answer the question on screen right.
    std::string motifJuste() {
        std::string m;
        for (int i = 1; i <= 5; ++i) m += reponseJuste(courante->codeJuste, i) ? '1' : '0';
        return m;
    }
    // Flipping the fifth tick is enough to make the pattern wrong, even when the question shows
    // fewer answers: key 0 gives "00000", hence "00001" here.
    std::string motifFaux() {
        std::string m = motifJuste();
        m[4] = m[4] == '1' ? '0' : '1';
        return m;
    }
    // One click on Button2. After a right answer the same question stays on screen, so passing a
    // question takes two calls with true: the first is judged, the second moves on.
    void suite(bool juste) {
        cocher(juste ? motifJuste() : motifFaux());
        f->Button2->Click();
    }
    // Label4 counts the questions right at the first try, Label5 is the number of the question on
    // screen and Label6 counts wrong tries. F then J gives "0/1/1": the later right answer adds
    // nothing to Label4.
    std::string comptes() {
        return f->Label4->Caption().octets() + "/" + f->Label5->Caption().octets() + "/" +
               f->Label6->Caption().octets();
    }
};

TEST_F(Passage, DepartDuTest) {
    commencer({questionSimple("Q1", 2, 10), questionSimple("Q2", 5, 10100), questionSimple("Q3", 3, 0)});
    EXPECT_EQ(comptes(), "0/1/0");
    EXPECT_FALSE(f->Label7->Visible());
    EXPECT_FALSE(f->Apropos1->Enabled());
    EXPECT_FALSE(f->Button1->Visible());
    EXPECT_TRUE(f->Button2->Visible());
    EXPECT_TRUE(f->Button3->Visible());
    // The order of the questions is not fixed, so what the window shows is compared with the head
    // of the list in memory rather than with Q1.
    EXPECT_EQ(courante, &premiereQuestion);
    EXPECT_TRUE(f->Memo1->Visible());
    EXPECT_EQ(f->Memo1->Text(), premiereQuestion.question);
    // One '1' for each answer the question has, padded with '0' to five: two answers give "11000".
    EXPECT_EQ(reponsesVisibles(), std::string(static_cast<std::size_t>(premiereQuestion.nbReponses), '1') +
                                      std::string(static_cast<std::size_t>(5 - premiereQuestion.nbReponses), '0'));
    EXPECT_EQ(coches(), "00000");
    EXPECT_EQ(aideCourante, premiereQuestion.aide);
    EXPECT_EQ(f->Memo2->Text(), premiereQuestion.reponses->texte);
    EXPECT_EQ(verifierListe(), "");
}

// Each row: the clicks ('J' right ticks, 'F' wrong ticks) on the first
// question, then what the window shows.
struct Cas {
    const char* clics;
    const char* verdict;  // "" when hidden
    const char* comptes;  // Label4/Label5/Label6
    // Value of premierEssai after the last click. It is false only when that click was judged
    // JUSTE; a wrong answer leaves it true, so it does not mean that no try was made yet.
    bool premierEssaiApres;
    bool aAvance;  // the second question is on screen
};

class TableDesEtats : public Passage, public ::testing::WithParamInterface<Cas> {};

TEST_P(TableDesEtats, UnClicSurSuite) {
    const Cas& c = GetParam();
    // Both questions have the same key and number of answers, so a row gives the same result
    // whichever comes first.
    commencer({questionSimple("Q1", 3, 101), questionSimple("Q2", 3, 101)});
    Questions* premiere = courante;
    for (const char* p = c.clics; *p; ++p) suite(*p == 'J');
    EXPECT_EQ(comptes(), c.comptes);
    EXPECT_EQ(premierEssai, c.premierEssaiApres);
    EXPECT_EQ(courante != premiere, c.aAvance);
    if (std::string(c.verdict).empty()) {
        EXPECT_FALSE(f->Label7->Visible());
    } else {
        EXPECT_TRUE(f->Label7->Visible());
        EXPECT_EQ(f->Label7->Caption(), c.verdict);
        EXPECT_EQ(f->Label7->Color(), std::string(c.verdict) == "JUSTE" ? vcl::clLime : vcl::clRed);
    }
    // An advance with no verdict means the last click was the move itself. Row JJJ has also
    // advanced, but its last click answered the second question, so its ticks are still there.
    if (c.aAvance && std::string(c.verdict).empty()) {
        EXPECT_EQ(coches(), "00000");  // a new question comes unticked
    }
}

// The clicks double as the name of the case, so they must be unique, not empty and made only of
// characters that GoogleTest accepts in a name.
INSTANTIATE_TEST_SUITE_P(Passage, TableDesEtats,
                         ::testing::Values(Cas{"J", "JUSTE", "1/1/0", false, false},   // Fresh, right
                                           Cas{"JJ", "", "1/1/0", true, true},        // Held, right: move
                                           Cas{"F", "FAUX", "0/1/1", true, false},    // Fresh, wrong
                                           Cas{"FJ", "JUSTE", "0/1/1", false, false}, // Wrong, right
                                           Cas{"FJJ", "", "0/1/1", true, true},
                                           Cas{"FF", "FAUX", "0/1/2", true, false},   // Wrong, wrong
                                           Cas{"JF", "FAUX", "1/1/1", true, false},   // Held, wrong
                                           Cas{"JFJ", "JUSTE", "1/1/1", false, false},
                                           Cas{"JFJJ", "", "1/1/1", true, true},
                                           Cas{"JJJ", "JUSTE", "2/2/0", false, true}),
                         [](const ::testing::TestParamInfo<Cas>& i) { return std::string(i.param.clics); });

// Running counts: the first question ends at 1/1/0, the second adds one error (1/2/1), the third
// is right at once (2/3/1), then wrong (2/3/2). The last click ends the test and leaves the counts
// as they are.
TEST_F(Passage, TestCompletJusquaLaFin) {
    commencer({questionSimple("Q1", 2, 1), questionSimple("Q2", 3, 110), questionSimple("Q3", 5, 11111)});
    suite(true);
    suite(true);  // 1 right at first try
    suite(false);
    suite(true);
    suite(true);  // 1 error
    suite(true);
    suite(false);
    suite(true);
    suite(true);  // right then wrong: still counted right once, 1 more error
    EXPECT_EQ(comptes(), "2/3/2");
    for (vcl::TControl* c : {static_cast<vcl::TControl*>(f->Memo1), static_cast<vcl::TControl*>(f->Label7),
                             static_cast<vcl::TControl*>(f->Button2), static_cast<vcl::TControl*>(f->Button3),
                             static_cast<vcl::TControl*>(f->Button4)})
        EXPECT_FALSE(c->Visible()) << c->Name().octets();
    EXPECT_EQ(reponsesVisibles(), "00000");
    EXPECT_EQ(f->Image1->fichier(), "V.bmp");
    EXPECT_EQ(imageCourante, "V.bmp");
    EXPECT_TRUE(f->Apropos1->Enabled());
    EXPECT_NE(courante, nullptr);
    // At the end courante stays on the last question. derniere is the end marker after it, not a
    // question, which is why loops over the list stop when they reach it.
    EXPECT_EQ(courante->suivante, derniere);
}

TEST_F(Passage, CleZeroEstJusteSansRienCocher) {
    commencer({questionSimple("Q1", 2, 0)});
    cocher("00000");
    f->Button2->Click();
    EXPECT_EQ(f->Label7->Caption(), "JUSTE");
    EXPECT_EQ(comptes(), "1/1/0");
}

// With no questions the first click is still judged, as JUSTE with nothing ticked, and counted as
// 1/1/0; the second ends the test without changing the counts.
TEST_F(Passage, QuestionnaireVide) {
    commencer({});
    EXPECT_TRUE(f->Button2->Visible());
    EXPECT_FALSE(f->Button1->Visible());
    EXPECT_FALSE(f->Button3->Visible());
    EXPECT_FALSE(f->Memo1->Visible());
    EXPECT_FALSE(f->Apropos1->Enabled());
    f->Button2->Click();
    EXPECT_EQ(f->Label7->Caption(), "JUSTE");
    EXPECT_EQ(comptes(), "1/1/0");
    f->Button2->Click();
    EXPECT_FALSE(f->Button2->Visible());
    EXPECT_TRUE(f->Apropos1->Enabled());
    EXPECT_EQ(comptes(), "1/1/0");
}

// A test started over a dropped one scores its first question like every
// other, whatever state the dropped one's question was in.
class Abandons : public Passage, public ::testing::WithParamInterface<const char*> {};

TEST_P(Abandons, UnTestAbandonneNeTransmetRienAuSuivant) {
    commencer({questionSimple("Q1", 2, 1), questionSimple("Q2", 2, 1)});
    for (const char* p = GetParam(); *p; ++p) suite(*p == 'J');
    // Choosing the entry again starts a new test without finishing the old one. Dropped after "J",
    // premierEssai was false, and after "JJF" the counts were 1/2/1; the new start has to reset
    // both.
    entreeTest(2)->Click();
    EXPECT_EQ(comptes(), "0/1/0");
    EXPECT_FALSE(f->Label7->Visible());
    EXPECT_EQ(nbEssais, 0);
    EXPECT_TRUE(premierEssai);
    Questions* premiere = courante;
    suite(true);  // right at the first try: counted, and held
    EXPECT_EQ(f->Label7->Caption(), "JUSTE");
    EXPECT_EQ(comptes(), "1/1/0");
    EXPECT_EQ(courante, premiere);
    suite(true);
    EXPECT_NE(courante, premiere);
    suite(true);
    EXPECT_EQ(comptes(), "2/2/0");
}

INSTANTIATE_TEST_SUITE_P(Passage, Abandons,
                         ::testing::Values("F",     // dropped in Wrong
                                           "J",     // dropped in Held
                                           "FJ",    // Held after a wrong try
                                           "JJF"),  // Wrong on the second question
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

TEST_F(Passage, MemeSecondeMemeOrdre) {
    std::vector<QuestionFichier> qs;
    for (int i = 1; i <= 30; ++i) qs.push_back(questionSimple("Q" + std::to_string(i), 2, 1));
    commencer(qs);
    // Copies the texts, so the order of one start can still be compared after the next start has
    // changed the list.
    auto ordre = [] {
        std::vector<std::string> o;
        for (Questions* q = &premiereQuestion; q != derniere; q = q->suivante) o.push_back(q->question.octets());
        return o;
    };
    // Two starts within the same second give the same order: both starts
    // lie between two readings of the clock that agree; tried again while
    // the clock ticks in between, and a failure if it always does.
    for (int essai = 0; essai < 50; ++essai) {
        const auto avant = std::time(nullptr);
        entreeTest(2)->Click();
        const auto second = ordre();
        entreeTest(2)->Click();
        const auto troisieme = ordre();
        // The clock is read again only after both orders are taken; a changed value means the
        // starts may lie in different seconds, so the pair is dropped without comparing.
        if (std::time(nullptr) != avant) continue;
        EXPECT_EQ(troisieme, second);
        EXPECT_EQ(nbQuestions, 30);
        EXPECT_EQ(verifierListe(), "");
        return;
    }
    ADD_FAILURE() << "the clock ticked during each of 50 pairs of starts";
}

TEST_F(Passage, PremiereQuestionAMoinsDeDeuxReponses) {
    QuestionFichier q = questionSimple("Q1", 1, 1, "absente.bmp");
    // The file holds two answer strings, the second empty, while its count says 1. With that count
    // the question text shows, but no answers, help or picture.
    q.reponses = {"seule", ""};
    commencer({q});
    EXPECT_TRUE(f->Memo1->Visible());
    EXPECT_EQ(reponsesVisibles(), "00000");
    EXPECT_EQ(aideCourante, " ");  // unchanged from the start
    EXPECT_TRUE(erreurs().empty());  // its picture was never loaded
}

TEST_F(Passage, ImageDUneQuestionManquante) {
    commencer({questionSimple("Q1", 2, 1), questionSimple("Q2", 2, 1, "absente.bmp")});
    // Whichever comes first, the failing picture is reported and its
    // question shows its answers, unticked, so a pupil can answer it.
    bool vue = false;
    // Right answers need two clicks a question, so four clicks finish this test; the limit of 40
    // only keeps a test that never ends from looping forever.
    for (int i = 0; i < 40 && f->Button2->Visible(); ++i) {
        // A hidden Label7 means the question has just come up and has not been answered, the only
        // time its boxes must be unticked.
        if (courante->image == "absente.bmp" && !f->Label7->Visible()) {
            vue = true;
            EXPECT_EQ(reponsesVisibles(), "11000");
            EXPECT_EQ(coches(), "00000");
            EXPECT_EQ(aideCourante, "aide Q2");
        }
        suite(true);
    }
    EXPECT_TRUE(vue);
    EXPECT_FALSE(f->Button2->Visible());
    // Comparing the whole list also checks that the missing picture is reported once, not again at
    // each click.
    EXPECT_EQ(erreurs(), std::vector<std::string>{"Impossible d'ouvrir le fichier absente.bmp"});
    EXPECT_EQ(f->Label5->Caption(), "2");
}

TEST_F(Passage, VbmpManquantAuPassageALaSuivante) {
    commencer({questionSimple("Q1", 2, 1), questionSimple("Q2", 2, 1)});
    // Removed only after the start, so the first question has already loaded its picture and the
    // failure falls on the move to the second.
    std::filesystem::remove("V.bmp");
    Questions* premiere = courante;
    suite(true);
    suite(true);
    EXPECT_EQ(erreurs(), std::vector<std::string>{"Impossible d'ouvrir le fichier V.bmp"});
    // The failed move leaves a mixed state: the number and the try state are already those of
    // question 2, while courante and the ticks still belong to the first and the question text is
    // hidden.
    EXPECT_EQ(numeroTest, 2);
    EXPECT_EQ(nbEssais, 0);
    EXPECT_TRUE(premierEssai);
    EXPECT_EQ(courante, premiere);
    EXPECT_FALSE(f->Memo1->Visible());
    EXPECT_EQ(coches(), motifJuste());
}

TEST_F(Passage, FenetresDAideGardentLeurTexte) {
    QuestionFichier q1 = questionSimple("Q1", 2, 1);
    q1.aide = "aide un";
    QuestionFichier q2 = questionSimple("Q2", 2, 1);
    q2.aide = "aide deux";
    commencer({q1, q2});
    // A copy, because aideCourante changes when the test moves to the next question.
    const Texte premiereAide = aideCourante;
    f->Button3->Click();
    suite(true);
    suite(true);
    f->Button3->Click();
    std::vector<fenetres::TForm3*> aides;
    // Each click on Button3 makes another TForm3 among the main window's components, listed in
    // order of creation, so aides[0] is the first question's window.
    for (int i = 0; i < f->ComponentCount(); ++i)
        if (auto* a = dynamic_cast<fenetres::TForm3*>(f->Components(i))) aides.push_back(a);
    // ASSERT rather than EXPECT: the lines below index both windows and must not run if one is
    // absent.
    ASSERT_EQ(aides.size(), 2u);
    EXPECT_EQ(aides[0]->Memo1->Text(), premiereAide);
    EXPECT_EQ(aides[1]->Memo1->Text(), aideCourante);
    EXPECT_NE(aides[0]->Memo1->Text(), aides[1]->Memo1->Text());
    EXPECT_EQ(aides[0]->Caption(), "Aide");
    EXPECT_TRUE(aides[0]->BitBtn1->Default());
    EXPECT_TRUE(aides[0]->BitBtn1->Cancel());
    aides[0]->BitBtn1->Click();
    EXPECT_FALSE(aides[0]->Showing());
    EXPECT_TRUE(aides[1]->Showing());
}

}  // namespace
}  // namespace dov::essais
