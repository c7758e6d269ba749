// The inputs of the exchange readers' fuzz targets replayed through the same
// checks: their seeds (fuzz/corpus/xml, gift) and every input that once
// broke a check (fuzz/regressions/xml, gift).
#include <gtest/gtest.h>

#include <algorithm>

#include "../../fuzz/invariants_echange.h"
#include "support/support.h"

namespace dov::essais {
namespace {

namespace fs = std::filesystem;

const fs::path kFuzz = fs::path(DOV_TEST_DATA).parent_path().parent_path() / "fuzz";

int rejouer(const char* dossier) {
    DossierTemporaire d;
    int n = 0;
    for (const auto& [nom, format] : {std::pair{"xml", echange::Format::MoodleXml}, std::pair{"gift", echange::Format::Gift}}) {
        const fs::path p = kFuzz / dossier / nom;
        std::vector<fs::path> entrees;
        for (const auto& e : fs::directory_iterator(p))
            if (e.is_regular_file() && e.path().filename().string()[0] != '.') entrees.push_back(e.path());
        std::sort(entrees.begin(), entrees.end());
        for (const fs::path& e : entrees) {
            EXPECT_EQ(fuzz::verifierEchange(lireOctets(e), format), "") << e;
            ++n;
        }
    }
    return n;
}

TEST(RejeuEchange, EverySeedKeepsEveryInvariant) { EXPECT_GE(rejouer("corpus"), 6); }

TEST(RejeuEchange, EveryInputThatOnceBrokeACheckNowKeepsIt) { rejouer("regressions"); }

// The checks see a broken question.
TEST(RejeuEchange, TheChecksCatchWhatTheyLookFor) {
    EXPECT_EQ(fuzz::verifierFiche({2, 11, "q", "", "", {"a", "b"}}), "");
    EXPECT_NE(fuzz::verifierFiche({2, 100, "q", "", "", {"a", "b"}}), "");
    EXPECT_NE(fuzz::verifierFiche({3, 1, "q", "", "", {"a", "b"}}), "");
    EXPECT_NE(fuzz::verifierFiche({2, 2, "q", "", "", {"a", "b"}}), "");
    EXPECT_NE(fuzz::verifierFiche({2, 1, "q\rr", "", "", {"a", "b"}}), "");
    echange::Importation vide;
    EXPECT_NE(fuzz::verifierImportation(vide), "");
}

}  // namespace
}  // namespace dov::essais
