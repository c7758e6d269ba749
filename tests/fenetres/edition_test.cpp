// A teacher's editing: the lock, adding, modifying, reviewing and deleting
// questions, and what other commands may not do to an open editor.
#include "fenetres/programme.h"
#include "questionnaire/fichiers.h"

namespace dov::essais {
namespace {

// Fixture for tests that click the real forms and then check two things: what the widgets show,
// and what the global question list (premiereQuestion, derniere, nbQuestions) holds.
class Edition : public Programme {
protected:
    // Follows the links for up to five nodes and ignores nbReponses, so it also returns answers
    // the count no longer covers: a question cut from 3 answers to 2 still gives three texts. The
    // bound also ends the walk on a chain that loops.
    std::vector<std::string> textesReponses(const Questions& q) {
        std::vector<std::string> t;
        int i = 0;
        for (const Reponses* r = q.reponses; r && i < 5; r = r->suivante, ++i) t.push_back(r->texte.octets());
        return t;
    }
};

// ---------------------------------------------------------------------------
// The lock

TEST_F(Edition, LeVerrou) {
    demarrer();
    struct Cas {
        const char* code;
        bool ouvert;
    };
    // The cases share one running program, so their order counts. The second right code shows that
    // refusals do not block a later success, and the last wrong code shows that a failure locks
    // again what was just unlocked.
    for (const Cas& c : {Cas{"Bravoul", true}, Cas{"bravoul", false}, Cas{"BRAVOUL", false}, Cas{" Bravoul", false},
                         Cas{"Bravoul ", false}, Cas{"", false}, Cas{"Bravoul", true}, Cas{"Bravou", false}}) {
        SCOPED_TRACE(c.code);
        f->Code1->Click();
        EXPECT_TRUE(f->Label8->Visible());
        EXPECT_TRUE(f->Label9->Visible());
        EXPECT_TRUE(f->Edit1->Visible());
        EXPECT_EQ(f->Label8->Caption(), "Entrer le code :");
        EXPECT_EQ(f->Label9->Caption(), "puis double Clicquer");
        // Test and A propos are held off while the code is being entered, and must come back
        // whether the code is right or wrong.
        EXPECT_FALSE(f->Test1->Enabled());
        EXPECT_FALSE(f->Apropos1->Enabled());
        EXPECT_TRUE(f->Edit1->Text().empty());
        f->Edit1->setText(c.code);
        f->Edit1->Click();  // a single click does nothing
        EXPECT_TRUE(f->Edit1->Visible());
        f->Edit1->DblClick();
        EXPECT_EQ(f->Edition1->Enabled(), c.ouvert);
        EXPECT_EQ(editionDeverrouillee, c.ouvert);
        EXPECT_FALSE(f->Edit1->Visible());
        EXPECT_FALSE(f->Label8->Visible());
        EXPECT_TRUE(f->Test1->Enabled());
        EXPECT_TRUE(f->Apropos1->Enabled());
    }
    // A refused code is silent: no message box was shown in any of the cases.
    EXPECT_TRUE(informations().empty());
}

TEST_F(Edition, DeverrouilleUnChoixChargeSansTest) {
    ecrireCatalogue({"A"});
    // Number 2 is the first title of the catalogue, because entry 1 of the Test menu is "Tout".
    // The same number therefore serves for the files and for entreeTest.
    ecrireQuestionnaire(2, {questionSimple("Q1", 2, 1), questionSimple("Q2", 2, 1)});
    demarrer();
    deverrouiller();
    entreeTest(2)->Click();
    EXPECT_EQ(nbQuestions, 2);
    EXPECT_EQ(questionsEnMemoire(), (std::vector<std::string>{"Q1", "Q2"}));  // stored order
    EXPECT_FALSE(f->Button2->Visible());
    EXPECT_FALSE(f->Memo1->Visible());
    EXPECT_TRUE(f->Apropos1->Enabled());
    // A wrong code locks again: choices start tests again.
    deverrouiller("faux");
    entreeTest(2)->Click();
    EXPECT_TRUE(f->Button2->Visible());
    EXPECT_FALSE(f->Apropos1->Enabled());
}

// Closing an editor turns menus back on, so it has to respect the lock. If it enabled Edition
// regardless, closing the editor would cancel the effect of the wrong code.
TEST_F(Edition, UnMauvaisCodePendantUneModificationVerrouillePourDeBon) {
    ouvrir({questionSimple("Q1", 2, 1)});
    f->Editeur1->Click();
    deverrouiller("faux");
    EXPECT_FALSE(f->Edition1->Enabled());
    Form2->Close();  // closing the editor gives the Test and A propos menus back, not Edition
    EXPECT_FALSE(f->Edition1->Enabled());
    EXPECT_TRUE(f->Test1->Enabled());
    EXPECT_TRUE(f->Apropos1->Enabled());
    // With the right code, closing an editor gives Edition back as usual.
    deverrouiller();
    f->AjouteruneQuestion1->Click();
    // An editor opened to add a question disables Edition until it closes, unlike one opened to
    // modify, which leaves the menus usable.
    EXPECT_FALSE(f->Edition1->Enabled());
    dernierEditeur()->Close();
    EXPECT_TRUE(f->Edition1->Enabled());
}

// ---------------------------------------------------------------------------
// Adding

TEST_F(Edition, AjouterDesQuestions) {
    ouvrir({});
    struct Cas {
        std::vector<std::string> reponses;
        int nbAttendu;  // 0: not added
        std::vector<std::string> chaine;
    };
    // The number of answers is the position of the last non-empty one, and a question needs at
    // least 2. Empty boxes before that position count and keep their node: "a", "b", "", "d" gives
    // 4 answers, and "", "b" gives 2, while "seule" alone gives 1 and is refused.
    const std::vector<Cas> table = {
        {{}, 0, {}},
        {{"seule"}, 0, {}},
        {{"a", "b"}, 2, {"a", "b"}},
        {{"a", "b", "", "d"}, 4, {"a", "b", "", "d"}},
        {{"", "b"}, 2, {"", "b"}},
        {{"a", "b", "c", "d", "e"}, 5, {"a", "b", "c", "d", "e"}},
    };
    // Number of questions accepted so far. A refused case leaves it unchanged, so the editors are
    // numbered 1, 1, 1, 2, 3, 4 over the six cases.
    int attendu = 0;
    for (const Cas& c : table) {
        f->AjouteruneQuestion1->Click();
        TForm2* e = dernierEditeur();
        ASSERT_NE(e, nullptr);
        EXPECT_TRUE(e->Showing());
        EXPECT_EQ(e->Label8->Caption(), enDecimal(attendu + 1));
        EXPECT_FALSE(e->Button1->Visible());
        EXPECT_FALSE(f->Edition1->Enabled());
        EXPECT_FALSE(f->Test1->Enabled());
        EXPECT_FALSE(f->Apropos1->Enabled());
        saisir(e, "question", c.reponses, "01001");
        e->BitBtn1->Click();
        EXPECT_FALSE(e->Showing());
        EXPECT_TRUE(f->Edition1->Enabled());
        EXPECT_TRUE(f->Test1->Enabled());
        EXPECT_TRUE(f->Apropos1->Enabled());
        if (c.nbAttendu) ++attendu;
        // Stops the test on a wrong count, because the walk below follows attendu - 1 links
        // without checking for null.
        ASSERT_EQ(nbQuestions, attendu);
        if (c.nbAttendu) {
            Questions* q = &premiereQuestion;
            for (int i = 1; i < attendu; ++i) q = q->suivante;
            EXPECT_EQ(q->nbReponses, c.nbAttendu);
            EXPECT_EQ(textesReponses(*q), c.chaine);
            // The key is a decimal number in which box k weighs 10 to the power k - 1, so it reads
            // in the opposite direction to the string of ticks. "01001" ticks boxes 2 and 5, which
            // gives 10 + 10000 = 10010. The key is not trimmed to the number of answers: a
            // question with two answers keeps the digit of box 5.
            EXPECT_EQ(q->codeJuste, 10010);
            // With no help passed to saisir, an added question holds one space, not an empty text.
            // A help emptied during a modification is stored empty instead.
            EXPECT_EQ(q->aide, " ");
            EXPECT_EQ(q->image, "V.bmp");
        }
        EXPECT_EQ(verifierListe(), "");
    }
}

TEST_F(Edition, TroisQuestionsAvecSuivanteEtUneImageChoisieAilleurs) {
    ouvrir({});
    std::filesystem::create_directory("ailleurs");
    ecrireOctets("ailleurs/Moteur.bmp", bmpUni(40, 30, 0, 0, 255));
    f->AjouteruneQuestion1->Click();
    TForm2* e = dernierEditeur();
    // The reply must be queued before the click, since the click itself opens the file dialog and
    // consumes it.
    vcl::essai::repondreFichier((std::filesystem::current_path() / "ailleurs" / "Moteur.bmp").string());
    e->Image1->Click();
    EXPECT_EQ(e->Image1->largeurImage(), 40);
    // The name is kept without its folder, although the file was chosen in "ailleurs".
    EXPECT_EQ(imageCourante, "Moteur.bmp");
    ASSERT_EQ(vcl::essai::dialoguesFichier().size(), 1u);
    EXPECT_EQ(vcl::essai::dialoguesFichier()[0].filtre, "fichier image bitmap|*.bmp");
    for (int i = 1; i <= 3; ++i) {
        // Fetched again on each pass, because BitBtn2 adds the question and opens another editor
        // for the next one.
        e = dernierEditeur();
        EXPECT_EQ(e->Label8->Caption(), enDecimal(i));
        if (i > 1) {
            EXPECT_EQ(e->Image1->largeurImage(), 350);  // the built-in silver picture
        }
        saisir(e, "Q" + std::to_string(i), {"a", "b"}, "10000", "aide");
        e->BitBtn2->Click();
    }
    // Three editors were filled in and the third click opened a fourth. Finished editors are
    // hidden but still counted.
    EXPECT_EQ(nombreEditeurs(), 4);
    EXPECT_TRUE(dernierEditeur()->Showing());
    dernierEditeur()->Close();  // the title bar's close adds nothing
    EXPECT_EQ(nbQuestions, 3);
    // The picture was chosen in the first editor alone, and the next ones displayed the built-in
    // one, yet the chosen name carries over to the questions that follow through imageCourante.
    // The walk stops on reaching derniere, without checking that record.
    for (Questions* q = &premiereQuestion; q != derniere; q = q->suivante) {
        EXPECT_EQ(q->image, "Moteur.bmp");
        EXPECT_EQ(q->aide, "aide");
    }
    EXPECT_TRUE(f->Edition1->Enabled());
    EXPECT_TRUE(f->Test1->Enabled());
}

TEST_F(Edition, AnnulerLeDialogueNeChangeRien) {
    ouvrir({});
    f->AjouteruneQuestion1->Click();
    TForm2* e = dernierEditeur();
    // An empty optional stands for a dialog that was cancelled.
    vcl::essai::repondreFichier(std::nullopt);
    e->Image1->Click();
    EXPECT_EQ(imageCourante, "V.bmp");
    EXPECT_EQ(e->Image1->largeurImage(), 350);
}

TEST_F(Edition, ImageIllisibleDansLEditeur) {
    ouvrir({});
    // The file exists and starts with the two letters of a bitmap, so the failure comes from its
    // contents and not from a missing file. The current name must change only once the picture has
    // loaded.
    ecrireOctets("casse.bmp", "BM pas une image");
    f->AjouteruneQuestion1->Click();
    TForm2* e = dernierEditeur();
    vcl::essai::repondreFichier((std::filesystem::current_path() / "casse.bmp").string());
    e->Image1->Click();
    EXPECT_EQ(erreurs().size(), 1u);
    EXPECT_EQ(imageCourante, "V.bmp");
    EXPECT_TRUE(e->Showing());
}

// ---------------------------------------------------------------------------
// Modifying

TEST_F(Edition, ModifierDUnBoutALAutre) {
    ouvrir({questionSimple("Q1", 2, 1), questionSimple("Q2", 3, 110), questionSimple("Q3", 5, 10100)});
    // A snapshot of the list in memory, compared after the pass to show that writing each question
    // back unchanged alters no byte of it.
    const std::string avant = octetsQuestions();
    f->Editeur1->Click();
    ASSERT_NE(Form2, nullptr);
    EXPECT_TRUE(f->Edition1->Enabled());  // the menus stay usable
    EXPECT_FALSE(Form2->BitBtn1->Visible());
    EXPECT_FALSE(Form2->BitBtn2->Visible());
    EXPECT_TRUE(Form2->Button1->Visible());
    const char* numeros[] = {"1/3", "2/3", "3/3"};
    const char* visibles[] = {"11000", "11100", "11111"};
    // Keys turned into ticks, lowest digit first: 1 ticks box 1, 110 ticks boxes 2 and 3, and
    // 10100 ticks boxes 3 and 5.
    const char* coches[] = {"10000", "01100", "00101"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Form2->Label8->Caption(), numeros[i]);
        std::string v, c;
        for (int k = 1; k <= 5; ++k) {
            // A 1 needs both the answer box and its tick box to be visible.
            v += Form2->memoReponse(k)->Visible() && Form2->caseReponse(k)->Visible() ? '1' : '0';
            c += Form2->caseReponse(k)->Checked() ? '1' : '0';
        }
        EXPECT_EQ(v, visibles[i]);
        EXPECT_EQ(c, coches[i]);
        EXPECT_TRUE(Form2->Memo1->Visible());
        EXPECT_TRUE(Form2->Memo7->Visible());
        // Each click writes the question shown back into its record and moves on. The third click
        // has no next question, so it closes the editor.
        Form2->Button1->Click();
    }
    EXPECT_FALSE(Form2->Showing());
    EXPECT_FALSE(Form2->Button1->Visible());
    // Passing through without touching anything changes nothing.
    EXPECT_EQ(octetsQuestions(), avant);
    EXPECT_EQ(couranteEdition, derniere);
}

TEST_F(Edition, ModifierChangeCeQuiEstEcrit) {
    ouvrir({questionSimple("Q1", 3, 1), questionSimple("Q2", 3, 1)});
    f->Editeur1->Click();
    // Memo1 holds the question, Memo2 to Memo6 answers 1 to 5, and Memo7 the help. Memo4 is
    // therefore answer 3, while CheckBox2 belongs to answer 2 and turns key 1 into 11.
    Form2->Memo1->setText("Q1 changée"_t);
    Form2->Memo4->Clear();   // the last answer emptied: 2 answers
    Form2->CheckBox2->setChecked(true);
    Form2->Memo7->Clear();   // an emptied help stays empty
    Form2->Button1->Click();
    Form2->Memo3->Clear();   // the middle answer emptied: still 3
    Form2->Button1->Click();
    Questions& q1 = premiereQuestion;
    EXPECT_EQ(q1.question, "Q1 changée"_t);
    EXPECT_EQ(q1.nbReponses, 2);
    EXPECT_EQ(q1.codeJuste, 11);
    EXPECT_EQ(q1.aide, "");
    // Answers are written back up to the new count and no further. The third node lies beyond the
    // 2 that remain, so it keeps its old text, whereas the middle answer of Q2 is inside its count
    // of 3 and becomes empty.
    EXPECT_EQ(textesReponses(q1), (std::vector<std::string>{"Q1.1", "Q1.2", "Q1.3"}));  // the node stays
    Questions& q2 = *q1.suivante;
    EXPECT_EQ(q2.nbReponses, 3);
    EXPECT_EQ(textesReponses(q2), (std::vector<std::string>{"Q2.1", "", "Q2.3"}));
    EXPECT_EQ(verifierListe(), "");
    // The next modification shows two answer boxes for the first question.
    f->Editeur1->Click();
    EXPECT_TRUE(Form2->Memo3->Visible());
    EXPECT_FALSE(Form2->Memo4->Visible());
}

TEST_F(Edition, QuestionAMoinsDeDeuxReponsesGardeSaCleEtSonImage) {
    ouvrir({questionSimple("Q1", 2, 10, "V.bmp"), questionSimple("Q2", 2, 1, "V.bmp")});
    // Changed in memory only, after the load. The test creates no such file, so the editor fails
    // to load the picture and the record must still keep its name.
    premiereQuestion.image = "autre.bmp";
    f->Editeur1->Click();  // the picture cannot load: the question still shows whole
    Form2->Memo2->Clear();
    Form2->Memo3->Clear();
    Form2->Button1->Click();  // now 0 answers
    // Adding refuses a question with fewer than two answers, but modifying accepts it: the count
    // drops to 0 while the key, the picture name and the answer nodes stay as they were.
    EXPECT_EQ(premiereQuestion.nbReponses, 0);
    EXPECT_EQ(premiereQuestion.codeJuste, 10);
    EXPECT_EQ(premiereQuestion.image, "autre.bmp");
    // Writes Q2 and ends the modification, so that the next one starts again from Q1.
    Form2->Button1->Click();
    // Shown again, with its question and help only, and written back unchanged.
    f->Editeur1->Click();
    EXPECT_FALSE(Form2->Memo2->Visible());
    Form2->Button1->Click();
    EXPECT_EQ(premiereQuestion.codeJuste, 10);
    EXPECT_EQ(premiereQuestion.image, "autre.bmp");
    EXPECT_EQ(textesReponses(premiereQuestion), (std::vector<std::string>{"Q1.1", "Q1.2"}));
}

TEST_F(Edition, ImageQuiNeSeChargePasNePerdRien) {
    ouvrir({questionSimple("Q1", 3, 101, "absente.bmp"), questionSimple("Q2", 2, 1)});
    f->Editeur1->Click();
    EXPECT_EQ(erreurs(), std::vector<std::string>{"Impossible d'ouvrir le fichier absente.bmp"});
    // The failed picture must not cut the display short. If the third answer were not shown, the
    // write-back that follows could lose it along with its digit in key 101.
    EXPECT_TRUE(Form2->Memo4->Visible());
    Form2->Button1->Click();
    EXPECT_EQ(premiereQuestion.codeJuste, 101);
    EXPECT_EQ(premiereQuestion.image, "absente.bmp");
    EXPECT_EQ(textesReponses(premiereQuestion), (std::vector<std::string>{"Q1.1", "Q1.2", "Q1.3"}));
    EXPECT_EQ(premiereQuestion.nbReponses, 3);
}

TEST_F(Edition, ModifierUnQuestionnaireVide) {
    ouvrir({});
    f->Editeur1->Click();
    // The position starts at 1 even when there is nothing to show, hence 1 out of 0.
    EXPECT_EQ(Form2->Label8->Caption(), "1/0");
    EXPECT_EQ(Form2->Memo1->Text(), "");
    EXPECT_FALSE(Form2->Memo2->Visible());
    Form2->Button1->Click();
    EXPECT_FALSE(Form2->Showing());
    EXPECT_EQ(nbQuestions, 0);
    EXPECT_EQ(verifierListe(), "");
}

// ---------------------------------------------------------------------------
// Reviewing and deleting

TEST_F(Edition, RevueSansModification) {
    ouvrir({questionSimple("Q1", 5, 10100), questionSimple("Q2", 2, 11), questionSimple("Q3", 3, 0)});
    f->EditerlesQuestions1->Click();
    EXPECT_TRUE(f->Button1->Visible());
    EXPECT_FALSE(f->Button2->Visible());
    EXPECT_FALSE(f->Button4->Visible());
    EXPECT_EQ(reponsesVisibles(), "11111");
    EXPECT_EQ(coches(), "00101");
    f->CheckBox1->setChecked(true);  // ticking changes nothing in the list
    f->Button1->Click();
    EXPECT_EQ(reponsesVisibles(), "11000");
    EXPECT_EQ(coches(), "11000");
    f->Button1->Click();
    EXPECT_EQ(f->Memo1->Text(), "Q3");
    // Going past the last question ends the review: the question is hidden and the default picture
    // returns.
    f->Button1->Click();
    EXPECT_FALSE(f->Button1->Visible());
    EXPECT_FALSE(f->Memo1->Visible());
    EXPECT_EQ(f->Image1->fichier(), "V.bmp");
    // Had the tick on box 1 been written back, the key would read 10101.
    EXPECT_EQ(premiereQuestion.codeJuste, 10100);
}

TEST_F(Edition, SupprimerDesQuestions) {
    std::vector<QuestionFichier> qs;
    for (int i = 1; i <= 5; ++i) qs.push_back(questionSimple("Q" + std::to_string(i), 2, 1));
    ouvrir(qs);
    f->Supprimerunequestion1->Click();
    EXPECT_EQ(f->Label10->Caption(), "1/5");
    EXPECT_TRUE(f->Label11->Visible());
    EXPECT_TRUE(f->Button4->Visible());
    EXPECT_TRUE(f->Button5->Visible());
    f->Button4->Click();  // never the first question
    EXPECT_EQ(nbQuestions, 5);
    f->Button1->Click();
    EXPECT_EQ(f->Label10->Caption(), "2/5");
    f->Button4->Click();
    // The position stays and the total drops, because the next question takes the place of the
    // deleted one: 2/5 on Q2 becomes 2/4 on Q3.
    EXPECT_EQ(f->Label10->Caption(), "2/4");
    EXPECT_EQ(f->Memo1->Text(), "Q3");
    f->Button4->Click();  // two in a row
    EXPECT_EQ(f->Label10->Caption(), "2/3");
    EXPECT_EQ(questionsEnMemoire(), (std::vector<std::string>{"Q1", "Q4", "Q5"}));
    // Moves from Q4 to Q5, at 3/3, so that the deletion leaves no question to take its place.
    f->Button1->Click();
    f->Button4->Click();  // the last one ends the review
    EXPECT_EQ(questionsEnMemoire(), (std::vector<std::string>{"Q1", "Q4"}));
    EXPECT_FALSE(f->Button1->Visible());
    EXPECT_FALSE(f->Button4->Visible());
    EXPECT_FALSE(f->Button5->Visible());
    EXPECT_FALSE(f->Label10->Visible());
    EXPECT_EQ(verifierListe(), "");
}

TEST_F(Edition, OKTermineLaSuppressionEtLaRevueNeMontrePlusDeNumero) {
    ouvrir({questionSimple("Q1", 2, 1), questionSimple("Q2", 2, 1), questionSimple("Q3", 2, 1)});
    f->Supprimerunequestion1->Click();
    f->Button5->Click();
    EXPECT_FALSE(f->Button3->Visible());
    EXPECT_FALSE(f->Button4->Visible());
    EXPECT_FALSE(f->Button5->Visible());
    // OK takes away the deletion buttons but not the review, which goes on with its numbers.
    // Starting a plain review is what hides them.
    f->Button1->Click();
    EXPECT_EQ(f->Label10->Caption(), "2/3");
    f->EditerlesQuestions1->Click();
    EXPECT_FALSE(f->Label10->Visible());
    EXPECT_FALSE(f->Label11->Visible());
}

TEST_F(Edition, SuppressionSurUnQuestionnaireVide) {
    ouvrir({});
    f->Supprimerunequestion1->Click();
    EXPECT_EQ(f->Label10->Caption(), "1/0");
    EXPECT_FALSE(f->Button1->Visible());
    // Click runs the handler from code. With no question in the list, the count must stay at 0 and
    // not go below it.
    f->Button4->Click();
    EXPECT_EQ(nbQuestions, 0);
    EXPECT_EQ(verifierListe(), "");
}

// ---------------------------------------------------------------------------
// What other commands may not do to an open editor or deletion review

TEST_F(Edition, RechargerPendantUneModificationLaTermine) {
    ouvrir({questionSimple("Q1", 2, 1), questionSimple("Q2", 2, 1)});
    f->Editeur1->Click();
    // Kept so that the same form can be reached after the reload, whatever Form2 points to by
    // then.
    TForm2* editeur = Form2;
    entreeTest(2)->Click();  // the list is replaced
    EXPECT_FALSE(editeur->Showing());
    editeur->Button1->Click();  // hidden: a user cannot, and nothing happens
    EXPECT_EQ(verifierListe(), "");
}

TEST_F(Edition, SupprimerPendantUneModificationNeLibereRienDeMontre) {
    ouvrir({questionSimple("Q1", 2, 1), questionSimple("Q2", 2, 1), questionSimple("Q3", 2, 1)});
    f->Supprimerunequestion1->Click();
    f->Button1->Click();  // Q2 shown, "Supprimer" ready
    f->Editeur1->Click();  // a modification starts from Q1
    EXPECT_FALSE(f->Button4->Visible());
    // Calls the handler although the button is hidden. Q2 must survive, since the editor is about
    // to show it and write into it.
    f->Button4->Click();
    EXPECT_EQ(nbQuestions, 3);
    Form2->Button1->Click();  // writes Q1, shows Q2
    Form2->Memo1->setText("Q2 modifiée"_t);
    Form2->Button1->Click();
    EXPECT_EQ(questionsEnMemoire(), (std::vector<std::string>{"Q1", "Q2 modifiée"_t.octets(), "Q3"}));
    EXPECT_EQ(verifierListe(), "");
}

TEST_F(Edition, UneRevueGardeLaModificationEtSaSaisie) {
    ouvrir({questionSimple("Q1", 2, 1), questionSimple("Q2", 2, 1), questionSimple("Q3", 2, 1)});
    f->Editeur1->Click();
    TForm2* editeur = Form2;
    editeur->Memo1->setText("premiere");
    // A plain review leaves the editor open with what was typed in it.
    f->EditerlesQuestions1->Click();
    EXPECT_TRUE(editeur->Showing());
    EXPECT_EQ(editeur->Memo1->Text(), "premiere");
    // "Suivant" of the main window moves the shared cursor; the editor still
    // writes each question back into the record it shows.
    f->Button1->Click();
    // The main window is now on Q3 while the editor is still on Q1. An editor that relied on the
    // shared cursor would write "premiere" into Q3.
    f->Button1->Click();
    editeur->Button1->Click();
    EXPECT_EQ(editeur->Memo1->Text(), "Q2");
    editeur->Memo1->setText("deuxieme");
    editeur->Button1->Click();
    EXPECT_EQ(questionsEnMemoire(), (std::vector<std::string>{"premiere", "deuxieme", "Q3"}));
    // A deletion review ends the modification, what is typed written back
    // first: the record shown may be the one deleted next.
    editeur->Memo1->setText("troisieme");
    f->Supprimerunequestion1->Click();
    EXPECT_FALSE(editeur->Showing());
    EXPECT_EQ(questionsEnMemoire(), (std::vector<std::string>{"premiere", "deuxieme", "troisieme"}));
    f->Button1->Click();
    f->Button1->Click();
    // Deletes Q3, the very record the editor was showing when the deletion review began.
    f->Button4->Click();
    EXPECT_EQ(questionsEnMemoire(), (std::vector<std::string>{"premiere", "deuxieme"}));
    EXPECT_EQ(verifierListe(), "");
}

TEST_F(Edition, NouveauQuestionnairePendantUneSuppression) {
    ouvrir({questionSimple("Q1", 2, 1), questionSimple("Q2", 2, 1)});
    f->Supprimerunequestion1->Click();
    f->Button1->Click();
    f->Nouveauquestionnaire1->Click();
    f->Edit2->setText("B");
    f->Edit2->DblClick();  // the list is emptied
    EXPECT_FALSE(f->Button4->Visible());
    // The review had stopped on Q2, which the new questionnaire removed from the list. The
    // deletion must not act on that old position.
    f->Button4->Click();
    EXPECT_EQ(nbQuestions, 0);
    EXPECT_EQ(verifierListe(), "");
    dernierEditeur()->Close();
}

// ---------------------------------------------------------------------------
// End to end

TEST_F(Edition, DeLaSaisieAuDisqueEtRetour) {
    ecrireCatalogue({"A", "B"});
    ecrireQuestionnaire(2, {questionSimple("A1", 2, 1)});
    ecrireQuestionnaire(3, {questionSimple("B1", 2, 10), questionSimple("B2", 3, 100)});
    demarrer();
    deverrouiller();
    entreeTest(3)->Click();
    f->AjouteruneQuestion1->Click();
    saisir(dernierEditeur(), "B3 ligne 1\r\nligne 2", {"x", "y", "z"}, "00100", "aide B3");
    // Adds B3 and opens an editor for the next question, whereas BitBtn1 below adds B4 and stops
    // there.
    dernierEditeur()->BitBtn2->Click();
    saisir(dernierEditeur(), "B4", {"p", "q"}, "11000");
    dernierEditeur()->BitBtn1->Click();
    f->Editeur1->Click();
    Form2->Memo1->setText("B1 revue");
    Form2->Button1->Click();
    // Closing halfway keeps B1, already written by the click before it, and leaves the questions
    // after it as they were.
    Form2->Close();
    f->Supprimerunequestion1->Click();
    f->Button1->Click();
    f->Button4->Click();  // B2 goes
    f->fprintf1->Click();
    EXPECT_TRUE(informations().empty());

    // Starts the program again so that the checks below see what was read from the disk, not what
    // was left in memory.
    redemarrer();
    deverrouiller();
    entreeTest(3)->Click();
    // Two questions at the start, two added and one deleted leave 3. The assertion also protects
    // the links followed below.
    ASSERT_EQ(nbQuestions, 3);
    // The line break typed as CR LF comes back with one more CR after the trip through the disk.
    EXPECT_EQ(questionsEnMemoire(), (std::vector<std::string>{"B1 revue", "B3 ligne 1\r\r\nligne 2", "B4"}));
    EXPECT_EQ(premiereQuestion.suivante->codeJuste, 100);
    // The deleted B2 also had key 100, so it is the help that proves this record is B3.
    EXPECT_EQ(premiereQuestion.suivante->aide, "aide B3");
    EXPECT_EQ(textesReponses(*premiereQuestion.suivante->suivante), (std::vector<std::string>{"p", "q"}));
    // A count file holds the number in decimal followed by a zero byte, appended separately
    // because a plain literal would end there. File 1 is the total for "Tout": 1 question in A and
    // 3 in B make 4.
    EXPECT_EQ(lireOctets("dovNB1"), std::string("4") + '\0');
    EXPECT_EQ(lireOctets("dovNB3"), std::string("3") + '\0');
    EXPECT_EQ(lireOctets("dovNB2"), std::string("1") + '\0');
}

}  // namespace
}  // namespace dov::essais
