// Catalogue maintenance through the windows: new, copied, deleted and moved
// questionnaires, and a save.
#include "fenetres/programme.h"

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "questionnaire/fichiers.h"
#include "questionnaire/maintenance.h"
#include "questionnaire/menu_memoire.h"

namespace dov::essais {
namespace {

// Entries are numbered from 1 by their place in the "Test" menu, "Tout" being 1, and entry k keeps
// its data in "dovNB<k>" and "dovQ<k>". The tests rest on that link: when an entry changes place,
// its two files must change number with it.
class Catalogue : public Programme {
protected:
    // "Tout", A, B, C, D; entry k holds questions named after its title.
    void cinqEntrees() {
        ecrireCatalogue({"A", "B", "C", "D"});
        const char* titres[] = {"A", "B", "C", "D"};
        // Entry k gets k - 1 questions: A has 1, B 2, C 3 and D 4, so "Tout" counts 10. As the
        // counts and the texts all differ, a file found under the wrong number shows at once.
        for (int k = 2; k <= 5; ++k) {
            std::vector<QuestionFichier> qs;
            for (int i = 1; i <= k - 1; ++i) qs.push_back(questionSimple(std::string(titres[k - 2]) + std::to_string(i), 2, 1));
            ecrireQuestionnaire(k, qs);
        }
        demarrer();
        deverrouiller();
    }
    // Joins the count and the questions of entry k, so one comparison catches a move that carried
    // only one of the two files.
    std::string fichiers(int k) {
        return lireOctets("dovNB" + std::to_string(k)) + "|" + lireOctets("dovQ" + std::to_string(k));
    }
    // What the "Item" file must hold: each title closed by a zero byte, the last one too. {"Tout",
    // "A"} gives 5 + 2 = 7 bytes. The zero is added as a char, since a "\0" literal would add
    // nothing.
    std::string item(std::initializer_list<const char*> titres) {
        std::string s;
        for (const char* t : titres) s += std::string(t) + '\0';
        return s;
    }
    // The menu click shows the title box and the double click on it submits the title. If the
    // title is accepted an editor is left open, which the caller has to fill or close; a copy also
    // needs a questionnaire chosen beforehand.
    void nouveau(const Texte& titre, bool copie = false) {
        (copie ? f->NouveauQuestionnairepartirdunancien1 : f->Nouveauquestionnaire1)->Click();
        f->Edit2->setText(titre);
        f->Edit2->DblClick();
    }
};

TEST_F(Catalogue, MonterD) {
    cinqEntrees();
    const std::string c = fichiers(4), d = fichiers(5);
    entreeTest(5)->Click();
    f->DcalerItemverslehaut1->Click();
    EXPECT_EQ(titresMenu(), (std::vector<std::string>{"Tout", "A", "B", "D", "C"}));
    // D goes from place 5 to place 4 and C takes 5, so the contents noted before the move must be
    // found crossed over.
    EXPECT_EQ(fichiers(4), d);
    EXPECT_EQ(fichiers(5), c);
    // The current number and the file names follow the moved entry, otherwise the next save would
    // write D's questions into C's files.
    EXPECT_EQ(questionnaireCourant, 4);
    EXPECT_EQ(nomNB, "dovNB4");
    EXPECT_EQ(nomQ, "dovQ4");
    // A move is on disk at once: "Save" was not clicked.
    EXPECT_EQ(lireOctets("Item"), item({"Tout", "A", "B", "D", "C"}));
    EXPECT_FALSE(std::filesystem::exists("tempoQ"));
    EXPECT_FALSE(std::filesystem::exists("tempoNB"));
    EXPECT_TRUE(informations().empty());
}

TEST_F(Catalogue, DescendrePuisRemonterB) {
    cinqEntrees();
    const std::string b = fichiers(3), c = fichiers(4);
    const std::string tout = fichiers(1);
    entreeTest(3)->Click();
    f->DcalerItemverslebas1->Click();
    EXPECT_EQ(titresMenu(), (std::vector<std::string>{"Tout", "A", "C", "B", "D"}));
    EXPECT_EQ(fichiers(4), b);
    EXPECT_EQ(questionnaireCourant, 4);
    // No new choice is needed in between: B is still the current one, now under number 4.
    f->DcalerItemverslehaut1->Click();
    EXPECT_EQ(titresMenu(), (std::vector<std::string>{"Tout", "A", "B", "C", "D"}));
    EXPECT_EQ(fichiers(3), b);
    EXPECT_EQ(fichiers(4), c);
    EXPECT_EQ(fichiers(1), tout);  // a move does not rebuild "Tout"
}

TEST_F(Catalogue, DeplacementsQuiNeFontRien) {
    cinqEntrees();
    const std::string avant = lireOctets("Item");
    f->DcalerItemverslehaut1->Click();  // none current
    f->DcalerItemverslebas1->Click();
    // "Tout" stays at the top, so it moves neither way. For the same reason A, just under it,
    // cannot go up, and D, the last one, cannot go down.
    entreeTest(1)->Click();
    f->DcalerItemverslehaut1->Click();
    f->DcalerItemverslebas1->Click();
    entreeTest(2)->Click();
    f->DcalerItemverslehaut1->Click();
    entreeTest(5)->Click();
    f->DcalerItemverslebas1->Click();
    EXPECT_EQ(titresMenu(), (std::vector<std::string>{"Tout", "A", "B", "C", "D"}));
    EXPECT_EQ(lireOctets("Item"), avant);
    EXPECT_TRUE(informations().empty());
}

// A move goes through no fixed temporary name: a "tempoQ" left by the
// earlier program stays as it was.
TEST_F(Catalogue, UnTempoQLaisseParUnAccidentEstGarde) {
    cinqEntrees();
    ecrireOctets("tempoQ", "questions sauvees");
    entreeTest(4)->Click();
    f->DcalerItemverslehaut1->Click();
    EXPECT_EQ(lireOctets("tempoQ"), "questions sauvees");
    EXPECT_TRUE(informations().empty());
    // The move itself did take place: C went from 4 to 3.
    EXPECT_EQ(titresMenu(), (std::vector<std::string>{"Tout", "A", "C", "B", "D"}));
}

TEST_F(Catalogue, SupprimerB) {
    cinqEntrees();
    const std::string a = fichiers(2), c = fichiers(4), d = fichiers(5);
    entreeTest(3)->Click();
    // Kept before the deletion, because entreeTest(3) gives C afterwards.
    TMenuItem* entreeB = entreeTest(3);
    // The answer is prepared before the click that asks the question.
    vcl::essai::repondreQuestion(0);  // "Oui"
    f->Supprimerunquestionnaire1->Click();
    EXPECT_EQ(titresMenu(), (std::vector<std::string>{"Tout", "A", "C", "D"}));
    EXPECT_EQ(entreeB->Caption(), "B");  // taken out, not destroyed
    EXPECT_EQ(lireOctets("NbItem"), std::string("4") + '\0');
    EXPECT_EQ(lireOctets("Item"), item({"Tout", "A", "C", "D"}));
    // The entries after the deleted one each come down by one number, C from 4 to 3 and D from 5
    // to 4, which leaves number 5 without files.
    EXPECT_EQ(fichiers(3), c);
    EXPECT_EQ(fichiers(4), d);
    EXPECT_FALSE(std::filesystem::exists("dovNB5"));
    EXPECT_FALSE(std::filesystem::exists("dovQ5"));
    // Unlike a move, a deletion rebuilds "Tout" from the remaining questionnaires, in menu order:
    // 1 + 3 + 4 = 8 questions.
    EXPECT_EQ(lireOctets("dovQ1"), lireOctets("dovQ2") + lireOctets("dovQ3") + lireOctets("dovQ4"));
    EXPECT_EQ(lireOctets("dovNB1"), std::string("8") + '\0');
    EXPECT_EQ(questionnaireCourant, 0);
    EXPECT_TRUE(nomNB.empty());
    // itemsTest counts from 0 and entreeTest from 1, so index 2 is entry 3.
    EXPECT_EQ(itemsTest[2], dynamic_cast<EntreeTest*>(entreeTest(3)));
    // A save now does nothing.
    const std::string nbItem = lireOctets("NbItem");
    // With the file taken away, a save that wrote anything would bring it back. It is put back
    // below for the rest of the test.
    std::filesystem::remove("NbItem");
    f->fprintf1->Click();
    EXPECT_FALSE(std::filesystem::exists("NbItem"));
    EXPECT_EQ(fichiers(2), a);
    ecrireOctets("NbItem", nbItem);
    // The renumbered entries load their own questions.
    entreeTest(3)->Click();
    EXPECT_EQ(premiereQuestion.question, "C1");
}

TEST_F(Catalogue, SupprimerLaDerniereEntreeEffaceSesFichiers) {
    cinqEntrees();
    entreeTest(5)->Click();
    vcl::essai::repondreQuestion(0);  // "Oui"
    f->Supprimerunquestionnaire1->Click();
    EXPECT_FALSE(std::filesystem::exists("dovNB5"));
    EXPECT_FALSE(std::filesystem::exists("dovQ5"));
    // A questionnaire created later under that number starts empty.
    nouveau("E");
    dernierEditeur()->Close();
    EXPECT_EQ(nomNB, "dovNB5");
    // E has taken number 5 and was never saved. Had D's files stayed, this choice would load D's
    // four questions under E's title.
    entreeTest(5)->Click();
    EXPECT_EQ(nbQuestions, 0);
}

TEST_F(Catalogue, SupprimerToutOuSansChoixNeFaitRien) {
    cinqEntrees();
    f->Supprimerunquestionnaire1->Click();
    EXPECT_EQ(informations(), std::vector<std::string>{"Il faut choisir un questionnaire dans le Menu Test"});
    entreeTest(1)->Click();
    // Clears the first message, so that the silence checked next is that of "Tout": it is refused
    // without a word, whereas having no choice is explained.
    vcl::essai::vider();
    f->Supprimerunquestionnaire1->Click();
    EXPECT_TRUE(informations().empty());
    EXPECT_EQ(f->Test1->Count(), 5);
    EXPECT_EQ(nbQuestionnaires, 5);
}

TEST_F(Catalogue, TitreVide) {
    cinqEntrees();
    f->Nouveauquestionnaire1->Click();
    EXPECT_TRUE(f->Edit2->Visible());
    EXPECT_EQ(f->Label8->Caption(), "Entrer le titre :");
    EXPECT_EQ(f->Label9->Caption(), "puis double Clicquer");
    EXPECT_FALSE(f->Apropos1->Enabled());
    f->Edit2->DblClick();
    EXPECT_FALSE(f->Edit2->Visible());
    EXPECT_FALSE(f->Label8->Visible());
    EXPECT_TRUE(f->Test1->Enabled());
    EXPECT_FALSE(f->Apropos1->Enabled());
    EXPECT_EQ(f->Test1->Count(), 5);
    EXPECT_EQ(dernierEditeur(), nullptr);
}

TEST_F(Catalogue, NouveauQuestionnaireE) {
    cinqEntrees();
    entreeTest(2)->Click();
    // In a menu caption "&" normally marks the shortcut letter; here it must come back whole, both
    // in the menu and in "Item".
    nouveau("E & fils");
    EXPECT_EQ(titresMenu().back(), "E & fils");
    EXPECT_EQ(f->Test1->Count(), 6);
    EXPECT_EQ(nomNB, "dovNB6");
    EXPECT_EQ(questionnaireCourant, 6);
    EXPECT_EQ(nbQuestions, 0);
    // No second questionnaire can be started until this one is saved; the save below enables the
    // entry again.
    EXPECT_FALSE(f->Nouveauquestionnaire1->Enabled());
    EXPECT_FALSE(f->NouveauQuestionnairepartirdunancien1->Enabled());
    TForm2* e = dernierEditeur();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Label8->Caption(), "1");
    // Until the save the new entry exists only in memory: the count on disk is still 5 and number
    // 6 has no file.
    EXPECT_EQ(lireOctets("NbItem"), std::string("5") + '\0');
    EXPECT_FALSE(std::filesystem::exists("dovNB6"));
    e->Memo2->setText("oui");
    e->Memo3->setText("non");
    e->BitBtn1->Click();
    f->fprintf1->Click();
    EXPECT_EQ(lireOctets("NbItem"), std::string("6") + '\0');
    EXPECT_EQ(lireOctets("Item"), item({"Tout", "A", "B", "C", "D", "E & fils"}));
    EXPECT_EQ(lireOctets("dovNB6"), std::string("1") + '\0');
    EXPECT_TRUE(f->Nouveauquestionnaire1->Enabled());
    EXPECT_TRUE(f->Test1->Enabled());
}

TEST_F(Catalogue, NouveauQuestionnaireCopieDeA) {
    cinqEntrees();
    f->NouveauQuestionnairepartirdunancien1->Click();
    EXPECT_EQ(informations(), std::vector<std::string>{"Il faut choisir un questionnaire dans le Menu Test"});
    EXPECT_FALSE(f->Edit2->Visible());
    const std::string a = fichiers(2);
    entreeTest(3)->Click();  // B: two questions
    nouveau("E", true);
    EXPECT_EQ(nbQuestions, 2);
    // The two copied questions are already in place, so the editor opens on the third.
    EXPECT_EQ(dernierEditeur()->Label8->Caption(), "3");
    dernierEditeur()->Close();
    f->fprintf1->Click();
    EXPECT_EQ(lireOctets("dovQ6"), lireOctets("dovQ3"));
    EXPECT_EQ(lireOctets("dovNB6"), std::string("2") + '\0');
    EXPECT_EQ(fichiers(2), a);
    // The copy is used once: a plain new questionnaire starts empty.
    nouveau("F");
    EXPECT_EQ(nbQuestions, 0);
    dernierEditeur()->Close();
}

TEST_F(Catalogue, CatalogueDe49EntreesPlein) {
    std::vector<std::string> titres;
    // 48 titles, from T2 to T49, and "Tout" make 49 entries.
    for (int i = 2; i <= 49; ++i) titres.push_back("T" + std::to_string(i));
    ecrireCatalogue(titres);
    demarrer();
    deverrouiller();
    EXPECT_EQ(f->Test1->Count(), 49);
    nouveau("de trop");
    EXPECT_EQ(informations().size(), 1u);
    EXPECT_EQ(f->Test1->Count(), 49);
    EXPECT_EQ(nbQuestionnaires, 49);
    EXPECT_EQ(dernierEditeur(), nullptr);
    // The refusal comes before anything is changed: no entry, no editor and no current file names.
    EXPECT_TRUE(nomNB.empty());
}

TEST_F(Catalogue, TitreTropLongRefuse) {
    cinqEntrees();
    nouveau(Texte(std::string(256, 'x')));
    EXPECT_EQ(informations().size(), 1u);
    EXPECT_TRUE(f->Edit2->Visible());  // the title can be shortened
    EXPECT_EQ(f->Test1->Count(), 5);
    // 255 is the longest title taken. The box stayed open after the refusal, so the new text is
    // submitted without going through the menu again.
    f->Edit2->setText(Texte(std::string(255, 'x')));
    f->Edit2->DblClick();
    EXPECT_EQ(f->Test1->Count(), 6);
    dernierEditeur()->Close();
    f->fprintf1->Click();
    // Reads the catalogue again from disk, which shows that the longest title is written and read
    // back uncut.
    redemarrer();
    EXPECT_EQ(titresMenu().back(), std::string(255, 'x'));
}

TEST_F(Catalogue, ToutEnregistreNeDurePas) {
    cinqEntrees();
    const std::string tout = lireOctets("dovQ1");
    entreeTest(1)->Click();
    f->AjouteruneQuestion1->Click();
    dernierEditeur()->Memo2->setText("a");
    dernierEditeur()->Memo3->setText("b");
    dernierEditeur()->BitBtn1->Click();
    f->fprintf1->Click();
    // Still 10 and not 11: the save rebuilds "Tout" from the other questionnaires (1 + 2 + 3 + 4),
    // so a question added to "Tout" itself is lost.
    EXPECT_EQ(lireOctets("dovNB1"), std::string("10") + '\0');
    EXPECT_EQ(nomNB, "dovNB1");
    EXPECT_EQ(questionnaireCourant, 1);
}

TEST_F(Catalogue, SessionDeProfesseurDeBoutEnBout) {
    ecrireCatalogue({"Hygiène"_t.octets()});
    ecrireQuestionnaire(2, {questionSimple("H1", 2, 1)});
    ecrireOctets("Prise.bmp", bmpUni(20, 20, 10, 200, 10));
    demarrer();
    deverrouiller();
    nouveau("Électricité"_t);
    const char* textes[] = {"Q1", "Q2", "Q3"};
    for (int i = 0; i < 3; ++i) {
        TForm2* e = dernierEditeur();
        // The picture is chosen for the first question only, yet the records expected below carry
        // it in all three: the editor keeps it from one question to the next.
        if (i == 0) {
            vcl::essai::repondreFichier((std::filesystem::current_path() / "Prise.bmp").string());
            e->Image1->Click();
        }
        e->Memo1->setText(textes[i]);
        e->Memo2->setText("juste");
        e->Memo3->setText("faux");
        e->CheckBox1->setChecked(true);
        (i < 2 ? e->BitBtn2 : e->BitBtn1)->Click();
    }
    f->fprintf1->Click();
    // Copies "Électricité", still current after its save. The order is then "Tout", "Hygiène",
    // "Électricité", "Copie".
    nouveau("Copie", true);
    dernierEditeur()->Close();
    f->fprintf1->Click();
    f->DcalerItemverslehaut1->Click();  // "Copie" goes above "Électricité"
    // With "Copie" now at 3 and "Électricité" at 4, deleting entry 2 brings them down to 2 and 3.
    entreeTest(2)->Click();             // "Hygiène"
    vcl::essai::repondreQuestion(0);    // "Oui"
    f->Supprimerunquestionnaire1->Click();
    EXPECT_TRUE(informations().empty());

    redemarrer();
    EXPECT_EQ(titresMenu(), (std::vector<std::string>{"Tout", "Copie", "Électricité"_t.octets()}));
    EXPECT_EQ(lireOctets("NbItem"), std::string("3") + '\0');
    EXPECT_EQ(lireOctets("Item"), item({"Tout", "Copie", "Électricité"_t.c_str()}));
    // The length is given because the text holds zero bytes: 3 + 2 + 2 + 10 + 2 + 6 + 5 = 30. The
    // literals are cut after each "\0" because a digit right behind it would be read as part of
    // the octal escape.
    const std::string q =
        std::string("Q1\0" "2\0" "1\0" "Prise.bmp\0" " \0" "juste\0" "faux\0", 30) +
        std::string("Q2\0" "2\0" "1\0" "Prise.bmp\0" " \0" "juste\0" "faux\0", 30) +
        std::string("Q3\0" "2\0" "1\0" "Prise.bmp\0" " \0" "juste\0" "faux\0", 30);
    EXPECT_EQ(lireOctets("dovQ2"), q);
    EXPECT_EQ(lireOctets("dovQ3"), q);
    EXPECT_EQ(lireOctets("dovNB2"), std::string("3") + '\0');
    EXPECT_EQ(lireOctets("dovNB3"), std::string("3") + '\0');
    // The original and its copy hold the same three questions, so "Tout" is the record block
    // twice, 6 questions.
    EXPECT_EQ(lireOctets("dovQ1"), q + q);
    EXPECT_EQ(lireOctets("dovNB1"), std::string("6") + '\0');
    EXPECT_FALSE(std::filesystem::exists("dovQ4"));
    EXPECT_FALSE(std::filesystem::exists("dovNB4"));
    entreeTest(3)->Click();
    EXPECT_TRUE(f->Button2->Visible());
    EXPECT_EQ(nbQuestions, 3);
}

#ifndef _WIN32
// Another station deletes B while this one's Test menu still lists it:
// choosing B says so and loads nothing; the menu then shows the catalogue as
// it is, and each title opens its own questions.
TEST_F(Catalogue, UnMenuTestPerimeEstReluAvantLeChoix) {
    cinqEntrees();
    // Empties the output buffers before the fork, so the child does not inherit pending text that
    // it could print a second time.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The child starts with a copy of this process's state. It resets it and puts a menu in
        // memory in place of the window's, then reads the catalogue from disk as another station
        // would. It leaves by _exit, so that neither the test runner nor the destructors inherited
        // from the parent run there.
        dov::reinitialiserEtat();
        dov::MenuEnMemoire m;
        dov::menuTest = &m;
        dov::itemsTest[0] = m.tout();
        dov::lireCatalogue();
        dov::composerNoms(3);
        dov::questionnaireCourant = 3;
        dov::chargerQuestionnaire(dov::nomNB, dov::nomQ);
        ::_exit(dov::supprimerQuestionnaire(3).empty() ? 0 : 1);
    }
    int statut = 0;
    ::waitpid(pid, &statut, 0);
    // Status 0 means that the deletion returned an empty text, its sign of success. Having waited
    // for the child, the parent clicks only once the files have changed.
    ASSERT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0);
    vcl::essai::vider();
    // In this menu entry 3 is still B, but on disk number 3 now holds C's questions: without a
    // fresh look at the catalogue, C would open under B's title.
    entreeTest(3)->Click();
    EXPECT_EQ(informations(), (std::vector<std::string>{
                                  "Le questionnaire « B » n'est plus dans le catalogue : un autre poste l'a supprimé ou renommé. Le menu Test montre maintenant le catalogue tel qu'il est."_t.octets()}));
    EXPECT_EQ(titresMenu(), (std::vector<std::string>{"Tout", "A", "C", "D"}));
    EXPECT_EQ(nbQuestions, 0);
    // The same number now stands for C in the menu as well as on disk, so its three questions
    // load.
    entreeTest(3)->Click();
    EXPECT_EQ(premiereQuestion.question, "C1");
    EXPECT_EQ(nbQuestions, 3);
}
#else
// The same test name is kept here, so the run reports it as skipped with the reason instead of
// leaving it out.
TEST_F(Catalogue, UnMenuTestPerimeEstReluAvantLeChoix) {
    GTEST_SKIP() << "the other station is a forked child of this process (POSIX fork); Windows has no fork, and "
                    "scripts/essai-windows.sh runs two dov3.exe on one folder under Wine";
}
#endif

}  // namespace
}  // namespace dov::essais
