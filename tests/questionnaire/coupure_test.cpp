// The proof by stopping after every step (atomicite_test) checked once more
// with real kills: a child process saves a questionnaire and moves another
// up and down, over and over, and is killed at a random moment (SIGKILL; on
// Windows TerminateProcess, as the Task Manager or a power cut ends it);
// a fresh start-up then always finds one of the catalogues the sequence
// passes through, whole. The names an interrupted operation leaves are never
// read as data, and start-up removes them while keeping every file it cannot
// account for.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include "outils_questionnaire.h"
#include "questionnaire/maintenance.h"
#include "support/processus.h"
#include "temoin.h"

namespace dov::essais {
namespace {

// Alpha in version v: 499 or 498 questions of two lines and five answers.
void versionAlpha(int v) {
    viderListe();
    for (int i = 1; i <= 499 - v; ++i) {
        const std::string s = std::to_string(i);
        ajouterQuestion(v == 0 ? 1 : 10100, Texte("Question " + s + (v == 0 ? " ancienne" : " nouvelle") + "\r\nligne 2"),
                        "V.bmp", Texte("Relisez la leçon " + s + " avant de répondre."),
                        {"un " + s, "deux", "trois", "quatre", "cinq " + s});
    }
}

int numeroDe(Station& s, const char* titre) {
    for (int i = 2; i <= nbQuestionnaires; ++i)
        if (s.menu.entreeMenu(i)->titre() == titre) return i;
    return 0;
}

// One turn of the sequence: Alpha saved in version v, then Beta moved to
// the other place and back. Returns false when an operation failed.
bool tour(int v) {
    {
        Station s;
        s.choisir(numeroDe(s, "Alpha"));
        versionAlpha(v);
        if (!enregistrerQuestionnaire().empty()) return false;
    }
    for (int fois = 0; fois < 2; ++fois) {
        Station t;
        const int b = numeroDe(t, "Beta");
        t.choisir(b);
        if (!echangerQuestionnaires(b, b == 2 ? 3 : 2).empty()) return false;
    }
    return true;
}

// What the sequence can leave: Beta and Gamma as they were, Alpha in one of
// its versions, Alpha and Beta in either order, and "Tout" holding the three
// (in the order of the last save, which a move does not change).
std::string verifierSequence(const Photo& p, const std::vector<std::string>& alphas, const Photo& depart) {
    const bool ab = p.titres == std::vector<Texte>{"Tout", "Alpha", "Beta", "Gamma"};
    const bool ba = p.titres == std::vector<Texte>{"Tout", "Beta", "Alpha", "Gamma"};
    if ((!ab && !ba) || p.questions.size() != 4) return "titres inattendus : " + ::testing::PrintToString(p);
    const std::string& alpha = p.questions[ab ? 1 : 2];
    const std::string& beta = p.questions[ab ? 2 : 1];
    if (std::find(alphas.begin(), alphas.end(), alpha) == alphas.end()) return "Alpha n'est aucune de ses versions";
    if (beta != depart.questions[2] || p.questions[3] != depart.questions[3]) return "Beta ou Gamma a changé";
    Photo dansLOrdre = p, echange = p;
    std::swap(echange.questions[1], echange.questions[2]);
    if (!toutEstLaSomme(dansLOrdre) && !toutEstLaSomme(echange)) return "Tout ne réunit pas les trois questionnaires";
    return {};
}

// The sequence over and over, in a process of its own, until it is killed;
// a failed operation ends it with status 2.
int sequenceSansFin(const std::vector<std::wstring>& a) {
    direPret();
    for (int v = a.empty() ? 0 : std::stoi(std::string(a[0].begin(), a[0].end())) % 2;; v ^= 1)
        if (!tour(v)) return 2;
}
const bool kRoleSequence = declarerRole("coupure-sequence-sans-fin", sequenceSansFin);

#ifndef _WIN32
TEST(Coupure, AKillAtAnyMomentLeavesOneOfTheCataloguesOfTheSequence) {
    DossierTemporaire d;
    ecrireTemoin();
    const Photo depart = photographier(true);
    std::vector<std::string> alphas{depart.questions[1]};
    for (int v : {1, 0}) {
        ASSERT_TRUE(tour(v));
        const Photo p = photographier(true);
        ASSERT_EQ(p.titres, depart.titres);
        alphas.push_back(p.questions[1]);
        ASSERT_EQ(verifierSequence(p, alphas, depart), "");
    }

    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(tour(1));
    const auto duree = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
    const long fenetre = std::clamp<long>(2 * duree.count(), 2000, 200000);

    const unsigned graine = std::random_device{}();
    SCOPED_TRACE("graine " + std::to_string(graine));
    std::mt19937 alea(graine);
    std::uniform_int_distribution<long> delai(0, fenetre);
    int avecJournal = 0, ordres[2] = {0, 0};
    for (int coup = 0; coup < 60; ++coup) {
        SCOPED_TRACE("coupure " + std::to_string(coup + 1));
        int tube[2];
        ASSERT_EQ(::pipe(tube), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(tube[0]);
            const char pret = 1;
            if (::write(tube[1], &pret, 1) != 1) ::_exit(3);
            for (int v = coup % 2;; v ^= 1)
                if (!tour(v)) ::_exit(2);
        }
        ::close(tube[1]);
        char pret = 0;
        ASSERT_EQ(::read(tube[0], &pret, 1), 1);
        ::close(tube[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(delai(alea)));
        ::kill(pid, SIGKILL);
        int statut = 0;
        ASSERT_EQ(::waitpid(pid, &statut, 0), pid);
        // The child never stops by itself: a failed operation would end it.
        ASSERT_TRUE(WIFSIGNALED(statut)) << "le fils s'est arrêté seul, statut " << WEXITSTATUS(statut);

        avecJournal += lireOctets(journal::kJournal).rfind("DOV", 0) == 0;
        ASSERT_EQ(verifierSequence(photographier(false), alphas, depart), "") << "lecteur sans reprise";
        const Photo p = photographier(true);
        ASSERT_EQ(verifierSequence(p, alphas, depart), "");
        ++ordres[p.titres[1] == "Beta"];
        ASSERT_EQ(restesDOperation(), std::vector<std::string>{});
    }
    std::printf("[ coupure ] 60 coupures : %d avec un journal en cours ; Alpha en tête %d fois, Beta %d fois\n", avecJournal,
                ordres[0], ordres[1]);
}

#else
// The same under Windows: the child is this test program started again in
// a role, killed with TerminateProcess at a random moment.
TEST(Coupure, AKillAtAnyMomentLeavesOneOfTheCataloguesOfTheSequence) {
    DossierTemporaire d;
    ecrireTemoin();
    const Photo depart = photographier(true);
    std::vector<std::string> alphas{depart.questions[1]};
    for (int v : {1, 0}) {
        ASSERT_TRUE(tour(v));
        const Photo p = photographier(true);
        alphas.push_back(p.questions[1]);
        ASSERT_EQ(verifierSequence(p, alphas, depart), "");
    }
    const unsigned graine = std::random_device{}();
    SCOPED_TRACE("graine " + std::to_string(graine));
    std::mt19937 alea(graine);
    std::uniform_int_distribution<int> delai(0, 400);
    int avecJournal = 0, ordres[2] = {0, 0};
    for (int coup = 0; coup < 20; ++coup) {
        SCOPED_TRACE("coupure " + std::to_string(coup + 1));
        {
            AutreProcessus p("coupure-sequence-sans-fin", {std::to_wstring(coup)});
            ASSERT_EQ(p.erreur(), "");
            std::this_thread::sleep_for(std::chrono::milliseconds(delai(alea)));
            // The child never stops by itself: a failed operation would end it.
            ASSERT_TRUE(p.tuer()) << "le fils s'est arrêté seul, statut " << p.statut();
        }
        avecJournal += lireOctets(journal::kJournal).rfind("DOV", 0) == 0;
        ASSERT_EQ(verifierSequence(photographier(false), alphas, depart), "") << "lecteur sans reprise";
        const Photo p = photographier(true);
        ASSERT_EQ(verifierSequence(p, alphas, depart), "");
        ++ordres[p.titres[1] == "Beta"];
        ASSERT_EQ(restesDOperation(), std::vector<std::string>{});
    }
    std::printf("[ coupure ] 20 coupures : %d avec un journal en cours ; Alpha en tête %d fois, Beta %d fois\n", avecJournal,
                ordres[0], ordres[1]);
}
#endif

TEST(Coupure, ALeftoverOfAnInterruptedOperationIsNeverReadAsDataAndGoesAtStartUp) {
    DossierTemporaire d;
    ecrireTemoin();
    const Photo avant = photographier(true);
    // What a cut operation leaves: staged and second names, under the names
    // of every data file; and an older program's leftovers, which are not
    // this program's to remove.
    for (const char* nom : {"NbItem", "Item", "dovNB2", "dovQ2", "dovNB1", "dovQ1"}) {
        ecrireOctets(std::string(nom) + ".dov-1f2e-0123456789ab.n", std::string("X\0Y\0", 4));
        ecrireOctets(std::string(nom) + ".dov-1f2e-0123456789ab.a", octets({'7', 0}));
    }
    ecrireOctets("dovQ2.ecriture", "gardé");
    ecrireOctets("tempoQ", "gardé aussi");
    ecrireOctets("dov.journal", "DOV journal 1\nR 00 coupé");
    EXPECT_EQ(photographier(false), avant);
    EXPECT_EQ(photographier(true), avant);
    EXPECT_EQ(restesDOperation(), std::vector<std::string>{});
    EXPECT_EQ(lireOctets("dovQ2.ecriture"), "gardé");
    EXPECT_EQ(lireOctets("tempoQ"), "gardé aussi");
}

// A journal is input like any other file: one that names files outside the
// folder is not followed, it is dropped.
TEST(Coupure, AJournalNamingFilesOutsideTheFolderIsDropped) {
    DossierTemporaire d;
    ecrireTemoin();
    const Photo avant = photographier(true);
    auto hexa = [](const std::string& s) {
        std::string h;
        char b[3];
        for (unsigned char c : s) {
            std::snprintf(b, sizeof b, "%02x", c);
            h += b;
        }
        return h;
    };
    ecrireOctets("../precieux-dov", "à garder");
    std::string j = std::string("DOV journal 1\n") + "S " + hexa("../precieux-dov") + " - 1\n";
    char fin[40];
    std::snprintf(fin, sizeof fin, "fin %016llx\n", static_cast<unsigned long long>(systeme::empreinte(j)));
    ecrireOctets("dov.journal", j + fin);
    EXPECT_EQ(photographier(true), avant);
    EXPECT_EQ(lireOctets("../precieux-dov"), "à garder");
    EXPECT_EQ(restesDOperation(), std::vector<std::string>{});
    std::filesystem::remove("../precieux-dov");
}

}  // namespace
}  // namespace dov::essais
