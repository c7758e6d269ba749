// The question list: its invariants through every operation, the answer key.
#include "questionnaire/questions.h"

#include "outils_questionnaire.h"

namespace dov::essais {
namespace {

using Liste = EtatNeuf;

// The list always holds at least one record: when empty, premiereQuestion doubles as the blank
// trailing record, so derniere and courante both point at it and nbQuestions leaves it out of the
// count.
TEST_F(Liste, EmptyListIsTheBlankHeadAlone) {
    EXPECT_EQ(verifierListe(), "");
    EXPECT_EQ(nbQuestions, 0);
    EXPECT_EQ(derniere, &premiereQuestion);
    EXPECT_EQ(courante, &premiereQuestion);
    EXPECT_EQ(premiereQuestion.image, "V.bmp");
    EXPECT_EQ(premiereQuestion.aide, " ");
    EXPECT_EQ(premiereQuestion.reponses, nullptr);
    EXPECT_EQ(premiereQuestion.suivante, nullptr);
}

TEST_F(Liste, AppendingToAnEmptyListFillsTheHeadAndLinksANewBlank) {
    // The append fills the blank record in place and then links a fresh one after it, so one
    // question means two records and derniere moves off the head.
    ajouterQuestion(10, "Q", "image.bmp", "aide", {"a", "b", "c"});
    EXPECT_EQ(verifierListe(), "");
    EXPECT_EQ(nbQuestions, 1);
    EXPECT_EQ(premiereQuestion.question, "Q");
    EXPECT_EQ(premiereQuestion.nbReponses, 3);
    EXPECT_EQ(premiereQuestion.codeJuste, 10);
    EXPECT_EQ(premiereQuestion.image, "image.bmp");
    EXPECT_EQ(premiereQuestion.aide, "aide");
    ASSERT_EQ(longueurChaine(premiereQuestion.reponses), 3);
    EXPECT_EQ(reponse(premiereQuestion, 3)->texte, "c");
    // Answers are numbered from 1, and a number past the end of the chain gives null.
    EXPECT_EQ(reponse(premiereQuestion, 4), nullptr);
    EXPECT_EQ(premiereQuestion.suivante, derniere);
    EXPECT_NE(derniere, &premiereQuestion);
}

// The answer count and the chain length are separate: one answer gives nbReponses 1 but two nodes,
// while six answers give 5 for both, the sixth being dropped.
TEST_F(Liste, AppendKeepsAtLeastTwoAndAtMostFiveAnswerNodes) {
    ajouterQuestion(0, "une", "V.bmp", " ", {"seule"});
    ajouterQuestion(0, "six", "V.bmp", " ", {"1", "2", "3", "4", "5", "6"});
    EXPECT_EQ(verifierListe(), "");
    EXPECT_EQ(premiereQuestion.nbReponses, 1);
    EXPECT_EQ(longueurChaine(premiereQuestion.reponses), 2);
    EXPECT_EQ(premiereQuestion.suivante->nbReponses, 5);
    EXPECT_EQ(longueurChaine(premiereQuestion.suivante->reponses), 5);
}

TEST_F(Liste, RemovingARecordKeepsItsNeighboursLinked) {
    for (const char* t : {"A", "B", "C"}) ajouterSimple(t, 5);
    Questions* const fin = derniere;
    // The argument is the record before the one to remove: passing the head takes out "B", leaving
    // "A" and "C".
    retirerQuestion(&premiereQuestion);
    EXPECT_EQ(verifierListe(), "");
    EXPECT_EQ(nbQuestions, 2);
    EXPECT_EQ(textesDeLaListe(), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(derniere, fin);
    // The blank trailing record is never removed.
    retirerQuestion(premiereQuestion.suivante);
    // The record passed was "C", whose successor is the blank one, so the call changes nothing.
    EXPECT_EQ(nbQuestions, 2);
    EXPECT_EQ(verifierListe(), "");
}

TEST_F(Liste, EmptyingLeavesTheBlankHeadWithNoAnswers) {
    for (const char* t : {"A", "B", "C", "D"}) ajouterSimple(t, 4);
    // Moved off the head first, so that the check on courante below shows that viderListe resets
    // it.
    courante = premiereQuestion.suivante;
    viderListe();
    EXPECT_EQ(verifierListe(), "");
    EXPECT_EQ(nbQuestions, 0);
    EXPECT_EQ(derniere, &premiereQuestion);
    EXPECT_EQ(courante, &premiereQuestion);
    EXPECT_EQ(premiereQuestion.reponses, nullptr);
}

TEST_F(Liste, AShortenedQuestionReleasesEveryNode) {
    // A modification may lower nbReponses without releasing nodes; the
    // sanitizer build finds any node left behind.
    ajouterSimple("A", 5);
    ajouterSimple("B", 5);
    // Both chains keep five nodes while the counts drop to 1 and 3. verifierListe accepts the
    // surplus, and a release that stopped at nbReponses would leak four nodes here and two in the
    // next record.
    premiereQuestion.nbReponses = 1;
    premiereQuestion.suivante->nbReponses = 3;
    EXPECT_EQ(verifierListe(), "");
    viderListe();
}

struct CasCle {
    std::int32_t code;
    bool justes[5];
};

// Answer i is right when the i-th decimal digit from the right is 1: 10100 marks answers 3 and 5.
TEST(CleDesReponses, FiveTestsOnTheDecimalDigits) {
    const CasCle cas[] = {
        {0, {false, false, false, false, false}},     {11111, {true, true, true, true, true}},
        {10100, {false, false, true, false, true}},   {1, {true, false, false, false, false}},
        {10, {false, true, false, false, false}},     {1001, {true, false, false, true, false}},
        {11010, {false, true, false, true, true}},
    };
    for (const CasCle& c : cas) {
        for (int i = 1; i <= 5; ++i)
            EXPECT_EQ(reponseJuste(c.code, i), c.justes[i - 1]) << "clé " << c.code << ", réponse " << i;
        // The way back is exact because each code in the table has only 0 and 1 as digits.
        EXPECT_EQ(codeDesCases(c.justes), c.code);
    }
}

// Each damage is undone before the next, so a non-empty result can be put down to a single broken
// rule.
TEST_F(Liste, VerificationFindsEachBrokenInvariant) {
    for (const char* t : {"A", "B", "C"}) ajouterSimple(t, 3);
    Questions* deuxieme = premiereQuestion.suivante;
    Questions* troisieme = deuxieme->suivante;

    nbQuestions = 4;
    EXPECT_NE(verifierListe(), "");
    nbQuestions = 2;
    EXPECT_NE(verifierListe(), "");
    nbQuestions = 3;

    derniere->image = "X.bmp";
    EXPECT_NE(verifierListe(), "");
    derniere->image = "V.bmp";

    // Keeps the only link to the third record's own chain while it borrows its neighbour's; the
    // next step also cuts into it.
    Reponses* r = troisieme->reponses;
    troisieme->reponses = deuxieme->reponses;  // shared nodes
    EXPECT_NE(verifierListe(), "");
    troisieme->reponses = r;

    Reponses* troisiemeNoeud = r->suivante->suivante;
    // Leaves two nodes for a count of 3, the opposite of the surplus that is allowed.
    r->suivante->suivante = nullptr;  // fewer nodes than nbReponses
    EXPECT_NE(verifierListe(), "");
    r->suivante->suivante = troisiemeNoeud;

    Questions* fin = troisieme->suivante;
    // The third record now leads back to the second and derniere is out of reach, so the check has
    // to stop by itself instead of following links until null.
    troisieme->suivante = deuxieme;  // a cycle
    EXPECT_NE(verifierListe(), "");
    troisieme->suivante = fin;

    // Shows that every repair above was complete.
    EXPECT_EQ(verifierListe(), "");
}

}  // namespace
}  // namespace dov::essais
