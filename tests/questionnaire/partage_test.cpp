// Two stations on one folder (two classroom PCs on the school's share, or two
// windows on one PC): the other station is a child process working on the
// same folder. A write never silently undoes what the other saved since
// this station read the catalogue; entries the other only appended are
// kept; a refused save keeps the teacher's list; a stale Test menu is read
// again before a choice; many saves from two processes at once never fail
// for nothing and leave the folder as the last reported success left it.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <set>
#include <tuple>
#include <filesystem>

#include "outils_questionnaire.h"
#include "questionnaire/maintenance.h"
#include "questionnaire/systeme.h"
#include "support/pannes.h"
#include "temoin.h"

namespace dov::essais {
namespace {

// What the other station does, in a process of its own; true when it went
// as the test expects.
bool autrePoste(const std::function<bool(Station&)>& f) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        bool bon = false;
        {
            Station s;
            bon = f(s);
        }
        ::_exit(bon ? 0 : 1);
    }
    int statut = 0;
    ::waitpid(pid, &statut, 0);
    return WIFEXITED(statut) && WEXITSTATUS(statut) == 0;
}

std::vector<std::string> textes() { return textesDeLaListe(); }

// Another process takes the folder's lock and holds it 300 ms; back here
// once it holds it (wait for `pid` after).
void tenirLeVerrouAilleurs(pid_t& pid) {
    int tube[2];
    ASSERT_EQ(::pipe(tube), 0);
    pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(tube[0]);
        systeme::Verrou v;
        if (v.prendre(journal::kVerrou, systeme::Verrou::Mode::Exclusif, 1000) != systeme::Verrou::Issue::Pris) ::_exit(1);
        const char pret = 1;
        if (::write(tube[1], &pret, 1) != 1) ::_exit(3);
        ::usleep(300000);
        ::_exit(0);
    }
    ::close(tube[1]);
    char pret = 0;
    ASSERT_EQ(::read(tube[0], &pret, 1), 1);
    ::close(tube[0]);
}

class Partage : public ::testing::Test {
protected:
    void SetUp() override { ecrireTemoin(); }
    DossierTemporaire d_;
};

TEST_F(Partage, EntriesAnotherStationAppendedAreKept) {
    Station ici;
    ici.nouveau("Epsilon");
    ajouterSimple("question d'Epsilon", 3);
    ASSERT_TRUE(autrePoste([](Station& s) {
        s.nouveau("Delta");
        ajouterSimple("question de Delta", 2);
        return enregistrerQuestionnaire().empty();
    }));
    bool fait = false;
    EXPECT_EQ(enregistrerQuestionnaire(&fait), Avis{});
    EXPECT_TRUE(fait);
    // Epsilon comes after Delta, under the next number.
    EXPECT_EQ(ici.menu.titres(), (std::vector<Texte>{"Tout", "Alpha", "Beta", "Gamma", "Delta", "Epsilon"}));
    EXPECT_EQ(questionnaireCourant, 6);
    EXPECT_EQ(nomQ, "dovQ6");
    const Photo p = photographierAilleurs(true);
    EXPECT_EQ(p.titres, (std::vector<Texte>{"Tout", "Alpha", "Beta", "Gamma", "Delta", "Epsilon"}));
    EXPECT_NE(p.questions[4].find("question de Delta"), std::string::npos);
    EXPECT_NE(p.questions[5].find("question d'Epsilon"), std::string::npos);
    EXPECT_TRUE(toutEstLaSomme(p));
}

TEST_F(Partage, AnotherStationsSaveOfTheSameQuestionnaireIsNeverUndoneUnseen) {
    Station ici;
    ici.choisir(2);
    ajouterSimple("ajoutée ici", 2);
    ASSERT_TRUE(autrePoste([](Station& s) {
        s.choisir(2);
        ajouterSimple("ajoutée là-bas", 2);
        return enregistrerQuestionnaire().empty();
    }));
    const std::vector<std::string> liste = textes();
    bool fait = true;
    const Avis avis = enregistrerQuestionnaire(&fait);
    EXPECT_FALSE(fait);
    ASSERT_EQ(avis.size(), 1u);
    EXPECT_EQ(avis[0].octets().rfind("Un autre poste a enregistré « Alpha »"_t.octets(), 0), 0u) << avis[0].enUtf8();
    // Nothing typed is lost; the other station's save is on disk.
    EXPECT_EQ(textes(), liste);
    EXPECT_NE(photographierAilleurs(false).questions[1].find("ajoutée là-bas"), std::string::npos);
    // Saving again, once told, is the teacher's choice.
    EXPECT_EQ(enregistrerQuestionnaire(&fait), Avis{});
    EXPECT_TRUE(fait);
    const Photo p = photographierAilleurs(false);
    EXPECT_NE(p.questions[1].find("ajoutée ici"), std::string::npos);
    EXPECT_TRUE(toutEstLaSomme(p));
}

// What was loaded is known by the hash of the bytes the list keeps, worked
// out when a write needs it: a list emptied in between (its bytes gone)
// still tells another station's save from none.
TEST_F(Partage, AnotherStationsSaveIsSeenAfterTheListGaveUpTheLoadedBytes) {
    Station ici;
    // Alone: no save is refused for nothing.
    ici.choisir(4);
    viderListe();
    ajouterSimple("seule question de Gamma", 2);
    bool fait = false;
    EXPECT_EQ(enregistrerQuestionnaire(&fait), Avis{});
    EXPECT_TRUE(fait);
    ici.choisir(3);
    viderListe();
    ajouterSimple("seule question ici", 2);
    ASSERT_TRUE(autrePoste([](Station& s) {
        s.choisir(3);
        ajouterSimple("ajoutée là-bas", 2);
        return enregistrerQuestionnaire().empty();
    }));
    fait = true;
    const Avis avis = enregistrerQuestionnaire(&fait);
    EXPECT_FALSE(fait);
    ASSERT_EQ(avis.size(), 1u);
    EXPECT_EQ(avis[0].octets().rfind("Un autre poste a enregistré « Beta »"_t.octets(), 0), 0u) << avis[0].enUtf8();
    EXPECT_NE(photographierAilleurs(false).questions[2].find("ajoutée là-bas"), std::string::npos);
}

// The check that another station saved since this one read a questionnaire
// follows the questionnaire when this station moves it: the other's save
// before the move or after it is seen, and with no other save the moved
// questionnaire saves without a word.
TEST_F(Partage, AnotherStationsSaveIsSeenAfterAMoveHere) {
    enum class Autre { Aucun, AvantLeDeplacement, ApresLeDeplacement };
    for (const Autre autre : {Autre::Aucun, Autre::AvantLeDeplacement, Autre::ApresLeDeplacement}) {
        SCOPED_TRACE(static_cast<int>(autre));
        DossierTemporaire d;
        ecrireTemoin();
        Station ici;
        ici.choisir(3);
        ajouterSimple("ajoutée ici", 2);
        auto sauverLaBas = [](int entree) {
            return autrePoste([entree](Station& s) {
                s.choisir(entree);
                ajouterSimple("ajoutée là-bas", 2);
                return enregistrerQuestionnaire().empty();
            });
        };
        if (autre == Autre::AvantLeDeplacement) {
            ASSERT_TRUE(sauverLaBas(3));
        }
        ASSERT_EQ(echangerQuestionnaires(3, 2), Avis{});
        ASSERT_EQ(questionnaireCourant, 2);
        if (autre == Autre::ApresLeDeplacement) {
            ASSERT_TRUE(sauverLaBas(2));
        }
        const std::vector<std::string> liste = textes();
        bool fait = false;
        const Avis avis = enregistrerQuestionnaire(&fait);
        const Photo p = photographierAilleurs(false);
        ASSERT_EQ(p.titres, (std::vector<Texte>{"Tout", "Beta", "Alpha", "Gamma"}));
        if (autre == Autre::Aucun) {
            EXPECT_EQ(avis, Avis{});
            EXPECT_TRUE(fait);
            EXPECT_NE(p.questions[1].find("ajoutée ici"), std::string::npos);
            EXPECT_TRUE(toutEstLaSomme(p));
            continue;
        }
        EXPECT_FALSE(fait);
        ASSERT_EQ(avis.size(), 1u);
        EXPECT_EQ(avis[0].octets().rfind("Un autre poste a enregistré « Beta »"_t.octets(), 0), 0u) << avis[0].enUtf8();
        EXPECT_EQ(textes(), liste);
        EXPECT_NE(p.questions[1].find("ajoutée là-bas"), std::string::npos);
        EXPECT_EQ(p.questions[1].find("ajoutée ici"), std::string::npos);
    }
}

TEST_F(Partage, AMoveElsewhereRefusesTheSaveAndTheMenuShowsTheCatalogueAsItIs) {
    Station ici;
    ici.choisir(2);
    ajouterSimple("ajoutée à Alpha", 2);
    ASSERT_TRUE(autrePoste([](Station& s) {
        s.choisir(3);
        return echangerQuestionnaires(3, 2).empty();
    }));
    const std::string beta = photographierAilleurs(false).questions[1];
    bool fait = true;
    const Avis avis = enregistrerQuestionnaire(&fait);
    EXPECT_FALSE(fait);
    ASSERT_EQ(avis.size(), 2u);
    EXPECT_EQ(avis[0].octets().rfind("Un autre poste a changé le catalogue"_t.octets(), 0), 0u);
    EXPECT_EQ(ici.menu.titres(), (std::vector<Texte>{"Tout", "Beta", "Alpha", "Gamma"}));
    // The current questionnaire followed its title.
    EXPECT_EQ(questionnaireCourant, 3);
    EXPECT_EQ(nomQ, "dovQ3");
    EXPECT_EQ(enregistrerQuestionnaire(&fait), Avis{});
    EXPECT_TRUE(fait);
    const Photo p = photographierAilleurs(false);
    EXPECT_EQ(p.titres, (std::vector<Texte>{"Tout", "Beta", "Alpha", "Gamma"}));
    EXPECT_EQ(p.questions[1], beta);
    EXPECT_NE(p.questions[2].find("ajoutée à Alpha"), std::string::npos);
    EXPECT_TRUE(toutEstLaSomme(p));
}

TEST_F(Partage, AQuestionnaireDeletedElsewhereKeepsTheTeachersQuestions) {
    Station ici;
    ici.choisir(2);
    ajouterSimple("à ne pas perdre", 2);
    ASSERT_TRUE(autrePoste([](Station& s) {
        s.choisir(2);
        return supprimerQuestionnaire(2).empty();
    }));
    bool fait = true;
    const Avis avis = enregistrerQuestionnaire(&fait);
    EXPECT_FALSE(fait);
    ASSERT_EQ(avis.size(), 2u);
    EXPECT_NE(avis[1].octets().find("comme un nouveau questionnaire"), std::string::npos) << avis[1].enUtf8();
    EXPECT_EQ(ici.menu.titres(), (std::vector<Texte>{"Tout", "Beta", "Gamma", "Alpha"}));
    EXPECT_EQ(questionnaireCourant, 4);
    EXPECT_EQ(enregistrerQuestionnaire(&fait), Avis{});
    EXPECT_TRUE(fait);
    const Photo p = photographierAilleurs(false);
    EXPECT_EQ(p.titres, (std::vector<Texte>{"Tout", "Beta", "Gamma", "Alpha"}));
    EXPECT_NE(p.questions[3].find("à ne pas perdre"), std::string::npos);
}

TEST_F(Partage, ADeleteOrMoveOnAStaleCatalogueIsRefused) {
    Station ici;
    ici.choisir(4);
    ASSERT_TRUE(autrePoste([](Station& s) {
        s.choisir(3);
        return echangerQuestionnaires(3, 2).empty();
    }));
    const Photo avant = photographierAilleurs(false);
    bool fait = true;
    EXPECT_FALSE(supprimerQuestionnaire(4, &fait).empty());
    EXPECT_FALSE(fait);
    EXPECT_EQ(photographierAilleurs(false), avant);
    // The menu now shows the catalogue: the same command goes.
    EXPECT_EQ(ici.menu.titres(), (std::vector<Texte>{"Tout", "Beta", "Alpha", "Gamma"}));
    EXPECT_EQ(supprimerQuestionnaire(4, &fait), Avis{});
    EXPECT_TRUE(fait);
    EXPECT_EQ(photographierAilleurs(false).titres, (std::vector<Texte>{"Tout", "Beta", "Alpha"}));
}

// An import is a write like a save: what another station appended is kept
// and the imported questionnaires come after it (and after this station's
// entry not yet saved); after another station's move it is refused and
// nothing changes.
TEST_F(Partage, AnImportKeepsWhatAnotherStationAppendedAndIsRefusedAfterAMove) {
    const std::vector<QuestionnaireNeuf> importes{{"Importé", {FicheQuestion{2, 10, "importée", "V.bmp", " ", {"a", "b"}}}}};
    {
        Station ici;
        ici.choisir(2);
        ici.nouveau("Epsilon");
        ASSERT_TRUE(autrePoste([](Station& s) {
            s.nouveau("Delta");
            ajouterSimple("question de Delta", 2);
            return enregistrerQuestionnaire().empty();
        }));
        bool fait = false;
        EXPECT_EQ(ajouterQuestionnaires(importes, {}, &fait), Avis{});
        EXPECT_TRUE(fait);
        EXPECT_EQ(ici.menu.titres(), (std::vector<Texte>{"Tout", "Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Importé"}));
        // The entry not yet saved followed, after Delta.
        EXPECT_EQ(questionnaireCourant, 6);
        const Photo p = photographierAilleurs(false);
        EXPECT_EQ(p.titres, (std::vector<Texte>{"Tout", "Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Importé"}));
        EXPECT_NE(p.questions[4].find("question de Delta"), std::string::npos);
        EXPECT_EQ(p.questions[5], "0:");
        EXPECT_NE(p.questions[6].find("importée"), std::string::npos);
        EXPECT_TRUE(toutEstLaSomme(p));
    }
    ecrireTemoin();
    Station ici;
    ASSERT_TRUE(autrePoste([](Station& s) {
        s.choisir(3);
        return echangerQuestionnaires(3, 2).empty();
    }));
    const Photo avant = photographierAilleurs(false);
    bool fait = true;
    const Avis avis = ajouterQuestionnaires(importes, {{"importee.bmp", "BM"}}, &fait);
    EXPECT_FALSE(fait);
    ASSERT_FALSE(avis.empty());
    EXPECT_EQ(avis[0].octets().rfind("Un autre poste a changé le catalogue"_t.octets(), 0), 0u) << avis[0].enUtf8();
    EXPECT_EQ(photographierAilleurs(false), avant);
    EXPECT_EQ(ici.menu.titres(), (std::vector<Texte>{"Tout", "Beta", "Alpha", "Gamma"}));
}

TEST_F(Partage, AStaleTestMenuIsReadAgainBeforeAChoice) {
    {
        Station ici;
        EntreeTest* beta = ici.menu.entreeMenu(3);
        ASSERT_TRUE(autrePoste([](Station& s) {
            s.choisir(3);
            return echangerQuestionnaires(3, 2).empty();
        }));
        const Photo disque = photographierAilleurs(false);
        // "Beta" as the stale menu showed it: its own questions, not Alpha's.
        Avis avis;
        EXPECT_EQ(retrouverEntree(beta, avis), 2);
        EXPECT_EQ(avis, Avis{});
        EXPECT_EQ(ici.menu.titres(), (std::vector<Texte>{"Tout", "Beta", "Alpha", "Gamma"}));
        composerNoms(2);
        questionnaireCourant = 2;
        EXPECT_EQ(chargerQuestionnaire(nomNB, nomQ), Avis{});
        EXPECT_EQ(std::to_string(nbQuestions) + ":" + octetsQuestions(), disque.questions[1]);
    }
    Station ici;
    EntreeTest* gamma = ici.menu.entreeMenu(4);
    ASSERT_TRUE(autrePoste([](Station& s) {
        s.choisir(4);
        return supprimerQuestionnaire(4).empty();
    }));
    // "Gamma", deleted meanwhile: said so, nothing to load.
    Avis avis;
    EXPECT_EQ(retrouverEntree(gamma, avis), 0);
    ASSERT_EQ(avis.size(), 1u);
    EXPECT_EQ(avis[0], "Le questionnaire « Gamma » n'est plus dans le catalogue : un autre poste l'a supprimé ou renommé. Le menu Test montre maintenant le catalogue tel qu'il est."_t);
    EXPECT_EQ(ici.menu.titres(), (std::vector<Texte>{"Tout", "Beta", "Alpha"}));
}

// A load takes no lock: it never waits for a write in progress (nor for a
// program that only holds the lock), never writes, and sees the catalogue
// before or after.
TEST_F(Partage, ALoadNeverWaitsForTheLockAndWritesNothing) {
    {
        systeme::Verrou fait;
        ASSERT_EQ(fait.prendre(journal::kVerrou, systeme::Verrou::Mode::Exclusif, 0), systeme::Verrou::Issue::Pris);
    }
    const auto avant = fichiersDuDossierEtSousDossiers();
    pid_t pid = -1;
    ASSERT_NO_FATAL_FAILURE(tenirLeVerrouAilleurs(pid));
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(chargerQuestionnaire("dovNB2", "dovQ2"), Avis{});
    const auto attente = std::chrono::steady_clock::now() - t0;
    EXPECT_EQ(nbQuestions, 60);
    // The other process holds the lock 300 ms: the load is over long before.
    EXPECT_LT(attente, std::chrono::milliseconds(150));
    int statut = 0;
    ::waitpid(pid, &statut, 0);
    viderListe();
    // Nothing changed on disk.
    EXPECT_EQ(fichiersDuDossierEtSousDossiers(), avant);
}

// Many saves from two processes at once: the lock makes them take turns,
// each process's temporary names are its own, none fails for nothing.
TEST_F(Partage, TwoProcessesSavingManyTimesNeverFailForNothing) {
    constexpr int kTours = 40;
    auto poste = [](int entree, const char* nom) {
        return [entree, nom](Station& s) {
            for (int i = 0; i < kTours; ++i) {
                s.choisir(entree);
                viderListe();
                for (int j = 0; j <= i % 5; ++j) ajouterSimple(Texte(std::string(nom) + " tour " + std::to_string(i)), 3);
                if (!enregistrerQuestionnaire().empty()) return false;
            }
            return true;
        };
    };
    std::fflush(nullptr);
    const pid_t a = ::fork();
    if (a == 0) ::_exit(autrePoste(poste(2, "Alpha")) ? 0 : 1);
    const pid_t b = ::fork();
    if (b == 0) ::_exit(autrePoste(poste(3, "Beta")) ? 0 : 1);
    int sa = 0, sb = 0;
    ::waitpid(a, &sa, 0);
    ::waitpid(b, &sb, 0);
    EXPECT_TRUE(WIFEXITED(sa) && WEXITSTATUS(sa) == 0);
    EXPECT_TRUE(WIFEXITED(sb) && WEXITSTATUS(sb) == 0);
    const Photo p = photographierAilleurs(false);
    EXPECT_NE(p.questions[1].find("Alpha tour 39"), std::string::npos);
    EXPECT_NE(p.questions[2].find("Beta tour 39"), std::string::npos);
    EXPECT_TRUE(toutEstLaSomme(p));
    EXPECT_EQ(restesDOperation(), std::vector<std::string>{});
}

// Both on the same questionnaire: each adds a question of its own to what
// it loaded and saves; refused (the other saved in between), it loads again
// and adds it again, as a teacher told so would. No question reported saved
// is ever missing at the end, and none reported refused is there.
TEST_F(Partage, TwoProcessesOnOneQuestionnaireNeverLoseAReportedSave) {
    constexpr int kTours = 30;
    auto poste = [](const char* nom) {
        return [nom](Station& s) {
            for (int i = 0; i < kTours; ++i) {
                const Texte marque(std::string(nom) + "-" + std::to_string(i));
                for (int essai = 0;; ++essai) {
                    if (essai > 50) return false;
                    s.choisir(2);
                    ajouterSimple(marque, 2);
                    bool fait = false;
                    enregistrerQuestionnaire(&fait);
                    if (fait) break;
                }
            }
            return true;
        };
    };
    std::fflush(nullptr);
    const pid_t a = ::fork();
    if (a == 0) ::_exit(autrePoste(poste("A")) ? 0 : 1);
    const pid_t b = ::fork();
    if (b == 0) ::_exit(autrePoste(poste("B")) ? 0 : 1);
    int sa = 0, sb = 0;
    ::waitpid(a, &sa, 0);
    ::waitpid(b, &sb, 0);
    EXPECT_TRUE(WIFEXITED(sa) && WEXITSTATUS(sa) == 0);
    EXPECT_TRUE(WIFEXITED(sb) && WEXITSTATUS(sb) == 0);
    chargerQuestionnaire("dovNB2", "dovQ2");
    std::multiset<std::string> marques;
    for (const std::string& t : textes())
        if (t.size() < 8 && (t[0] == 'A' || t[0] == 'B')) marques.insert(t);
    viderListe();
    // Each one exactly once.
    EXPECT_EQ(marques.size(), 2u * kTours);
    for (const char* nom : {"A", "B"})
        for (int i = 0; i < kTours; ++i)
            EXPECT_EQ(marques.count(std::string(nom) + "-" + std::to_string(i)), 1u) << nom << i;
    EXPECT_TRUE(toutEstLaSomme(photographierAilleurs(false)));
}

// A start-up that cannot take the lock at once (another station is
// writing) leaves an interrupted operation to a later start, and reads the
// catalogue as it stood before that operation.
TEST_F(Partage, AStartUpWithoutTheLockReadsTheCatalogueAsItStoodBefore) {
    const Photo avant = photographierAilleurs(true);
    systeme::essai::synchronisationReelle(false);
    long pas = 0;
    {
        DossierTemporaire brouillon;
        ecrireTemoin();
        Station s;
        s.choisir(3);
        systeme::essai::couperApres(-1);
        ASSERT_EQ(echangerQuestionnaires(3, 2), Avis{});
        pas = systeme::essai::pas();
        systeme::essai::reprendre();
    }
    // Cut among its renames: Beta's files already in Alpha's place.
    const std::string alpha = lireOctets("dovQ2");
    {
        Station s;
        s.choisir(3);
        systeme::essai::couperApres(pas - 12);
        echangerQuestionnaires(3, 2);
        systeme::essai::reprendre();
    }
    systeme::essai::synchronisationReelle(true);
    ASSERT_EQ(lireOctets(journal::kJournal).rfind("DOV", 0), 0u);
    ASSERT_NE(lireOctets("dovQ2"), alpha);
    pid_t pid = -1;
    ASSERT_NO_FATAL_FAILURE(tenirLeVerrouAilleurs(pid));
    EXPECT_EQ(photographierAilleurs(true), avant);
    ::waitpid(pid, nullptr, 0);
    // The journal waits for a start that can take the lock: it finishes it.
    EXPECT_EQ(lireOctets(journal::kJournal).rfind("DOV", 0), 0u);
    const Photo apres = photographierAilleurs(true);
    EXPECT_EQ(apres.titres, (std::vector<Texte>{"Tout", "Beta", "Alpha", "Gamma"}));
    EXPECT_EQ(restesDOperation(), std::vector<std::string>{});
}

// Two teachers' accounts on one share: the journal and lock files one made
// do not stop the other's save (the files it may not link are copied).
TEST_F(Partage, AnotherAccountsJournalAndLockDoNotStopASave) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as a second account";
    // A folder every account may write: the lock file made by the first is
    // open to the second (its rights follow the folder's).
    ASSERT_EQ(::chmod(".", 0777), 0);
    {
        Station s;
        s.choisir(2);
        ajouterSimple("du premier compte", 2);
        ASSERT_EQ(enregistrerQuestionnaire(), Avis{});
    }
    const std::string r = dansUnFils([]() -> std::string {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) return "SAUTER:setuid";
        Station s;
        s.choisir(3);
        ajouterSimple("du second compte", 2);
        bool fait = false;
        const Avis avis = enregistrerQuestionnaire(&fait);
        if (!fait) return avis.empty() ? std::string("refusé") : avis[0].enUtf8();
        return {};
    });
    if (r.rfind("SAUTER:", 0) == 0) GTEST_SKIP() << r;
    EXPECT_EQ(r, "");
    const Photo p = photographierAilleurs(false);
    EXPECT_NE(p.questions[1].find("du premier compte"), std::string::npos);
    EXPECT_NE(p.questions[2].find("du second compte"), std::string::npos);
    EXPECT_TRUE(toutEstLaSomme(p));
}

// A class on one share: eighteen processes start and load tests over and
// over (half of them pupils' accounts, which cannot open the lock file),
// while two teachers' processes save their own questionnaires. No load
// waits beyond a write, each load is one whole version (count and questions
// of one save; "Tout" as one save rebuilt it), no save is refused, and the
// last save of each teacher is what the folder holds.
TEST_F(Partage, AClassOnOneShareNeverWaitsNeverMixesAndLosesNothing) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as pupils' accounts";
    constexpr int kSauvegardes = 30, kLecteurs = 18, kTours = 60;
    ASSERT_EQ(::chmod(".", 0755), 0);
    for (const auto& e : std::filesystem::directory_iterator(".")) ::chmod(e.path().c_str(), 0644);
    // Whether these texts are one version of `titre` (base questions, less
    // one in odd versions): its own first questions, or "<titre> v<0|1>".
    auto uneVersion = [](const std::vector<std::string>& t, std::size_t debut, std::size_t n, const std::string& titre,
                         int base) -> bool {
        const int v = base - static_cast<int>(n);
        if (v != 0 && v != 1) return false;
        const std::string origine = titre + " question", prefixe = titre + " v" + std::to_string(v);
        const std::string& p = v == 0 && n > 0 && t[debut].rfind(origine, 0) == 0 ? origine : prefixe;
        for (std::size_t i = debut; i < debut + n; ++i)
            if (t[i].rfind(p, 0) != 0) return false;
        return true;
    };
    struct Fils {
        pid_t pid;
        int tube;
        std::string quoi;
    };
    std::vector<Fils> fils;
    // Each teacher leaves a mark, outside the share, when its saves are
    // done; the readers read until both are there.
    const std::string marque = (d_.chemin().parent_path() / ("dov-classe-" + std::to_string(::getpid()) + "-")).string();
    auto lancer = [&](const std::string& quoi, const std::function<std::string()>& f) {
        int tube[2];
        ASSERT_EQ(::pipe(tube), 0);
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(tube[0]);
            ::alarm(120);
            const std::string r = f();
            if (::write(tube[1], r.data(), r.size()) < 0) ::_exit(3);
            ::_exit(0);
        }
        ::close(tube[1]);
        fils.push_back(Fils{pid, tube[0], quoi});
    };
    for (const auto& [entree, titre, base] : {std::tuple{2, "Alpha", 60}, std::tuple{4, "Gamma", 20}}) {
        lancer(std::string("enseignant ") + titre, [&, entree = entree, titre = std::string(titre), base = base]() -> std::string {
            std::string e;
            for (int v = 1; v <= kSauvegardes && e.empty(); ++v) {
                Station s;
                s.choisir(entree);
                remplirListe(titre + " v" + std::to_string(v % 2), base - v % 2);
                const Avis a = enregistrerQuestionnaire();
                if (!a.empty()) e = "sauvegarde " + std::to_string(v) + " refusée : " + a[0].enUtf8();
            }
            ecrireOctets(marque + titre, "fini");
            return e;
        });
    }
    for (int l = 0; l < kLecteurs; ++l) {
        lancer("lecteur " + std::to_string(l), [&, l]() -> std::string {
            if (l % 2 == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
                return "SAUTER:setuid";
            std::string e;
            int nouvelles = 0;  // loads that saw a teacher's save
            auto plusLongue = std::chrono::steady_clock::duration::zero();
            int tour = 0;
            for (; e.empty() && (tour < kTours || !std::filesystem::exists(marque + "Alpha") || !std::filesystem::exists(marque + "Gamma")); ++tour) {
                const auto t0 = std::chrono::steady_clock::now();
                Station s;
                if (s.menu.titres() != std::vector<Texte>{"Tout", "Alpha", "Beta", "Gamma"}) e += "menu\n";
                for (int k : {1, 2, 4}) {
                    s.choisir(k);
                    const std::vector<std::string> t = textesDeLaListe();
                    bool bon = true;
                    if (!t.empty() && t[0].rfind("Alpha v", 0) == 0) ++nouvelles;
                    if (k == 2) bon = uneVersion(t, 0, t.size(), "Alpha", 60);
                    else if (k == 4) bon = uneVersion(t, 0, t.size(), "Gamma", 20);
                    else {
                        std::size_t a = 0;
                        while (a < t.size() && t[a].rfind("Alpha", 0) == 0) ++a;
                        bon = t.size() >= a + 40 && uneVersion(t, 0, a, "Alpha", 60) &&
                              uneVersion(t, a + 40, t.size() - a - 40, "Gamma", 20);
                        for (std::size_t i = a; bon && i < a + 40; ++i) bon = t[i].rfind("Beta", 0) == 0;
                    }
                    if (!bon) e += "entrée " + std::to_string(k) + " : " + std::to_string(t.size()) + " questions mêlées\n";
                }
                plusLongue = std::max(plusLongue, std::chrono::steady_clock::now() - t0);
            }
            if (plusLongue > std::chrono::seconds(1))
                e += "un démarrage et trois chargements ont pris " + std::to_string(plusLongue / std::chrono::milliseconds(1)) + " ms\n";
            return e.empty() ? "vus " + std::to_string(nouvelles) + " " + std::to_string(plusLongue / std::chrono::microseconds(1)) : e;
        });
    }
    int vus = 0;
    long plusLongueUs = 0;
    for (Fils& f : fils) {
        std::string r;
        char b[4096];
        for (ssize_t n; (n = ::read(f.tube, b, sizeof b)) > 0;) r.append(b, static_cast<std::size_t>(n));
        ::close(f.tube);
        int statut = 0;
        ::waitpid(f.pid, &statut, 0);
        if (r.rfind("SAUTER:", 0) == 0) continue;
        EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << f.quoi;
        if (r.rfind("vus ", 0) == 0) {
            const std::size_t blanc = r.find(' ', 4);
            vus += std::stoi(r.substr(4, blanc - 4));
            plusLongueUs = std::max(plusLongueUs, std::stol(r.substr(blanc + 1)));
            continue;
        }
        EXPECT_EQ(r, "") << f.quoi;
    }
    for (const char* t : {"Alpha", "Gamma"}) std::filesystem::remove(marque + t);
    // The reads did overlap the saves.
    EXPECT_GT(vus, 0);
    std::printf("[ classe ] %d lecteurs, %d tours : %d chargements ont vu une sauvegarde ; un tour a pris au plus %ld ms\n",
                kLecteurs, kTours, vus, plusLongueUs / 1000);
    // Nothing lost: each teacher's last save is on disk, "Tout" their sum.
    const Photo p = photographierAilleurs(true);
    EXPECT_NE(p.questions[1].find("Alpha v0"), std::string::npos);
    EXPECT_NE(p.questions[3].find("Gamma v0"), std::string::npos);
    EXPECT_TRUE(toutEstLaSomme(p));
}

}  // namespace
}  // namespace dov::essais
#else
// Under Windows: the other station is this test program started again in a
// role (Windows has no fork). Two processes exclude each other through
// LockFileEx, and a load never waits for the one that holds the lock.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <chrono>
#include <thread>

#include "outils_questionnaire.h"
#include "questionnaire/systeme.h"
#include "support/processus.h"
#include "temoin.h"

namespace dov::essais {
namespace {

// Holds the folder's lock until its standard input is closed.
int tenirLeVerrou(const std::vector<std::wstring>&) {
    systeme::Verrou v;
    if (v.prendre(journal::kVerrou, systeme::Verrou::Mode::Exclusif, 5000) != systeme::Verrou::Issue::Pris) return 1;
    direPret();
    char c;
    DWORD lus = 0;
    while (::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), &c, 1, &lus, nullptr) && lus > 0) {
    }
    return 0;
}
const bool kRoleVerrou = declarerRole("partage-tenir-le-verrou", tenirLeVerrou);

TEST(Partage, ALoadNeverWaitsForTheLockAndWritesNothing) {
    DossierTemporaire d;
    ecrireTemoin();
    {
        systeme::Verrou fait;
        ASSERT_EQ(fait.prendre(journal::kVerrou, systeme::Verrou::Mode::Exclusif, 0), systeme::Verrou::Issue::Pris);
    }
    const auto avant = fichiersDuDossierEtSousDossiers();
    {
        AutreProcessus autre("partage-tenir-le-verrou", {});
        ASSERT_EQ(autre.erreur(), "");
        // The two processes exclude each other.
        systeme::Verrou ici;
        EXPECT_EQ(ici.prendre(journal::kVerrou, systeme::Verrou::Mode::Exclusif, 100), systeme::Verrou::Issue::Occupe);
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(chargerQuestionnaire("dovNB2", "dovQ2"), Avis{});
        const auto attente = std::chrono::steady_clock::now() - t0;
        EXPECT_EQ(nbQuestions, 60);
        EXPECT_LT(attente, std::chrono::milliseconds(150));
        viderListe();
    }
    // Once it is gone, the lock is free again.
    systeme::Verrou apres;
    EXPECT_EQ(apres.prendre(journal::kVerrou, systeme::Verrou::Mode::Exclusif, 2000), systeme::Verrou::Issue::Pris);
    apres.rendre();
    EXPECT_EQ(fichiersDuDossierEtSousDossiers(), avant);
}

// The other cases, listed with what keeps them from Windows here.
constexpr const char* kFork =
    "the other station is a forked copy of this process in the middle of its own work (its catalogue read, its list "
    "loaded); Windows has no fork, and a role started afresh cannot hold that state";
constexpr const char* kComptes = "a second account: Wine runs every process as the one Unix user";
TEST(Partage, EntriesAnotherStationAppendedAreKept) { GTEST_SKIP() << kFork; }
TEST(Partage, AnotherStationsSaveOfTheSameQuestionnaireIsNeverUndoneUnseen) { GTEST_SKIP() << kFork; }
TEST(Partage, AnotherStationsSaveIsSeenAfterTheListGaveUpTheLoadedBytes) { GTEST_SKIP() << kFork; }
TEST(Partage, AnotherStationsSaveIsSeenAfterAMoveHere) { GTEST_SKIP() << kFork; }
TEST(Partage, AMoveElsewhereRefusesTheSaveAndTheMenuShowsTheCatalogueAsItIs) { GTEST_SKIP() << kFork; }
TEST(Partage, AQuestionnaireDeletedElsewhereKeepsTheTeachersQuestions) { GTEST_SKIP() << kFork; }
TEST(Partage, ADeleteOrMoveOnAStaleCatalogueIsRefused) { GTEST_SKIP() << kFork; }
TEST(Partage, AnImportKeepsWhatAnotherStationAppendedAndIsRefusedAfterAMove) { GTEST_SKIP() << kFork; }
TEST(Partage, AStaleTestMenuIsReadAgainBeforeAChoice) { GTEST_SKIP() << kFork; }
TEST(Partage, TwoProcessesSavingManyTimesNeverFailForNothing) { GTEST_SKIP() << kFork; }
TEST(Partage, TwoProcessesOnOneQuestionnaireNeverLoseAReportedSave) { GTEST_SKIP() << kFork; }
TEST(Partage, AStartUpWithoutTheLockReadsTheCatalogueAsItStoodBefore) { GTEST_SKIP() << kFork; }
TEST(Partage, AnotherAccountsJournalAndLockDoNotStopASave) { GTEST_SKIP() << kComptes; }
TEST(Partage, AClassOnOneShareNeverWaitsNeverMixesAndLosesNothing) { GTEST_SKIP() << kComptes; }

}  // namespace
}  // namespace dov::essais
#endif
