// A save cut short by a kill: another process saves a large questionnaire
// over and over, alternating two versions, as "Enregistrer sur Disque" does
// (the catalogue, the count file and the question file as one group write,
// then the rebuild of the combined questionnaire), and is killed at a random
// moment: a forked child killed with SIGKILL, or on Windows the test
// executable started again and ended by TerminateProcess. After every kill each data file is whole,
// byte for byte one of the two versions, and loads; the temporary files of
// the cut save are never read as data and do not stop the next save.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <thread>

#include "outils_questionnaire.h"
#include "questionnaire/fichiers.h"
#include "questionnaire/flux.h"
#include "support/processus.h"

namespace dov::essais {
namespace {

namespace fs = std::filesystem;

const char* const kFichiers[] = {"NbItem", "Item", "dovNB2", "dovQ2", "dovNB1", "dovQ1"};

// Version v of the questionnaire of entry 2: 499 or 498 questions of two
// lines and five answers, and its own title in the Test menu.
void preparerVersion(int v, EntreeTest* entree2) {
    entree2->changerTitre(v == 0 ? "Électricité (ancienne)"_t : "Électricité (nouvelle)"_t);
    viderListe();
    const int n = v == 0 ? 499 : 498;
    for (int i = 1; i <= n; ++i) {
        const std::string s = std::to_string(i);
        ajouterQuestion(v == 0 ? 1 : 10100, Texte("Question " + s + (v == 0 ? " ancienne" : " nouvelle") + "\r\nligne 2"),
                        "V.bmp", Texte("Relisez la leçon " + s + " avant de répondre."), {"un " + s, "deux", "trois", "quatre", "cinq " + s});
    }
}

// The save command's disk part.
Avis sauver() {
    Avis a = enregistrerQuestionnaire();
    if (!a.empty()) return a;
    return reconstruireTout();
}

// Entry 2 of the Test menu, empty, current; "Tout" is entry 1.
EntreeTest* preparerCatalogue(MenuFactice& menu) {
    EntreeTest* entree2 = menu.creerEntree("");
    menu.ajouterEntree(entree2);
    itemsTest[1] = entree2;
    nbQuestionnaires = 2;
    questionnaireCourant = 2;
    composerNoms(2);
    return entree2;
}

// Saves the two versions in turn from version v on, for ever: only a kill
// ends it (or a failed save, with status 2).
int sauverSansFin(EntreeTest* entree2, int v) {
    for (;; v ^= 1) {
        preparerVersion(v, entree2);
        if (!sauver().empty()) return 2;
    }
}

#ifdef _WIN32
// The process that the kill test ends on Windows: a program of its own on
// the test's folder, which says "pret" and saves.
int roleSauverSansFin(const std::vector<std::wstring>& arguments) {
    reinitialiserEtat();
    MenuFactice menu;
    menuTest = &menu;
    itemsTest[0] = menu.tout();
    EntreeTest* entree2 = preparerCatalogue(menu);
    direPret();
    return sauverSansFin(entree2, arguments.size() == 1 && arguments[0] == L"1" ? 1 : 0);
}

const bool kRoleDeclare = declarerRole("sauver-sans-fin", roleSauverSansFin);
#endif

std::map<std::string, std::string> photographierDisque() {
    std::map<std::string, std::string> m;
    for (const char* nom : kFichiers) m[nom] = lireOctets(nom);
    return m;
}

class Coupure : public EtatNeuf {
protected:
    Coupure() : entree2(preparerCatalogue(menu)) {}
    EntreeTest* entree2;
    DossierTemporaire d_;
};

TEST_F(Coupure, AKillDuringRepeatedSavesLeavesEveryFileWholeOldOrNew) {
    // The two versions on disk, as the save writes them.
    std::map<std::string, std::string> versions[2];
    for (int v : {1, 0}) {
        preparerVersion(v, entree2);
        ASSERT_EQ(sauver(), Avis{});
        versions[v] = photographierDisque();
    }
    // Every file but "NbItem" (two entries in both) differs between them.
    for (const char* nom : kFichiers)
        if (std::string(nom) != "NbItem") {
            ASSERT_NE(versions[0][nom], versions[1][nom]) << nom;
        }
    ASSERT_GT(versions[0]["dovQ2"].size(), 50000u);

    // How long one save takes here, to spread the kills over a few saves.
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(sauver(), Avis{});
    const auto duree = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
    const long fenetre = std::clamp<long>(3 * duree.count(), 2000, 100000);

    const unsigned graine = std::random_device{}();
    SCOPED_TRACE("graine " + std::to_string(graine));
    std::mt19937 alea(graine);
    std::uniform_int_distribution<long> delai(0, fenetre);
    int vus[2] = {0, 0};
    int temporairesLaisses = 0;
    for (int coup = 0; coup < 100; ++coup) {
        SCOPED_TRACE("coupure " + std::to_string(coup + 1));
#ifdef _WIN32
        AutreProcessus enregistreur("sauver-sans-fin", {std::to_wstring(coup % 2)});
        ASSERT_EQ(enregistreur.erreur(), "");
        std::this_thread::sleep_for(std::chrono::microseconds(delai(alea)));
        // It never stops by itself: a failed save would end it.
        ASSERT_TRUE(enregistreur.tuer()) << "il s'est arrêté seul, statut " << enregistreur.statut();
#else
        int tube[2];
        ASSERT_EQ(::pipe(tube), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(tube[0]);
            const char pret = 1;
            if (::write(tube[1], &pret, 1) != 1) ::_exit(3);
            ::_exit(sauverSansFin(entree2, coup % 2));
        }
        ::close(tube[1]);
        char pret = 0;
        ASSERT_EQ(::read(tube[0], &pret, 1), 1);
        ::close(tube[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(delai(alea)));
        ::kill(pid, SIGKILL);
        int statut = 0;
        ASSERT_EQ(::waitpid(pid, &statut, 0), pid);
        // The child never stops by itself: a failed save would end it.
        ASSERT_TRUE(WIFSIGNALED(statut)) << "le fils s'est arrêté seul, statut " << WEXITSTATUS(statut);
#endif

        // Every data file is one version whole.
        for (const char* nom : kFichiers) {
            const std::string o = lireOctets(nom);
            const int v = o == versions[0][nom] ? 0 : o == versions[1][nom] ? 1 : -1;
            ASSERT_NE(v, -1) << nom << " n'est aucune des deux versions (" << o.size() << " octets)";
            if (std::string(nom) == "dovQ2") ++vus[v];
        }
        for (const auto& e : fs::directory_iterator(d_.chemin()))
            if (e.path().extension() == ".ecriture") ++temporairesLaisses;

        // What is on disk loads, whatever temporary file lies beside it.
        // A count and a question file of different versions load as the
        // shorter of the two.
        for (int k : {2, 1}) {
            chargerQuestionnaire(nomCompte(k), nomQuestions(k));
            ASSERT_EQ(verifierListe(), "") << k;
            const bool ancien = lireOctets(nomQuestions(k).octets()) == versions[0][nomQuestions(k).octets()];
            ASSERT_EQ(nbQuestions, std::min(ancien ? 499 : 498, lireNombreQuestions(k))) << k;
            ASSERT_EQ(premiereQuestion.question.octets().find(ancien ? "ancienne" : "nouvelle"), 11u) << k;
        }
        MenuFactice relu;
        reinitialiserEtat();
        menuTest = &relu;
        itemsTest[0] = relu.tout();
        lireCatalogue();
        ASSERT_EQ(relu.nombreEntrees(), 2);
        ASSERT_TRUE(relu.titres()[1] == "Électricité (ancienne)"_t || relu.titres()[1] == "Électricité (nouvelle)"_t);
        // Back to the program of this test.
        reinitialiserEtat();
        menuTest = &menu;
        itemsTest[0] = menu.tout();
        itemsTest[1] = entree2;
        nbQuestionnaires = 2;
        questionnaireCourant = 2;
        composerNoms(2);
    }
    // The kills fell at many moments: both versions were found on disk.
    EXPECT_GT(vus[0], 0);
    EXPECT_GT(vus[1], 0);
    std::printf("[ coupure ] dovQ2 ancien %d fois, nouveau %d fois ; %d fichiers temporaires laissés\n", vus[0],
                vus[1], temporairesLaisses);

    // A save after the last kill writes every file whole and leaves no
    // temporary file, stale ones included.
    preparerVersion(0, entree2);
    ASSERT_EQ(sauver(), Avis{});
    EXPECT_EQ(photographierDisque(), versions[0]);
    for (const auto& e : fs::directory_iterator(d_.chemin()))
        EXPECT_NE(e.path().extension(), ".ecriture") << e.path();
}

// A temporary file left by a cut save, even one that looks like a whole
// data file, is never what a load or the catalogue reads.
TEST_F(Coupure, ALeftoverTemporaryFileIsNeverReadAsData) {
    preparerVersion(0, entree2);
    ASSERT_EQ(sauver(), Avis{});
    const auto disque = photographierDisque();
    for (const char* nom : kFichiers) ecrireOctets(std::string(nom) + ".ecriture", nom[0] == 'd' && nom[3] == 'N'
                                                                                       ? octets({'7', 0})
                                                                                       : std::string("X\0Y\0", 4));
    chargerQuestionnaire("dovNB2", "dovQ2");
    EXPECT_EQ(verifierListe(), "");
    EXPECT_EQ(nbQuestions, 499);
    MenuFactice relu;
    reinitialiserEtat();
    menuTest = &relu;
    itemsTest[0] = relu.tout();
    lireCatalogue();
    EXPECT_EQ(relu.titres(), (std::vector<Texte>{"Tout", "Électricité (ancienne)"_t}));
    menuTest = &menu;
    itemsTest[0] = menu.tout();
    itemsTest[1] = entree2;
    nbQuestionnaires = 2;
    composerNoms(2);
    preparerVersion(0, entree2);
    ASSERT_EQ(sauver(), Avis{});
    EXPECT_EQ(photographierDisque(), disque);
    for (const auto& e : fs::directory_iterator(d_.chemin())) EXPECT_NE(e.path().extension(), ".ecriture") << e.path();
}

}  // namespace
}  // namespace dov::essais
