// A command cut short by an exception at each of its steps, in turn: the
// start-up, the deletion of a questionnaire, the load of one. Whichever step
// fails, the error box says so, and the list, the current names, the Test
// menu and the menus stay consistent; nothing the command made is leaked
// (the sanitizer run checks it).
#include <filesystem>
#include <map>
#include <optional>

#include "fenetres/programme.h"
#include "questionnaire/interruption.h"

namespace dov::essais {
namespace {

// The Test menu, each of its changes a step of its own.
class MenuInterrompu : public MenuTest {
public:
    explicit MenuInterrompu(MenuTest& menu) : menu_(menu) {}
    EntreeTest* creerEntree(const Texte& titre) override {
        franchirEtape();
        return menu_.creerEntree(titre);
    }
    void ajouterEntree(EntreeTest* e) override {
        franchirEtape();
        menu_.ajouterEntree(e);
    }
    void retirerEntree(int position) override {
        franchirEtape();
        menu_.retirerEntree(position);
    }
    int nombreEntrees() const override { return menu_.nombreEntrees(); }
    EntreeTest* entreeMenu(int position) const override { return menu_.entreeMenu(position); }

private:
    MenuTest& menu_;
};

const char* const kMessage = "Opération interrompue (essai).";

std::map<std::string, std::string> fichiersDuDossier() {
    std::map<std::string, std::string> m;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::current_path()))
        if (e.is_regular_file()) m[e.path().filename().string()] = lireOctets(e.path());
    return m;
}

class Interruptions : public Programme {
protected:
    // "Tout", A, B, C, each with questions named after its title.
    void catalogue() {
        ecrireCatalogue({"A", "B", "C"});
        for (int k = 2; k <= 4; ++k) {
            const std::string t(1, static_cast<char>('A' + k - 2));
            ecrireQuestionnaire(k, {questionSimple(t + "1", 2, 1), questionSimple(t + "2", 3, 10),
                                    questionSimple(t + "3", 5, 10001)});
        }
    }
    // The Test menu and the catalogue in memory tell the same story, and so
    // do the current number and names.
    std::string incoherence() {
        std::string e;
        if (f->Test1->Count() != nbQuestionnaires) e += "menu et nbQuestionnaires diffèrent; ";
        for (int i = 1; i <= nbQuestionnaires && i <= f->Test1->Count(); ++i)
            if (itemsTest[static_cast<std::size_t>(i - 1)] != dynamic_cast<EntreeTest*>(entreeTest(i)))
                e += "itemsTest[" + std::to_string(i - 1) + "] n'est pas l'entrée " + std::to_string(i) + "; ";
        if (questionnaireCourant == 0) {
            if (!nomNB.empty() || !nomQ.empty()) e += "des noms sans questionnaire courant; ";
        } else if (!(nomNB == nomCompte(questionnaireCourant)) || !(nomQ == nomQuestions(questionnaireCourant))) {
            e += "les noms ne sont pas ceux du questionnaire courant; ";
        }
        const std::string liste = verifierListe();
        if (!liste.empty()) e += "liste : " + liste + "; ";
        return e;
    }
};

TEST_F(Interruptions, LeDemarrageAChaqueEtape) {
    catalogue();
    int etape = 1;
    for (;; ++etape) {
        SCOPED_TRACE("étape " + std::to_string(etape));
        vcl::essai::vider();
        // The start of the program, its Test menu cut at this step.
        reinitialiserEtat();
        Form1 = new TForm1(nullptr);
        f = Form1;
        Application->setMainForm(Form1);
        MenuInterrompu menu(*Form1);
        menuTest = &menu;
        armerInterruption(etape);
        Form1->creer();
        const bool coupe = etapesFranchies() >= etape;
        armerInterruption(0);
        menuTest = Form1;
        AboutBox = new TAboutBox(Form1);
        Form1->Show();

        EXPECT_FALSE(f->Edition1->Enabled());
        EXPECT_EQ(incoherence(), "");
        if (coupe) {
            EXPECT_EQ(erreurs(), std::vector<std::string>{Texte::depuisUtf8(kMessage).octets()});
            EXPECT_TRUE(catalogueIncomplet);
            // The right code does not open editing over a catalogue half read.
            deverrouiller();
            EXPECT_FALSE(f->Edition1->Enabled());
            EXPECT_FALSE(editionDeverrouillee);
            EXPECT_EQ(informations().size(), 1u);
            // A pupil's test of what was read still runs.
            if (f->Test1->Count() > 1) {
                entreeTest(2)->Click();
                EXPECT_TRUE(f->Button2->Visible());
            }
        } else {
            EXPECT_TRUE(erreurs().empty());
            EXPECT_EQ(titresMenu(), (std::vector<std::string>{"Tout", "A", "B", "C"}));
            deverrouiller();
            EXPECT_TRUE(f->Edition1->Enabled());
        }
        detruireFenetres();
        f = nullptr;
        if (!coupe) break;
    }
    // Both catalogue files, then each entry made and appended.
    EXPECT_EQ(etape, 9);
}

TEST_F(Interruptions, LaSuppressionAChaqueEtape) {
    std::optional<DossierTemporaire> dossier;
    int etape = 1;
    for (;; ++etape) {
        SCOPED_TRACE("étape " + std::to_string(etape));
        // A fresh folder each time: B (entry 3) chosen and deleted.
        dossier.reset();
        dossier.emplace();
        ecrireOctets("V.bmp", bmpUni(350, 200, 255, 255, 255));
        catalogue();
        if (etape == 1) demarrer();
        else redemarrer();
        deverrouiller();
        entreeTest(3)->Click();
        const std::string questionsB = lireOctets("dovQ3");
        vcl::essai::vider();
        vcl::essai::repondreQuestion(0);  // "Oui"
        armerInterruption(etape);
        f->Supprimerunquestionnaire1->Click();
        const bool coupe = etapesFranchies() >= etape;
        armerInterruption(0);

        if (coupe) {
            EXPECT_EQ(erreurs(), std::vector<std::string>{Texte::depuisUtf8(kMessage).octets()});
        } else {
            EXPECT_TRUE(erreurs().empty());
        }
        EXPECT_EQ(incoherence(), "");
        EXPECT_EQ(menus(), "ETA");
        EXPECT_TRUE(f->Nouveauquestionnaire1->Enabled());
        EXPECT_TRUE(f->NouveauQuestionnairepartirdunancien1->Enabled());
        const std::vector<std::string> titres = titresMenu();
        const bool bResteLa = std::find(titres.begin(), titres.end(), "B") != titres.end();
        if (bResteLa) {
            // The catalogue was not written: B is back in its place, current.
            EXPECT_EQ(titres, (std::vector<std::string>{"Tout", "A", "B", "C"}));
            EXPECT_EQ(questionnaireCourant, 3);
        } else {
            EXPECT_EQ(titres, (std::vector<std::string>{"Tout", "A", "C"}));
            EXPECT_EQ(questionnaireCourant, 0);
            EXPECT_FALSE(listeModifiee);
        }
        // The next save never writes B's questions over another
        // questionnaire: it writes nothing, or B's own files.
        const auto avant = fichiersDuDossier();
        vcl::essai::vider();
        f->fprintf1->Click();
        if (bResteLa) {
            EXPECT_EQ(lireOctets("dovQ3"), questionsB);
        } else {
            EXPECT_EQ(fichiersDuDossier(), avant);
        }
        if (!coupe) break;
    }
    // The catalogue read again under the lock (two reads), the rebuild's four
    // reads, then the one operation that writes everything.
    EXPECT_EQ(etape, 8);
}

TEST_F(Interruptions, UnChargementAChaqueEtape) {
    catalogue();
    demarrer();
    deverrouiller();
    entreeTest(2)->Click();
    const auto fichiers = fichiersDuDossier();
    int etape = 1;
    for (;; ++etape) {
        SCOPED_TRACE("étape " + std::to_string(etape));
        vcl::essai::vider();
        // Loaded over the questions of the last load, whose records it takes
        // up again.
        armerInterruption(etape);
        entreeTest(3)->Click();
        const bool coupe = etapesFranchies() >= etape;
        armerInterruption(0);
        EXPECT_EQ(incoherence(), "");
        if (!coupe) {
            EXPECT_EQ(questionsEnMemoire(), (std::vector<std::string>{"B1", "B2", "B3"}));
            break;
        }
        EXPECT_EQ(erreurs(), std::vector<std::string>{Texte::depuisUtf8(kMessage).octets()});
        if (etape <= 2) {
            // Cut while the catalogue is read again, before anything is
            // replaced: A stays loaded and current.
            EXPECT_EQ(questionsEnMemoire(), (std::vector<std::string>{"A1", "A2", "A3"}));
            EXPECT_EQ(questionnaireCourant, 2);
            continue;
        }
        // An empty list that belongs to no questionnaire: a save writes
        // nothing and says why, and the commands on questions ask for a
        // choice.
        EXPECT_EQ(nbQuestions, 0);
        EXPECT_EQ(questionnaireCourant, 0);
        f->fprintf1->Click();
        EXPECT_EQ(fichiersDuDossier(), fichiers);
        ASSERT_EQ(informations().size(), 1u);
        EXPECT_NE(Texte(informations()[0]).enUtf8().find("n'ont pas pu être lus"), std::string::npos);
        f->Editeur1->Click();
        EXPECT_EQ(informations().size(), 2u);
        entreeTest(2)->Click();
        EXPECT_EQ(questionsEnMemoire(), (std::vector<std::string>{"A1", "A2", "A3"}));
    }
    // The catalogue read again before the choice (two reads) and before the
    // load (two more), the count file, the question file, then each answer
    // of B's ten.
    EXPECT_EQ(etape, 17);
}

}  // namespace
}  // namespace dov::essais
