// The command line: a table of lines the program takes and of lines it
// refuses with its usage, and the real program's answer to a mistyped
// option.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include "fenetres/ligne_de_commande.h"
#include "support/support.h"

namespace dov::essais {
namespace {

using fenetres::LigneDeCommande;
using C = LigneDeCommande::Commande;

// One row of the table: mots is handed to the parser and the other fields are what must come back.
// When commande is Erreur, only commande and erreur are compared, so valeurs, pourLaMachine,
// quitter and versions have no effect in a refused row.
struct CasLigne {
    const char* nom;
    std::vector<std::string> mots;
    C commande;
    std::vector<std::string> valeurs;
    bool pourLaMachine;
    bool quitter;
    const char* erreur;  // what the refusal says (a part of it), "" when taken
    // The default lets rows without "--versions" leave this field out, and they still check that
    // the parser answers 1 in that case.
    int versions = 1;
};

// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the namespace
// of CasLigne. Without it, a failing row would be shown as the raw bytes of the struct.
void PrintTo(const CasLigne& c, std::ostream* os) { *os << c.nom; }

// Each nom becomes the end of a test's name, so it has to be unique in the table and made of ASCII
// letters, digits and underscores only. A refused row needs a non-empty erreur: it is searched for
// inside the real message, and an empty string would be found in any message.
const CasLigne kCas[] = {
    // Taken.
    {"rien", {}, C::Fenetre, {}, false, false, ""},
    {"quitter_apres_affichage", {"--quitter-apres-affichage"}, C::Fenetre, {}, false, true, ""},
    {"options_de_qt", {"-platform", "offscreen", "-style=fusion", "--style", "fusion", "-reverse"}, C::Fenetre, {},
     false, false, ""},
    {"qt_et_quitter", {"-platform", "offscreen", "--quitter-apres-affichage"}, C::Fenetre, {}, false, true, ""},
    {"changer_code", {"--changer-code"}, C::ChangerCode, {}, false, false, ""},
    {"changer_code_machine", {"--changer-code", "--pour-la-machine"}, C::ChangerCode, {}, true, false, ""},
    {"machine_avant", {"--pour-la-machine", "--changer-code"}, C::ChangerCode, {}, true, false, ""},
    {"exporter", {"--exporter", "gift", "tout", "catalogue.gift"}, C::Exporter, {"gift", "tout", "catalogue.gift"},
     false, false, ""},
    {"exporter_fichier_tiret", {"--exporter", "moodle", "2", "-x.xml"}, C::Exporter, {"moodle", "2", "-x.xml"}, false,
     false, ""},
    {"importer", {"--importer", "questions.xml"}, C::Importer, {"questions.xml"}, false, false, ""},
    {"imprimer", {"--imprimer", "2", "securite.pdf"}, C::Imprimer, {"2", "securite.pdf"}, false, false, ""},
    {"imprimer_versions", {"--imprimer", "2", "securite.pdf", "--versions", "3"}, C::Imprimer, {"2", "securite.pdf"},
     false, false, "", 3},
    {"versions_avant", {"--versions", "26", "--imprimer", "2", "s.pdf"}, C::Imprimer, {"2", "s.pdf"}, false, false,
     "", 26},
    {"resultats_oui", {"--resultats", "oui"}, C::Resultats, {"oui"}, false, false, ""},
    {"resultats_non", {"-platform", "offscreen", "--resultats", "non"}, C::Resultats, {"non"}, false, false, ""},
    // Refused.
    {"option_mal_tapee", {"--exportr", "gift", "tout", "x.gift"}, C::Erreur, {}, false, false,
     "option inconnue : « --exportr »"},
    {"option_inconnue_seule", {"-x"}, C::Erreur, {}, false, false, "option inconnue : « -x »"},
    {"argument_sans_option", {"catalogue"}, C::Erreur, {}, false, false, "argument en trop : « catalogue »"},
    {"exporter_incomplet", {"--exporter", "gift", "tout"}, C::Erreur, {}, false, false,
     "« --exporter » attend 3 valeurs"},
    {"exporter_en_trop", {"--exporter", "gift", "tout", "a.gift", "b.gift"}, C::Erreur, {}, false, false,
     "argument en trop : « b.gift »"},
    {"importer_sans_fichier", {"--importer"}, C::Erreur, {}, false, false, "« --importer » attend 1 valeur"},
    {"imprimer_incomplet", {"--imprimer", "2"}, C::Erreur, {}, false, false, "« --imprimer » attend 2 valeurs"},
    {"versions_sans_imprimer", {"--exporter", "gift", "tout", "x.gift", "--versions", "2"}, C::Erreur, {}, false, false,
     "« --versions » ne va qu'avec « --imprimer »"},
    {"versions_sans_valeur", {"--imprimer", "2", "s.pdf", "--versions"}, C::Erreur, {}, false, false,
     "« --versions » attend 1 valeur"},
    {"versions_zero", {"--imprimer", "2", "s.pdf", "--versions", "0"}, C::Erreur, {}, false, false,
     "« --versions » attend un nombre de 1 à 26, pas « 0 »"},
    {"versions_pas_un_nombre", {"--imprimer", "2", "s.pdf", "--versions", "3x"}, C::Erreur, {}, false, false,
     "« --versions » attend un nombre de 1 à 26, pas « 3x »"},
    {"versions_27", {"--imprimer", "2", "s.pdf", "--versions", "27"}, C::Erreur, {}, false, false,
     "« --versions » attend un nombre de 1 à 26"},
    {"resultats_peut_etre", {"--resultats", "peut-etre"}, C::Erreur, {}, false, false,
     "« --resultats » attend « oui » ou « non »"},
    {"resultats_sans_valeur", {"--resultats"}, C::Erreur, {}, false, false, "« --resultats » attend 1 valeur"},
    {"deux_commandes", {"--importer", "a.xml", "--changer-code"}, C::Erreur, {}, false, false,
     "une seule commande à la fois"},
    {"machine_sans_code", {"--pour-la-machine"}, C::Erreur, {}, false, false,
     "« --pour-la-machine » ne va qu'avec « --changer-code »"},
    {"quitter_et_commande", {"--quitter-apres-affichage", "--importer", "a.xml"}, C::Erreur, {}, false, false,
     "« --quitter-apres-affichage » ne va qu'avec la fenêtre"},
    {"option_de_qt_sans_valeur", {"-platform"}, C::Erreur, {}, false, false,
     "l'option « -platform » attend une valeur"},
};

class LigneCommande : public ::testing::TestWithParam<CasLigne> {};

// Runs once for each row. A refused line is checked by its reason, a line taken by every field of
// the result, so an option that leaks into the wrong field is seen too.
TEST_P(LigneCommande, PriseOuRefuseeAvecSaRaison) {
    const CasLigne& c = GetParam();
    const LigneDeCommande l = fenetres::lireLigneDeCommande(c.mots);
    EXPECT_EQ(l.commande, c.commande);
    if (c.commande == C::Erreur) {
        // Only a part of the message is required, so a row can stop short of the full sentence:
        // "versions_27" leaves out the value that "versions_zero" quotes.
        EXPECT_NE(l.erreur.find(c.erreur), std::string::npos) << l.erreur;
        return;
    }
    // From here on the line was taken, and the fields must match exactly. For "versions_avant",
    // the words --versions 26 --imprimer 2 s.pdf must give valeurs {"2", "s.pdf"} and versions 26:
    // the number never lands among the values of the command.
    EXPECT_EQ(l.erreur, "");
    EXPECT_EQ(l.valeurs, c.valeurs);
    EXPECT_EQ(l.pourLaMachine, c.pourLaMachine);
    EXPECT_EQ(l.quitterApresAffichage, c.quitter);
    EXPECT_EQ(l.versions, c.versions);
}

// The generator names each test after its row, as in
// Lignes/LigneCommande.PriseOuRefuseeAvecSaRaison/rien, so one line can be run alone with a
// filter. With the default numbering, adding a row in the middle would rename those after it.
INSTANTIATE_TEST_SUITE_P(Lignes, LigneCommande, ::testing::ValuesIn(kCas),
                         [](const ::testing::TestParamInfo<CasLigne>& i) { return std::string(i.param.nom); });

TEST(LigneCommandeUsage, LUsageNommeChaqueCommandeEnFrancais) {
    const std::string u = fenetres::usageLigneDeCommande();
    // rfind with a start of 0 can only match at the very beginning, so this is a "starts with"
    // check: 0 when the text opens with the words, npos otherwise.
    EXPECT_EQ(u.rfind("usage : dov3", 0), 0u);
    for (const char* o : {"--changer-code [--pour-la-machine]", "--exporter moodle|gift NUMERO|tout FICHIER",
                          "--importer FICHIER", "--imprimer NUMERO FICHIER.pdf [--versions N]", "--resultats oui|non"})
        EXPECT_NE(u.find(o), std::string::npos) << o;
}

#ifndef _WIN32
// The real program, run as a teacher would run it from a terminal.
struct Sortie {
    // The program's exit code, or -1 when it could not be started or did not end by a normal exit.
    int code;
    // Standard output and standard error together, since the command line redirects the second
    // into the first.
    std::string texte;
};

// No display; the account's settings and log in `compte`, a folder of the
// test's own.
Sortie lancer(const std::string& arguments, const std::filesystem::path& compte) {
    // The path is put between single quotes in the shell command, so it must not hold a single
    // quote itself.
    const std::string c = compte.string();
    // The env -u options remove the display and the Qt platform inherited from whoever runs the
    // tests, so the result does not depend on their session. The arguments are pasted in without
    // quotes: the shell splits them at spaces. Input comes from /dev/null, so the program cannot
    // wait on the keyboard.
    const std::string commande = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_CONFIG_HOME='" + c +
                                 "/config' XDG_CACHE_HOME='" + c + "/cache' '" DOV3_PROGRAMME "' " + arguments +
                                 " 2>&1 </dev/null";
    Sortie s{-1, {}};
    std::FILE* p = ::popen(commande.c_str(), "r");
    // The code is still -1 and the text empty here, which fails the callers' check of the code.
    if (!p) return s;
    char tampon[4096];
    // Reads until fread returns 0, before the pipe is closed: closing earlier could cut the
    // program off while it is still writing. The length is passed to append, so the buffer needs
    // no final NUL.
    for (std::size_t n; (n = std::fread(tampon, 1, sizeof tampon, p)) > 0;) s.texte.append(tampon, n);
    const int etat = ::pclose(p);
    // pclose returns a wait status, not the exit code, so the code has to be extracted from it:
    // under Linux an exit with 2 comes back as 512, and WEXITSTATUS turns that into 2.
    s.code = WIFEXITED(etat) ? WEXITSTATUS(etat) : -1;
    return s;
}

TEST(LigneCommandeProgramme, UneOptionMalTapeeDonneLUsageEtLeCode2) {
    DossierTemporaire compte;
    DossierTemporaire d;
    const Sortie s = lancer("--exportr gift tout catalogue.gift", compte.chemin());
    EXPECT_EQ(s.code, 2);
    // The refusal has to be the very first output, followed at once by the usage. As both streams
    // are merged, a warning printed before it would fail this too.
    EXPECT_EQ(s.texte.rfind("dov3 : option inconnue : « --exportr »\nusage : dov3", 0), 0u) << s.texte;
    // Nothing was made: no window, no file.
    EXPECT_TRUE(std::filesystem::is_empty(d.chemin()));
}

TEST(LigneCommandeProgramme, LesOptionsDeQtMarchentToujours) {
    DossierTemporaire compte;
    DossierTemporaire d;
    const Sortie s = lancer("-platform offscreen -style fusion --quitter-apres-affichage", compte.chemin());
    // The read loop in lancer ends only when the program closes its output, so the program has to
    // leave by itself here. With no display in its environment, it relies on the offscreen
    // platform given on the line.
    EXPECT_EQ(s.code, 0) << s.texte;
}
#else
// Listed under Windows with what keeps the cases from running there.
constexpr const char* kProgrammeReel =
    "the real program is run through the Linux shell (env, popen, the exit status); scripts/essai-windows.sh "
    "runs dov3.exe's command line under Wine";
// The suite and test names repeat those of the other branch, so both systems list the same cases.
// GTEST_SKIP reports them as skipped rather than passed.
TEST(LigneCommandeProgramme, UneOptionMalTapeeDonneLUsageEtLeCode2) { GTEST_SKIP() << kProgrammeReel; }
TEST(LigneCommandeProgramme, LesOptionsDeQtMarchentToujours) { GTEST_SKIP() << kProgrammeReel; }
#endif

}  // namespace
}  // namespace dov::essais
