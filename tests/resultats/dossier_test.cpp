// The results folder: the setting, the files' names, the append that a kill
// never leaves half done, two programs writing at once, folders that cannot
// be written, links planted by a pupil.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>

#include "resultats/dossier.h"
#include "support/support.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace dov::resultats {
namespace {

namespace fs = std::filesystem;
using essais::ecrireOctets;
using essais::lireOctets;

Resultat test(const std::string& compte, const std::string& poste, int n) {
    return {.dateHeure = "2024-05-06T14:03:22",
            .compte = compte,
            .poste = poste,
            .eleve = "",
            .questionnaire = "Fractions",
            .nbQuestions = 5,
            .justes = n % 6,
            .erreurs = n,
            .termine = n % 2 == 0,
            .duree = 1000 + n,
            .manquees = {1},
            .textesManques = {"Combien font 1/2 + 1/4 ?"}};
}

class Dossier_ : public ::testing::Test {
protected:
    void TearDown() override { essai::observerEtapes(nullptr); }
    essais::DossierTemporaire dossier_;
};

struct NomSur {
    const char* nom;
    const char* sur;
};
class NomsSurs : public ::testing::TestWithParam<NomSur> {};
TEST_P(NomsSurs, AreSafePartsOfAFileName) { EXPECT_EQ(nomSur(GetParam().nom), GetParam().sur); }
INSTANTIATE_TEST_SUITE_P(Dossier, NomsSurs,
                         ::testing::Values(NomSur{"jdupont", "jdupont"}, NomSur{"Élodie.M", "Elodie.M"},
                                           NomSur{"LYCEE\\eleve", "LYCEE_eleve"}, NomSur{"../../etc", "_._.._etc"},
                                           NomSur{".cache", "_cache"}, NomSur{"a b:c*d?e", "a_b_c_d_e"},
                                           NomSur{"", "inconnu"}, NomSur{"€", "_"},
                                           NomSur{"pc-12.lycee.local", "pc-12.lycee.local"}),
                         [](const ::testing::TestParamInfo<NomSur>& i) { return "cas" + std::to_string(i.index); });

TEST(Dossier, OneFilePerAccountAndStation) {
    EXPECT_EQ(fichierResultats("jdupont", "salle-b12"), "resultats/jdupont@salle-b12.csv");
    EXPECT_EQ(fichierResultats("", "x/y"), "resultats/inconnu@x_y.csv");
    EXPECT_EQ(nomSur(std::string(200, 'a')).size(), 60u);
}

TEST_F(Dossier_, TheSettingIsOffUntilTurnedOnAndIsThisFile) {
    EXPECT_EQ(lireReglage(), Reglage{});
    ASSERT_TRUE(ecrireReglage({true, false}).empty());
    EXPECT_EQ(lireReglage(), (Reglage{true, false}));
    EXPECT_EQ(lireOctets("resultats.ini"),
              "# DOV : les résultats des élèves dans ce dossier (écrit par le programme ; "
              "« dov3 --resultats oui|non » le change)\r\nenregistrer=oui\r\ndemander-nom=non\r\n");
    ASSERT_TRUE(ecrireReglage({true, true}).empty());
    EXPECT_EQ(lireReglage(), (Reglage{true, true}));
    // Anything else reads as off.
    ecrireOctets("resultats.ini", "enregistrer=Oui\ndemander-nom=1\n");
    EXPECT_EQ(lireReglage(), Reglage{});
    ecrireOctets("resultats.ini", "enregistrer=oui");
    EXPECT_EQ(lireReglage(), (Reglage{true, false}));
    fs::remove("resultats.ini");
    fs::create_directory("resultats.ini");
    EXPECT_EQ(lireReglage(), Reglage{});
    EXPECT_FALSE(ecrireReglage({true, false}).empty());
}

TEST_F(Dossier_, TheFirstAppendWritesTheHeaderThenEachAppendOneLine) {
    EXPECT_EQ(ajouterResultat(test("alice", "poste1", 1)), "");
    EXPECT_EQ(lireOctets("resultats/alice@poste1.csv"), octetsResultats({test("alice", "poste1", 1)}));
    EXPECT_EQ(ajouterResultat(test("alice", "poste1", 2)), "");
    EXPECT_EQ(lireOctets("resultats/alice@poste1.csv"),
              octetsResultats({test("alice", "poste1", 1), test("alice", "poste1", 2)}));
    // A file cut by hand in the middle of a line: the new line has a line
    // of its own, and the cut one is counted, not glued to it.
    const std::string coupe = octetsResultats({test("bruno", "poste1", 1)});
    ecrireOctets("resultats/bruno@poste1.csv", coupe.substr(0, coupe.size() - 40));
    EXPECT_EQ(ajouterResultat(test("bruno", "poste1", 2)), "");
    const Dossier d = lireDossier();
    EXPECT_EQ(d.resultats, (std::vector<Resultat>{test("alice", "poste1", 1), test("alice", "poste1", 2),
                                                  test("bruno", "poste1", 2)}));
    EXPECT_EQ(d.lignesIllisibles, 1);
    // Nothing is left beside the files but their locks.
    std::vector<std::string> noms;
    for (const auto& e : fs::directory_iterator("resultats")) noms.push_back(e.path().filename().string());
    std::sort(noms.begin(), noms.end());
    EXPECT_EQ(noms, (std::vector<std::string>{"alice@poste1.csv", "alice@poste1.verrou", "bruno@poste1.csv",
                                              "bruno@poste1.verrou"}));
}

#ifndef _WIN32

// Runs f in a child process; its exit status.
int dansUnProcessus(const std::function<void()>& f) {
    const pid_t pid = fork();
    if (pid == 0) {
        f();
        _exit(0);
    }
    int statut = 0;
    waitpid(pid, &statut, 0);
    return statut;
}

class Coupures : public Dossier_, public ::testing::WithParamInterface<int> {};

// A kill right after each step of the write: the file holds the line whole
// or not at all, and the next append puts its own line after it.
TEST_P(Coupures, AKillAfterAnyStepLeavesTheFileWithTheLineWholeOrWithout) {
    const Etape arret = static_cast<Etape>(GetParam());
    for (bool fichierAvant : {true, false}) {
        SCOPED_TRACE(fichierAvant ? "un fichier existe" : "premier résultat");
        fs::remove_all("resultats");
        std::vector<Resultat> avant;
        if (fichierAvant) {
            avant = {test("alice", "poste1", 1)};
            ASSERT_EQ(ajouterResultat(avant[0]), "");
        }
        const std::string octetsAvant = fichierAvant ? lireOctets("resultats/alice@poste1.csv") : "";
        const int statut = dansUnProcessus([&] {
            essai::observerEtapes([arret](Etape e) {
                if (e == arret) raise(SIGKILL);
            });
            ajouterResultat(test("alice", "poste1", 2));
        });
        ASSERT_TRUE(WIFSIGNALED(statut) && WTERMSIG(statut) == SIGKILL);
        std::vector<Resultat> avec = avant;
        avec.push_back(test("alice", "poste1", 2));
        const std::string apres = lireOctets("resultats/alice@poste1.csv");
        if (arret >= Etape::Remplacement)
            EXPECT_EQ(apres, octetsResultats(avec));
        else
            EXPECT_EQ(apres, octetsAvant);

        // The lock went with the process; the temporary file left is no
        // result and goes with the next append.
        ASSERT_EQ(ajouterResultat(test("alice", "poste1", 3)), "");
        std::vector<Resultat> attendu = arret >= Etape::Remplacement ? avec : avant;
        attendu.push_back(test("alice", "poste1", 3));
        const Dossier d = lireDossier();
        EXPECT_EQ(d.resultats, attendu);
        EXPECT_EQ(d.lignesIllisibles, 0);
        EXPECT_FALSE(fs::exists("resultats/alice@poste1.csv.ecriture"));
    }
}

std::string nomEtape(const ::testing::TestParamInfo<int>& i) {
    static const char* const noms[] = {"Verrouillage",   "Lecture",      "Creation",
                                       "EcritureMoitie", "Ecriture",     "Synchronisation",
                                       "Fermeture",      "Remplacement", "SynchronisationDossier"};
    return noms[i.param];
}
INSTANTIATE_TEST_SUITE_P(Dossier, Coupures, ::testing::Range(0, kNombreEtapes), nomEtape);

// Four programs at once in one folder: two accounts on one station, and two
// windows of a third account on another station, which share one file.
TEST_F(Dossier_, ProgramsRecordingAtOnceLoseNoLine) {
    constexpr int kParProgramme = 40;
    const std::vector<std::pair<std::string, std::string>> programmes = {
        {"alice", "poste1"}, {"bruno", "poste1"}, {"chloe", "poste2"}, {"chloe", "poste2"}};
    int depart[2];
    ASSERT_EQ(pipe(depart), 0);
    std::vector<pid_t> enfants;
    for (std::size_t p = 0; p < programmes.size(); ++p) {
        const pid_t pid = fork();
        if (pid == 0) {
            close(depart[1]);
            char c;
            // Every one starts when the parent closes the pipe.
            while (read(depart[0], &c, 1) > 0) {
            }
            int echecs = 0;
            for (int i = 0; i < kParProgramme; ++i)
                if (!ajouterResultat(test(programmes[p].first, programmes[p].second, static_cast<int>(p) * 1000 + i))
                         .empty())
                    ++echecs;
            _exit(echecs);
        }
        enfants.push_back(pid);
    }
    close(depart[0]);
    close(depart[1]);
    for (pid_t pid : enfants) {
        int statut = 0;
        waitpid(pid, &statut, 0);
        EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0);
    }
    const Dossier d = lireDossier();
    EXPECT_EQ(d.lignesIllisibles, 0);
    EXPECT_EQ(d.fichiers.size(), 3u);
    for (std::size_t p = 0; p < programmes.size(); ++p)
        for (int i = 0; i < kParProgramme; ++i)
            EXPECT_EQ(std::count(d.resultats.begin(), d.resultats.end(),
                                 test(programmes[p].first, programmes[p].second, static_cast<int>(p) * 1000 + i)),
                      1)
                << p << " " << i;
    EXPECT_EQ(d.resultats.size(), programmes.size() * kParProgramme);
}

TEST_F(Dossier_, AnAppendWaitsForTheOtherWindowThenGivesUpWithinSeconds) {
    fs::create_directory("resultats");
    int pret[2], fini[2];
    ASSERT_EQ(pipe(pret), 0);
    ASSERT_EQ(pipe(fini), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open("resultats/alice@poste1.verrou", O_RDWR | O_CREAT, 0666);
        struct flock l {};
        l.l_type = F_WRLCK;
        l.l_whence = SEEK_SET;
        if (fcntl(fd, F_SETLKW, &l) != 0 || write(pret[1], "x", 1) != 1) _exit(1);
        char c;
        _exit(read(fini[0], &c, 1) == 1 ? 0 : 1);
    }
    char c;
    ASSERT_EQ(read(pret[0], &c, 1), 1);
    const auto debut = std::chrono::steady_clock::now();
    const Texte echec = ajouterResultat(test("alice", "poste1", 1));
    const auto attente = std::chrono::steady_clock::now() - debut;
    EXPECT_EQ(echec,
              "Le résultat d'un test n'a pas pu être enregistré dans resultats/alice@poste1.csv (fichier "
              "occupé par un autre programme)."_t);
    EXPECT_GE(attente, std::chrono::seconds(2));
    EXPECT_LT(attente, std::chrono::seconds(10));
    EXPECT_FALSE(fs::exists("resultats/alice@poste1.csv"));
    EXPECT_EQ(write(fini[1], "x", 1), 1);
    waitpid(pid, nullptr, 0);
    EXPECT_EQ(ajouterResultat(test("alice", "poste1", 1)), "");
}

TEST_F(Dossier_, LinksPlantedInTheFolderAreNeverFollowed) {
    fs::create_directory("resultats");
    ecrireOctets("victime", "à garder");
    ecrireOctets("secret", "2024-05-06T14:03:22;a;b;;c;1;1;0;terminé;1;;\r\n");
    fs::create_symlink("../victime", "resultats/alice@poste1.csv.ecriture");
    EXPECT_EQ(ajouterResultat(test("alice", "poste1", 1)), "");
    EXPECT_EQ(lireOctets("victime"), "à garder");
    EXPECT_EQ(lireOctets("resultats/alice@poste1.csv"), octetsResultats({test("alice", "poste1", 1)}));
    fs::create_symlink("../secret", "resultats/bruno@poste1.csv");
    EXPECT_EQ(ajouterResultat(test("bruno", "poste1", 1)),
              "Le résultat d'un test n'a pas pu être enregistré dans resultats/bruno@poste1.csv (c'est un lien vers "
              "un autre fichier)."_t);
    const Dossier d = lireDossier();
    EXPECT_EQ(d.resultats, (std::vector<Resultat>{test("alice", "poste1", 1)}));
    EXPECT_EQ(d.avis, (Avis{"Le fichier resultats/bruno@poste1.csv n'est pas un fichier de résultats."_t}));
    EXPECT_EQ(lireOctets("secret").size(), 47u);
}

TEST_F(Dossier_, AFolderThatCannotBeWrittenIsSaidSoAtOnce) {
    // A file where the folder should be: no account may write there.
    ecrireOctets("resultats", "");
    const auto debut = std::chrono::steady_clock::now();
    EXPECT_EQ(ajouterResultat(test("alice", "poste1", 1)),
              "Le résultat d'un test n'a pas pu être enregistré dans resultats/alice@poste1.csv (« resultats » "
              "n'est pas un dossier)."_t);
    EXPECT_LT(std::chrono::steady_clock::now() - debut, std::chrono::seconds(1));
    EXPECT_EQ(verifierInscriptible(),
              "Le dossier « resultats » ne peut pas être écrit (« resultats » n'est pas un dossier) : les résultats "
              "des tests ne seront pas enregistrés."_t);
    EXPECT_TRUE(lireDossier().resultats.empty());
}

TEST_F(Dossier_, AReadOnlyShareIsSaidSo) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes in a read-only folder";
    fs::create_directory("resultats");
    fs::permissions("resultats", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(ajouterResultat(test("alice", "poste1", 1)),
              "Le résultat d'un test n'a pas pu être enregistré dans resultats/alice@poste1.csv (accès refusé)."_t);
    EXPECT_EQ(verifierInscriptible(),
              "Le dossier « resultats » ne peut pas être écrit (accès refusé) : les résultats des tests ne seront pas "
              "enregistrés."_t);
}

#endif

TEST_F(Dossier_, ClearingRemovesEveryResultsFileAndKeepsTheFolder) {
    ASSERT_EQ(ajouterResultat(test("alice", "poste1", 1)), "");
    ASSERT_EQ(ajouterResultat(test("bruno", "poste2", 1)), "");
    ecrireOctets("resultats/lisez-moi.txt", "gardé");
    EXPECT_TRUE(effacerResultats().empty());
    EXPECT_TRUE(fs::is_directory("resultats"));
    std::vector<std::string> noms;
    for (const auto& e : fs::directory_iterator("resultats")) noms.push_back(e.path().filename().string());
    EXPECT_EQ(noms, std::vector<std::string>{"lisez-moi.txt"});
    EXPECT_TRUE(lireDossier().resultats.empty());
    EXPECT_EQ(verifierInscriptible(), "");
}

}  // namespace
}  // namespace dov::resultats
