// The access code: its change from the terminal asks the code in effect
// first, the machine's code holds over the user's, and wrong codes typed in
// the window are slowed down.
#include <QLineEdit>

#include "fenetres/changer_code.h"
#include "fenetres/programme.h"

namespace dov::essais {
namespace {

class Code : public Programme {
protected:
    void TearDown() override {
        vcl::reglages::utiliserFichierMachine("");
        Programme::TearDown();
    }
    static void lignes(std::initializer_list<const char*> l) {
        for (const char* x : l) vcl::essai::repondreTerminal(x);
    }
};

TEST_F(Code, ChangerLeCodeDemandeDAbordLeCodeActuel) {
    struct Cas {
        const char* nom;
        std::vector<const char*> lignes;
        int sortie;
        const char* codeApres;  // the code that opens afterwards
    };
    const std::vector<Cas> table = {
        {"juste", {"Bravoul", "Neuf12", "Neuf12"}, 0, "Neuf12"},
        {"juste au troisième essai", {"a", "b", "Neuf12", "Autre3", "Autre3"}, 0, "Autre3"},
        {"trois faux", {"a", "b", "c", "Autre3", "Neuf99", "Neuf99"}, 1, "Autre3"},
        {"deux codes qui diffèrent", {"Autre3", "x1", "x2"}, 1, "Autre3"},
        {"code vide", {"Autre3", "", ""}, 1, "Autre3"},
        {"plus de terminal", {}, 2, "Autre3"},
        {"terminal fermé après le code actuel", {"Autre3"}, 2, "Autre3"},
    };
    for (const Cas& c : table) {
        SCOPED_TRACE(c.nom);
        vcl::essai::reinitialiser();
        for (const char* l : c.lignes) vcl::essai::repondreTerminal(l);
        EXPECT_EQ(changerCodeSurTerminal(false), c.sortie);
        EXPECT_TRUE(vcl::reglages::verifierCodeAcces(c.codeApres));
    }
    vcl::essai::reinitialiser();
}

TEST_F(Code, LeCodeDeLaMachineNeSeChangePasCommeUtilisateur) {
    vcl::reglages::utiliserFichierMachine((dossier_.chemin() / "machine.conf").string());
    // The administrator sets it, knowing the code in effect.
    lignes({"Bravoul", "Ecole7", "Ecole7"});
    EXPECT_EQ(changerCodeSurTerminal(true), 0);
    // A user's change would only seem to work: it is refused at once.
    lignes({"Ecole7", "Moi", "Moi"});
    EXPECT_EQ(changerCodeSurTerminal(false), 1);
    EXPECT_TRUE(vcl::reglages::verifierCodeAcces("Ecole7"));
    EXPECT_FALSE(vcl::reglages::verifierCodeAcces("Moi"));
    vcl::essai::reinitialiser();
    // In the window, the machine's code alone opens.
    demarrer();
    deverrouiller("Bravoul");
    EXPECT_FALSE(f->Edition1->Enabled());
    deverrouiller("Ecole7");
    EXPECT_TRUE(f->Edition1->Enabled());
    // Its change asks the machine's code, not the default one.
    lignes({"Bravoul", "Bravoul", "Bravoul", "x", "x"});
    EXPECT_EQ(changerCodeSurTerminal(true), 1);
    EXPECT_TRUE(vcl::reglages::verifierCodeAcces("Ecole7"));
    vcl::essai::reinitialiser();
}

TEST_F(Code, LesCodesFauxDeLaFenetreAttendentDeplusEnPlus) {
    demarrer();
    for (int i = 0; i < 6; ++i) deverrouiller("faux");
    EXPECT_EQ(vcl::essai::pauses(), (std::vector<int>{500, 1000, 2000, 3000, 3000, 3000}));
    EXPECT_FALSE(f->Edition1->Enabled());
    EXPECT_TRUE(informations().empty()) << "a wrong code locks silently";
    // A right code never waits, and the count starts again after it.
    vcl::essai::vider();
    deverrouiller();
    EXPECT_TRUE(f->Edition1->Enabled());
    EXPECT_TRUE(vcl::essai::pauses().empty());
    deverrouiller("faux");
    EXPECT_EQ(vcl::essai::pauses(), std::vector<int>{500});
    deverrouiller("faux");
    EXPECT_EQ(vcl::essai::pauses(), (std::vector<int>{500, 1000}));
    // The entry stays masked.
    f->Code1->Click();
    EXPECT_EQ(static_cast<QLineEdit*>(f->Edit1->widget())->echoMode(), QLineEdit::Password);
}

}  // namespace
}  // namespace dov::essais
