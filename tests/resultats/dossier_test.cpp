// The results folder: the setting, the files' names, the append that a kill
// never leaves half done, two programs writing at once, folders that cannot
// be written, links planted by a pupil.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <thread>

#include "resultats/dossier.h"
#include "resultats/identite.h"
#include "support/processus.h"
#ifndef _WIN32
#include "support/pannes.h"
#endif
#include "support/support.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace dov::resultats {
namespace {

namespace fs = std::filesystem;
using essais::declarerRole;
using essais::ecrireOctets;
using essais::lireOctets;
using essais::Role;
#ifdef _WIN32
using essais::AutreProcessus;
#endif

// Exercises the results folder through real files in a temporary folder: the setting, file names,
// appends, reading back and clearing. Most tests append results made by one helper, then compare
// the file's bytes or the folder as read with the same results built again. Kills and locks need a
// second process, so roles run in a forked child or, on Windows, in the test program started
// again. The two sides synchronise through marker files and exit statuses, and a role must be
// declared under the name its test uses.
Resultat test(const std::string& compte, const std::string& poste, int n) {
    // The number n sets the score, errors, completion and duration, so results with different n
    // never compare equal. For n = 2: 2 right, 2 errors, finished, duration 1002.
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

// Every file under the working folder, by its path with "/", and its bytes.
std::map<std::string, std::string> photo() {
    std::map<std::string, std::string> m;
    for (const auto& e : fs::recursive_directory_iterator(fs::current_path()))
        if (e.is_regular_file())
            m[fs::relative(e.path(), fs::current_path()).generic_string()] = lireOctets(e.path().string());
    return m;
}

// The temporary folder is a member, so each test gets a new one and leaves nothing to the next.
class Dossier_ : public ::testing::Test {
protected:
    // The step observer outlives the call that sets it, so it is cleared here before another test
    // appends.
    void TearDown() override { essai::observerEtapes(nullptr); }
    essais::DossierTemporaire dossier_;
};

struct NomSur {
    const char* nom;
    const char* sur;
};
class NomsSurs : public ::testing::TestWithParam<NomSur> {};
TEST_P(NomsSurs, AreSafePartsOfAFileName) { EXPECT_EQ(nomSur(GetParam().nom), GetParam().sur); }
// Only a leading dot is replaced, while separators are replaced anywhere: "../../etc" turns into
// "_._.._etc". The euro sign, three bytes in UTF-8, gives one underscore, and an empty name gets a
// fixed word so that the file name keeps both parts.
INSTANTIATE_TEST_SUITE_P(Dossier, NomsSurs,
                         ::testing::Values(NomSur{"jdupont", "jdupont"}, NomSur{"Élodie.M", "Elodie.M"},
                                           NomSur{"LYCEE\\eleve", "LYCEE_eleve"}, NomSur{"../../etc", "_._.._etc"},
                                           NomSur{".cache", "_cache"}, NomSur{"a b:c*d?e", "a_b_c_d_e"},
                                           NomSur{"", "inconnu"}, NomSur{"€", "_"},
                                           NomSur{"pc-12.lycee.local", "pc-12.lycee.local"}),
                         [](const ::testing::TestParamInfo<NomSur>& i) { return "cas" + std::to_string(i.index); });

// Every reason in French: the folder's own, and the system's in the words
// the data files' messages use; only a code that nothing names keeps its
// number, in French too.
struct CasRaison {
    const char* nom;
    int code;
    const char* texte;
};
class Raisons : public ::testing::TestWithParam<CasRaison> {};
TEST_P(Raisons, SontDitesEnFrancais) { EXPECT_EQ(raisonSysteme(GetParam().code).enUtf8(), GetParam().texte); }
INSTANTIATE_TEST_SUITE_P(
    Dossier, Raisons,
    ::testing::Values(CasRaison{"acces", EACCES, "accès refusé"}, CasRaison{"disque_plein", ENOSPC, "disque plein"},
                      CasRaison{"pas_un_fichier", kPasUnFichier,
                                "ce n'est pas un fichier ordinaire (un tube, un dossier ou un périphérique porte son "
                                "nom)"},
#ifdef _WIN32
                      CasRaison{"nom_trop_long", kErreurWindows + ERROR_FILENAME_EXCED_RANGE, "le nom est trop long"},
                      CasRaison{"memoire", kErreurWindows + ERROR_NOT_ENOUGH_MEMORY, "la mémoire manque"},
                      CasRaison{"reseau", kErreurWindows + ERROR_BAD_NETPATH, "le partage réseau ne répond plus"},
                      CasRaison{"autre_code", kErreurWindows + 4242, "erreur du système n° 4242"},
#else
                      CasRaison{"nom_trop_long", ENAMETOOLONG, "le nom est trop long"},
                      CasRaison{"memoire", ENOMEM, "la mémoire manque"},
                      CasRaison{"reseau", ESTALE, "le partage réseau ne répond plus"},
                      CasRaison{"trop_de_fichiers", EMFILE, "trop de fichiers sont ouverts"},
#endif
                      CasRaison{"inconnu", 4242, "erreur du système n° 4242"}),
    [](const ::testing::TestParamInfo<CasRaison>& i) { return std::string(i.param.nom); });

TEST(Dossier, OneFilePerAccountAndStation) {
    EXPECT_EQ(fichierResultats("jdupont", "salle-b12"), "resultats/jdupont@salle-b12.csv");
    EXPECT_EQ(fichierResultats("", "x/y"), "resultats/inconnu@x_y.csv");
    // Long names are cut to 60 characters, which bounds the length of the file name built from two
    // of them.
    EXPECT_EQ(nomSur(std::string(200, 'a')).size(), 60u);
}

TEST_F(Dossier_, TheSettingIsOffUntilTurnedOnAndIsThisFile) {
    // No file exists yet, so this is the default, with both options off.
    EXPECT_EQ(lireReglage(), Reglage{});
    // An empty return means success; a failed write returns a message.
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
    // A missing key reads as off, and the last line needs no line break.
    ecrireOctets("resultats.ini", "enregistrer=oui");
    EXPECT_EQ(lireReglage(), (Reglage{true, false}));
    fs::remove("resultats.ini");
    // With a folder in the file's place, reading falls back to off without failing, whereas
    // writing must report an error.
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
    // Dropping the last 40 bytes removes the line break along with the end of the record, so a
    // plain append would continue the damaged line.
    ecrireOctets("resultats/bruno@poste1.csv", coupe.substr(0, coupe.size() - 40));
    EXPECT_EQ(ajouterResultat(test("bruno", "poste1", 2)), "");
    const Dossier d = lireDossier();
    // Results come file by file in name order, then in line order within a file; bruno's cut first
    // result is absent.
    EXPECT_EQ(d.resultats, (std::vector<Resultat>{test("alice", "poste1", 1), test("alice", "poste1", 2),
                                                  test("bruno", "poste1", 2)}));
    EXPECT_EQ(d.lignesIllisibles, 1);
    // Nothing is left beside the files but their locks.
    std::vector<std::string> noms;
    for (const auto& e : fs::directory_iterator("resultats")) noms.push_back(e.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted before they are compared.
    std::sort(noms.begin(), noms.end());
    EXPECT_EQ(noms, (std::vector<std::string>{"alice@poste1.csv", "alice@poste1.verrou", "bruno@poste1.csv",
                                              "bruno@poste1.verrou"}));
}

// ---- other programs: a forked child, or on Windows the test executable
// started again in a role, in the same working folder. They meet the test
// through files of that folder.

constexpr int kTue = 99;

// Ends the process with no destructors, no flushing and no handlers, so the disk stays as the
// interrupted step left it. Windows passes kTue as the exit code; elsewhere the parent turns
// SIGKILL into the same value.
void mourir() {
#ifdef _WIN32
    ::TerminateProcess(::GetCurrentProcess(), kTue);
#else
    ::raise(SIGKILL);
#endif
}

// Polls every 10 ms, 6000 times, so about a minute at most. It returns in the same way on a
// time-out, so a caller that depends on the file must check for it.
void attendreFichier(const char* nom) {
    for (int i = 0; i < 6000 && !fs::exists(nom); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// Narrows character by character, which is right only for ASCII; the role arguments here are
// digits and plain names.
std::string etroit(const std::wstring& w) { return std::string(w.begin(), w.end()); }

// The program started again on Windows says so; a forked child needs not.
void pret() {
#ifdef _WIN32
    // The parent side may wait for this signal, so each role gives it once its preparation is
    // done.
    essais::direPret();
#endif
}

// Appends a result, and dies right after this step of the write.
int couperApres(const std::vector<std::wstring>& a) {
    // The argument is the numeric value of an Etape, the same number the parameterised test runs
    // with.
    const int arret = std::stoi(etroit(a.at(0)));
    pret();
    essai::observerEtapes([arret](Etape e) {
        if (static_cast<int>(e) == arret) mourir();
    });
    // The process normally dies inside this call. If the chosen step is never reached, the role
    // returns 0 and the parent's check for kTue fails.
    ajouterResultat(test("alice", "poste1", 2));
    return 0;
}

// Once the file "depart" is there, appends n results of an account and
// station; the exit status is how many failed.
int ajouterEnSerie(const std::vector<std::wstring>& a) {
    // Arguments in order: account, station, first number, count.
    const std::string compte = etroit(a.at(0)), poste = etroit(a.at(1));
    const int base = std::stoi(etroit(a.at(2))), n = std::stoi(etroit(a.at(3)));
    pret();
    attendreFichier("depart");
    int echecs = 0;
    for (int i = 0; i < n; ++i)
        if (!ajouterResultat(test(compte, poste, base + i)).empty()) ++echecs;
    // At most n, which is 40 here, so it fits in the 8 bits that a POSIX exit status keeps.
    return echecs;
}

// Holds the lock of alice's file on poste1, as her other window would in
// the middle of an append, until the file "fin" is there.
int tenirVerrou(const std::vector<std::wstring>&) {
#ifdef _WIN32
    // Every sharing mode is allowed, so another program can open the file and is held back by the
    // lock alone, not by a refused opening.
    const HANDLE h = ::CreateFileW(L"resultats\\alice@poste1.verrou", GENERIC_READ | GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    OVERLAPPED ov{};
    // Locks one byte at offset 0, the zeroed OVERLAPPED giving the offset. Without the
    // fail-immediately flag, the call waits for the lock.
    if (h == INVALID_HANDLE_VALUE || !::LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &ov)) return 1;
#else
    const int fd = ::open("resultats/alice@poste1.verrou", O_RDWR | O_CREAT, 0666);
    // Zero initialisation leaves start and length at 0, which for fcntl means the whole file.
    struct flock l {};
    l.l_type = F_WRLCK;
    l.l_whence = SEEK_SET;
    // The descriptor stays open on purpose: the lock belongs to the process, and closing the file
    // would release it before the test is finished with it.
    if (fd < 0 || ::fcntl(fd, F_SETLKW, &l) != 0) return 1;
#endif
    // Written only once the lock is held, so the parent that sees this file can count on the lock
    // being taken.
    ecrireOctets("tenu", "");
    pret();
    attendreFichier("fin");
    return 0;
}

// Lines of alice's file of lengths that differ (a short one, long ones).
std::vector<Resultat> lignesInegales() {
    std::vector<Resultat> v;
    for (int i = 0; i < 5; ++i) {
        Resultat r = test("alice", "poste1", i);
        r.eleve = std::string(static_cast<std::size_t>(i % 2 ? 200 : 3 + i), 'a' + static_cast<char>(i));
        v.push_back(r);
    }
    return v;
}

// Erases the lines of alice's file whose numbers are given (as "0,2"),
// and dies right after this step of the rewriting.
int effacerEtCouper(const std::vector<std::wstring>& a) {
    const int arret = std::stoi(etroit(a.at(0)));
    std::vector<std::size_t> lignes;
    for (wchar_t c : a.at(1))
        if (c >= L'0' && c <= L'9') lignes.push_back(static_cast<std::size_t>(c - L'0'));
    pret();
    essai::observerEffacement([arret](EtapeEffacement e) {
        if (static_cast<int>(e) == arret) mourir();
    });
    effacerLignes(lireDossier(), lignes);
    return 0;
}

const bool kRoles = declarerRole("resultats-couper", couperApres) &&
                    declarerRole("resultats-effacer-couper", effacerEtCouper) &&
                    declarerRole("resultats-ajouter", ajouterEnSerie) &&
                    declarerRole("resultats-tenir-verrou", tenirVerrou);

// Runs a role in a second process and hides how it was started. The caller gives both the role's
// name, used on Windows, and its function, called directly in the forked child; the two must
// designate the same role.
class AutreProgramme {
public:
    AutreProgramme(const char* role, Role f, const std::vector<std::wstring>& arguments)
#ifdef _WIN32
        : p_(role, arguments) {
        (void)f;
    }
#else
    {
        (void)role;
        pid_ = ::fork();
        // The child leaves through _exit, so it doesn't return into the test framework, and its
        // copy of the fixture doesn't delete the temporary folder the parent is still using.
        if (pid_ == 0) ::_exit(f(arguments));
    }
#endif
    // Its exit status once it has ended (kTue when killed), -1 when it has
    // not ended within a minute.
    int attendre() {
#ifdef _WIN32
        // A status of -1 means still running; 6000 turns of 10 ms make the minute.
        for (int i = 0; i < 6000 && p_.statut() == -1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return static_cast<int>(p_.statut());
#else
        int statut = 0;
        if (::waitpid(pid_, &statut, 0) != pid_) return -1;
        // A child ended by SIGKILL counts as the expected death; any other signal, such as that of
        // a crash, gives -1 and fails the comparison.
        if (WIFSIGNALED(statut)) return WTERMSIG(statut) == SIGKILL ? kTue : -1;
        return WEXITSTATUS(statut);
#endif
    }

private:
#ifdef _WIN32
    AutreProcessus p_;
#else
    pid_t pid_ = -1;
#endif
};

// Dossier_ already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class Coupures : public Dossier_, public ::testing::WithParamInterface<int> {};

// A kill right after each step of the append: the file holds the line whole
// or not at all, nothing else is left in the folder, and the next append
// puts its own line after it.
TEST_P(Coupures, UnArretApresChaqueEtapeLaisseLaLigneEntiereOuAbsente) {
    const Etape arret = static_cast<Etape>(GetParam());
    for (bool fichierAvant : {true, false}) {
        SCOPED_TRACE(fichierAvant ? "un fichier existe" : "premier résultat");
        fs::remove_all("resultats");
        std::vector<Resultat> avant;
        if (fichierAvant) {
            avant = {test("alice", "poste1", 1)};
            ASSERT_EQ(ajouterResultat(avant[0]), "");
        }
        const auto dossierAvant = photo();
        AutreProgramme coupe("resultats-couper", couperApres, {std::to_wstring(GetParam())});
        ASSERT_EQ(coupe.attendre(), kTue);
        std::vector<Resultat> avec = avant;
        avec.push_back(test("alice", "poste1", 2));
        // The folder's files, compared whole: the line is there from the
        // write on; before it the file is as it was (made empty by the
        // opening when it was new).
        auto attenduApres = dossierAvant;
        if (arret >= Etape::Ecriture)
            attenduApres["resultats/alice@poste1.csv"] = octetsResultats(avec);
        else if (arret >= Etape::Ouverture && !fichierAvant)
            attenduApres["resultats/alice@poste1.csv"] = "";
        if (!fichierAvant) attenduApres["resultats/alice@poste1.verrou"] = "";
        EXPECT_EQ(photo(), attenduApres);

        // The lock went with the process.
        ASSERT_EQ(ajouterResultat(test("alice", "poste1", 3)), "");
        std::vector<Resultat> attendu = arret >= Etape::Ecriture ? avec : avant;
        attendu.push_back(test("alice", "poste1", 3));
        EXPECT_EQ(lireOctets("resultats/alice@poste1.csv"), octetsResultats(attendu));
        const Dossier d = lireDossier();
        EXPECT_EQ(d.resultats, attendu);
        EXPECT_EQ(d.lignesIllisibles, 0);
    }
}

std::string nomEtape(const ::testing::TestParamInfo<int>& i) {
    static const char* const noms[] = {"Verrouillage", "Ouverture", "Ecriture", "Synchronisation", "Fermeture"};
    return noms[i.param];
}
INSTANTIATE_TEST_SUITE_P(Dossier, Coupures, ::testing::Range(0, kNombreEtapes), nomEtape);

class CoupuresEffacement : public Dossier_, public ::testing::WithParamInterface<int> {};

// A kill right after each step of the rewriting of a file in place: before
// the write the file is as it was, after the cut as it should be, and in
// between every kept line is still read; the lock goes with the process.
TEST_P(CoupuresEffacement, UnArretApresChaqueEtapeNePerdAucuneLigneGardee) {
    const EtapeEffacement arret = static_cast<EtapeEffacement>(GetParam());
    const std::vector<Resultat> toutes = lignesInegales();
    for (const std::wstring& choix : std::vector<std::wstring>{L"0", L"1", L"2", L"4", L"0,3", L"1,2,3"}) {
        SCOPED_TRACE(etroit(choix));
        fs::remove_all("resultats");
        fs::create_directory("resultats");
        const std::string avant = octetsResultats(toutes);
        ecrireOctets("resultats/alice@poste1.csv", avant);
        std::vector<Resultat> gardees;
        for (std::size_t i = 0; i < toutes.size(); ++i)
            if (choix.find(static_cast<wchar_t>(L'0' + i)) == std::wstring::npos) gardees.push_back(toutes[i]);
        AutreProgramme coupe("resultats-effacer-couper", effacerEtCouper, {std::to_wstring(GetParam()), choix});
        ASSERT_EQ(coupe.attendre(), kTue);
        const std::string apres = lireOctets("resultats/alice@poste1.csv");
        if (arret < EtapeEffacement::Ecriture) {
            EXPECT_EQ(apres, avant);
        } else if (arret >= EtapeEffacement::Troncature) {
            EXPECT_EQ(apres, octetsResultats(gardees));
        }
        const Dossier d = lireDossier();
        for (const Resultat& r : gardees) EXPECT_GE(std::count(d.resultats.begin(), d.resultats.end(), r), 1);
        // The lock went with the process: the next append goes in.
        ASSERT_EQ(ajouterResultat(test("alice", "poste1", 9)), "");
        EXPECT_EQ(lireDossier().resultats.back(), test("alice", "poste1", 9));
    }
}

std::string nomEtapeEffacement(const ::testing::TestParamInfo<int>& i) {
    static const char* const noms[] = {"Verrouillage", "Ecriture", "Troncature", "Synchronisation"};
    return noms[i.param];
}
INSTANTIATE_TEST_SUITE_P(Dossier, CoupuresEffacement, ::testing::Range(0, kNombreEtapesEffacement),
                         nomEtapeEffacement);

// A power cut before the flush keeps any part of the line, from nothing to
// all of it (what was not flushed is lost): the next append still gives
// every line before and its own, and the cut one is at most passed over.
TEST_F(Dossier_, UneCoupureDeCourantPendantUnAjoutNePerdAuPlusQueSaLigne) {
    std::vector<Resultat> avant = {test("alice", "poste1", 1)};
    avant[0].textesManques = {"Combien font 1/2 + 1/4 ; et 1/3, 1/6 ?"};
    Resultat coupe = test("alice", "poste1", 2);
    coupe.eleve = "Chloé \"la grande\"";
    coupe.manquees = {1, 2};
    coupe.textesManques = {"Q1 ; a", "Q2, b"};
    const std::string octetsAvant = octetsResultats(avant);
    const std::string ligne = ligneResultat(coupe);
    for (std::size_t garde = 0; garde <= ligne.size(); ++garde) {
        SCOPED_TRACE(garde);
        fs::remove_all("resultats");
        fs::create_directory("resultats");
        ecrireOctets("resultats/alice@poste1.csv", octetsAvant + ligne.substr(0, garde));
        ASSERT_EQ(ajouterResultat(test("alice", "poste1", 3)), "");
        const Dossier d = lireDossier();
        std::vector<Resultat> attendu = avant;
        // The whole line, or the line but its CR LF or its LF.
        const bool entiere = garde + 2 >= ligne.size();
        if (entiere) attendu.push_back(coupe);
        attendu.push_back(test("alice", "poste1", 3));
        EXPECT_EQ(d.resultats, attendu);
        EXPECT_EQ(d.lignesIllisibles > 0, garde > 0 && !entiere);
    }
}

// An append writes its line and nothing else: a large file is never read
// or rewritten (what it costs is in bench/).
TEST_F(Dossier_, UnAjoutEcritSaLigneAuFichierTelQuIlEst) {
    fs::create_directory("resultats");
    // Not ours byte for byte (LF alone, no mark): kept as it is.
    const std::string ancien = "Date et heure;Compte\n2024-01-01T00:00:00;x\n";
    ecrireOctets("resultats/alice@poste1.csv", ancien);
    ASSERT_EQ(ajouterResultat(test("alice", "poste1", 1)), "");
    EXPECT_EQ(lireOctets("resultats/alice@poste1.csv"), ancien + ligneResultat(test("alice", "poste1", 1)));
    // Cut after a CR: the line break is made whole.
    ecrireOctets("resultats/alice@poste1.csv", "x\r");
    ASSERT_EQ(ajouterResultat(test("alice", "poste1", 1)), "");
    EXPECT_EQ(lireOctets("resultats/alice@poste1.csv"), "x\r\n" + ligneResultat(test("alice", "poste1", 1)));
}

// Four programs at once in one folder: two accounts on one station, and two
// windows of a third account on another station, which share one file.
TEST_F(Dossier_, ProgramsRecordingAtOnceLoseNoLine) {
    constexpr int kParProgramme = 40;
    const std::vector<std::pair<std::string, std::string>> programmes = {
        {"alice", "poste1"}, {"bruno", "poste1"}, {"chloe", "poste2"}, {"chloe", "poste2"}};
    std::vector<std::unique_ptr<AutreProgramme>> autres;
    for (std::size_t p = 0; p < programmes.size(); ++p) {
        const std::wstring compte(programmes[p].first.begin(), programmes[p].first.end());
        const std::wstring poste(programmes[p].second.begin(), programmes[p].second.end());
        // Each program numbers its results from p * 1000, so the two that share chloe's file write
        // 2000 to 2039 and 3000 to 3039, and every line can be traced to its writer.
        autres.push_back(std::make_unique<AutreProgramme>(
            "resultats-ajouter", ajouterEnSerie,
            std::vector<std::wstring>{compte, poste, std::to_wstring(p * 1000), std::to_wstring(kParProgramme)}));
    }
    // Every one starts when the file is there.
    ecrireOctets("depart", "");
    // The status counts failed appends, so 0 also shows that no program gave up waiting for the
    // shared lock.
    for (auto& a : autres) EXPECT_EQ(a->attendre(), 0);
    const Dossier d = lireDossier();
    EXPECT_EQ(d.lignesIllisibles, 0);
    EXPECT_EQ(d.fichiers.size(), 3u);
    // Exactly one copy is required: a lost line would count 0 and a repeated one 2.
    for (std::size_t p = 0; p < programmes.size(); ++p)
        for (int i = 0; i < kParProgramme; ++i)
            EXPECT_EQ(std::count(d.resultats.begin(), d.resultats.end(),
                                 test(programmes[p].first, programmes[p].second, static_cast<int>(p) * 1000 + i)),
                      1)
                << p << " " << i;
    // 4 programs of 40 results make 160; the total rules out extra lines that the search above
    // would not notice.
    EXPECT_EQ(d.resultats.size(), programmes.size() * kParProgramme);
}

TEST_F(Dossier_, AnAppendWaitsForTheOtherWindowThenGivesUpWithinSeconds) {
    // The role opens the lock file directly and does not create its folder, so the folder must
    // exist first.
    fs::create_directory("resultats");
    AutreProgramme autre("resultats-tenir-verrou", tenirVerrou, {});
    attendreFichier("tenu");
    // The wait above also ends on a time-out; without this check the append could run against a
    // lock that was never taken.
    ASSERT_TRUE(fs::exists("tenu"));
    const auto debut = std::chrono::steady_clock::now();
    const Texte echec = ajouterResultat(test("alice", "poste1", 1));
    const auto attente = std::chrono::steady_clock::now() - debut;
    EXPECT_EQ(echec,
              "Le résultat d'un test n'a pas pu être enregistré dans resultats/alice@poste1.csv (fichier "
              "occupé par un autre programme)."_t);
    // The lower bound shows that the append really waited for the lock, the upper one that it
    // doesn't block the program indefinitely.
    EXPECT_GE(attente, std::chrono::seconds(2));
    EXPECT_LT(attente, std::chrono::seconds(10));
    EXPECT_FALSE(fs::exists("resultats/alice@poste1.csv"));
    ecrireOctets("fin", "");
    // Waiting for the holder to end guarantees that its lock is gone before the next append.
    EXPECT_EQ(autre.attendre(), 0);
    EXPECT_EQ(ajouterResultat(test("alice", "poste1", 1)), "");
}

#ifndef _WIN32

TEST_F(Dossier_, LinksPlantedInTheFolderAreNeverFollowed) {
    fs::create_directory("resultats");
    ecrireOctets("victime", "à garder");
    ecrireOctets("secret", "2024-05-06T14:03:22;a;b;;c;1;1;0;terminé;1;;\r\n");
    fs::create_symlink("../victime", "resultats/alice@poste1.verrou");
    EXPECT_EQ(ajouterResultat(test("alice", "poste1", 1)),
              "Le résultat d'un test n'a pas pu être enregistré dans resultats/alice@poste1.csv (son verrou : c'est un "
              "lien vers un autre fichier)."_t);
    fs::remove("resultats/alice@poste1.verrou");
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
    EXPECT_EQ(lireOctets("victime"), "à garder");
}

// A folder "resultats" that is a link to a folder elsewhere is not written.
TEST_F(Dossier_, UnDossierResultatsQuiEstUnLienNEstPasEcrit) {
    fs::create_directory("ailleurs");
    fs::create_directory_symlink("ailleurs", "resultats");
    EXPECT_EQ(ajouterResultat(test("alice", "poste1", 1)),
              "Le résultat d'un test n'a pas pu être enregistré dans resultats/alice@poste1.csv (« resultats » "
              "n'est pas un dossier)."_t);
    EXPECT_TRUE(fs::is_empty("ailleurs"));
    EXPECT_NE(verifierInscriptible(), "");
    EXPECT_TRUE(fs::is_empty("ailleurs"));
    // The teacher's view says so, and reads nothing there.
    ecrireOctets("ailleurs/bruno@poste1.csv", octetsResultats({test("bruno", "poste1", 1)}));
    const Dossier d = lireDossier();
    EXPECT_TRUE(d.resultats.empty());
    EXPECT_EQ(d.avis, (Avis{"Le dossier « resultats » est un lien vers un autre dossier : il n'est ni lu ni écrit. "
                            "Remplacez-le par un vrai dossier."_t}));
}

#endif

// A tube or a folder under a file's name (a pupil can make one in
// the folder every pupil writes): the append says so at once, never waits,
// and the teacher's view names it.
struct Hostile {
    const char* nom;  // in resultats/
    const char* genre;
};
class Hostiles : public Dossier_, public ::testing::WithParamInterface<Hostile> {};
TEST_P(Hostiles, SontRefusesAussitotEtSignales) {
    fs::create_directory("resultats");
    const std::string chemin = std::string("resultats/") + GetParam().nom;
    const std::string genre = GetParam().genre;
#ifndef _WIN32
    if (genre == "tube") {
        ASSERT_EQ(::mkfifo(chemin.c_str(), 0666), 0);
    }
    // The other program could hold the tube open for writing: the append
    // still never waits.
    const int tenu = genre == "tube" ? ::open(chemin.c_str(), O_RDWR | O_NONBLOCK) : -1;
#endif
    if (genre == "dossier") fs::create_directory(chemin);
    const bool verrou = chemin.ends_with(".verrou");
    const auto debut = std::chrono::steady_clock::now();
    const Texte echec = ajouterResultat(test("alice", "poste1", 1));
    EXPECT_LT(std::chrono::steady_clock::now() - debut, std::chrono::seconds(1));
    EXPECT_EQ(echec, "Le résultat d'un test n'a pas pu être enregistré dans resultats/alice@poste1.csv ("_t +
                         (verrou ? "son verrou : "_t : Texte()) +
                         "ce n'est pas un fichier ordinaire (un tube, un dossier ou un périphérique porte son nom))."_t);
#ifndef _WIN32
    if (tenu >= 0) ::close(tenu);
#endif
    const Dossier d = lireDossier();
    ASSERT_EQ(d.avis.size(), 1u);
    EXPECT_EQ(d.avis[0], verrou ? "Le fichier resultats/alice@poste1.verrou n'est pas un fichier ordinaire : les "
                                  "tests de ce compte sur ce poste ne peuvent pas être enregistrés."_t
                                : "Le fichier resultats/alice@poste1.csv n'est pas un fichier de résultats."_t);
}
INSTANTIATE_TEST_SUITE_P(Dossier, Hostiles,
                         ::testing::Values(
#ifndef _WIN32
                             // Windows has no tubes in a folder.
                             Hostile{"alice@poste1.csv", "tube"}, Hostile{"alice@poste1.verrou", "tube"},
#endif
                             Hostile{"alice@poste1.csv", "dossier"}, Hostile{"alice@poste1.verrou", "dossier"}),
                         [](const ::testing::TestParamInfo<Hostile>& i) {
                             return std::string(std::string(i.param.nom).ends_with(".csv") ? "fichier_" : "verrou_") +
                                    i.param.genre;
                         });

// The file an append made belongs to the account the program runs under,
// as the system names it: its lines in that account's name are not marked.
TEST_F(Dossier_, LeFichierEcritAppartientAuCompteQuiLEcrit) {
    const std::string moi = identite().compte;
    // One line in this account's name, one in another's, in one file.
    Resultat autre = test("quelquun", "poste1", 2);
    autre.compte = "quelquun";
    ASSERT_EQ(ajouterResultat(test(moi, "poste1", 1)), "");
    const std::string fichier = fichierResultats(moi, "poste1");
    ecrireOctets(fichier, lireOctets(fichier) + ligneResultat(autre));
    const Dossier d = lireDossier();
    ASSERT_EQ(d.fichiers.size(), 1u);
    EXPECT_EQ(d.fichiers[0].proprietaire, moi);
    ASSERT_EQ(d.resultats.size(), 2u);
    ASSERT_EQ(d.origines, (std::vector<std::size_t>{0, 0}));
    EXPECT_FALSE(compteDifferent(d.resultats[0], d.fichiers[0]));
    EXPECT_TRUE(compteDifferent(d.resultats[1], d.fichiers[0]));
}

#ifndef _WIN32

TEST_F(Dossier_, AFolderThatCannotBeWrittenIsSaidSoAtOnce) {
    // A file where the folder should be: no account may write there.
    ecrireOctets("resultats", "");
    const auto debut = std::chrono::steady_clock::now();
    EXPECT_EQ(ajouterResultat(test("alice", "poste1", 1)),
              "Le résultat d'un test n'a pas pu être enregistré dans resultats/alice@poste1.csv (« resultats » "
              "n'est pas un dossier)."_t);
    // Retrying only helps when a lock is busy; this error is permanent and must come back without
    // the wait.
    EXPECT_LT(std::chrono::steady_clock::now() - debut, std::chrono::seconds(1));
    // This check reports the problem without a result to record, and its message differs from that
    // of a failed append.
    EXPECT_EQ(verifierInscriptible(),
              "Le dossier « resultats » ne peut pas être écrit (« resultats » n'est pas un dossier) : les résultats "
              "des tests ne seront pas enregistrés."_t);
    EXPECT_TRUE(lireDossier().resultats.empty());
}

TEST_F(Dossier_, AReadOnlyShareIsSaidSo) {
    fs::create_directory("resultats");
    fs::permissions("resultats", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    // Root writes in a read-only folder: the pupil is another account.
    const std::string r = essais::dansUnFils([]() -> std::string {
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            return "setuid";
        return ajouterResultat(test("alice", "poste1", 1)).enUtf8() + "|" + verifierInscriptible().enUtf8();
    });
    EXPECT_EQ(r, "Le résultat d'un test n'a pas pu être enregistré dans resultats/alice@poste1.csv (accès refusé).|Le dossier « resultats » ne peut pas être écrit (accès refusé) : les résultats des tests ne "
                 "seront pas enregistrés.");
}

#endif

TEST_F(Dossier_, ClearingRemovesEveryResultsFileAndKeepsTheFolder) {
    ASSERT_EQ(ajouterResultat(test("alice", "poste1", 1)), "");
    ASSERT_EQ(ajouterResultat(test("bruno", "poste2", 1)), "");
    // A file that isn't one of the program's own must survive the clearing.
    ecrireOctets("resultats/lisez-moi.txt", "gardé");
    EXPECT_TRUE(effacerResultats().empty());
    EXPECT_TRUE(fs::is_directory("resultats"));
    std::vector<std::string> noms;
    for (const auto& e : fs::directory_iterator("resultats")) noms.push_back(e.path().filename().string());
    // The lock files are gone as well, although an append leaves them in place.
    EXPECT_EQ(noms, std::vector<std::string>{"lisez-moi.txt"});
    EXPECT_TRUE(lireDossier().resultats.empty());
    // Clearing must leave a folder that can still take new results.
    EXPECT_EQ(verifierInscriptible(), "");
}

// Erasing what the view shows: the lines picked go, every other line stays
// as it was, lines added since the view was read included; a file left
// with nothing goes whole.
TEST_F(Dossier_, EffacerDesLignesGardeToutesLesAutresLignesDeLeursFichiers) {
    for (int i = 1; i <= 3; ++i) ASSERT_EQ(ajouterResultat(test("alice", "poste1", i)), "");
    ASSERT_EQ(ajouterResultat(test("bruno", "poste1", 1)), "");
    // A line damaged by hand is kept as it is.
    const std::string illisible = "ceci n'est pas un résultat\r\n";
    {
        std::string c = lireOctets("resultats/alice@poste1.csv");
        ecrireOctets("resultats/alice@poste1.csv", c + illisible);
    }
    const Dossier vu = lireDossier();
    ASSERT_EQ(vu.resultats.size(), 4u);
    // After the view was read, alice's other window adds a line.
    ASSERT_EQ(ajouterResultat(test("alice", "poste1", 4)), "");
    // The view shows alice's second line and bruno's.
    const Effacement x = effacerLignes(vu, {1, 3});
    EXPECT_EQ(x.effaces, 2u);
    EXPECT_TRUE(x.avis.empty());
    EXPECT_EQ(lireOctets("resultats/alice@poste1.csv"),
              octetsResultats({test("alice", "poste1", 1), test("alice", "poste1", 3)}) + illisible +
                  ligneResultat(test("alice", "poste1", 4)));
    EXPECT_FALSE(fs::exists("resultats/bruno@poste1.csv"));
    EXPECT_FALSE(fs::exists("resultats/bruno@poste1.verrou"));
    // Appends go on after it.
    ASSERT_EQ(ajouterResultat(test("alice", "poste1", 5)), "");
    EXPECT_EQ(lireDossier().resultats,
              (std::vector<Resultat>{test("alice", "poste1", 1), test("alice", "poste1", 3), test("alice", "poste1", 4),
                                     test("alice", "poste1", 5)}));
    // Erasing again what is already gone changes nothing.
    EXPECT_EQ(effacerLignes(vu, {1, 3}).effaces, 0u);
}

#ifndef _WIN32

// The owner of each file is the account that wrote it; a line in another
// account's name is told. Erasing in place keeps the owner, so that its
// pupil still appends; a file this account may not write is left whole
// unless all of it goes. Root sets the accounts up, the teacher is another
// account.
TEST_F(Dossier_, LesProprietairesSontDitsEtGardesLesFichiersDAutresEffacesEntiersSeulement) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to other accounts";
    constexpr uid_t kProf = 65534, kAlice = 64001, kBruno = 64002;
    fs::create_directory("resultats");
    ASSERT_EQ(::chown("resultats", kProf, 0), 0);
    ASSERT_EQ(::chmod("resultats", 01777), 0);
    // Alice's file: writable by her alone; it holds a line in bruno's name.
    Resultat usurpe = test("bruno", "poste1", 9);
    ecrireOctets("resultats/alice@poste1.csv",
                 octetsResultats({test("alice", "poste1", 1), usurpe, test("alice", "poste1", 2)}));
    ASSERT_EQ(::chown("resultats/alice@poste1.csv", kAlice, kAlice), 0);
    ASSERT_EQ(::chmod("resultats/alice@poste1.csv", 0644), 0);
    // Bruno's: writable by every account (his umask was 0).
    ecrireOctets("resultats/bruno@poste1.csv", octetsResultats({test("bruno", "poste1", 1), test("bruno", "poste1", 2)}));
    ASSERT_EQ(::chown("resultats/bruno@poste1.csv", kBruno, kBruno), 0);
    ASSERT_EQ(::chmod("resultats/bruno@poste1.csv", 0666), 0);

    const Dossier vu = lireDossier();
    ASSERT_EQ(vu.fichiers.size(), 2u);
    EXPECT_EQ(vu.fichiers[0].proprietaire, "64001");
    EXPECT_EQ(vu.fichiers[1].proprietaire, "64002");
    std::vector<bool> marques;
    for (std::size_t i = 0; i < vu.resultats.size(); ++i)
        marques.push_back(compteDifferent(vu.resultats[i], vu.fichiers[vu.origines[i]]));
    // Every line differs from a number; the names come from the system.
    EXPECT_EQ(marques, std::vector<bool>(5, true));
    FichierLu f;
    f.proprietaire = "alice";
    EXPECT_FALSE(compteDifferent(test("alice", "p", 1), f));
    EXPECT_TRUE(compteDifferent(test("Alice", "p", 1), f));
    EXPECT_TRUE(compteDifferent(usurpe, f));
    f.proprietaire.clear();
    EXPECT_FALSE(compteDifferent(usurpe, f));

    const std::string alice = lireOctets("resultats/alice@poste1.csv");
    const std::string reponse = essais::dansUnFils([&]() -> std::string {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kProf) != 0 || ::setuid(kProf) != 0) return "setuid";
        // Alice's file keeps lines: left whole, and said. Bruno's first
        // line goes, in place.
        const Effacement x = effacerLignes(vu, {1, 3});
        if (x.effaces != 1) return "effacés : " + std::to_string(x.effaces);
        if (x.avis.size() != 1) return "avis : " + std::to_string(x.avis.size());
        return x.avis[0].enUtf8();
    });
    EXPECT_EQ(reponse,
              "Le fichier resultats/alice@poste1.csv garde ses lignes : ce compte ne peut pas le réécrire (il "
              "appartient à 64001). Seuls les fichiers entiers peuvent être effacés ici.");
    EXPECT_EQ(lireOctets("resultats/alice@poste1.csv"), alice);
    EXPECT_EQ(lireOctets("resultats/bruno@poste1.csv"), octetsResultats({test("bruno", "poste1", 2)}));
    struct stat st {};
    ASSERT_EQ(::stat("resultats/bruno@poste1.csv", &st), 0);
    EXPECT_EQ(st.st_uid, kBruno);
    EXPECT_EQ(st.st_mode & 07777, 0666u);
    // Bruno still appends to his file.
    const std::string ajout = essais::dansUnFils([&]() -> std::string {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kBruno) != 0 || ::setuid(kBruno) != 0) return "setuid";
        return ajouterResultat(test("bruno", "poste1", 3)).enUtf8();
    });
    EXPECT_EQ(ajout, "");
    EXPECT_EQ(lireOctets("resultats/bruno@poste1.csv"),
              octetsResultats({test("bruno", "poste1", 2), test("bruno", "poste1", 3)}));
    // All of alice's file: the folder's owner removes it whole.
    const std::string tout = essais::dansUnFils([&]() -> std::string {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kProf) != 0 || ::setuid(kProf) != 0) return "setuid";
        const Effacement x = effacerLignes(vu, {0, 1, 2});
        return std::to_string(x.effaces) + " " + std::to_string(x.avis.size());
    });
    EXPECT_EQ(tout, "3 0");
    EXPECT_FALSE(fs::exists("resultats/alice@poste1.csv"));
}

#endif

}  // namespace
}  // namespace dov::resultats
