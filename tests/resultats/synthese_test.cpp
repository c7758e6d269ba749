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
    EXPECT_EQ(elevesDe(d.resultats),
              (std::vector<std::string>{"alice", "bruno", "Chloé Martin", "Dylan Petit", "Émile \"le grand\"; B",
                                        "Zoé ; «\u00A0la petite\u00A0»"}));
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

// A summary as plain values: title, tests ended, median, pupils, and each
// question missed with how many pupils missed it.
struct Vue {
    std::string questionnaire;
    std::size_t tests;
    std::optional<double> mediane;
    std::size_t eleves;
    std::vector<std::pair<std::string, std::size_t>> questions;
    friend bool operator==(const Vue&, const Vue&) = default;
};

std::vector<Vue> vues(const std::vector<Synthese>& s) {
    std::vector<Vue> v;
    for (const Synthese& x : s) {
        Vue w{x.questionnaire, x.testsTermines, x.medianeJustes, x.eleves, {}};
        for (const QuestionManquee& q : x.questions) w.questions.emplace_back(q.texte, q.eleves);
        v.push_back(std::move(w));
    }
    return v;
}

TEST_F(Synthese_, EachQuestionnaireGetsItsTestsEndedMedianAndMostMissedQuestionsFirst) {
    EXPECT_EQ(
        vues(synthetiser(d.resultats, filtrer(d.resultats, {}))),
        (std::vector<Vue>{
            // Five tests ended (alice twice) scoring 3 5 4 3 5; four
            // pupils, each counted by their first test; equal shares
            // in French alphabetical order, É with the e's.
            {"Fractions",
             5,
             4.0,
             4,
             {{"Quelle fraction est la plus grande : 3/4", 3}, {"Écrire 0,75 en fraction", 1}, {"Simplifier 6/8", 1}}},
            // A test left counts in nothing here; three ended, 3 4 2.
            {"Géométrie", 3, 3.0, 3, {{"Combien de côtés a un hexagone ?", 2}, {"Somme des angles d'un triangle", 1}}},
        }));
}

TEST_F(Synthese_, TheSummaryFollowsTheFilters) {
    // Her two tests, 3 and 5; the questions of her first one.
    EXPECT_EQ(vues(synthetiser(d.resultats, filtrer(d.resultats, {"Fractions", "alice"}))),
              (std::vector<Vue>{{"Fractions",
                                 2,
                                 4.0,
                                 1,
                                 {{"Écrire 0,75 en fraction", 1}, {"Quelle fraction est la plus grande : 3/4", 1}}}}));
    // A questionnaire only left: no median, nothing missed.
    EXPECT_EQ(vues(synthetiser(d.resultats, filtrer(d.resultats, {"Géométrie", "alice"}))),
              (std::vector<Vue>{{"Géométrie", 0, std::nullopt, 0, {}}}));
}

TEST(Synthese, FrenchOrderLooksAtLettersBeforeAccentsAndCase) {
    EXPECT_TRUE(avantEnFrancais("école", "Fable"));
    EXPECT_TRUE(avantEnFrancais("Eric", "Éric"));
    EXPECT_TRUE(avantEnFrancais("abc", "ABD"));
}

}  // namespace
}  // namespace dov::resultats
