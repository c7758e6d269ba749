// The teacher's view of a folder of several pupils' results files: merged,
// filtered, summed up per questionnaire.
#include <gtest/gtest.h>

#include <filesystem>

#include "resultats/dossier.h"
#include "resultats/synthese.h"
#include "support/support.h"

namespace dov::resultats {
namespace {

namespace fs = std::filesystem;

class Synthese_ : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory("resultats");
        for (const auto& e : fs::directory_iterator(essais::donnee("resultats")))
            fs::copy_file(e.path(), fs::path("resultats") / e.path().filename());
        d = lireDossier();
    }
    essais::DossierTemporaire dossier_;
    Dossier d;
};

TEST_F(Synthese_, EveryFileIsMergedAndItsUnreadableLinesToldOf) {
    EXPECT_EQ(d.fichiers.size(), 4u);
    EXPECT_EQ(d.resultats.size(), 10u);
    EXPECT_EQ(d.lignesIllisibles, 3);
    EXPECT_EQ(d.avis, (Avis{"Le fichier resultats/abime@poste4.csv a 3 lignes illisibles, laissées de côté."_t}));
    EXPECT_EQ(questionnairesDe(d.resultats), (std::vector<std::string>{"Fractions", "Géométrie"}));
    // A name given on a shared account is the pupil; the account otherwise.
    EXPECT_EQ(elevesDe(d.resultats), (std::vector<std::string>{"alice", "bruno", "Chloé Martin", "Dylan Petit",
                                                               "Émile \"le grand\"; B", "Zoé ; «\u00A0la petite\u00A0»"}));
}

TEST_F(Synthese_, FiltersKeepOneQuestionnaireOnePupilOrBoth) {
    auto eleves = [&](const Filtre& f) {
        std::vector<std::string> v;
        for (std::size_t i : filtrer(d.resultats, f)) v.push_back(eleveDe(d.resultats[i]));
        return v;
    };
    EXPECT_EQ(filtrer(d.resultats, {}).size(), 10u);
    EXPECT_EQ(eleves({"Fractions", std::nullopt}),
              (std::vector<std::string>{"alice", "alice", "bruno", "Chloé Martin", "Dylan Petit"}));
    EXPECT_EQ(eleves({std::nullopt, "Chloé Martin"}), (std::vector<std::string>{"Chloé Martin", "Chloé Martin"}));
    EXPECT_EQ(eleves({"Géométrie", "alice"}), (std::vector<std::string>{"alice"}));
    EXPECT_TRUE(eleves({"Lecture de plans", std::nullopt}).empty());
}

TEST_F(Synthese_, EachQuestionnaireGetsItsTestsEndedMedianAndMostMissedQuestionsFirst) {
    const std::vector<Synthese> s = synthetiser(d.resultats, filtrer(d.resultats, {}));
    ASSERT_EQ(s.size(), 2u);
    // Fractions: five tests ended (alice twice) scoring 3 5 4 3 5; four
    // pupils, each counted by their first test.
    EXPECT_EQ(s[0].questionnaire, "Fractions");
    EXPECT_EQ(s[0].testsTermines, 5u);
    EXPECT_EQ(s[0].medianeJustes, 4.0);
    EXPECT_EQ(s[0].eleves, 4u);
    ASSERT_EQ(s[0].questions.size(), 3u);
    EXPECT_EQ(s[0].questions[0].texte, "Quelle fraction est la plus grande : 3/4");
    EXPECT_EQ(s[0].questions[0].eleves, 3u);
    // Equal shares in French alphabetical order: É with the e's.
    EXPECT_EQ(s[0].questions[1].texte, "Écrire 0,75 en fraction");
    EXPECT_EQ(s[0].questions[1].eleves, 1u);
    EXPECT_EQ(s[0].questions[2].texte, "Simplifier 6/8");
    // Géométrie: a test left counts in nothing here; three ended, 3 4 2.
    EXPECT_EQ(s[1].questionnaire, "Géométrie");
    EXPECT_EQ(s[1].testsTermines, 3u);
    EXPECT_EQ(s[1].medianeJustes, 3.0);
    EXPECT_EQ(s[1].eleves, 3u);
    ASSERT_EQ(s[1].questions.size(), 2u);
    EXPECT_EQ(s[1].questions[0].texte, "Combien de côtés a un hexagone ?");
    EXPECT_EQ(s[1].questions[0].eleves, 2u);
    EXPECT_EQ(s[1].questions[1].texte, "Somme des angles d'un triangle");
}

TEST_F(Synthese_, TheSummaryFollowsTheFilters) {
    const std::vector<Synthese> alice = synthetiser(d.resultats, filtrer(d.resultats, {"Fractions", "alice"}));
    ASSERT_EQ(alice.size(), 1u);
    EXPECT_EQ(alice[0].testsTermines, 2u);
    EXPECT_EQ(alice[0].medianeJustes, 4.0);  // 3 and 5
    EXPECT_EQ(alice[0].eleves, 1u);
    ASSERT_EQ(alice[0].questions.size(), 2u);  // from her first test
    const std::vector<Synthese> laisses = synthetiser(d.resultats, filtrer(d.resultats, {std::nullopt, "alice"}));
    ASSERT_EQ(laisses.size(), 2u);
    EXPECT_EQ(laisses[1].testsTermines, 0u);
    EXPECT_FALSE(laisses[1].medianeJustes);
    EXPECT_TRUE(laisses[1].questions.empty());
}

TEST(Synthese, FrenchOrderLooksAtLettersBeforeAccentsAndCase) {
    EXPECT_TRUE(avantEnFrancais("école", "Fable"));
    EXPECT_TRUE(avantEnFrancais("Eric", "Éric"));
    EXPECT_TRUE(avantEnFrancais("abc", "ABD"));
}

}  // namespace
}  // namespace dov::resultats
