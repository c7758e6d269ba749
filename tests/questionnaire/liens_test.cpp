// What other accounts can plant in a shared folder: symbolic links under
// every name the program writes ("supprimes", "dov.journal", "dov.verrou", a
// staged name), a journal written to reach outside through them, folders
// and FIFOs under the journal's name, a lock file a pupil would hold. Nothing
// outside the folder is ever written, renamed or removed; each leftover is
// set aside or left, said once, and the writes go on; an account that may
// not write the catalogue cannot open the lock, waits for no one, and reads
// whole catalogues.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "outils_questionnaire.h"
#include "questionnaire/maintenance.h"
#include "questionnaire/systeme.h"
#include "support/pannes.h"
#include "temoin.h"

namespace dov::essais {
namespace {

namespace fs = std::filesystem;

std::string hexa(const std::string& s) {
    std::string h;
    char b[3];
    for (unsigned char c : s) {
        std::snprintf(b, sizeof b, "%02x", c);
        h += b;
    }
    return h;
}

// A whole journal, checksum included, as a planter would write one.
std::string journalPlante(const std::string& lignes) {
    const std::string t = "DOV journal 1\n" + lignes;
    char fin[40];
    std::snprintf(fin, sizeof fin, "fin %016llx\n", static_cast<unsigned long long>(systeme::empreinte(t)));
    return t + fin;
}

// Every file under a folder outside the working one, by path, and what
// kind of name each is: what must stay exactly as it was.
std::map<std::string, std::string> ailleurs(const fs::path& d) {
    std::map<std::string, std::string> m;
    for (const auto& e : fs::recursive_directory_iterator(d)) {
        const std::string n = fs::relative(e.path(), d).string();
        m[n] = e.is_symlink() ? "lien" : e.is_regular_file() ? lireOctets(e.path()) : "dossier";
    }
    return m;
}

class Liens : public ::testing::Test {
protected:
    void SetUp() override {
        ecrireTemoin();
        dehors_ = d_.chemin().parent_path() / ("dov-dehors-" + std::to_string(::getpid()));
        fs::remove_all(dehors_);
        fs::create_directories(dehors_);
        ecrireOctets(dehors_ / "victime", "le fichier privé d'un autre enseignant");
        ecrireOctets(dehors_ / "autre", "un autre fichier");
        ecrireOctets(dehors_ / "victime.dov-1f2e-0123456789ab.n", "ce que le journal voudrait écrire");
    }
    void TearDown() override { fs::remove_all(dehors_); }
    DossierTemporaire d_;
    fs::path dehors_;
};

// A planted journal whose names stay in "supprimes", which is a link to a
// folder elsewhere: a plain start-up renames and removes nothing there.
TEST_F(Liens, APlantedJournalThroughALinkedSupprimesChangesNothingOutside) {
    fs::create_directory_symlink(dehors_, journal::kSupprimes);
    const auto avant = ailleurs(dehors_);
    const std::string octets = lireOctets(dehors_ / "victime.dov-1f2e-0123456789ab.n");
    char e[40];
    std::snprintf(e, sizeof e, " %zu %016llx", octets.size(), static_cast<unsigned long long>(systeme::empreinte(octets)));
    ecrireOctets(journal::kJournal,
                 journalPlante("d " + hexa("supprimes") + "\nR " + hexa("supprimes/victime") + " " +
                               hexa("supprimes/victime.dov-1f2e-0123456789ab.n") + " - 1" + e + "\nS " +
                               hexa("supprimes/autre") + " - 1\n"));
    const Photo p = photographier(true);
    EXPECT_EQ(p.titres, (std::vector<Texte>{"Tout", "Alpha", "Beta", "Gamma"}));
    EXPECT_EQ(ailleurs(dehors_), avant);
    // The journal could not be finished there: it is dropped, and writes go on.
    EXPECT_NE(lireOctets(journal::kJournal).rfind("DOV", 0), 0u);
    Station s;
    s.choisir(2);
    ajouterSimple("après le journal planté", 2);
    EXPECT_EQ(enregistrerQuestionnaire(), Avis{});
    EXPECT_EQ(ailleurs(dehors_), avant);
}

// An ordinary deletion keeps its copies in "supprimes": never through a link.
TEST_F(Liens, ADeletionNeverWritesItsCopiesThroughALink) {
    fs::create_directory_symlink(dehors_, journal::kSupprimes);
    const auto avant = ailleurs(dehors_);
    const Photo photo = photographier(true);
    Station s;
    s.choisir(3);
    bool fait = true;
    const Avis avis = supprimerQuestionnaire(3, &fait);
    EXPECT_FALSE(fait);
    ASSERT_EQ(avis.size(), 1u);
    EXPECT_NE(avis[0].enUtf8().find("supprimes"), std::string::npos) << avis[0].enUtf8();
    EXPECT_EQ(ailleurs(dehors_), avant);
    const Photo apres = photographierAilleurs(true);
    EXPECT_EQ(apres.titres, photo.titres);
    EXPECT_EQ(apres.questions, photo.questions);
}

// A questionnaire whose question file is a link to another account's file
// is deleted without a copy of that file: the copies are kept where pupils
// can read them, and the link alone goes.
TEST_F(Liens, ADeletionKeepsNoCopyOfALinkedFileFromOutside) {
    fs::remove("dovQ3");
    fs::create_symlink(dehors_ / "victime", "dovQ3");
    const auto avant = ailleurs(dehors_);
    const std::string prive = lireOctets(dehors_ / "victime");
    Station s;
    s.choisir(3);
    bool fait = false;
    const Avis avis = supprimerQuestionnaire(3, &fait);
    EXPECT_TRUE(fait) << (avis.empty() ? std::string() : avis[0].enUtf8());
    EXPECT_EQ(ailleurs(dehors_), avant);
    int copies = 0;
    for (const auto& e : fs::directory_iterator(journal::kSupprimes)) {
        ++copies;
        EXPECT_NE(lireOctets(e.path()), prive) << e.path();
    }
    EXPECT_EQ(copies, 1);  // the count file alone
    EXPECT_FALSE(fs::is_symlink("dovQ3"));
    const Photo p = photographierAilleurs(true);
    EXPECT_EQ(p.titres, (std::vector<Texte>{"Tout", "Alpha", "Gamma"}));
}

// "dov.journal" and "dov.verrou" links to another account's file: never
// written through, set aside; the save goes on and says so once.
TEST_F(Liens, AJournalOrLockThatIsALinkIsSetAsideAndNeverWrittenThrough) {
    for (const char* nom : {journal::kJournal, journal::kVerrou}) {
        SCOPED_TRACE(nom);
        Station s;
        // Planted while this station runs: its next write finds it.
        fs::remove(nom);
        fs::create_symlink(dehors_ / "victime", nom);
        const auto avant = ailleurs(dehors_);
        s.choisir(2);
        ajouterSimple(Texte("avec un lien sous ") + nom, 2);
        bool fait = false;
        const Avis avis = enregistrerQuestionnaire(&fait);
        EXPECT_TRUE(fait);
        int dits = 0;
        for (const Texte& a : avis) dits += a.enUtf8().find("mis de côté") != std::string::npos;
        EXPECT_EQ(dits, 1) << ::testing::PrintToString(avis.empty() ? std::string() : avis[0].enUtf8());
        EXPECT_EQ(ailleurs(dehors_), avant);
        EXPECT_FALSE(fs::is_symlink(nom));
        EXPECT_NE(photographierAilleurs(false).questions[1].find(std::string("avec un lien sous ") + nom), std::string::npos);
    }
}

// A folder or a FIFO under the journal's name never stops the folder for
// good: set aside at the next write, said once, and every later write goes
// on without a word.
TEST_F(Liens, AJournalThatIsAFolderOrAFifoIsSetAsideOnceAndWritesGoOn) {
    for (bool fifo : {false, true}) {
        SCOPED_TRACE(fifo ? "tube" : "dossier");
        DossierTemporaire ici;
        ecrireTemoin();
        if (fifo) ASSERT_EQ(::mkfifo(journal::kJournal, 0644), 0);
        else fs::create_directory(journal::kJournal);
        ecrireOctets("dovQ2.dov-1f2e-0123456789ab.n", "reste");
        const std::string r = dansUnFils([&]() -> std::string {
            std::string e;
            auto compter = [](const Avis& avis) {
                int dits = 0;
                for (const Texte& a : avis) dits += a.enUtf8().find("mis de côté") != std::string::npos;
                return dits;
            };
            // The start-up finds it (a journal it cannot read is something
            // to recover) and says so; no later write says it again.
            reinitialiserEtat();
            MenuEnMemoire m;
            menuTest = &m;
            itemsTest[0] = m.tout();
            if (compter(lireCatalogue()) != 1) e += "le démarrage ne le dit pas une fois\n";
            for (int fois = 0; fois < 3; ++fois) {
                composerNoms(2);
                questionnaireCourant = 2;
                chargerQuestionnaire(nomNB, nomQ);
                ajouterSimple("tour " + std::to_string(fois), 2);
                bool fait = false;
                const Avis avis = enregistrerQuestionnaire(&fait);
                if (!fait) e += "refusé : " + (avis.empty() ? std::string() : avis[0].enUtf8()) + "\n";
                if (compter(avis) != 0) e += "tour " + std::to_string(fois) + " le redit\n";
            }
            viderListe();
            menuTest = nullptr;
            return e;
        });
        EXPECT_EQ(r, "");
        EXPECT_TRUE(fs::is_regular_file(journal::kJournal));
        EXPECT_EQ(restesDOperation(), std::vector<std::string>{});
        EXPECT_EQ(photographierAilleurs(false).questions[1].find("tour 2") != std::string::npos, true);
    }
}

// A staged name that cannot be removed (a folder under it) is left, said
// once at start-up; the writes go on.
TEST_F(Liens, AStagedNameThatCannotBeRemovedIsLeftAndToldOnce) {
    fs::create_directory("dovQ3.dov-1f2e-0123456789ab.n");
    ecrireOctets("dovQ3.dov-1f2e-0123456789ab.n/dedans", "x");
    const std::string r = dansUnFils([&]() -> std::string {
        reinitialiserEtat();
        MenuEnMemoire m;
        menuTest = &m;
        itemsTest[0] = m.tout();
        const Avis avis = lireCatalogue();
        if (avis.size() != 1 || avis[0].enUtf8().find("dovQ3.dov-1f2e-0123456789ab.n") == std::string::npos)
            return "attendu un message nommant le reste, reçu " + std::to_string(avis.size());
        composerNoms(2);
        questionnaireCourant = 2;
        chargerQuestionnaire(nomNB, nomQ);
        ajouterSimple("après le reste", 2);
        bool fait = false;
        const Avis e = enregistrerQuestionnaire(&fait);
        menuTest = nullptr;
        if (!fait || !e.empty()) return "l'enregistrement ne va pas de soi";
        return {};
    });
    EXPECT_EQ(r, "");
    EXPECT_TRUE(fs::is_directory("dovQ3.dov-1f2e-0123456789ab.n"));
}

// The lock file's rights follow who may write the folder, never the others'.
TEST_F(Liens, TheLockFileIsOpenOnlyToThoseWhoMayWriteTheFolder) {
    struct Cas {
        mode_t dossier, verrou;
    };
    for (const Cas c : {Cas{0755, 0600}, Cas{0775, 0660}, Cas{02770, 0660}, Cas{01777, 0660}, Cas{0777, 0666}}) {
        DossierTemporaire ici;
        ecrireTemoin();
        ASSERT_EQ(::chmod(".", c.dossier), 0);
        {
            Station s;
            s.choisir(2);
            ASSERT_EQ(enregistrerQuestionnaire(), Avis{});
        }
        struct stat st{};
        ASSERT_EQ(::lstat(journal::kVerrou, &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.verrou) << std::oct << c.dossier;
        ::chmod(".", 0755);
    }
}

// A pupil's account reads the folder but may not write it: it cannot open
// the lock file at all, so it holds no one back; while a teacher saves over
// and over, its loads never wait for the lock and always see one whole
// catalogue (one version of Alpha, "Tout" the sum of the entries).
TEST_F(Liens, APupilCannotHoldTheLockNorWaitsAndReadsWholeCatalogues) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as a pupil's account";
    {
        Station s;
        s.choisir(2);
        ASSERT_EQ(enregistrerQuestionnaire(), Avis{});
    }
    ASSERT_EQ(::chmod(".", 0755), 0);
    for (const auto& e : fs::directory_iterator(".")) ::chmod(e.path().c_str(), 0644);
    ::chmod(journal::kVerrou, 0600);
    const std::string alpha0 = lireOctets("dovQ2");
    std::fflush(nullptr);
    const pid_t enseignant = ::fork();
    ASSERT_GE(enseignant, 0);
    if (enseignant == 0) {
        // Saves until it is stopped; a refused save ends it.
        ::alarm(60);
        for (int v = 1;; ++v) {
            Station s;
            s.choisir(2);
            remplirListe("Alpha v" + std::to_string(v % 2), 60 - v % 2);
            if (!enregistrerQuestionnaire().empty()) ::_exit(1);
        }
    }
    const std::string r = dansUnFils([&]() -> std::string {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) return "SAUTER:setuid";
        systeme::Verrou v;
        if (v.prendre(journal::kVerrou, systeme::Verrou::Mode::Partage, 0) != systeme::Verrou::Issue::Impossible)
            return "un élève peut ouvrir le fichier du verrou";
        std::string e;
        auto plusLongue = std::chrono::steady_clock::duration::zero();
        int lus = 0, versions[2] = {0, 0};
        for (; lus < 300; ++lus) {
            // One load is one version: its count file and its questions
            // from the same save, "Tout" as the same save rebuilt it.
            const bool tout = lus % 3 == 0;
            const auto t0 = std::chrono::steady_clock::now();
            const Avis a = tout ? chargerQuestionnaire("dovNB1", "dovQ1") : chargerQuestionnaire("dovNB2", "dovQ2");
            plusLongue = std::max(plusLongue, std::chrono::steady_clock::now() - t0);
            const std::vector<std::string> t = textesDeLaListe();
            if (!a.empty()) e += "message : " + a[0].enUtf8() + "\n";
            const int n = static_cast<int>(t.size()) - (tout ? 60 : 0);
            const int v = 60 - n;
            if (t.empty() || (v != 0 && v != 1) || nbQuestions != static_cast<std::int32_t>(t.size())) {
                e += "une charge de " + std::to_string(t.size()) + " questions\n";
                continue;
            }
            const std::string prefixe = v == 0 && t[0].rfind("Alpha question", 0) == 0 ? "Alpha question" : "Alpha v" + std::to_string(v);
            for (int i = 0; i < n; ++i)
                if (t[static_cast<std::size_t>(i)].rfind(prefixe, 0) != 0) {
                    e += "deux versions d'Alpha dans une charge\n";
                    break;
                }
            ++versions[v];
        }
        viderListe();
        if (versions[0] == 0 || versions[1] == 0) e += "les lectures n'ont pas vu les deux versions\n";
        if (plusLongue > std::chrono::milliseconds(200))
            e += "une lecture a pris " + std::to_string(plusLongue / std::chrono::milliseconds(1)) + " ms\n";
        std::printf("[ élève ] %d lectures (%d, %d par version), la plus longue %lld ms\n", lus, versions[0], versions[1],
                    static_cast<long long>(plusLongue / std::chrono::milliseconds(1)));
        std::fflush(stdout);
        return e;
    });
    ::kill(enseignant, SIGKILL);
    int statut = 0;
    ::waitpid(enseignant, &statut, 0);
    if (r.rfind("SAUTER:", 0) == 0) GTEST_SKIP() << r;
    EXPECT_EQ(r, "");
    // The teacher's saves were never refused: it was still saving when stopped.
    EXPECT_TRUE(WIFSIGNALED(statut));
    EXPECT_NE(lireOctets("dovQ2"), alpha0);
}

}  // namespace
}  // namespace dov::essais
#else
namespace dov::essais {
namespace {
// Listed under Windows with what keeps each case from running there. The
// Windows forms of the same rules (a reparse point on the way refused, the
// name itself opened with FILE_FLAG_OPEN_REPARSE_POINT, the lock file's own
// rights) are compiled and run by every other test of the data library.
constexpr const char* kLiens =
    "a symbolic link needs a privilege on Windows, and Wine shows a Unix link as the plain file it points to";
TEST(Liens, APlantedJournalThroughALinkedSupprimesChangesNothingOutside) { GTEST_SKIP() << kLiens; }
TEST(Liens, ADeletionNeverWritesItsCopiesThroughALink) { GTEST_SKIP() << kLiens; }
TEST(Liens, ADeletionKeepsNoCopyOfALinkedFileFromOutside) { GTEST_SKIP() << kLiens; }
TEST(Liens, AJournalOrLockThatIsALinkIsSetAsideAndNeverWrittenThrough) { GTEST_SKIP() << kLiens; }
TEST(Liens, AJournalThatIsAFolderOrAFifoIsSetAsideOnceAndWritesGoOn) {
    GTEST_SKIP() << "Windows has no FIFO; a folder under the journal's name is the same set-aside as on Linux";
}
TEST(Liens, AStagedNameThatCannotBeRemovedIsLeftAndToldOnce) {
    GTEST_SKIP() << "what is said once is said once per process: the case needs a process of its own (POSIX fork), "
                    "and Windows has no fork";
}
TEST(Liens, TheLockFileIsOpenOnlyToThoseWhoMayWriteTheFolder) {
    GTEST_SKIP() << "POSIX modes; the Windows form is an access list, proven only by a second account, and Wine runs "
                    "every process as one Unix user";
}
TEST(Liens, APupilCannotHoldTheLockNorWaitsAndReadsWholeCatalogues) {
    GTEST_SKIP() << "a second account: Wine runs every process as the one Unix user";
}
}  // namespace
}  // namespace dov::essais
#endif
