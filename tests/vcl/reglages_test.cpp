// The access code setting: a salted hash in the settings, the default code
// when none is stored.
#include <gtest/gtest.h>

#include <QByteArray>

#include "support/support.h"
#include "vcl/essai.h"
#include "vcl/reglages.h"

#ifndef _WIN32
#include <unistd.h>
#endif

using dov::Texte;
using dov::essais::DossierTemporaire;
using dov::essais::lireOctets;
namespace reglages = vcl::reglages;

namespace {

class Reglages : public ::testing::Test {
protected:
    void SetUp() override { reglages::utiliserFichier((dossier.chemin() / "dov.ini").string()); }
    DossierTemporaire dossier;
};

}  // namespace

TEST_F(Reglages, LeCodeParDefautEstExactementBravoul) {
    EXPECT_TRUE(reglages::verifierCodeAcces("Bravoul"));
    for (const char* faux : {"bravoul", "BRAVOUL", " Bravoul", "Bravoul ", "Bravou", "Bravoul\r\n", ""})
        EXPECT_FALSE(reglages::verifierCodeAcces(faux)) << '"' << faux << '"';
    EXPECT_EQ(lireOctets(dossier.chemin() / "dov.ini"), "") << "checking writes nothing";
}

TEST_F(Reglages, LeCodeDemandeSurLeTerminalTroisFoisAuPlus) {
    vcl::essai::reinitialiser();
    vcl::essai::activer();
    using C = reglages::CodeTerminal;
    vcl::essai::repondreTerminal("bravoul");
    vcl::essai::repondreTerminal("Bravoul");
    EXPECT_EQ(reglages::demanderCodeSurTerminal(), C::Juste) << "right at the second try";
    for (int i = 0; i < 3; ++i) vcl::essai::repondreTerminal("faux");
    vcl::essai::repondreTerminal("Bravoul");
    EXPECT_EQ(reglages::demanderCodeSurTerminal(), C::Faux) << "three wrong tries end it";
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
    for (const std::string& trace : {std::string("Secr"), std::string("Secr\xC3\xA9t7"),
                                     QByteArray("Secr\xE9t7").toBase64().toStdString(),
                                     QByteArray("Secr\xE9t7").toHex().toStdString()})
        EXPECT_EQ(contenu.find(trace), std::string::npos) << trace;
    // A fresh salt every time: the same code is stored differently.
    reglages::changerCodeAcces("Secr\xE9t7");
    EXPECT_NE(lireOctets(dossier.chemin() / "dov.ini"), contenu);
    EXPECT_TRUE(reglages::verifierCodeAcces("Secr\xE9t7"));
}

TEST_F(Reglages, OublierRendLeCodeParDefaut) {
    reglages::changerCodeAcces("autre");
    reglages::oublierCodeAcces();
    EXPECT_TRUE(reglages::verifierCodeAcces("Bravoul"));
    EXPECT_FALSE(reglages::verifierCodeAcces("autre"));
}

TEST_F(Reglages, UnReglageAbimeLaisseLeCodeParDefaut) {
    dov::essais::ecrireOctets(dossier.chemin() / "dov.ini", "[codeAcces]\nsel=abc\nempreinte=@@@\n");
    EXPECT_TRUE(reglages::verifierCodeAcces("Bravoul"));
}

#ifndef _WIN32
TEST_F(Reglages, SansTerminalLireSansEchoEchoue) {
    int tube[2];
    ASSERT_EQ(pipe(tube), 0);
    const int ancien = dup(STDIN_FILENO);
    ASSERT_EQ(write(tube[1], "Bravoul\n", 8), 8);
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
#endif
