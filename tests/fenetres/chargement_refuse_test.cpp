// A questionnaire whose files cannot be read (no permission for this
// account, a FIFO, a folder, beyond the size cap) is not left current: the
// list its load left empty is never saved over its files, and a save says
// why it writes nothing.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "programme.h"
#include "questionnaire/flux.h"

namespace dov::essais {
namespace {

namespace fs = std::filesystem;

struct CasRefus {
    const char* nom;
    const char* fichier;       // the file made unreadable
    void (*preparer)();        // makes it so
    bool sansDroits;           // read by an account that has no right to it
};

void PrintTo(const CasRefus& c, std::ostream* os) { *os << c.nom; }

const CasRefus kCas[] = {
    {"questions_sans_droit_de_lecture", "dovQ2", [] { ::chmod("dovQ2", 0); }, true},
    {"compte_sans_droit_de_lecture", "dovNB2", [] { ::chmod("dovNB2", 0); }, true},
    {"questions_fifo", "dovQ2", [] { fs::remove("dovQ2"); ::mkfifo("dovQ2", 0644); }, false},
    {"compte_fifo", "dovNB2", [] { fs::remove("dovNB2"); ::mkfifo("dovNB2", 0644); }, false},
    {"questions_dossier", "dovQ2", [] { fs::remove("dovQ2"); fs::create_directory("dovQ2"); }, false},
    {"questions_au_dela_du_plafond", "dovQ2", [] { fs::resize_file("dovQ2", kFichierMax + 1); }, false},
};

// What the folder holds, file by file: the bytes of a regular file, what
// kind of thing anything else is.
std::map<std::string, std::string> etatDuDossier() {
    std::map<std::string, std::string> m;
    for (const auto& e : fs::directory_iterator(".")) {
        const std::string nom = e.path().filename().string();
        if (nom == "dov.verrou" || nom == "reglages.ini" || nom == "V.bmp") continue;
        const auto statut = fs::symlink_status(e.path());
        if (fs::is_regular_file(statut) && fs::file_size(e.path()) < (1u << 20))
            m[nom] = lireOctets(nom);
        else
            m[nom] = "(type " + std::to_string(static_cast<int>(statut.type())) + ", " +
                     std::to_string(fs::is_regular_file(statut) ? fs::file_size(e.path()) : 0) + " octets)";
    }
    return m;
}

class ChargementRefuse : public Programme, public ::testing::WithParamInterface<CasRefus> {
protected:
    // Chooses entry k in the Test menu, as an account without rights on
    // the file when the case wants it (as root: the file-system identity
    // of nobody, which leaves root's override of file rights).
    void choisir(int k, bool sansDroits) {
        if (!sansDroits || ::geteuid() != 0) {
            entreeTest(k)->Click();
            return;
        }
        ::chmod(".", 0777);
        ::setfsuid(65534);
        entreeTest(k)->Click();
        ::setfsuid(0);
        ::chmod(".", 0700);
    }
    // The information boxes shown since the last call.
    std::vector<std::string> dits() {
        auto m = informations();
        vcl::essai::vider();
        return m;
    }
};

TEST_P(ChargementRefuse, RienNEstOuvertEtRienNEstEcritParDessus) {
    const CasRefus& c = GetParam();
    ecrireCatalogue({"A", "B"});
    ecrireQuestionnaire(2, {questionSimple("Q1", 2, 1), questionSimple("Q2", 3, 4)});
    ecrireQuestionnaire(3, {questionSimple("B1", 2, 2)});
    demarrer();
    deverrouiller();
    c.preparer();
    if (c.sansDroits && ::geteuid() != 0 && ::access(c.fichier, R_OK) == 0)
        GTEST_SKIP() << "this account reads a file without read rights";
    const auto avant = etatDuDossier();
    vcl::essai::vider();
    choisir(2, c.sansDroits);
    // Told, naming the file; nothing is current.
    const auto refus = dits();
    ASSERT_EQ(refus.size(), 1u);
    EXPECT_NE(Texte(refus[0]).enUtf8().find(std::string("Le fichier ") + c.fichier), std::string::npos)
        << Texte(refus[0]).enUtf8();
    EXPECT_TRUE(nomNB.empty());
    EXPECT_TRUE(nomQ.empty());
    EXPECT_EQ(questionnaireCourant, 0);
    EXPECT_EQ(nbQuestions, 0);
    // "Enregistrer sur Disque" writes nothing and says why.
    f->fprintf1->Click();
    const auto apres = dits();
    ASSERT_EQ(apres.size(), 1u);
    EXPECT_EQ(Texte(apres[0]).enUtf8(),
              "Les fichiers du questionnaire « A » n'ont pas pu être lus : aucun questionnaire n'est ouvert et rien "
              "n'est enregistré, pour ne pas remplacer ses questions par une liste vide. Choisissez de nouveau un "
              "questionnaire dans le menu Test.");
    EXPECT_EQ(etatDuDossier(), avant);
    // No question command works on it.
    f->AjouteruneQuestion1->Click();
    EXPECT_EQ(nombreEditeurs(), 0);
    EXPECT_EQ(dits().size(), 1u);
    // Another questionnaire loads and saves as before, and the refusal is
    // forgotten.
    entreeTest(3)->Click();
    EXPECT_TRUE(dits().empty());
    EXPECT_EQ(questionnaireCourant, 3);
    EXPECT_EQ(questionsEnMemoire(), std::vector<std::string>{"B1"});
    f->fprintf1->Click();
    // (What "Tout" leaves out of A may be said.)
    for (const std::string& m : dits()) EXPECT_EQ(Texte(m).enUtf8().find("n'ont pas pu être lus"), std::string::npos);
    EXPECT_EQ(lireOctets("dovNB3"), std::string("1") + '\0');
    const auto fichiersDeA = [](std::map<std::string, std::string> m) {
        std::erase_if(m, [](const auto& e) { return e.first != "dovNB2" && e.first != "dovQ2"; });
        return m;
    };
    EXPECT_EQ(fichiersDeA(etatDuDossier()), fichiersDeA(avant)) << "the save of B changed A's files";
}

TEST_P(ChargementRefuse, UnTestDElevenNeGardeRienDeCourant) {
    const CasRefus& c = GetParam();
    ecrireCatalogue({"A"});
    ecrireQuestionnaire(2, {questionSimple("Q1", 2, 1)});
    demarrer();
    c.preparer();
    if (c.sansDroits && ::geteuid() != 0 && ::access(c.fichier, R_OK) == 0)
        GTEST_SKIP() << "this account reads a file without read rights";
    choisir(2, c.sansDroits);
    EXPECT_EQ(informations().size(), 1u);
    EXPECT_TRUE(nomNB.empty());
    EXPECT_EQ(questionnaireCourant, 0);
    EXPECT_FALSE(f->Memo1->Visible());
}

INSTANTIATE_TEST_SUITE_P(Fichiers, ChargementRefuse, ::testing::ValuesIn(kCas),
                         [](const ::testing::TestParamInfo<CasRefus>& i) { return std::string(i.param.nom); });

}  // namespace
}  // namespace dov::essais
#else
namespace dov::essais {
namespace {
// Listed under Windows with what keeps the cases from running there.
TEST(ChargementRefuse, RienNEstOuvertEtRienNEstEcritParDessus) {
    GTEST_SKIP() << "the unreadable files are made by POSIX modes read by a second account (setfsuid) and by "
                    "FIFOs: Windows has no FIFO, and Wine runs every process as one Unix user";
}
TEST(ChargementRefuse, UnTestDElevenNeGardeRienDeCourant) {
    GTEST_SKIP() << "the unreadable files are made by POSIX modes read by a second account (setfsuid) and by "
                    "FIFOs: Windows has no FIFO, and Wine runs every process as one Unix user";
}
}  // namespace
}  // namespace dov::essais
#endif
