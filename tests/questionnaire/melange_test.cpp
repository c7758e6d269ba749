// The shuffle of a test: exactly the order that seeding once per position
// and drawing until a free slot gives, and records moved without loss.
#include "questionnaire/melange.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>

#include "outils_questionnaire.h"

namespace dov::essais {
namespace {

// A clock that moves on one second every `pas` readings, and a small linear
// congruential generator, both fully known.
struct HasardConnu {
    // The tests fill these fields by position as {debut, pas}, so their order matters.
    std::int64_t debut = 1000;
    int pas = 1;
    // Counts clock readings. It both drives the time and lets a test check how often the clock was
    // read.
    int lectures = 0;
    std::uint32_t etat = 0;

    // The three functions capture this object by address, so it must outlive the Hasard returned,
    // and two Hasard taken from one object share the same clock and generator state.
    Hasard hasard() {
        Hasard h;
        // Integer division sets the pace: with debut 1000 and pas 2 the readings are 1000, 1000,
        // 1001, 1001. With pas at 1 << 30, no test here reads often enough to leave the first
        // second.
        h.secondes = [this] { return debut + (lectures++) / pas; };
        h.semer = [this](unsigned g) { etat = g; };
        h.tirer = [this] {
            etat = etat * 1103515245u + 12345u;
            // Keeps 15 bits, 0 to 32767, so the value is never negative and `% n + 1` stays within
            // 1..n.
            return static_cast<int>((etat >> 16) & 0x7FFF);
        };
        return h;
    }
};

// The procedure as it reads: for every position the generator is seeded
// with the time and the whole sequence is replayed until a free slot.
std::vector<std::int32_t> ordreDeReference(std::int32_t n, const Hasard& h) {
    // Slots are numbered from 1; index 0 stays 0 and is never drawn. Zero or a negative n gives
    // the single element {0}.
    std::vector<std::int32_t> ordre(static_cast<std::size_t>(std::max(n, 0)) + 1, 0);
    for (std::int32_t k = 1; k < n; ++k) {
        // Seeding again in the same second restarts the same sequence, so position k first meets
        // the slots that earlier positions took and must draw past them.
        h.semer(static_cast<unsigned>(h.secondes()));
        std::int32_t s = h.tirer() % n + 1;
        while (ordre[static_cast<std::size_t>(s)] != 0) s = h.tirer() % n + 1;
        ordre[static_cast<std::size_t>(s)] = k;
    }
    // Only n - 1 positions are drawn; the one slot still free takes n. For n = 1 nothing is drawn
    // and the result is {0, 1}.
    for (std::int32_t j = 1; j <= n; ++j)
        if (ordre[static_cast<std::size_t>(j)] == 0) {
            ordre[static_cast<std::size_t>(j)] = n;
            break;
        }
    return ordre;
}

// Expects at least the unused index 0. The range test comes before `vu` is indexed, and n values
// within 1..n without a repeat can only be a permutation.
bool estPermutation(const std::vector<std::int32_t>& ordre) {
    const std::int32_t n = static_cast<std::int32_t>(ordre.size()) - 1;
    std::vector<bool> vu(ordre.size(), false);
    for (std::int32_t j = 1; j <= n; ++j) {
        const std::int32_t v = ordre[static_cast<std::size_t>(j)];
        if (v < 1 || v > n || vu[static_cast<std::size_t>(v)]) return false;
        vu[static_cast<std::size_t>(v)] = true;
    }
    return ordre[0] == 0;
}

TEST(TirerOrdre, SameOrderAsReplayingForEveryPosition) {
    for (std::int32_t n : {1, 2, 3, 5, 10, 37, 100, 499, 1200}) {
        for (int pas : {1, 2, 7, 50, 1 << 30}) {
            for (std::int64_t debut : {0LL, 1000LL, 1700000000LL}) {
                // Two separate instances with equal starts: a shared one would hand the second
                // call a later clock.
                HasardConnu a{debut, pas}, b{debut, pas};
                const auto attendu = ordreDeReference(n, a.hasard());
                const auto obtenu = tirerOrdre(n, b.hasard());
                ASSERT_EQ(obtenu, attendu) << "n " << n << ", pas " << pas << ", début " << debut;
                ASSERT_TRUE(estPermutation(obtenu));
                // The clock is read once per position, as the procedure does.
                EXPECT_EQ(b.lectures, std::max(n - 1, 0));
            }
        }
    }
}

TEST(TirerOrdre, WithinOneSecondThekThPositionTakesTheKthDistinctSlot) {
    HasardConnu h{42, 1 << 30};
    const std::int32_t n = 20;
    const auto ordre = tirerOrdre(n, h.hasard());
    HasardConnu s{42, 1 << 30};
    Hasard suite = s.hasard();
    // 42 is the second at which the clock above stands still, hence the seed of every position.
    suite.semer(42);
    std::vector<std::int32_t> distincts;
    // Repeated draws are dropped: draws 5, 9, 5, 2 would put 1 in slot 5, 2 in slot 9 and 3 in
    // slot 2. It stops at n - 1 because the last slot is filled without a draw.
    while (static_cast<std::int32_t>(distincts.size()) < n - 1) {
        const std::int32_t slot = suite.tirer() % n + 1;
        if (std::find(distincts.begin(), distincts.end(), slot) == distincts.end()) distincts.push_back(slot);
    }
    for (std::int32_t k = 1; k < n; ++k) EXPECT_EQ(ordre[static_cast<std::size_t>(distincts[static_cast<std::size_t>(k - 1)])], k);
}

TEST(TirerOrdre, APermutationEveryTimeWithTheCLibrary) {
    for (int essai = 0; essai < 50; ++essai) {
        const std::int32_t n = 1 + essai * 37;
        EXPECT_TRUE(estPermutation(tirerOrdre(n, Hasard::bibliothequeC()))) << n;
    }
    EXPECT_EQ(tirerOrdre(0, Hasard::bibliothequeC()), std::vector<std::int32_t>{0});
    EXPECT_EQ(tirerOrdre(1, Hasard::bibliothequeC()), (std::vector<std::int32_t>{0, 1}));
}

TEST(TirerOrdre, TheSameSecondGivesTheSameOrder) {
    Hasard h = Hasard::bibliothequeC();
    h.secondes = [] { return std::int64_t{1234567}; };
    const auto premier = tirerOrdre(499, h);
    // An extra draw between the two calls: the order must depend on the second alone, not on where
    // the generator was left.
    std::rand();
    EXPECT_EQ(tirerOrdre(499, h), premier);
    h.secondes = [] { return std::int64_t{1234568}; };
    EXPECT_NE(tirerOrdre(499, h), premier);
}

TEST(TirerOrdre, AGeneratorThatNeverReachesAFreeSlotStillEnds) {
    // With n = 300, 0 always gives slot 1 and 7 always slot 8, while -3 gives -2, outside the
    // slots, since % keeps the sign. The reference procedure would never finish on the first two,
    // so only a permutation is asked for.
    for (int valeur : {0, 7, -3}) {
        Hasard h;
        h.secondes = [] { return std::int64_t{5}; };
        h.semer = [](unsigned) {};
        h.tirer = [valeur] { return valeur; };
        const auto ordre = tirerOrdre(300, h);
        EXPECT_TRUE(estPermutation(ordre)) << valeur;
    }
}

using Melange = EtatNeuf;

// n questions "Q1".."Qn" whose answers name their question.
void remplir(int n) {
    // The number i is also stored as the question's code, so a moved record still tells its
    // original position.
    for (int i = 1; i <= n; ++i) {
        const std::string q = "Q" + std::to_string(i);
        ajouterQuestion(i, Texte(q), "V.bmp", " ", {Texte(q + "a"), Texte(q + "b"), Texte(q + "c")});
    }
}

// Holds bare pointers into the list, valid only until it is emptied. Answer chains are keyed by
// question text, so the texts must be distinct.
struct Photo {
    std::map<std::string, const Reponses*> chaines;
    std::set<const Questions*> fiches;
};

Photo photographier() {
    Photo p;
    const Questions* q = &premiereQuestion;
    // Counts questions instead of looking for a null link, because the list goes on to one more
    // record, `derniere`, after the last question.
    for (std::int32_t i = 0; i < nbQuestions; ++i, q = q->suivante) {
        p.chaines[q->question.octets()] = q->reponses;
        p.fiches.insert(q);
    }
    return p;
}

TEST_F(Melange, RecordsTakeTheDrawnOrderAndKeepTheirAnswers) {
    for (int n : {2, 3, 10, 61}) {
        for (int pas : {1, 3, 1 << 30}) {
            viderListe();
            remplir(n);
            Questions* const fin = derniere;
            const Photo avant = photographier();
            // Equal clocks again: one yields the expected order, the other drives the shuffle
            // itself.
            HasardConnu a{77, pas}, b{77, pas};
            const auto ordre = tirerOrdre(n, a.hasard());
            melangerQuestions(b.hasard());
            ASSERT_EQ(verifierListe(), "") << n;
            EXPECT_EQ(derniere, fin);
            const Questions* q = &premiereQuestion;
            std::set<std::string> vus;
            for (int j = 1; j <= n; ++j, q = q->suivante) {
                ASSERT_NE(q, &copiePremiere);
                // ordre[j] is the original number of the question now at position j: if ordre[1]
                // is 7, Q7 comes first.
                const int ancienne = ordre[static_cast<std::size_t>(j)];
                EXPECT_EQ(q->question, Texte("Q" + std::to_string(ancienne))) << "position " << j;
                EXPECT_EQ(q->codeJuste, ancienne);
                // Compares addresses, not texts: the answer chain must follow its question without
                // being rebuilt.
                EXPECT_EQ(q->reponses, avant.chaines.at(q->question.octets()));
                EXPECT_EQ(reponse(*q, 3)->texte, q->question + Texte("c"));
                vus.insert(q->question.octets());
            }
            EXPECT_EQ(q, derniere);
            EXPECT_EQ(vus.size(), static_cast<std::size_t>(n));
            // The same records, the head first.
            EXPECT_EQ(photographier().fiches, avant.fiches);
        }
    }
}

TEST_F(Melange, ZeroAndOneQuestion) {
    HasardConnu h;
    melangerQuestions(h.hasard());
    EXPECT_EQ(verifierListe(), "");
    EXPECT_EQ(derniere, &premiereQuestion);
    EXPECT_EQ(h.lectures, 0);

    remplir(1);
    Reponses* const chaine = premiereQuestion.reponses;
    Questions* const fin = derniere;
    melangerQuestions(h.hasard());
    EXPECT_EQ(verifierListe(), "");
    EXPECT_EQ(premiereQuestion.question, "Q1");
    EXPECT_EQ(premiereQuestion.reponses, chaine);
    EXPECT_EQ(premiereQuestion.suivante, fin);
}

TEST_F(Melange, TheSameSecondShufflesTheSameWay) {
    std::vector<std::string> ordres[2];
    for (auto& o : ordres) {
        // Each round starts from the same freshly built list, since a second shuffle of an already
        // shuffled one would give another result.
        viderListe();
        remplir(40);
        Hasard h = Hasard::bibliothequeC();
        h.secondes = [] { return std::int64_t{99}; };
        melangerQuestions(h);
        o = textesDeLaListe();
    }
    EXPECT_EQ(ordres[0], ordres[1]);
}

TEST_F(Melange, ThirtyThousandQuestions) {
    const int n = 30000;
    remplir(n);
    const Photo avant = photographier();
    melangerQuestions();
    ASSERT_EQ(verifierListe(), "");
    const Photo apres = photographier();
    EXPECT_EQ(apres.fiches, avant.fiches);
    // Equal maps mean each text still points to the very chain it had before.
    EXPECT_EQ(apres.chaines, avant.chaines);
    // Fails only if the first two questions both kept their places, which shows that the shuffle
    // did move something.
    EXPECT_NE(textesDeLaListe()[0] + textesDeLaListe()[1], "Q1Q2");
}

}  // namespace
}  // namespace dov::essais
