// Nothing typed is lost without a question: the changes of the list that no
// save has written, the question asked before they would be lost, and the
// confirmation before a questionnaire is deleted.
#include "fenetres/programme.h"

namespace dov::essais {
namespace {

// Title of the question about unsaved changes. Tests compare the whole list of titles asked with
// this single one, which checks at once that the question came, that it came only once and that no
// other came with it.
const char* const kTitre = "Modifications non enregistrées";

// Shared start of the tests here. The number of a questionnaire is its place in the menu, 1 for
// "Tout", 2 for A and 3 for B, and the same number ends the names of its files (dovQ2, dovNB2) and
// is what entreeTest takes.
class Modifications : public Programme {
protected:
    // "Tout", A (two questions), B (one); unlocked, A chosen.
    void ouvrir() {
        ecrireCatalogue({"A", "B"});
        ecrireQuestionnaire(2, {questionSimple("Q1", 2, 1), questionSimple("Q2", 2, 1)});
        ecrireQuestionnaire(3, {questionSimple("P1", 2, 1)});
        demarrer();
        // Editing must be open before A is chosen: with editing closed, the same click starts a
        // pupil's test instead.
        deverrouiller();
        entreeTest(2)->Click();
        // Taken once A is loaded and before any change, so a later comparison tells whether a save
        // has touched the file.
        fichiersA_ = lireOctets("dovQ2");
    }
    // A question added through the editor.
    void ajouter(const std::string& question) {
        // Adds to the list in memory only: the files stay as they were until a save, which is what
        // makes this the usual way to create an unsaved change.
        f->AjouteruneQuestion1->Click();
        saisir(dernierEditeur(), question, {"oui", "non"}, "10000");
        dernierEditeur()->BitBtn1->Click();
    }
    // Goes through all the boxes recorded and keeps the last question, or returns null when there
    // is none. The pointer leads into the recorded list, so use it before the next vider().
    // Callers first assert on questionsPosees(), which stops the test before a null pointer is
    // read.
    const vcl::essai::Boite* derniereQuestion() {
        const vcl::essai::Boite* q = nullptr;
        for (const auto& b : vcl::essai::boites())
            if (b.genre == vcl::essai::Boite::Genre::Question) q = &b;
        return q;
    }
    std::string fichiersA_;
};

// ---------------------------------------------------------------------------
// Which changes count

TEST_F(Modifications, ChaqueChangementDeLaListeEstNote) {
    // Follows the flag through one long session: each step starts from the state left by the one
    // before, so the order of the blocks matters.
    ouvrir();
    EXPECT_FALSE(listeModifiee) << "a load holds no change";
    // A modification that changes nothing, then one that changes something.
    f->Editeur1->Click();
    // This button writes the editor back to the list. The flag must follow the content and not the
    // click: the same button sets it two lines further on, once the help text differs.
    Form2->Button1->Click();
    EXPECT_FALSE(listeModifiee);
    Form2->Memo7->setText("autre aide");
    Form2->Button1->Click();
    EXPECT_TRUE(listeModifiee);
    f->fprintf1->Click();
    EXPECT_FALSE(listeModifiee) << "saved";
    // An add editor closed by its title bar adds nothing; OK adds.
    f->AjouteruneQuestion1->Click();
    dernierEditeur()->Close();
    EXPECT_FALSE(listeModifiee);
    ajouter("Q3");
    EXPECT_TRUE(listeModifiee);
    f->fprintf1->Click();
    // A question deleted.
    f->Supprimerunequestion1->Click();
    f->Button1->Click();
    f->Button4->Click();
    EXPECT_TRUE(listeModifiee);
    // A load drops the changes.
    vcl::essai::repondreQuestion(1);
    // The answer was queued before the click because the question is asked during the click
    // itself. Answer 1 is "Ne pas enregistrer", so the deletion is dropped and B is loaded without
    // changes.
    entreeTest(3)->Click();
    EXPECT_FALSE(listeModifiee);
    // A copy is a questionnaire that no save has written yet.
    f->NouveauQuestionnairepartirdunancien1->Click();
    f->Edit2->setText("Copie de B");
    f->Edit2->DblClick();
    dernierEditeur()->Close();
    // The editor opened for the copy was closed with nothing added, so it is the copied list alone
    // that counts as unsaved.
    EXPECT_TRUE(listeModifiee);
    f->fprintf1->Click();
    EXPECT_FALSE(listeModifiee);
    // A save of "Tout" does not keep its changes: the rebuild writes it
    // again from the others.
    entreeTest(1)->Click();
    ajouter("dans Tout");
    f->fprintf1->Click();
    EXPECT_TRUE(listeModifiee);
}

// ---------------------------------------------------------------------------
// The question, for each command that would lose the changes

enum class Evenement { Fermer, ChoisirB, Nouveau };
// The order is a rule: the first three values are cast to int and queued as the index of the
// button to press, 0, 1 and 2, in the order the box shows them. Rien is never queued.
enum class Reponse { Enregistrer, NePasEnregistrer, Annuler, Rien };

struct Cas {
    const char* nom;
    Evenement evenement;
    Reponse reponse;  // Rien: no change made, no question expected
};

// WithParamInterface is used rather than TestWithParam because Modifications already derives from
// the GoogleTest base class, which must not be inherited twice.
class Question : public Modifications, public ::testing::WithParamInterface<Cas> {
protected:
    // Starts the command that would lose the changes. For Nouveau, the title has to be typed and
    // confirmed by the double click, and the prompt with its title is still there if the answer is
    // to cancel.
    void evenement(Evenement e) {
        switch (e) {
            case Evenement::Fermer: f->Close(); break;
            case Evenement::ChoisirB: entreeTest(3)->Click(); break;
            case Evenement::Nouveau:
                f->Nouveauquestionnaire1->Click();
                f->Edit2->setText("C");
                f->Edit2->DblClick();
                break;
        }
    }
    // The command went on: the window closed, B loaded, C made.
    bool faite(Evenement e) {
        // Looks at the program's state rather than at the boxes. ChoisirB needs both the number
        // and the list, so a number changed without a load does not pass. A new questionnaire gets
        // 4, after "Tout", A and B, and starts empty.
        switch (e) {
            case Evenement::Fermer: return !f->Showing();
            case Evenement::ChoisirB: return questionnaireCourant == 3 && questionsEnMemoire() == std::vector<std::string>{"P1"};
            case Evenement::Nouveau: return questionnaireCourant == 4 && nbQuestions == 0;
        }
        return false;
    }
};

// One command and one answer at a time: make a change, queue the answer, run the command, then
// check the question, the files and the memory. Rien is the control case, where the command must
// go through with no question.
TEST_P(Question, UneFoisEtSelonLaReponse) {
    const Cas c = GetParam();
    ouvrir();
    if (c.reponse != Reponse::Rien) ajouter("Q3");
    // Forgets the boxes recorded while the test was set up, so that only those of the command
    // itself are counted.
    vcl::essai::vider();
    if (c.reponse != Reponse::Rien) vcl::essai::repondreQuestion(static_cast<int>(c.reponse));
    evenement(c.evenement);
    if (c.reponse == Reponse::Rien) {
        EXPECT_TRUE(questionsPosees().empty());
        EXPECT_TRUE(faite(c.evenement));
        return;
    }
    // An ASSERT and not an EXPECT: the next line dereferences the last question.
    ASSERT_EQ(questionsPosees(), std::vector<std::string>{kTitre});
    const vcl::essai::Boite& q = *derniereQuestion();
    EXPECT_EQ(q.boutons, (std::vector<Texte>{"Enregistrer", "Ne pas enregistrer", "Annuler"}));
    EXPECT_NE(q.message.octets().find("« A »"_t.octets()), std::string::npos) << q.message.enUtf8();
    // Saving and not saving both let the command go on; only "Annuler" stops it.
    EXPECT_EQ(faite(c.evenement), c.reponse != Reponse::Annuler);
    if (c.reponse == Reponse::Enregistrer) {
        EXPECT_NE(lireOctets("dovQ2"), fichiersA_);
        EXPECT_NE(lireOctets("dovQ2").find("Q3"), std::string::npos);
        // The count file holds the digits and a final NUL: two questions at the start plus Q3 give
        // "3". The NUL is added apart because a string built from a literal would stop at it.
        EXPECT_EQ(lireOctets("dovNB2"), std::string("3") + '\0');
    } else {
        // Covers both "Ne pas enregistrer" and "Annuler": neither may write to the file.
        EXPECT_EQ(lireOctets("dovQ2"), fichiersA_);
    }
    if (c.reponse == Reponse::Annuler) {
        // Nothing changed: the list still holds what was typed, still to save.
        EXPECT_EQ(questionsEnMemoire(), (std::vector<std::string>{"Q1", "Q2", "Q3"}));
        EXPECT_TRUE(listeModifiee);
        // The name of the count file must still be that of A, so that a later save does not go to
        // another questionnaire.
        EXPECT_EQ(nomNB, "dovNB2");
        EXPECT_TRUE(f->Showing());
        if (c.evenement == Evenement::Nouveau) {
            EXPECT_TRUE(f->Edit2->Visible()) << "the prompt stays, with its title";
            EXPECT_EQ(f->Edit2->Text(), "C");
            EXPECT_EQ(titresMenu(), (std::vector<std::string>{"Tout", "A", "B"}));
        }
    }
    EXPECT_EQ(verifierListe(), "");
}

// Each of the three events with each of the four answers, 12 rows. A new event or answer needs its
// own rows here, and its case in evenement() and faite().
const Cas kCas[] = {
    {"fermer_enregistrer", Evenement::Fermer, Reponse::Enregistrer},
    {"fermer_ne_pas_enregistrer", Evenement::Fermer, Reponse::NePasEnregistrer},
    {"fermer_annuler", Evenement::Fermer, Reponse::Annuler},
    {"fermer_sans_changement", Evenement::Fermer, Reponse::Rien},
    {"choisir_enregistrer", Evenement::ChoisirB, Reponse::Enregistrer},
    {"choisir_ne_pas_enregistrer", Evenement::ChoisirB, Reponse::NePasEnregistrer},
    {"choisir_annuler", Evenement::ChoisirB, Reponse::Annuler},
    {"choisir_sans_changement", Evenement::ChoisirB, Reponse::Rien},
    {"nouveau_enregistrer", Evenement::Nouveau, Reponse::Enregistrer},
    {"nouveau_ne_pas_enregistrer", Evenement::Nouveau, Reponse::NePasEnregistrer},
    {"nouveau_annuler", Evenement::Nouveau, Reponse::Annuler},
    {"nouveau_sans_changement", Evenement::Nouveau, Reponse::Rien},
};
INSTANTIATE_TEST_SUITE_P(Evenements, Question, ::testing::ValuesIn(kCas),
                         [](const ::testing::TestParamInfo<Cas>& i) { return std::string(i.param.nom); });

// Text typed in the modification editor is not in the list yet, so listeModifiee alone does not
// reveal it. The command must still ask, and "Enregistrer" must take in the text on screen before
// it writes.
TEST_F(Modifications, CeQuiEstTapeDansLaModificationCompte) {
    ouvrir();
    f->Editeur1->Click();
    Form2->Memo1->setText("Q1 en cours");
    EXPECT_FALSE(listeModifiee) << "not written back yet";
    vcl::essai::repondreQuestion(0);
    entreeTest(3)->Click();
    ASSERT_EQ(questionsPosees(), std::vector<std::string>{kTitre});
    // Saved with what was on screen.
    EXPECT_NE(lireOctets("dovQ2").find("Q1 en cours"), std::string::npos);
    EXPECT_EQ(questionsEnMemoire(), std::vector<std::string>{"P1"});
}

// On "Tout" the question has no button to save, so the indexes mean something else than in
// Reponse: 0 abandons the changes and 1 cancels.
TEST_F(Modifications, ToutNePeutQueAbandonnerOuAnnuler) {
    ouvrir();
    entreeTest(1)->Click();
    const std::string tout = lireOctets("dovQ1");
    ajouter("dans Tout");
    // Cancelling comes first because it leaves "Tout" chosen with its change, so the second pass
    // has something to ask about. After 1 the current questionnaire is still 1; after 0 it is 3.
    for (int reponse : {1, 0}) {
        vcl::essai::vider();
        vcl::essai::repondreQuestion(reponse);
        entreeTest(3)->Click();
        ASSERT_EQ(questionsPosees(), std::vector<std::string>{kTitre});
        const vcl::essai::Boite& q = *derniereQuestion();
        EXPECT_EQ(q.boutons, (std::vector<Texte>{"Abandonner", "Annuler"}));
        EXPECT_NE(q.message.enUtf8().find("ne peuvent pas être gardées"), std::string::npos) << q.message.enUtf8();
        EXPECT_EQ(lireOctets("dovQ1"), tout) << "nothing saved";
        EXPECT_EQ(questionnaireCourant, reponse == 0 ? 3 : 1);
    }
    // Enter keeps the changes: "Annuler" is the default.
    entreeTest(1)->Click();
    // The first change was abandoned in the loop, so a new one is needed. No answer is queued this
    // time, which makes the box take its default.
    ajouter("dans Tout");
    vcl::essai::vider();
    entreeTest(3)->Click();
    EXPECT_EQ(questionnaireCourant, 1);
}

TEST_F(Modifications, UnTestDEleveNeDemandeJamaisRien) {
    ouvrir();
    ajouter("Q3");
    deverrouiller("faux");
    // Closing editing with the wrong code has already asked its own question about Q3. That box is
    // forgotten here, so the check below concerns only the pupil's click.
    vcl::essai::vider();
    entreeTest(3)->Click();
    EXPECT_TRUE(questionsPosees().empty());
    EXPECT_TRUE(f->Button2->Visible()) << "the test started";
}

TEST_F(Modifications, UnEnregistrementQuiEchoueArreteLaCommande) {
    ouvrir();
    ajouter("Q3");
    // A folder in place of the count file: the save cannot write it.
    std::filesystem::remove("dovNB2");
    // The file had to be removed first, as a folder cannot be created under a name in use. A
    // folder blocks the write even for an account that ignores file permissions.
    std::filesystem::create_directory("dovNB2");
    vcl::essai::repondreQuestion(0);
    entreeTest(3)->Click();
    EXPECT_EQ(questionsPosees(), std::vector<std::string>{kTitre});
    EXPECT_FALSE(informations().empty()) << "the failure is told";
    // The answer was to save, but as the save failed B must not be loaded: A stays current with Q3
    // in memory and the flag set, so the typing can still be saved later.
    EXPECT_EQ(questionnaireCourant, 2);
    EXPECT_EQ(questionsEnMemoire(), (std::vector<std::string>{"Q1", "Q2", "Q3"}));
    EXPECT_TRUE(listeModifiee);
}

TEST_F(Modifications, UnEditeurDAjoutVideNeRetientPasLaFermeture) {
    ouvrir();
    // An empty add editor closes with the window; one with typing waits.
    f->AjouteruneQuestion1->Click();
    // The pointer is kept and read again after the window has closed, so the test relies on a
    // closed editor still existing, only no longer shown.
    TForm2* ajout = dernierEditeur();
    ajout->Memo1->setText("commencée");
    f->Close();
    EXPECT_TRUE(f->Showing());
    EXPECT_TRUE(ajout->Showing());
    // A single information box and no question: typing in an add editor holds the window open
    // instead of offering a choice.
    EXPECT_EQ(informations().size(), 1u);
    ajout->Memo1->Clear();
    vcl::essai::vider();
    f->Close();
    EXPECT_FALSE(ajout->Showing());
    EXPECT_FALSE(f->Showing());
    EXPECT_TRUE(vcl::essai::boites().empty());
}

// ---------------------------------------------------------------------------
// Deleting a questionnaire asks first

TEST_F(Modifications, SupprimerDemandeConfirmation) {
    // B is chosen first because the command deletes the current questionnaire.
    ouvrir();
    entreeTest(3)->Click();
    const std::string b = lireOctets("dovQ3");
    struct Essai {
        int reponse;  // -1: nothing queued, Enter
        bool supprime;
    };
    // The order matters: the two refusals must leave B in place for the next pass, and the pass
    // that deletes it comes last.
    for (const Essai e : {Essai{1, false}, Essai{-1, false}, Essai{0, true}}) {
        SCOPED_TRACE(e.reponse);
        vcl::essai::vider();
        // With -1 nothing is queued and the default button answers. It must be "Non", since that
        // row expects B to stay.
        if (e.reponse >= 0) vcl::essai::repondreQuestion(e.reponse);
        f->Supprimerunquestionnaire1->Click();
        ASSERT_EQ(questionsPosees(), std::vector<std::string>{"Supprimer un questionnaire"});
        const vcl::essai::Boite& q = *derniereQuestion();
        EXPECT_EQ(q.boutons, (std::vector<Texte>{"Oui", "Non"}));
        EXPECT_NE(q.message.octets().find("« B »"_t.octets()), std::string::npos) << q.message.enUtf8();
        // The menu counts "Tout" too: three titles with A and B, two once B is gone. After the
        // deletion no questionnaire is current, shown by the number 0.
        EXPECT_EQ(titresMenu().size(), e.supprime ? 2u : 3u);
        EXPECT_EQ(std::filesystem::exists("dovQ3"), !e.supprime);
        EXPECT_EQ(questionnaireCourant, e.supprime ? 0 : 3);
    }
    // Boxes are cleared at the start of each pass, so this looks at the last one: the deletion
    // itself succeeds without a message.
    EXPECT_TRUE(informations().empty());
}

// ---------------------------------------------------------------------------
// Closing editing with changes not saved

struct CasFermeture {
    const char* nom;
    // A wrong code and an empty one both close editing, and the rows expect the same question
    // after either.
    const char* code;   // what is typed in the prompt that closes editing
    int reponse;        // 0 "Enregistrer", 1 "Ne pas enregistrer", -1 Escape
    // Whether Q3 must be found in the file of A afterwards.
    bool enregistre;
};

// Makes a failure show the row's name rather than the bytes of the struct.
void PrintTo(const CasFermeture& c, std::ostream* os) { *os << c.nom; }

class FermetureEdition : public Modifications, public ::testing::WithParamInterface<CasFermeture> {};

// Unlike the commands above, closing editing cannot be called off: the answer decides only what
// becomes of the changes. Whatever it is, editing ends closed and nothing is left to save.
TEST_P(FermetureEdition, DemandeDEnregistrerSansParlerDuCode) {
    const CasFermeture& c = GetParam();
    ouvrir();
    ajouter("Q3");
    vcl::essai::vider();
    if (c.reponse >= 0) vcl::essai::repondreQuestion(c.reponse);
    deverrouiller(c.code);
    // Editing is closed whatever the answer.
    EXPECT_FALSE(editionDeverrouillee);
    EXPECT_FALSE(f->Edition1->Enabled());
    EXPECT_FALSE(f->Edit1->Visible());
    ASSERT_EQ(questionsPosees(), std::vector<std::string>{kTitre});
    const vcl::essai::Boite& q = *derniereQuestion();
    // No "Annuler" here, and the row without an answer expects a save: dismissing the box keeps
    // the work.
    EXPECT_EQ(q.boutons, (std::vector<Texte>{"Enregistrer", "Ne pas enregistrer"}));
    // The whole message is compared, so any word added about the code typed would fail the test.
    EXPECT_EQ(q.message.enUtf8(), "Les modifications du questionnaire « A » ne sont pas enregistrées.\n\nVoulez-vous les "
                                  "enregistrer ?");
    EXPECT_EQ(lireOctets("dovQ2").find("Q3") != std::string::npos, c.enregistre);
    if (!c.enregistre) {
        EXPECT_EQ(lireOctets("dovQ2"), fichiersA_);
    }
    // True for both answers: the changes were either written or dropped.
    EXPECT_FALSE(listeModifiee);
    // A pupil's choice then asks nothing and starts the test.
    vcl::essai::vider();
    entreeTest(2)->Click();
    EXPECT_TRUE(questionsPosees().empty());
    EXPECT_TRUE(f->Button2->Visible());
    // Shows that the test runs on what the file holds: 3 questions when Q3 was saved, 2 when it
    // was not, although Q3 had been in memory.
    EXPECT_EQ(nbQuestions, c.enregistre ? 3 : 2);
}

INSTANTIATE_TEST_SUITE_P(Cas, FermetureEdition,
                         ::testing::Values(CasFermeture{"code_faux_enregistrer", "faux", 0, true},
                                           CasFermeture{"code_faux_ne_pas_enregistrer", "faux", 1, false},
                                           CasFermeture{"code_vide_enregistrer", "", 0, true},
                                           CasFermeture{"code_vide_ne_pas_enregistrer", "", 1, false},
                                           CasFermeture{"echap_enregistre", "faux", -1, true}),
                         [](const ::testing::TestParamInfo<CasFermeture>& i) { return std::string(i.param.nom); });

TEST_F(Modifications, FermerLEditionSansChangementNeDemandeRien) {
    ouvrir();
    ajouter("Q3");
    f->fprintf1->Click();
    vcl::essai::vider();
    // The first call closes editing with everything already saved; the second finds it closed
    // already. Neither has changes to ask about.
    deverrouiller("faux");
    EXPECT_TRUE(questionsPosees().empty());
    // Nor when editing was not open.
    deverrouiller("faux");
    EXPECT_TRUE(questionsPosees().empty());
}

TEST_F(Modifications, FermerLEditionGardeCeQuiEstTapeDansLaModification) {
    ouvrir();
    f->Editeur1->Click();
    Form2->Memo1->setText("Q1 en cours");
    vcl::essai::vider();
    // Button 0 is "Enregistrer". The file must then hold the text still on screen in the editor,
    // as when another questionnaire is chosen.
    vcl::essai::repondreQuestion(0);
    deverrouiller("faux");
    ASSERT_EQ(questionsPosees(), std::vector<std::string>{kTitre});
    EXPECT_NE(lireOctets("dovQ2").find("Q1 en cours"), std::string::npos);
}

TEST_F(Modifications, FermerLEditionSurToutDitQueRienNEstGarde) {
    ouvrir();
    entreeTest(1)->Click();
    const std::string tout = lireOctets("dovQ1");
    ajouter("dans Tout");
    vcl::essai::vider();
    deverrouiller("faux");
    ASSERT_EQ(questionsPosees(), std::vector<std::string>{kTitre});
    const vcl::essai::Boite& q = *derniereQuestion();
    // There is nothing to choose: the box has only "OK" and tells that the changes are lost, the
    // file keeps its bytes and editing closes all the same.
    EXPECT_EQ(q.boutons, std::vector<Texte>{"OK"});
    EXPECT_NE(q.message.enUtf8().find("ne sont pas gardées"), std::string::npos) << q.message.enUtf8();
    EXPECT_EQ(lireOctets("dovQ1"), tout);
    EXPECT_FALSE(editionDeverrouillee);
}

}  // namespace
}  // namespace dov::essais
