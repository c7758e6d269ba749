// The spreadsheet of questions with the spreadsheet a teacher uses:
// LibreOffice Calc, headless, opens the exported file with ";" as its only
// separator and finds every column, accents right; and a file it saves from
// the template, as a teacher saves, imports as the template does.
#include <cstdlib>

#include "outils_echange.h"

namespace dov::essais {
namespace {

namespace fs = std::filesystem;

// LibreOffice is run here as a Linux program, through the shell: Wine cannot
// run the build machine's soffice.
#ifdef _WIN32
#define SANS_LIBREOFFICE_SOUS_WINDOWS()                                                                   \
    GTEST_SKIP() << "LibreOffice Calc est ici le programme Linux (soffice), lancé par le shell : Wine ne " \
                    "peut pas le lancer"
#else
#define SANS_LIBREOFFICE_SOUS_WINDOWS() static_cast<void>(0)
#endif

// Converts entree with soffice (its CSV filter options in, then out) into
// the folder sortie; false when LibreOffice is not there.
bool convertir(const fs::path& entree, const std::string& entreeOptions, const std::string& sortieOptions,
               const fs::path& sortie) {
    if (std::system("command -v soffice >/dev/null 2>&1") != 0) return false;
    const std::string commande = "HOME=\"" + fs::current_path().string() + "\" timeout 120 soffice --headless " +
                                 "-env:UserInstallation=file://" + (fs::current_path() / "profil").string() +
                                 " --infilter=\"CSV:" + entreeOptions + "\" --convert-to \"csv:Text - txt - csv "
                                 "(StarCalc):" + sortieOptions + "\" --outdir \"" + sortie.string() + "\" \"" +
                                 entree.string() + "\" >/dev/null 2>&1";
    return std::system(commande.c_str()) == 0;
}

// The rows of a tab-separated file as LibreOffice writes it: fields in
// double quotes when they are text.
std::vector<std::vector<std::string>> lignesTab(const std::string& t) {
    std::vector<std::vector<std::string>> r(1, std::vector<std::string>(1));
    bool guillemets = false;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (guillemets) {
            if (c == '"' && i + 1 < t.size() && t[i + 1] == '"') {
                r.back().back() += '"';
                ++i;
            } else if (c == '"') {
                guillemets = false;
            } else {
                r.back().back() += c;
            }
        } else if (c == '"') {
            guillemets = true;
        } else if (c == '\t') {
            r.back().emplace_back();
        } else if (c == '\n') {
            r.emplace_back(1);
        } else if (c != '\r') {
            r.back().back() += c;
        }
    }
    if (r.back().size() == 1 && r.back()[0].empty()) r.pop_back();
    return r;
}

TEST(LibreOffice, CalcLitChaqueColonneDuTableurExporteAvecLePointVirguleSeul) {
    SANS_LIBREOFFICE_SOUS_WINDOWS();
    DossierTemporaire d;
    ecrireOctets("questions.csv", echange::exporterTableur({petitQuestionnaire()}).octets);
    // Import: ";" (59), '"' (34), UTF-8 (76), from row 1; out: tabs (9).
    if (!convertir("questions.csv", "59,34,76,1", "9,34,76,1", "sortie")) GTEST_SKIP() << "LibreOffice (soffice) manque";
    const auto lignes = lignesTab(lireOctets("sortie/questions.csv"));
    ASSERT_EQ(lignes.size(), 5u);
    for (const auto& l : lignes) EXPECT_EQ(l.size(), 10u) << l[0];
    EXPECT_EQ(lignes[0][6], "Réponses justes");
    EXPECT_EQ(lignes[1][0], "Quel pictogramme signale un danger électrique ?\nRegardez bien l'image.");
    EXPECT_EQ(lignes[1][2], "Le triangle {vert}");
    EXPECT_EQ(lignes[2][6], "1 2 4");
    EXPECT_EQ(lignes[3][8], "Œuvre à 5 € — voir le cours…");
    EXPECT_EQ(lignes[4][0], "Deux  blancs, et un à la fin ");
    EXPECT_EQ(lignes[4][1], " a");
}

TEST(LibreOffice, UnTableurEnregistreParCalcDepuisLeModeleSImporteCommeLeModele) {
    SANS_LIBREOFFICE_SOUS_WINDOWS();
    DossierTemporaire d;
    const fs::path modele = fs::path(DOV_TEST_DATA).parent_path().parent_path() / "demo" / "modele-questions.csv";
    fs::copy_file(modele, "modele.csv");
    // Saved back as CSV with ";" (59), as a teacher does.
    if (!convertir("modele.csv", "59,34,76,1", "59,34,76,1", "calc")) GTEST_SKIP() << "LibreOffice (soffice) manque";
    const echange::Importation direct = echange::importerTableur(lireOctets("modele.csv"), "modele.csv");
    const echange::Importation parCalc = echange::importerTableur(lireOctets("calc/modele.csv"), "modele.csv");
    ASSERT_TRUE(parCalc.lisible);
    EXPECT_TRUE(parCalc.rapport.empty()) << parCalc.rapport[0].enUtf8();
    ASSERT_EQ(parCalc.questionnaires.size(), 1u);
    ASSERT_EQ(direct.questionnaires.size(), 1u);
    ASSERT_EQ(parCalc.questionnaires[0].questions.size(), direct.questionnaires[0].questions.size());
    for (std::size_t i = 0; i < direct.questionnaires[0].questions.size(); ++i)
        EXPECT_EQ(parCalc.questionnaires[0].questions[i].fiche, direct.questionnaires[0].questions[i].fiche) << i;
}

}  // namespace
}  // namespace dov::essais
