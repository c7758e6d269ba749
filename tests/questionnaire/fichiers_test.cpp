// The questionnaire files byte for byte: what a save writes, what a load
// makes of it, and loads that survive broken files.
#include "questionnaire/fichiers.h"

#include <climits>

#include "outils_questionnaire.h"

namespace dov::essais {
namespace {

using Fichiers = EtatNeuf;

// The question typed as the two lines A and B, answers 1 and 2, the second
// right, picture V.bmp, help text one blank.
void ajouterExempleAB() { ajouterQuestion(10, "A\r\nB", "V.bmp", " ", {"1", "2"}); }

// One entry is question, number of answers, right code, picture, help text, then the answers, each
// closed by 00. The typed 0D 0A shows here as 0D 0D 0A because writing puts a 0D before the 0A and
// keeps the one already there.
const std::string kOctetsAB = octets({0x41, 0x0D, 0x0D, 0x0A, 0x42, 0x00, 0x32, 0x00, 0x31, 0x30, 0x00}) +
                              "V.bmp" + octets({0x00, 0x20, 0x00, 0x31, 0x00, 0x32, 0x00});

// Count and questions go into one group, so a failed write cannot leave a count that disagrees
// with its entries. ASSERT_TRUE returns from this helper alone: the calling test is marked failed
// but runs on.
void sauver(const Texte& nb, const Texte& q) {
    EcritureGroupee g;
    g.ajouter(nb, octetsCompte(nbQuestions));
    g.ajouter(q, octetsQuestions());
    ASSERT_TRUE(g.valider().empty());
}

TEST_F(Fichiers, GoldenBytesOfTheTwoLineQuestionWritten) {
    ajouterExempleAB();
    // Compared as hex, so that a failure prints control bytes in readable form.
    EXPECT_EQ(enHexa(octetsQuestions()), enHexa(kOctetsAB));
    EXPECT_EQ(enHexa(octetsCompte(nbQuestions)), "31 00");
}

TEST_F(Fichiers, GoldenBytesOfTheTwoLineQuestionRead) {
    DossierTemporaire d;
    ecrireOctets("dovNB2", octets({'1', 0}));
    ecrireOctets("dovQ2", kOctetsAB);
    chargerQuestionnaire("dovNB2", "dovQ2");
    ASSERT_EQ(verifierListe(), "");
    ASSERT_EQ(nbQuestions, 1);
    const Questions& q = premiereQuestion;
    // Not the text as typed: reading drops both 0D of the disk, and the 0A left over becomes 0D 0D
    // 0A in memory. The loaded question is therefore one byte longer than the A 0D 0A B it came
    // from.
    EXPECT_EQ(q.question, octets({'A', 0x0D, 0x0D, 0x0A, 'B'}));
    EXPECT_EQ(q.nbReponses, 2);
    EXPECT_EQ(q.codeJuste, 10);
    EXPECT_EQ(q.image, "V.bmp");
    EXPECT_EQ(q.aide, " ");
    EXPECT_EQ(reponse(q, 1)->texte, "1");
    EXPECT_EQ(reponse(q, 2)->texte, "2");
    // The list ends with a spare record that holds no question. A load leaves the current position
    // on it, and with one question loaded it is the record right after the first.
    EXPECT_EQ(courante, derniere);
    EXPECT_EQ(q.suivante, derniere);
}

TEST_F(Fichiers, EmptyQuestionnaireIsCount30_00AndAnEmptyFile) {
    DossierTemporaire d;
    EXPECT_EQ(enHexa(octetsCompte(0)), "30 00");
    EXPECT_EQ(octetsQuestions(), "");
    sauver("dovNB2", "dovQ2");
    EXPECT_EQ(enHexa(lireOctets("dovNB2")), "30 00");
    EXPECT_TRUE(fichierExiste("dovQ2"));
    EXPECT_EQ(lireOctets("dovQ2"), "");
    // Gives the load an entry to throw away; on a list already empty, a load that did nothing
    // would pass as well.
    ajouterSimple("reste");
    chargerQuestionnaire("dovNB2", "dovQ2");
    EXPECT_EQ(verifierListe(), "");
    EXPECT_EQ(nbQuestions, 0);
    // With no question at all, the first record is itself the spare one.
    EXPECT_EQ(derniere, &premiereQuestion);
}

// No field closes an entry, so the number of answers alone tells the reader where the next entry
// starts. One answer field too many or too few would shift whatever follows.
TEST_F(Fichiers, EachAnswerCountGivesItsNumberOfFields) {
    const struct {
        int n;
        std::string octets;
    } cas[] = {
        {2, octets({'Q', 0, '2', 0, '1', 0}) + "V.bmp" + octets({0, ' ', 0, 'R', '1', 0, 'R', '2', 0})},
        {3, octets({'Q', 0, '3', 0, '1', 0}) + "V.bmp" + octets({0, ' ', 0, 'R', '1', 0, 'R', '2', 0, 'R', '3', 0})},
        {5, octets({'Q', 0, '5', 0, '1', 0}) + "V.bmp" +
                octets({0, ' ', 0, 'R', '1', 0, 'R', '2', 0, 'R', '3', 0, 'R', '4', 0, 'R', '5', 0})},
    };
    for (const auto& c : cas) {
        DossierTemporaire d;
        // The load of the turn before left its question in the list; without this the bytes would
        // hold two entries.
        viderListe();
        ajouterSimple("Q", c.n);
        EXPECT_EQ(enHexa(octetsQuestions()), enHexa(c.octets)) << c.n << " réponses";
        sauver("dovNB2", "dovQ2");
        chargerQuestionnaire("dovNB2", "dovQ2");
        ASSERT_EQ(verifierListe(), "");
        EXPECT_EQ(premiereQuestion.nbReponses, c.n);
        EXPECT_EQ(longueurChaine(premiereQuestion.reponses), c.n);
        // Reads the last answer by its number, R5 for five answers, which proves the order of the
        // chain as well as its length.
        EXPECT_EQ(reponse(premiereQuestion, c.n)->texte, Texte("R") + enDecimal(c.n));
    }
}

TEST_F(Fichiers, LineBreakCycleSettlesOnCrCrLf) {
    DossierTemporaire d;
    ajouterQuestion(1, "x\r\ny", "V.bmp", " ", {"a", "b"});
    sauver("dovNB2", "dovQ2");
    // Six bytes: x 0D 0D 0A y 00. The first save starts from the typed 0D 0A and so adds one 0D.
    EXPECT_EQ(lireOctets("dovQ2").substr(0, 6), octets({'x', 0x0D, 0x0D, 0x0A, 'y', 0}));
    chargerQuestionnaire("dovNB2", "dovQ2");
    EXPECT_EQ(premiereQuestion.question, octets({'x', 0x0D, 0x0D, 0x0A, 'y'}));
    sauver("dovNB2", "dovQ2");
    // Now seven bytes: the loaded text already holds 0D 0D 0A, and writing adds a third 0D. It
    // grows no further, since the next load drops all three and builds the same 0D 0D 0A again.
    EXPECT_EQ(lireOctets("dovQ2").substr(0, 7), octets({'x', 0x0D, 0x0D, 0x0D, 0x0A, 'y', 0}));
    chargerQuestionnaire("dovNB2", "dovQ2");
    EXPECT_EQ(premiereQuestion.question, octets({'x', 0x0D, 0x0D, 0x0A, 'y'}));
    EXPECT_EQ(verifierListe(), "");
}

TEST_F(Fichiers, AnEmptyTextIsALone00) {
    DossierTemporaire d;
    ajouterQuestion(1, "Q", "V.bmp", "", {"", "b"});
    const std::string o = octetsQuestions();
    // After the picture come three 00 in a row: the end of the picture, the empty help text and
    // the empty first answer. An empty field must still write its 00, or b would be read as an
    // earlier field.
    EXPECT_EQ(enHexa(o), enHexa(octets({'Q', 0, '2', 0, '1', 0}) + "V.bmp" + octets({0, 0, 0, 'b', 0})));
    sauver("dovNB2", "dovQ2");
    chargerQuestionnaire("dovNB2", "dovQ2");
    EXPECT_EQ(premiereQuestion.aide, "");
    EXPECT_EQ(reponse(premiereQuestion, 1)->texte, "");
}

TEST_F(Fichiers, Byte1AEndsTheReadableContent) {
    DossierTemporaire d;
    ajouterSimple("un");
    ajouterSimple("deux");
    std::string q = octetsQuestions();
    // Cuts the second question into de, 1A, ux. Reading ends after de, so the number of answers
    // comes out as 0 and the picture as empty, yet the entry still counts because part of it was
    // there.
    q.insert(q.find("deux") + 2, "\x1A");
    ecrireOctets("dovNB2", octets({'2', 0}));
    ecrireOctets("dovQ2", q);
    chargerQuestionnaire("dovNB2", "dovQ2");
    ASSERT_EQ(verifierListe(), "");
    ASSERT_EQ(nbQuestions, 2);
    EXPECT_EQ(premiereQuestion.suivante->question, "de");
    EXPECT_EQ(premiereQuestion.suivante->nbReponses, 0);
    EXPECT_EQ(premiereQuestion.suivante->image, "");
}

TEST_F(Fichiers, TwoSavesWriteTheSameBytes) {
    DossierTemporaire d;
    // Line breaks in the question and the help text make the comparison count: a save that put its
    // translated text back into the list would write one more 0D the second time.
    ajouterQuestion(10100, "Qu\r\nestion", "image.bmp", "aide\r\n", {"a", "b", "c", "d", "e"});
    ajouterSimple("deux", 3, 101);
    sauver("dovNB3", "dovQ3");
    const std::string nb = lireOctets("dovNB3"), q = lireOctets("dovQ3");
    Questions* const avant = courante;
    sauver("dovNB3", "dovQ3");
    EXPECT_EQ(lireOctets("dovNB3"), nb);
    EXPECT_EQ(lireOctets("dovQ3"), q);
    // The save goes through the list without moving the user's current position.
    EXPECT_EQ(courante, avant);
}

TEST_F(Fichiers, TheSaveStopsAtARecordWithoutAnswers) {
    ajouterSimple("un");
    nbQuestions = 3;  // more than the records the list holds
    // The count promises three entries but the list holds one. Writing ends at the spare record,
    // which has no answers, so the bytes equal those written with the true count of 1.
    const std::string o = octetsQuestions();
    nbQuestions = 1;
    EXPECT_EQ(o, octetsQuestions());
}

TEST_F(Fichiers, MissingFilesLoadAsAnEmptyQuestionnaire) {
    DossierTemporaire d;
    ajouterSimple("avant");
    chargerQuestionnaire("dovNB9", "dovQ9");
    EXPECT_EQ(verifierListe(), "");
    EXPECT_EQ(nbQuestions, 0);
    // A count of 3 with no questions file: the entries found decide, not the number announced.
    ecrireOctets("dovNB9", octets({'3', 0}));
    chargerQuestionnaire("dovNB9", "dovQ9");
    EXPECT_EQ(verifierListe(), "");
    EXPECT_EQ(nbQuestions, 0);
}

TEST_F(Fichiers, BrokenCountFilesNeverHangAndKeepTheInvariants) {
    DossierTemporaire d;
    ajouterSimple("un", 5);
    ajouterSimple("deux", 3);
    const std::string deuxEntrees = octetsQuestions();
    viderListe();
    // The loaded number is the smaller of the count and the entries there, and a negative or
    // unreadable count gives 0. In the last row an entry of zero bytes takes seven of them:
    // question, number, code, picture, help text and two answers, which are read even for a number
    // of 0. So 7 * 714 bytes make 714 entries.
    const struct {
        std::string compte;
        std::string questions;
        std::int32_t attendu;
    } cas[] = {
        {octets({'-', '5', 0}), deuxEntrees, 0},
        {"n'importe quoi", deuxEntrees, 0},
        {"", deuxEntrees, 0},
        {octets({'1', 0}), deuxEntrees, 1},
        {"2147483647", deuxEntrees, 2},
        {"99999999999999", deuxEntrees, 2},
        {octets({'2', '1', '4', '7', '4', '8', '3', '6', '4', '7', 0}), "court", 1},
        {"2147483647", "", 0},
        {"2147483647", std::string(7 * 714, '\0'), 714},
    };
    for (const auto& c : cas) {
        ecrireOctets("dovNB2", c.compte);
        ecrireOctets("dovQ2", c.questions);
        // Each load starts from the list the case before left, so it must also replace old entries
        // of another number.
        chargerQuestionnaire("dovNB2", "dovQ2");
        EXPECT_EQ(verifierListe(), "") << enHexa(c.compte);
        EXPECT_EQ(nbQuestions, c.attendu) << enHexa(c.compte);
        EXPECT_EQ(courante, derniere);
    }
    // A partial last entry loads with what it holds.
    ecrireOctets("dovNB2", octets({'9', 0}));
    ecrireOctets("dovQ2", "court");
    chargerQuestionnaire("dovNB2", "dovQ2");
    EXPECT_EQ(premiereQuestion.question, "court");
    EXPECT_EQ(longueurChaine(premiereQuestion.reponses), 2);
}

TEST_F(Fichiers, EntriesArePassedAsTheLoaderReadsThem) {
    ajouterSimple("un", 5);
    ajouterSimple("deux", 2);
    ajouterSimple("trois", 4);
    const std::string o = octetsQuestions();
    FluxLecture f = FluxLecture::depuisOctets(o);
    // Passing entries leaves the stream at the first byte of the next one, which is why the field
    // read below is the third question.
    EXPECT_EQ(passerEntrees(f, 2), 2);
    Texte t;
    lireTexte(f, t);
    EXPECT_EQ(t, "trois");
    FluxLecture g = FluxLecture::depuisOctets(o);
    // Asking for more than there is returns the number really passed, here 3, and ends at the end
    // of the content.
    EXPECT_EQ(passerEntrees(g, 99), 3);
    EXPECT_TRUE(g.fin());
    // A cut last entry is not passed.
    FluxLecture h = FluxLecture::depuisOctets(o.substr(0, o.size() - 1));
    // Without its final 00 the third entry is incomplete, so the stream goes back to where that
    // entry starts. The position can be compared with an index into the bytes because these
    // entries hold no line break that reading would shorten.
    EXPECT_EQ(passerEntrees(h, 99), 2);
    EXPECT_EQ(h.position(), o.find("trois"));
}

TEST_F(Fichiers, TheSaveWritesTheCatalogueAndBothFilesAsOneGroup) {
    DossierTemporaire d;
    // With no questionnaire chosen the save succeeds without a message and writes nothing.
    EXPECT_TRUE(enregistrerQuestionnaire().empty());
    EXPECT_FALSE(fichierExiste("NbItem"));  // no questionnaire chosen

    EntreeTest* e = menu.creerEntree("Électricité"_t);
    menu.ajouterEntree(e);
    // The menu items are indexed from 0 while questionnaires are numbered from 1, so questionnaire
    // 2 sits at index 1.
    itemsTest[1] = e;
    nbQuestionnaires = 2;
    composerNoms(2);
    questionnaireCourant = 2;
    ajouterExempleAB();
    EXPECT_TRUE(enregistrerQuestionnaire().empty());
    EXPECT_EQ(enHexa(lireOctets("NbItem")), "32 00");
    // Names follow one another, each closed by 00, with "Tout" first and included in the count of
    // 2. Accented letters take one byte each on disk: C9 and E9, not the two bytes of UTF-8.
    EXPECT_EQ(lireOctets("Item"), std::string("Tout") + '\0' + "\xC9lectricit\xE9" + '\0');
    EXPECT_EQ(enHexa(lireOctets("dovNB2")), "31 00");
    EXPECT_EQ(enHexa(lireOctets("dovQ2")), enHexa(kOctetsAB));
}

}  // namespace
}  // namespace dov::essais
