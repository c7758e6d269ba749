// A test under its questionnaire's teaching settings, and the settings
// window that writes them beside the question files.
#include <algorithm>
#include <set>

#include "fenetres/ReglagesQuestionnaire.h"
#include "fenetres/deroulement.h"
#include "fenetres/programme.h"
#include "questionnaire/complement.h"
#include "questionnaire/pedagogie.h"
#include "resultats/dossier.h"
#include "resultats/resultat.h"

namespace dov::essais {
namespace {

class ReglagesTest : public Programme {
protected:
    // Five questions Q1..Q5 with one right answer each (the second of three).
    std::vector<QuestionFichier> cinq() {
        std::vector<QuestionFichier> q;
        for (int i = 1; i <= 5; ++i) q.push_back(questionSimple("Q" + std::to_string(i), 3, 10));
        return q;
    }
    // Entry 2's complement holding these settings.
    void regler(const ReglagesQuestionnaire& r) {
        complement::Contenu c;
        const std::string t = ecrireReglages(r);
        for (std::size_t p = 0; p < t.size();) {
            const std::size_t f = t.find('\n', p);
            c.reglages.push_back(t.substr(p, f - p));
            p = f + 1;
        }
        ecrireOctets("dovC2", complement::ecrire(c));
    }
    void commencerAvec(const ReglagesQuestionnaire& r, const std::vector<QuestionFichier>& questions) {
        ecrireCatalogue({"A"});
        ecrireQuestionnaire(2, questions);
        regler(r);
        demarrer();
        fenetres::deroulement::semer(20261231);
        entreeTest(2)->Click();
    }
    // What the answer boxes show, in screen order.
    std::vector<std::string> reponsesAffichees() {
        std::vector<std::string> v;
        for (int i = 1; i <= 5; ++i)
            if (f->memoReponse(i)->Visible()) v.push_back(f->memoReponse(i)->Text().octets());
        return v;
    }
    // Ticks the boxes on screen that show the question's right answers (by
    // their texts), or the others.
    void cocherSelonTextes(bool juste) {
        for (int p = 1; p <= 5; ++p) {
            bool bonne = false;
            for (int i = 1; i <= courante->nbReponses; ++i)
                if (reponseJuste(courante->codeJuste, i) && f->memoReponse(p)->Visible() &&
                    f->memoReponse(p)->Text() == reponse(*courante, i)->texte)
                    bonne = true;
            f->caseReponse(p)->setChecked(f->memoReponse(p)->Visible() && bonne == juste);
        }
    }
    void suite(bool juste) {
        cocherSelonTextes(juste);
        f->Button2->Click();
    }
    std::string comptes() {
        return f->Label4->Caption().octets() + "/" + f->Label5->Caption().octets() + "/" +
               f->Label6->Caption().octets();
    }
    bool testFini() { return !f->Button2->Visible(); }
};

// With nothing set, the settings change nothing: no complement is read into
// anything, the answers show as written.
TEST_F(ReglagesTest, SansReglageLeTestEstLeTestDOrigine) {
    commencer(cinq());
    EXPECT_FALSE(std::filesystem::exists(dossier_.chemin() / "dovC2"));
    EXPECT_TRUE(fenetres::deroulement::reglages().aucun());
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(reponsesAffichees(), (std::vector<std::string>{courante->question.octets() + ".1",
                                                                  courante->question.octets() + ".2",
                                                                  courante->question.octets() + ".3"}));
        suite(true);
        suite(true);
    }
    EXPECT_TRUE(testFini());
    // The counts as the last "suite" left them.
    EXPECT_EQ(comptes(), "5/5/0");
}

TEST_F(ReglagesTest, LesReponsesMelangeesRestentDansLeurOrdrePendantLesEssais) {
    ReglagesQuestionnaire r;
    r.melangerReponses = true;
    std::vector<QuestionFichier> q;
    for (int i = 1; i <= 6; ++i) q.push_back(questionSimple("Q" + std::to_string(i), 5, 10100));
    commencerAvec(r, q);
    bool unOrdreNouveau = false;
    for (int k = 0; k < 6; ++k) {
        const std::vector<std::string> ordre = reponsesAffichees();
        std::vector<std::string> triees = ordre;
        std::sort(triees.begin(), triees.end());
        const std::string nom = courante->question.octets();
        EXPECT_EQ(triees, (std::vector<std::string>{nom + ".1", nom + ".2", nom + ".3", nom + ".4", nom + ".5"}));
        unOrdreNouveau = unOrdreNouveau || ordre != std::vector<std::string>{nom + ".1", nom + ".2", nom + ".3",
                                                                              nom + ".4", nom + ".5"};
        // A wrong try, then the right boxes: the order never moves meanwhile,
        // and the key is checked on the written order.
        suite(false);
        EXPECT_EQ(f->Label7->Caption(), "FAUX");
        EXPECT_EQ(reponsesAffichees(), ordre);
        suite(true);
        EXPECT_EQ(f->Label7->Caption(), "JUSTE");
        EXPECT_EQ(reponsesAffichees(), ordre);
        f->Button2->Click();
    }
    EXPECT_TRUE(unOrdreNouveau);
    EXPECT_TRUE(testFini());
    EXPECT_EQ(comptes(), "0/6/6");
}

// Keys 1 to 5 tick the boxes as they show: the key of the box showing the
// right answer gives "JUSTE".
TEST_F(ReglagesTest, LesTouchesSuiventLOrdreAffiche) {
    ReglagesQuestionnaire r;
    r.melangerReponses = true;
    commencerAvec(r, cinq());
    for (int k = 0; k < 5; ++k) {
        int place = 0;
        for (int p = 1; p <= 3; ++p)
            if (f->memoReponse(p)->Text() == reponse(*courante, 2)->texte) place = p;
        ASSERT_GT(place, 0);
        f->caseReponse(place)->Click();
        f->Button2->Click();
        EXPECT_EQ(f->Label7->Caption(), "JUSTE");
        f->Button2->Click();
    }
    EXPECT_EQ(comptes(), "5/5/0");
}

TEST_F(ReglagesTest, UnTirageDonneNQuestionsDistinctesPuisFinit) {
    ReglagesQuestionnaire r;
    r.questionsParTest = 3;
    commencerAvec(r, cinq());
    std::set<std::string> posees;
    for (int k = 0; k < 3; ++k) {
        ASSERT_FALSE(testFini());
        posees.insert(courante->question.octets());
        suite(true);
        suite(true);
    }
    EXPECT_EQ(posees.size(), 3u);
    EXPECT_TRUE(testFini());
    EXPECT_EQ(comptes(), "3/3/0");
    // The list still holds the whole questionnaire.
    EXPECT_EQ(nbQuestions, 5);
    EXPECT_EQ(verifierListe(), "");
}

struct CasEssais {
    const char* nom;
    bool melanger;
    int apres;
};

class MontrerLaReponse : public ReglagesTest, public ::testing::WithParamInterface<CasEssais> {};

// After the N-th wrong try the right boxes show ticked (where the answers
// show), it is said, and the next "suite" moves on; each wrong try is an
// error and the question is missed at the first try.
TEST_P(MontrerLaReponse, ApresNEssaisFauxLaBonneReponseEstCochee) {
    ReglagesQuestionnaire r;
    r.melangerReponses = GetParam().melanger;
    r.montrerApres = GetParam().apres;
    commencerAvec(r, cinq());
    const Questions* premiere = courante;
    for (int i = 1; i < GetParam().apres; ++i) {
        suite(false);
        EXPECT_EQ(courante, premiere);
        EXPECT_FALSE(fenetres::deroulement::reponseMontree());
    }
    vcl::essai::annonces().clear();
    suite(false);
    EXPECT_TRUE(fenetres::deroulement::reponseMontree());
    EXPECT_EQ(f->Label7->Caption(), "FAUX");
    // The boxes ticked are those that show the right answer.
    for (int p = 1; p <= 3; ++p)
        EXPECT_EQ(f->caseReponse(p)->Checked(), f->memoReponse(p)->Text() == reponse(*courante, 2)->texte) << p;
    const auto& dit = vcl::essai::annonces();
    EXPECT_NE(std::find(dit.begin(), dit.end(), "La bonne réponse est cochée."_t), dit.end());
    f->Button2->Click();
    EXPECT_NE(courante, premiere);
    // Missed at the first try, each wrong try an error.
    EXPECT_EQ(comptes(), "0/1/" + std::to_string(GetParam().apres));
    EXPECT_EQ(fenetres::deroulement::manquees().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Essais, MontrerLaReponse,
                         ::testing::Values(CasEssais{"apres1", false, 1}, CasEssais{"apres3", false, 3},
                                           CasEssais{"melangeesApres2", true, 2}),
                         [](const auto& i) { return std::string(i.param.nom); });

TEST_F(ReglagesTest, LesQuestionsManqueesSeRevoientPuisSeRefont) {
    ReglagesQuestionnaire r;
    r.revoirManquees = true;
    r.questionsParTest = 4;
    commencerAvec(r, cinq());
    std::set<std::string> manquees;
    for (int k = 0; k < 4; ++k) {
        if (k % 2 == 0) {
            manquees.insert(courante->question.octets());
            suite(false);
        }
        suite(true);
        suite(true);
    }
    ASSERT_TRUE(testFini());
    auto* revoir = dynamic_cast<vcl::TButton*>(f->FindComponent("ButtonRevoirManquees"));
    auto* refaire = dynamic_cast<vcl::TButton*>(f->FindComponent("ButtonRefaireManquees"));
    ASSERT_NE(revoir, nullptr);
    ASSERT_NE(refaire, nullptr);
    EXPECT_TRUE(revoir->Visible());
    EXPECT_TRUE(refaire->Visible());

    // The review: each missed question, its right answers ticked, its help.
    revoir->Click();
    std::set<std::string> revues;
    auto* aide = dynamic_cast<vcl::TMemo*>(f->FindComponent("MemoAideRevue"));
    auto* suivante = dynamic_cast<vcl::TButton*>(f->FindComponent("ButtonManqueeSuivante"));
    ASSERT_NE(aide, nullptr);
    ASSERT_NE(suivante, nullptr);
    while (suivante->Visible()) {
        const std::string q = f->Memo1->Text().octets();
        revues.insert(q);
        EXPECT_EQ(coches(), "01000");
        EXPECT_EQ(aide->Text(), "aide " + q);
        suivante->Click();
    }
    EXPECT_EQ(revues, manquees);
    EXPECT_FALSE(aide->Visible());
    EXPECT_TRUE(refaire->Visible());

    // A test of those alone.
    refaire->Click();
    EXPECT_TRUE(fenetres::deroulement::testDesManquees());
    EXPECT_EQ(comptes(), "0/1/0");
    std::set<std::string> refaites;
    while (!testFini()) {
        refaites.insert(courante->question.octets());
        suite(true);
        suite(true);
    }
    EXPECT_EQ(refaites, manquees);
    EXPECT_EQ(comptes(), "2/2/0");
}

// The results line of a test under the settings says what the pupil had:
// the drawn count and questions, each question's answers in the order shown,
// the answer shown after a wrong try; the test of the missed questions is a
// line of its own, marked.
TEST_F(ReglagesTest, UnTestTireEnregistreSonNombreSesQuestionsEtCeQuIlAMontre) {
    ASSERT_TRUE(resultats::ecrireReglage({true, false}).empty());
    ReglagesQuestionnaire r;
    r.questionsParTest = 3;
    r.melangerReponses = true;
    r.montrerApres = 1;
    r.revoirManquees = true;
    std::vector<QuestionFichier> q;
    for (int i = 1; i <= 8; ++i) q.push_back(questionSimple("Q" + std::to_string(i), 4, 100));
    commencerAvec(r, q);
    // The question on screen: its number in the file, its answers in the
    // order shown by their written numbers.
    auto numero = [&] { return std::stoll(courante->question.octets().substr(1)); };
    auto ordre = [&] {
        std::vector<std::int64_t> v;
        for (const std::string& t : reponsesAffichees()) v.push_back(std::stoll(t.substr(t.find('.') + 1)));
        return v;
    };
    std::vector<std::int64_t> posees;
    std::vector<resultats::Resultat::OrdreMontre> ordres;
    for (int k = 0; k < 3; ++k) {
        ASSERT_FALSE(testFini());
        posees.push_back(numero());
        ordres.push_back({numero(), ordre()});
        if (k == 0) {
            // Wrong once: the answer shows, the next "suite" moves on.
            suite(false);
            ASSERT_TRUE(fenetres::deroulement::reponseMontree());
            f->Button2->Click();
        } else {
            suite(true);
            suite(true);
        }
    }
    ASSERT_TRUE(testFini());
    std::vector<resultats::Resultat> l = resultats::lireDossier().resultats;
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].nbQuestions, 3);
    EXPECT_EQ(l[0].justes, 2);
    EXPECT_EQ(l[0].erreurs, 1);
    EXPECT_TRUE(l[0].termine);
    EXPECT_EQ(l[0].posees, posees);
    EXPECT_EQ(l[0].ordres, ordres);
    EXPECT_EQ(l[0].manquees, (std::vector<std::int64_t>{posees[0]}));
    EXPECT_EQ(l[0].montrees, (std::vector<std::int64_t>{posees[0]}));
    EXPECT_FALSE(l[0].desManquees);

    // The missed question again, as a test of its own.
    auto* refaire = dynamic_cast<vcl::TButton*>(f->FindComponent("ButtonRefaireManquees"));
    ASSERT_NE(refaire, nullptr);
    refaire->Click();
    const std::vector<std::int64_t> seconde{numero()};
    const std::vector<resultats::Resultat::OrdreMontre> secondOrdre{{numero(), ordre()}};
    suite(true);
    suite(true);
    ASSERT_TRUE(testFini());
    l = resultats::lireDossier().resultats;
    ASSERT_EQ(l.size(), 2u);
    const resultats::Resultat& d = l[0].desManquees ? l[0] : l[1];
    EXPECT_TRUE(d.desManquees);
    EXPECT_EQ(d.nbQuestions, 1);
    EXPECT_EQ(d.posees, (std::vector<std::int64_t>{posees[0]}));
    EXPECT_EQ(d.posees, seconde);
    EXPECT_EQ(d.ordres, secondOrdre);
    EXPECT_TRUE(d.manquees.empty());
    EXPECT_TRUE(d.montrees.empty());
}

// A test with no setting writes the line it always wrote: twelve columns.
TEST_F(ReglagesTest, UnTestSansReglageEnregistreLaLigneDeToujours) {
    ASSERT_TRUE(resultats::ecrireReglage({true, false}).empty());
    commencer(cinq());
    for (int k = 0; k < 5; ++k) {
        suite(true);
        suite(true);
    }
    ASSERT_TRUE(testFini());
    const std::vector<resultats::Resultat> l = resultats::lireDossier().resultats;
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].nbQuestions, 5);
    EXPECT_EQ(resultats::versChamps(l[0]).size(), resultats::kColonnesDeBase);
}

// ---------------------------------------------------------------------------
// The settings window

TEST_F(ReglagesTest, LaFenetreEcritLesReglagesDansLeComplementEtRienQuandRienNEstRegle) {
    ouvrir(cinq());
    auto* entree = dynamic_cast<vcl::TMenuItem*>(f->FindComponent("Reglagesduquestionnaire1"));
    ASSERT_NE(entree, nullptr);
    // The last entry of the Edition menu.
    EXPECT_EQ(f->Edition1->Items(f->Edition1->Count() - 1), entree);
    EXPECT_EQ(entree->Caption(), "Réglages du questionnaire…"_t);

    // OK with nothing changed: no file.
    entree->Click();
    EXPECT_FALSE(std::filesystem::exists(dossier_.chemin() / "dovC2"));

    auto* fenetre = dynamic_cast<fenetres::TFormReglages*>(f->FindComponent("FormReglages"));
    ASSERT_NE(fenetre, nullptr);
    EXPECT_EQ(fenetre->Caption(), "Réglages du questionnaire « A »"_t);
    EXPECT_EQ(fenetre->Liste1->Count(), 5);
    EXPECT_EQ(fenetre->Liste1->Item(2), "3. Q3");
    // The teacher's choices, then OK.
    fenetres::TFormReglages::pendantLaFenetre = [](fenetres::TFormReglages& w) {
        w.CheckBox1->setChecked(true);
        w.ComboBox1->setItemIndex(2);
        w.ComboBox2->setItemIndex(3);
        w.CheckBox2->setChecked(true);
        w.Liste1->setChecked(4, true);
    };
    vcl::essai::repondreModale(vcl::mrOk);
    entree->Click();
    fenetres::TFormReglages::pendantLaFenetre = nullptr;
    const ReglagesQuestionnaire voulu = fenetre->reglages();
    std::vector<std::string> avis;
    const ReglagesQuestionnaire lu = lireReglagesDe(2, avis);
    EXPECT_TRUE(avis.empty());
    EXPECT_EQ(lu, voulu);
    EXPECT_TRUE(lu.melangerReponses);
    EXPECT_EQ(lu.questionsParTest, 2);
    EXPECT_EQ(lu.montrerApres, 3);
    EXPECT_TRUE(lu.revoirManquees);
    ASSERT_EQ(lu.ordreFixe.size(), 1u);
    char h[17];
    std::snprintf(h, sizeof h, "%016llx", static_cast<unsigned long long>(*lu.ordreFixe.begin()));
    EXPECT_EQ(lireOctets(dossier_.chemin() / "dovC2"),
              "DOV compl\xC3\xA9ment 1\n"
              "reglage melanger_reponses oui\n"
              "reglage questions_par_test 2\n"
              "reglage montrer_reponse_apres 3\n"
              "reglage revoir_manquees oui\n"
              "reglage ordre_fixe " +
                  std::string(h) + "\nfin\n");
    // The question files are untouched.
    EXPECT_EQ(lireOctets(dossier_.chemin() / "dovNB2"), std::string("5") + '\0');

    // "Annuler" changes nothing.
    fenetres::TFormReglages::pendantLaFenetre = [](fenetres::TFormReglages& w) { w.CheckBox1->setChecked(false); };
    vcl::essai::repondreModale(vcl::mrCancel);
    entree->Click();
    fenetres::TFormReglages::pendantLaFenetre = nullptr;
    EXPECT_EQ(lireReglagesDe(2, avis), voulu);

    // Back to nothing set: the complement goes.
    fenetres::TFormReglages::pendantLaFenetre = [](fenetres::TFormReglages& w) {
        w.CheckBox1->setChecked(false);
        w.ComboBox1->setItemIndex(0);
        w.ComboBox2->setItemIndex(0);
        w.CheckBox2->setChecked(false);
        w.Liste1->setChecked(4, false);
    };
    vcl::essai::repondreModale(vcl::mrOk);
    entree->Click();
    fenetres::TFormReglages::pendantLaFenetre = nullptr;
    EXPECT_FALSE(std::filesystem::exists(dossier_.chemin() / "dovC2"));
}

// The fixed order follows its question: in a shuffled test, the question
// flagged shows its answers as written every time.
TEST_F(ReglagesTest, UneQuestionAOrdreFixeGardeSesReponsesDansLOrdreEcrit) {
    std::vector<QuestionFichier> q;
    for (int i = 1; i <= 4; ++i) q.push_back(questionSimple("Q" + std::to_string(i), 5, 1));
    ReglagesQuestionnaire r;
    r.melangerReponses = true;
    {
        // The fingerprint of Q3's texts, as the list holds them.
        Questions fiche;
        fiche.question = Texte("Q3");
        fiche.nbReponses = 5;
        fiche.reponses = creerChaine({"Q3.1", "Q3.2", "Q3.3", "Q3.4", "Q3.5"});
        r.ordreFixe.insert(empreinteQuestion(fiche));
        libererChaine(fiche.reponses, 5);
        fiche.reponses = nullptr;
    }
    commencerAvec(r, q);
    bool q3Vue = false;
    while (!testFini()) {
        const std::string nom = courante->question.octets();
        if (nom == "Q3") {
            q3Vue = true;
            EXPECT_EQ(reponsesAffichees(),
                      (std::vector<std::string>{"Q3.1", "Q3.2", "Q3.3", "Q3.4", "Q3.5"}));
        }
        suite(true);
        suite(true);
    }
    EXPECT_TRUE(q3Vue);
}

// Settings go with their questionnaire when it moves in the menu.
TEST_F(ReglagesTest, LesReglagesSuiventLeQuestionnaireQuiMonte) {
    ecrireCatalogue({"A", "B"});
    ecrireQuestionnaire(2, cinq());
    ecrireQuestionnaire(3, {questionSimple("B1", 2, 1), questionSimple("B2", 2, 10)});
    demarrer();
    deverrouiller();
    entreeTest(3)->Click();
    ReglagesQuestionnaire r;
    r.questionsParTest = 1;
    ASSERT_TRUE(ecrireReglagesDe(3, r).empty());
    f->DcalerItemverslehaut1->Click();
    std::vector<std::string> avis;
    EXPECT_EQ(lireReglagesDe(2, avis), r);
    EXPECT_TRUE(lireReglagesDe(3, avis).aucun());
    EXPECT_EQ(titresMenu(), (std::vector<std::string>{"Tout", "B", "A"}));
}

}  // namespace
}  // namespace dov::essais
