// The inputs of the results reader's fuzz target replayed through the same
// checks: its seeds and every input that once broke a check, so that a
// mended fault stays mended in the ordinary test run and under the
// sanitizers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "../../fuzz/invariants_resultats.h"
#include "support/support.h"

namespace dov::essais {
namespace {

namespace fs = std::filesystem;

const fs::path kFuzz = fs::path(DOV_TEST_DATA).parent_path().parent_path() / "fuzz";

int rejouer(const char* dossier) {
    const fs::path p = kFuzz / dossier / "resultats";
    std::vector<fs::path> entrees;
    for (const auto& e : fs::directory_iterator(p))
        if (e.is_regular_file() && e.path().filename().string()[0] != '.') entrees.push_back(e.path());
    std::sort(entrees.begin(), entrees.end());
    for (const fs::path& e : entrees) EXPECT_EQ(fuzz::verifierResultats(lireOctets(e)), "") << e;
    return static_cast<int>(entrees.size());
}

TEST(RejeuResultats, EverySeedKeepsEveryInvariant) { EXPECT_GE(rejouer("corpus"), 4); }

TEST(RejeuResultats, EveryInputThatOnceBrokeACheckNowKeepsIt) { EXPECT_GE(rejouer("regressions"), 2); }

// The checks see a broken invariant.
TEST(RejeuResultats, TheChecksCatchWhatTheyLookFor) {
    EXPECT_EQ(resultats::verifierResultat(fuzz::resultatTemoin()), "");
    resultats::Resultat r = fuzz::resultatTemoin();
    r.manquees = {4};
    EXPECT_NE(resultats::verifierResultat(r), "");
    EXPECT_EQ(fuzz::verifierResultats(resultats::octetsResultats({fuzz::resultatTemoin()})), "");
}

// The reference reader reads what the format says, on its own.
TEST(RejeuResultats, LaReferenceLitCeQueDitLeFormat) {
    const resultats::Resultat t = fuzz::resultatTemoin();
    const std::string ligne = resultats::ligneResultat(t);
    const fuzz::reference::Lu l = fuzz::reference::lire(resultats::octetsEntete() + "\"ouvert;x\r\n" + ligne +
                                                        "\r\n\r\n" + "2024-13-06T14:03:22;a;b;;c;1;1;0;terminé;1;;\n" +
                                                        "\xEF\xBB\xBF" + ligne.substr(0, ligne.size() - 2) + "\r");
    EXPECT_EQ(l.resultats, (std::vector<resultats::Resultat>{t, t}));
    EXPECT_EQ(l.illisibles, 2);  // the open quote (one line), the month 13
    EXPECT_EQ(fuzz::reference::texte("\xEF\xBB\xBF\xE9t\xC3\xA9 \x80\x81"), "été €\u0081");
}

}  // namespace
}  // namespace dov::essais
