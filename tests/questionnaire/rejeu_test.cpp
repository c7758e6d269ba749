// The inputs of the fuzz targets replayed through the same checks: their
// seeds (fuzz/corpus) and every input that once broke a check
// (fuzz/regressions), so that a mended fault stays mended in the ordinary
// test run and under the sanitizers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../../fuzz/invariants.h"
#include "../../fuzz/invariants_complement.h"
#include "support/support.h"

namespace dov::essais {
namespace {

namespace fs = std::filesystem;

const fs::path kFuzz = fs::path(DOV_TEST_DATA).parent_path().parent_path() / "fuzz";

struct Cible {
    const char* nom;
    std::function<std::string(std::string_view)> verifier;
};

const Cible kCibles[] = {
    {"chargeur", fuzz::verifierChargeur},
    {"compte", fuzz::verifierCompte},
    {"catalogue", fuzz::verifierCatalogue},
    {"traduction", fuzz::verifierTraduction},
    {"dossier", fuzz::verifierDossier},
    {"complement", fuzz::verifierComplement},
};

// Replays every file of fuzz/<dossier>/<target>/; returns how many, and
// how many for each target in `parCible`.
int rejouer(const char* dossier, std::map<std::string, int>* parCible = nullptr) {
    DossierTemporaire d;
    int n = 0;
    for (const Cible& c : kCibles) {
        const fs::path p = kFuzz / dossier / c.nom;
        if (!fs::is_directory(p)) continue;
        std::vector<fs::path> entrees;
        for (const auto& e : fs::directory_iterator(p))
            if (e.is_regular_file() && e.path().filename().string()[0] != '.') entrees.push_back(e.path());
        std::sort(entrees.begin(), entrees.end());
        for (const fs::path& e : entrees) {
            EXPECT_EQ(c.verifier(lireOctets(e)), "") << e;
            ++n;
            if (parCible) ++(*parCible)[c.nom];
        }
    }
    return n;
}

TEST(Rejeu, EverySeedKeepsEveryInvariant) {
    // Each target has its seeds.
    for (const Cible& c : kCibles) EXPECT_FALSE(fs::is_empty(kFuzz / "corpus" / c.nom)) << c.nom;
    EXPECT_GT(rejouer("corpus"), 40);
}

TEST(Rejeu, EveryInputThatOnceBrokeACheckNowKeepsIt) {
    // Each target keeps at least one such input, so that the replay is
    // never a loop over nothing.
    std::map<std::string, int> parCible;
    const int n = rejouer("regressions", &parCible);
    for (const Cible& c : kCibles) EXPECT_GT(parCible[c.nom], 0) << c.nom;
    EXPECT_GE(n, 13);
    std::printf("[ rejeu ] %d entrées rejouées", n);
    for (const auto& [nom, k] : parCible) std::printf(" ; %s %d", nom.c_str(), k);
    std::printf("\n");
}

// The checks themselves see a broken invariant.
TEST(Rejeu, TheChecksCatchWhatTheyLookFor) {
    DossierTemporaire d;
    EXPECT_EQ(fuzz::reference::lecture(std::string("a\r\nb\x1A" "c", 6)), "a\nb");
    std::size_t pos = 0;
    EXPECT_EQ(fuzz::reference::nombre(std::string_view(" -99999999999\0x", 15), pos), INT32_MIN);
    EXPECT_EQ(pos, 14u);
    EXPECT_EQ(fuzz::reference::champs(std::string_view("a\0\0b", 4)), (std::vector<std::string>{"a", "", "b"}));
    // A list whose count disagrees with its records.
    viderListe();
    ajouterQuestion(1, "q", "V.bmp", " ", {"a", "b"});
    nbQuestions = 2;
    EXPECT_NE(fuzz::verifierApresChargement("essai"), "");
    nbQuestions = 1;
    EXPECT_NE(fuzz::verifierApresChargement("essai"), "");  // courante is not on the blank record
    courante = derniere;
    EXPECT_EQ(fuzz::verifierApresChargement("essai"), "");
    viderListe();
}

}  // namespace
}  // namespace dov::essais
