// A questionnaire's teaching settings: their text, the draw of questions, the
// order of answers and the key checked on the written order.
#include "questionnaire/pedagogie.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <set>

#include "questionnaire/questions.h"

namespace dov::essais {
namespace {

// ---------------------------------------------------------------------------
// The settings' text

TEST(ReglagesQuestionnaire, AucunReglageNEcritRien) {
    // Default settings and empty text stand for each other, and this is checked in both
    // directions.
    EXPECT_EQ(ecrireReglages(ReglagesQuestionnaire{}), "");
    std::vector<std::string> avis;
    EXPECT_TRUE(lireReglages("", avis).aucun());
    EXPECT_TRUE(avis.empty());
}

TEST(ReglagesQuestionnaire, TousLesReglagesEnOctetsExacts) {
    ReglagesQuestionnaire r;
    r.melangerReponses = true;
    r.questionsParTest = 10;
    r.montrerApres = 3;
    r.revoirManquees = true;
    // The keys sit in an ordered set, so they are written in ascending order whatever the order
    // here. Each takes sixteen lowercase hex digits, padded with zeros: 0x12ab becomes
    // 00000000000012ab.
    r.ordreFixe = {0x12ab, 0xfedcba9876543210};
    // The text is compared byte for byte, so a change in the order of the lines, the spacing or
    // the final newline fails here even if it would still read back.
    EXPECT_EQ(ecrireReglages(r),
              "melanger_reponses oui\n"
              "questions_par_test 10\n"
              "montrer_reponse_apres 3\n"
              "revoir_manquees oui\n"
              "ordre_fixe 00000000000012ab fedcba9876543210\n");
    std::vector<std::string> avis;
    EXPECT_EQ(lireReglages(ecrireReglages(r), avis), r);
    EXPECT_TRUE(avis.empty());
}

// The reader accepts more than the writer produces: comment lines, blank lines, CRLF endings,
// spaces around the line and an equals sign between name and value.
TEST(ReglagesQuestionnaire, UnFichierModifieALaMainSeLitCommeIlSeComprend) {
    std::vector<std::string> avis;
    const ReglagesQuestionnaire r = lireReglages("# réglé par M. Durand\r\n"
                                                 "  questions_par_test=5  \r\n"
                                                 "\r\n"
                                                 "melanger_reponses   =   non\r\n"
                                                 "ordre_fixe = 0000000000000007   0000000000000002\r\n",
                                                 avis);
    EXPECT_TRUE(avis.empty());
    EXPECT_EQ(r.questionsParTest, 5);
    // False is also the default, so it is the empty list of notices above that shows the line was
    // understood and not skipped.
    EXPECT_FALSE(r.melangerReponses);
    // The file gives 7 before 2; the set makes that order irrelevant.
    EXPECT_EQ(r.ordreFixe, (std::set<std::uint64_t>{2, 7}));
}

// The first field becomes the suffix of the test's name, so it must be unique and hold only
// letters, digits and underscores.
struct LigneRefusee {
    const char* nom;
    const char* ligne;
};

class ReglagesIllisibles : public ::testing::TestWithParam<LigneRefusee> {};

// Each line that cannot be understood is said and leaves its setting at the
// default; the lines around it still count.
TEST_P(ReglagesIllisibles, LaLigneEstDiteEtLeReglageResteParDefaut) {
    std::vector<std::string> avis;
    // The refused line goes second, between two good lines whose values differ from the defaults.
    // That shows reading goes on after a refusal, and it fixes the line number expected in the
    // notice.
    const std::string texte = std::string("revoir_manquees oui\n") + GetParam().ligne + "\nmontrer_reponse_apres 2\n";
    const ReglagesQuestionnaire r = lireReglages(texte, avis);
    // The test stops here if there is no notice, because the next check reads the first one.
    ASSERT_EQ(avis.size(), 1u);
    EXPECT_NE(avis[0].find("ligne 2 des réglages ignorée"), std::string::npos) << avis[0];
    EXPECT_TRUE(r.revoirManquees);
    EXPECT_EQ(r.montrerApres, 2);
    EXPECT_EQ(r.questionsParTest, 0);
    EXPECT_FALSE(r.melangerReponses);
    EXPECT_TRUE(r.ordreFixe.empty());
}

// Near misses matter most here: 10 is just past the greatest accepted threshold of 9, 4000000000
// exceeds a signed 32-bit integer, and one bad key makes the whole ordre_fixe line void, even when
// a good key comes before it.
INSTANTIATE_TEST_SUITE_P(
    Lignes, ReglagesIllisibles,
    ::testing::Values(LigneRefusee{"cle_inconnue", "couleur = rouge"}, LigneRefusee{"sans_egal", "melanger_reponses"},
                      LigneRefusee{"ni_oui_ni_non", "melanger_reponses = peut-etre"},
                      LigneRefusee{"zero_question", "questions_par_test = 0"},
                      LigneRefusee{"negatif", "questions_par_test = -4"},
                      LigneRefusee{"trop_grand", "questions_par_test = 4000000000"},
                      LigneRefusee{"dix_essais", "montrer_reponse_apres = 10"},
                      LigneRefusee{"ordre_fixe_abime", "ordre_fixe = 0000000000000003 x"},
                      LigneRefusee{"ordre_fixe_court", "ordre_fixe 12ab"},
                      LigneRefusee{"ordre_fixe_majuscules", "ordre_fixe 00000000000012AB"},
                      LigneRefusee{"octets_binaires", "\x01\xff\xfe = \x80"}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(ReglagesQuestionnaire, NImporteQuelsOctetsSeLisentSansPlanter) {
    std::string octets;
    // 131 is odd, so the sequence goes through all 256 byte values before repeating, sixteen times
    // in 4096 bytes. Zero bytes and line ends are thus included, and the input is the same on each
    // run.
    for (int i = 0; i < 4096; ++i) octets += static_cast<char>((i * 131 + 7) % 256);
    std::vector<std::string> avis;
    const ReglagesQuestionnaire r = lireReglages(octets, avis);
    EXPECT_FALSE(avis.empty());
    EXPECT_TRUE(r.montrerApres >= 0 && r.montrerApres <= 9);
}

// ---------------------------------------------------------------------------
// The draw of questions

TEST(TirageQuestions, DonneNQuestionsDistinctesDuQuestionnaire) {
    Tirage t(42);
    for (std::int32_t n : {1, 2, 10, 60, 499}) {
        // The sizes asked for fall below, at and above the number of questions; asking for 1000
        // out of 60 must give 60.
        for (std::int32_t k : {1, 3, 10, 59, 60, 1000}) {
            const std::vector<std::int32_t> q = tirerQuestions(n, k, t);
            // A wrong size stops the test before the set's first and last elements are read, which
            // an empty set would not allow.
            ASSERT_EQ(q.size(), static_cast<std::size_t>(std::min(k, n))) << n << " " << k;
            std::set<std::int32_t> vues(q.begin(), q.end());
            // The set drops duplicates, so equal sizes mean that no question was drawn twice.
            EXPECT_EQ(vues.size(), q.size());
            EXPECT_GE(*vues.begin(), 1);
            EXPECT_LE(*vues.rbegin(), n);
        }
    }
    EXPECT_TRUE(tirerQuestions(0, 5, t).empty());
    // Zero asks for no limit: the whole questionnaire is drawn.
    EXPECT_EQ(tirerQuestions(7, 0, t).size(), 7u);
}

// Pearson's statistic of observed counts against equal expectations.
double khiDeux(const std::vector<long>& comptes) {
    // The 0.0 makes the sum a double. The counts must not be empty, since their number divides the
    // total. For counts 8 and 12, 10 is expected and the result is 4/10 + 4/10 = 0.8.
    const double total = std::accumulate(comptes.begin(), comptes.end(), 0.0);
    const double attendu = total / static_cast<double>(comptes.size());
    double x = 0;
    for (long c : comptes) x += (static_cast<double>(c) - attendu) * (static_cast<double>(c) - attendu) / attendu;
    return x;
}

// With a fixed seed, the counts are those of a uniform draw: each question
// drawn as often, and each question as often first. The bounds are the
// chi-square's 0.1 % quantiles (9 and 5 degrees of freedom).
TEST(TirageQuestions, EstUniformeSurDeNombreuxTirages) {
    Tirage t(20261231);
    // Over 60000 draws of 3 out of 10, each question is expected 18000 times in all and 6000 times
    // in first place.
    std::vector<long> tiree(10, 0), premiere(10, 0);
    for (int i = 0; i < 60000; ++i) {
        const std::vector<std::int32_t> q = tirerQuestions(10, 3, t);
        for (std::int32_t v : q) ++tiree[static_cast<std::size_t>(v - 1)];
        // The first place is counted apart because a draw returned in sorted order could pass the
        // other count, yet would never begin with 9 or 10.
        ++premiere[static_cast<std::size_t>(q[0] - 1)];
    }
    EXPECT_LT(khiDeux(tiree), 27.88);
    EXPECT_LT(khiDeux(premiere), 27.88);

    std::map<std::array<std::int32_t, 5>, long> ordres;
    for (int i = 0; i < 60000; ++i) ++ordres[OrdreReponses::tire(3, t).ecrite];
    // An order that never came up has no entry in the map, so the statistic could not see it. All
    // 3! = 6 orders must be present first, each expected 10000 times.
    ASSERT_EQ(ordres.size(), 6u);
    std::vector<long> comptes;
    for (const auto& [ordre, c] : ordres) comptes.push_back(c);
    EXPECT_LT(khiDeux(comptes), 20.52);
}

// Two stations started in the same second draw differently: the seed is
// not the time in seconds.
TEST(TirageQuestions, DeuxPostesLanceesLaMemeSecondeTirentAutrement) {
    Tirage a, b;
    std::vector<std::int32_t> ta, tb;
    // Eighty numbers are compared per station, so that equal sequences by mere chance are out of
    // the question in practice.
    for (int i = 0; i < 8; ++i) {
        const auto qa = tirerQuestions(60, 10, a), qb = tirerQuestions(60, 10, b);
        ta.insert(ta.end(), qa.begin(), qa.end());
        tb.insert(tb.end(), qb.begin(), qb.end());
    }
    EXPECT_NE(ta, tb);
}

// ---------------------------------------------------------------------------
// The order of answers

TEST(OrdreReponses, UnOrdreTireEstUnePermutationDesReponses) {
    Tirage t(7);
    for (std::int32_t n = 0; n <= 5; ++n) {
        for (int i = 0; i < 200; ++i) {
            const OrdreReponses o = OrdreReponses::tire(n, t);
            std::vector<std::int32_t> vues(o.ecrite.begin(), o.ecrite.begin() + n);
            std::sort(vues.begin(), vues.end());
            for (std::int32_t p = 0; p < n; ++p) EXPECT_EQ(vues[static_cast<std::size_t>(p)], p + 1);
            // The boxes past the question's answers are never moved.
            for (std::int32_t p = n; p < 5; ++p) EXPECT_EQ(o.ecrite[static_cast<std::size_t>(p)], p + 1);
            // Position is the inverse of ecrite, and both count from 1: if the first box shows
            // answer 3, position(3) is 1.
            for (std::int32_t k = 1; k <= n; ++k) EXPECT_EQ(o.ecrite[static_cast<std::size_t>(o.position(k) - 1)], k);
        }
    }
}

// The order gives the written answer shown in each box, while the ticks follow the boxes on
// screen. In the key, written answer k counts for 10 to the power k - 1. With order 2 5 1 3 4,
// ticking boxes 2 and 5 chooses answers 5 and 4, hence 10000 + 1000 = 11000.
struct CasCle {
    std::array<std::int32_t, 5> ordre;
    std::array<bool, 5> cochees;
    std::int32_t codeEcrit;
};

class CleSurLOrdreEcrit : public ::testing::TestWithParam<CasCle> {};

TEST_P(CleSurLOrdreEcrit, LesCasesAfficheesDonnentLaCleDesReponsesEcrites) {
    OrdreReponses o;
    o.nombre = 5;
    o.ecrite = GetParam().ordre;
    EXPECT_EQ(o.codeEcrit(GetParam().cochees.data()), GetParam().codeEcrit);
}

INSTANTIATE_TEST_SUITE_P(
    Ordres, CleSurLOrdreEcrit,
    ::testing::Values(
        // Unshuffled: the plain key.
        CasCle{{1, 2, 3, 4, 5}, {true, false, true, false, false}, 101},
        // The first box shows written answer 3: ticking it gives key 100.
        CasCle{{3, 1, 2, 4, 5}, {true, false, false, false, false}, 100},
        CasCle{{3, 1, 2, 4, 5}, {false, true, true, false, false}, 11},
        CasCle{{5, 4, 3, 2, 1}, {true, false, false, false, true}, 10001},
        CasCle{{2, 5, 1, 3, 4}, {false, true, false, false, true}, 11000},
        CasCle{{2, 5, 1, 3, 4}, {false, false, false, false, false}, 0}),
    [](const auto& info) { return "cas" + std::to_string(info.index); });

// For every order of five answers and every key, ticking the boxes that
// casesJustes gives checks as right, and no other ticking does.
TEST(OrdreReponses, LesCasesJustesMontreesSontExactementLaCle) {
    // The array must start in ascending order for next_permutation to go through all 120 orders
    // before it returns false.
    std::array<std::int32_t, 5> ordre{1, 2, 3, 4, 5};
    do {
        OrdreReponses o;
        o.nombre = 5;
        o.ecrite = ordre;
        // Starting at 1 leaves out the key without any right answer; the tickings tried against
        // each key below do include the empty one.
        for (int masque = 1; masque < 32; ++masque) {
            bool coches[5];
            for (int i = 0; i < 5; ++i) coches[i] = (masque >> i) & 1;
            // Here the bits stand for written answers, not boxes: mask 4 gives key 100. With order
            // 3 1 2 4 5, casesJustes must then tick the first box alone.
            const std::int32_t code = codeDesCases(coches);
            const std::array<bool, 5> montrees = o.casesJustes(code);
            EXPECT_EQ(o.codeEcrit(montrees.data()), code);
            for (int autre = 0; autre < 32; ++autre) {
                bool c[5];
                for (int i = 0; i < 5; ++i) c[i] = (autre >> i) & 1;
                const bool memes = std::equal(c, c + 5, montrees.begin());
                // Comparing the two booleans checks both directions at once: the right ticking is
                // accepted and the 31 others are refused.
                EXPECT_EQ(o.codeEcrit(c) == code, memes);
            }
        }
    } while (std::next_permutation(ordre.begin(), ordre.end()));
}

// ---------------------------------------------------------------------------
// The right answer shown after some wrong tries

struct CasEssais {
    std::int32_t montrerApres;
    int essaisFaux;
    // One entry per wrong try, so its length must equal essaisFaux.
    std::vector<bool> montreeApresChacun;
};

class EssaisFaux : public ::testing::TestWithParam<CasEssais> {};

TEST_P(EssaisFaux, LaReponseEstMontreeUneFoisAuNiemeEssaiFaux) {
    EssaisQuestion e;
    std::vector<bool> montree;
    // The same object receives all the tries, since the result depends on the count it keeps from
    // one call to the next.
    for (int i = 0; i < GetParam().essaisFaux; ++i) montree.push_back(e.apresFaux(GetParam().montrerApres));
    EXPECT_EQ(montree, GetParam().montreeApresChacun);
    EXPECT_EQ(e.essaisFaux, GetParam().essaisFaux);
}

// A threshold of 0 never shows the answer. With 3, only the third wrong try returns true; later
// ones return false again, though they are still counted. The threshold also names the test, so
// each may appear only once.
INSTANTIATE_TEST_SUITE_P(Seuils, EssaisFaux,
                         ::testing::Values(CasEssais{0, 4, {false, false, false, false}},
                                           CasEssais{1, 3, {true, false, false}},
                                           CasEssais{3, 5, {false, false, true, false, false}},
                                           CasEssais{9, 9, {false, false, false, false, false, false, false, false, true}}),
                         [](const auto& info) { return "apres" + std::to_string(info.param.montrerApres); });

}  // namespace
}  // namespace dov::essais
