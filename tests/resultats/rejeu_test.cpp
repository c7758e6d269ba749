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

// The columns of a questionnaire's settings, read by the reference on its
// own: a file with both headers, lines of twelve to sixteen fields.
TEST(RejeuResultats, LaReferenceLitLesColonnesDesReglages) {
    const fuzz::reference::Lu l = fuzz::reference::lire(lireOctets(kFuzz / "corpus" / "resultats" / "graine-reglages"));
    // The draw, the test of the missed ones, a line with empty trailing
    // fields, the old line; a draw of the wrong size, an order that is none,
    // an unknown mark are unread.
    ASSERT_EQ(l.resultats.size(), 4u);
    EXPECT_EQ(l.illisibles, 3);
    EXPECT_EQ(l.resultats[0].posees, (std::vector<std::int64_t>{31, 7, 12, 40, 3}));
    EXPECT_EQ(l.resultats[0].ordres,
              (std::vector<resultats::Resultat::OrdreMontre>{{31, {3, 1, 2}}, {7, {1, 2}}}));
    EXPECT_EQ(l.resultats[0].montrees, (std::vector<std::int64_t>{31}));
    EXPECT_EQ(l.resultats[0].manquees, (std::vector<std::int64_t>{12, 31}));
    EXPECT_FALSE(l.resultats[0].desManquees);
    EXPECT_TRUE(l.resultats[1].desManquees);
    EXPECT_EQ(l.resultats[1].posees, (std::vector<std::int64_t>{31, 12}));
    EXPECT_EQ(l.resultats[2].nbQuestions, 3);
    EXPECT_TRUE(l.resultats[2].posees.empty());
    EXPECT_EQ(l.resultats[3].dateHeure, "2024-05-06T14:16:00");
    // The program's reader agrees (the seed's replay checks it too).
    EXPECT_EQ(resultats::lireResultats(lireOctets(kFuzz / "corpus" / "resultats" / "graine-reglages")).resultats,
              l.resultats);
}

}  // namespace
}  // namespace dov::essais
