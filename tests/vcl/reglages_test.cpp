// The access code setting: a salted hash in the settings, the default code
// when none is stored.
#include <gtest/gtest.h>

#include <QByteArray>

#include <algorithm>

#include <filesystem>

#include "support/support.h"
#include "vcl/essai.h"
#include "vcl/reglages.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

using dov::Texte;
using dov::essais::DossierTemporaire;
using dov::essais::lireOctets;
namespace reglages = vcl::reglages;

namespace {

// The settings' locations are kept by the reglages namespace, outside the fixture. SetUp points
// the user's file into the temporary folder before each test, so that no test reads or changes the
// real settings of the account running it.
class Reglages : public ::testing::Test {
protected:
    void SetUp() override {
        reglages::utiliserFichier((dossier.chemin() / "dov.ini").string());
        reglages::utiliserFichierMachine("");
    }
    // The machine's file outranks the user's, so a path left behind by one test would decide the
    // result of a later one.
    void TearDown() override { reglages::utiliserFichierMachine(""); }
    DossierTemporaire dossier;
};

}  // namespace

// PBKDF2-HMAC-SHA256 against the published test vectors (RFC 7914,
// section 11), and a key of one block and a bit (the block counter).
TEST(Pbkdf2, VecteursPublies) {
    // The length is in bytes, so cleHex has twice as many digits.
    struct Cas {
        const char* motDePasse;
        const char* sel;
        int iterations;
        int longueur;
        const char* cleHex;
    };
    // SHA-256 gives blocks of 32 bytes. A 64-byte key therefore takes two blocks, and a 40-byte
    // one takes the first block and 8 bytes of the second: it must equal the first 40 bytes of the
    // 64-byte key made from the same input.
    const Cas cas[] = {
        {"passwd", "salt", 1, 64,
         "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
         "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
        {"Password", "NaCl", 80000, 64,
         "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
         "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d"},
        {"passwd", "salt", 1, 40,
         "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc49ca9cccf179b645"},
        {"passwd", "salt", 1, 0, ""},
    };
    for (const Cas& c : cas) {
        const std::string cle = reglages::pbkdf2Sha256(c.motDePasse, c.sel, c.iterations, c.longueur);
        // The size is passed explicitly because a derived key may contain zero bytes, where a C
        // string would end.
        EXPECT_EQ(QByteArray(cle.data(), static_cast<qsizetype>(cle.size())).toHex().toStdString(), c.cleHex)
            << c.motDePasse << " " << c.iterations;
    }
}

// A code stored by an earlier version of the program (dov3 --changer-code,
// which derived it through Qt Network) still opens, and only it does.
TEST_F(Reglages, UnCodeEnregistreParLaVersionPrecedenteOuvreToujours) {
    const auto fixture = std::filesystem::path(DOV_TEST_DATA) / "reglages" / "code_ecrit_par_la_version_precedente.conf";
    const auto copie = dossier.chemin() / "ancien.conf";
    // The test works on a copy, so the reference file stays as it was and can be compared with the
    // copy at the end.
    std::filesystem::copy_file(fixture, copie);
    reglages::utiliserFichier(copie.string());
    // The literal is cut after \xC9 because the c that follows is also a hexadecimal digit and
    // would be read as part of the escape.
    EXPECT_TRUE(reglages::verifierCodeAcces("\xC9" "cluse 7\xE9"));  // "Écluse 7é" in Windows-1252
    // The last of these is the right text in UTF-8. It must fail, because the code is compared
    // through its Windows-1252 bytes.
    for (const char* faux : {"Bravoul", "\xC9" "cluse 7", "Ecluse 7e", "\xC3\x89" "cluse 7\xC3\xA9"})
        EXPECT_FALSE(reglages::verifierCodeAcces(faux)) << faux;
    EXPECT_EQ(lireOctets(copie), lireOctets(fixture)) << "checking writes nothing";
}

TEST_F(Reglages, LeCodeParDefautEstExactementBravoul) {
    EXPECT_TRUE(reglages::verifierCodeAcces("Bravoul"));
    // Nothing is trimmed and case counts: a space at either end, a missing letter or a line ending
    // left on the input makes the code wrong.
    for (const char* faux : {"bravoul", "BRAVOUL", " Bravoul", "Bravoul ", "Bravou", "Bravoul\r\n", ""})
        EXPECT_FALSE(reglages::verifierCodeAcces(faux)) << '"' << faux << '"';
    EXPECT_EQ(lireOctets(dossier.chemin() / "dov.ini"), "") << "checking writes nothing";
}

TEST_F(Reglages, LeCodeDemandeSurLeTerminalTroisFoisAuPlus) {
    vcl::essai::reinitialiser();
    vcl::essai::activer();
    using C = reglages::CodeTerminal;
    // Answers are queued ahead and each prompt takes one. The first differs from the right code
    // only by its case.
    vcl::essai::repondreTerminal("bravoul");
    vcl::essai::repondreTerminal("Bravoul");
    EXPECT_EQ(reglages::demanderCodeSurTerminal(), C::Juste) << "right at the second try";
    for (int i = 0; i < 3; ++i) vcl::essai::repondreTerminal("faux");
    // A right answer waits in fourth place. The result must still be Faux, which shows that the
    // fourth answer is not used.
    vcl::essai::repondreTerminal("Bravoul");
    EXPECT_EQ(reglages::demanderCodeSurTerminal(), C::Faux) << "three wrong tries end it";
    // Clears the answer left in the queue. With none to give, the next call finds no terminal at
    // all, which is a different result from a wrong code.
    vcl::essai::reinitialiser();
    vcl::essai::activer();
    EXPECT_EQ(reglages::demanderCodeSurTerminal(), C::PasDeTerminal);
    vcl::essai::reinitialiser();
}

TEST_F(Reglages, ChangerPuisVerifierSansJamaisEcrireLeCode) {
    reglages::changerCodeAcces("Secr\xE9t7");
    EXPECT_TRUE(reglages::verifierCodeAcces("Secr\xE9t7"));
    EXPECT_FALSE(reglages::verifierCodeAcces("Bravoul"));
    EXPECT_FALSE(reglages::verifierCodeAcces("Secr\xE9t"));
    const std::string contenu = lireOctets(dossier.chemin() / "dov.ini");
    EXPECT_NE(contenu.find("empreinte"), std::string::npos);
    EXPECT_NE(contenu.find("sel"), std::string::npos);
    // The code is looked for as plain text, in UTF-8, in base64 and in hexadecimal, so that a
    // merely encoded copy in the file would be found too.
    for (const std::string& trace : {std::string("Secr"), std::string("Secr\xC3\xA9t7"),
                                     QByteArray("Secr\xE9t7").toBase64().toStdString(),
                                     QByteArray("Secr\xE9t7").toHex().toStdString()})
        EXPECT_EQ(contenu.find(trace), std::string::npos) << trace;
    // A fresh salt every time: the same code is stored differently.
    reglages::changerCodeAcces("Secr\xE9t7");
    // The salt enters the hash, so a new salt changes both stored values while the same code still
    // opens.
    EXPECT_NE(lireOctets(dossier.chemin() / "dov.ini"), contenu);
    EXPECT_TRUE(reglages::verifierCodeAcces("Secr\xE9t7"));
}

TEST_F(Reglages, OublierRendLeCodeParDefaut) {
    reglages::changerCodeAcces("autre");
    reglages::oublierCodeAcces();
    EXPECT_TRUE(reglages::verifierCodeAcces("Bravoul"));
    EXPECT_FALSE(reglages::verifierCodeAcces("autre"));
}

// A damaged user setting counts as no setting, so the default code works again. The machine's
// setting follows the opposite rule, tested further down.
TEST_F(Reglages, UnReglageAbimeLaisseLeCodeParDefaut) {
    dov::essais::ecrireOctets(dossier.chemin() / "dov.ini", "[codeAcces]\nsel=abc\nempreinte=@@@\n");
    EXPECT_TRUE(reglages::verifierCodeAcces("Bravoul"));
}

#ifndef _WIN32
// The right code is waiting on standard input, but a pipe is not a terminal whose echo can be
// turned off, so the read must refuse it and leave the variable as it was.
TEST_F(Reglages, SansTerminalLireSansEchoEchoue) {
    int tube[2];
    ASSERT_EQ(pipe(tube), 0);
    // Keeps the real standard input, which is put back before the checks so that later tests find
    // it again.
    const int ancien = dup(STDIN_FILENO);
    ASSERT_EQ(write(tube[1], "Bravoul\n", 8), 8);
    // With the writing end closed, a read that went ahead would reach the end of the input instead
    // of waiting forever.
    close(tube[1]);
    dup2(tube[0], STDIN_FILENO);
    Texte lu = "inchangé";
    const bool ok = reglages::lireSansEcho("Code : ", lu);
    dup2(ancien, STDIN_FILENO);
    close(ancien);
    close(tube[0]);
    EXPECT_FALSE(ok);
    EXPECT_EQ(lu, "inchangé");
}
#else
TEST_F(Reglages, SansTerminalLireSansEchoEchoue) {
    GTEST_SKIP() << "on Windows the code is read from the console (ReadConsoleW), which the tests under Wine "
                    "do not have";
}
#endif

TEST_F(Reglages, LeCodeDeLaMachineLEmporteSurCeluiDeLUtilisateur) {
    // The folder "machine" does not exist yet; storing the machine's code has to create it.
    const std::string machine = (dossier.chemin() / "machine" / "DOV.conf").string();
    reglages::changerCodeAcces("Perso1");
    EXPECT_FALSE(reglages::codeFixePourLaMachine());
    EXPECT_TRUE(reglages::verifierCodeAcces("Perso1"));
    reglages::utiliserFichierMachine(machine);
    EXPECT_FALSE(reglages::codeFixePourLaMachine()) << "no file yet: the user's code holds";
    EXPECT_TRUE(reglages::verifierCodeAcces("Perso1"));
    ASSERT_TRUE(reglages::changerCodeAccesPourLaMachine("Machine"));
    EXPECT_TRUE(reglages::codeFixePourLaMachine());
#ifdef _WIN32
    // Qt names a Windows file with slashes.
    std::string lieu = reglages::emplacementReglagesMachine().octets();
    std::replace(lieu.begin(), lieu.end(), '/', '\\');
    EXPECT_EQ(lieu, machine);
#else
    EXPECT_EQ(reglages::emplacementReglagesMachine(), Texte(machine));
#endif
    // The machine's code alone opens: neither the user's nor the default.
    EXPECT_TRUE(reglages::verifierCodeAcces("Machine"));
    EXPECT_FALSE(reglages::verifierCodeAcces("Perso1"));
    EXPECT_FALSE(reglages::verifierCodeAcces("Bravoul"));
    // A user who forgets or changes their own code changes nothing.
    reglages::oublierCodeAcces();
    // The change goes to the user's own file and is stored there, but that file is not consulted
    // while the machine's exists.
    reglages::changerCodeAcces("Autre");
    EXPECT_TRUE(reglages::verifierCodeAcces("Machine"));
    EXPECT_FALSE(reglages::verifierCodeAcces("Autre"));
    // A damaged machine setting opens nothing: never a code any account sets.
    dov::essais::ecrireOctets(machine, "[codeAcces]\nsel=abc\n");
    // The file has a salt and no hash. It still counts as fixing the code, so there is no fallback
    // to the user's code or to the default one.
    EXPECT_TRUE(reglages::codeFixePourLaMachine());
    for (const char* code : {"Machine", "Autre", "Bravoul"}) EXPECT_FALSE(reglages::verifierCodeAcces(code)) << code;
}

#ifndef _WIN32
TEST_F(Reglages, LeFichierDeLUtilisateurNEstLisibleQueParLui) {
    // Returns the permission bits alone, or 0 when the file cannot be read about, which equals
    // none of the modes expected below.
    const auto mode = [](const std::string& p) {
        struct stat s {};
        return ::stat(p.c_str(), &s) == 0 ? static_cast<unsigned>(s.st_mode & 0777) : 0u;
    };
    const std::string fichier = (dossier.chemin() / "dov.ini").string();
    ASSERT_TRUE(reglages::changerCodeAcces("Secret1"));
    EXPECT_EQ(mode(fichier), 0600u);
    // A file left readable by an earlier version is made private again.
    ::chmod(fichier.c_str(), 0644);
    ASSERT_TRUE(reglages::changerCodeAcces("Secret2"));
    EXPECT_EQ(mode(fichier), 0600u);
    EXPECT_TRUE(reglages::verifierCodeAcces("Secret2"));
    // In a folder not made yet.
    const std::string profond = (dossier.chemin() / "a" / "b" / "dov.ini").string();
    // Neither a nor b exists, so both folders have to be made before the file is written, and the
    // file must be just as private there.
    reglages::utiliserFichier(profond);
    ASSERT_TRUE(reglages::changerCodeAcces("Secret3"));
    EXPECT_EQ(mode(profond), 0600u);
    // The machine's file: every account reads it, its owner alone writes it.
    const std::string machine = (dossier.chemin() / "machine.conf").string();
    reglages::utiliserFichierMachine(machine);
    ASSERT_TRUE(reglages::changerCodeAccesPourLaMachine("Machine"));
    EXPECT_EQ(mode(machine), 0644u);
}

TEST_F(Reglages, UnReglageMachineQuOnNePeutEcrireLeDit) {
    // Permission bits do not stop root, so the write would succeed and the test would fail for no
    // reason.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into a read-only folder";
    const auto lecture = dossier.chemin() / "lecture";
    std::filesystem::create_directory(lecture);
    ::chmod(lecture.c_str(), 0555);
    reglages::utiliserFichierMachine((lecture / "DOV.conf").string());
    // The failure comes back as false, so the caller can report it, and no half-made file may
    // remain that would fix the code for the machine.
    EXPECT_FALSE(reglages::changerCodeAccesPourLaMachine("Machine"));
    EXPECT_FALSE(reglages::codeFixePourLaMachine());
    ::chmod(lecture.c_str(), 0755);
}
#else
TEST_F(Reglages, LeFichierDeLUtilisateurNEstLisibleQueParLui) {
    GTEST_SKIP() << "POSIX modes; the Windows form is an access list, proven only by a second account, and Wine "
                    "runs every process as one Unix user";
}
TEST_F(Reglages, UnReglageMachineQuOnNePeutEcrireLeDit) {
    GTEST_SKIP() << "a read-only folder by POSIX modes; a folder's read-only attribute stops no write on Windows";
}
#endif

TEST_F(Reglages, UnCodeFauxFaitAttendreUnPeuPlusChaqueFois) {
    // Nothing for a right code (0 wrong in a row); half a second for the
    // first wrong one, then longer each time, three seconds at most.
    const int attendus[] = {0, 500, 1000, 2000, 3000, 3000, 3000, 3000};
    // The argument is the number of wrong codes in a row and the result is in milliseconds: 1
    // gives 500, 3 gives 2000, and from 4 on it stays at 3000.
    for (int n = 0; n < 8; ++n) EXPECT_EQ(reglages::delaiApresCodesFaux(n), attendus[n]) << n;
    vcl::essai::vider();
    // In test mode the pauses are recorded in a list that the test reads back.
    vcl::essai::activer();
    // Six calls leave five pauses, since the one for 0 wrong codes records nothing.
    for (int n = 0; n < 6; ++n) reglages::attendreApresCodesFaux(n);
    EXPECT_EQ(vcl::essai::pauses(), (std::vector<int>{500, 1000, 2000, 3000, 3000}));
    vcl::essai::vider();
}
