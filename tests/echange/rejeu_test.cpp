// The inputs of the exchange readers' fuzz targets replayed through the same
// checks: their seeds (fuzz/corpus/xml, gift, tableur, aiken) and every input
// that once broke a check (fuzz/regressions/ of the same).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "../../fuzz/invariants_echange.h"
#include "support/support.h"

namespace dov::essais {
namespace {

namespace fs = std::filesystem;

// Goes up two components from DOV_TEST_DATA. A trailing slash there would use up one of the two
// steps, because parent_path() of "a/b/" is "a/b".
const fs::path kFuzz = fs::path(DOV_TEST_DATA).parent_path().parent_path() / "fuzz";

// The number of inputs replayed for each format, each checked.
std::map<std::string, int> rejouer(const char* dossier) {
    DossierTemporaire d;
    std::map<std::string, int> n;
    for (const auto& [nom, format] :
         {std::pair{"xml", echange::Format::MoodleXml}, std::pair{"gift", echange::Format::Gift},
          std::pair{"tableur", echange::Format::Tableur}, std::pair{"aiken", echange::Format::Aiken}}) {
        // The directory of each format must exist, even if it is empty: directory_iterator throws
        // on a missing one, which fails the test.
        const fs::path p = kFuzz / dossier / nom;
        std::vector<fs::path> entrees;
        for (const auto& e : fs::directory_iterator(p))
            if (e.is_regular_file() && e.path().filename().string()[0] != '.') entrees.push_back(e.path());
        // directory_iterator gives its entries in no fixed order. Sorting makes the replay, and so
        // the order of the failures, the same on every machine.
        std::sort(entrees.begin(), entrees.end());
        for (const fs::path& e : entrees) {
            // An empty string means that every check held; otherwise the text says what broke. The
            // expectation is not fatal, so the inputs after a bad one are still replayed.
            EXPECT_EQ(fuzz::verifierEchange(lireOctets(e), format), "") << e;
            // The key is created by the first input of a format, so a format with no input has no
            // entry in the result.
            ++n[nom];
        }
    }
    return n;
}

TEST(RejeuEchange, EverySeedKeepsEveryInvariant) {
    const auto n = rejouer("corpus");
    // at() throws when the format has no entry, so an empty corpus directory fails here too. The
    // numbers are floors: seeds can be added without touching them.
    EXPECT_GE(n.at("xml"), 7);
    EXPECT_GE(n.at("gift"), 7);
    EXPECT_GE(n.at("tableur"), 3);
    EXPECT_GE(n.at("aiken"), 2);
}

TEST(RejeuEchange, EveryInputThatOnceBrokeACheckNowKeepsIt) {
    for (const auto& [format, n] : rejouer("regressions")) EXPECT_GE(n, 1) << format;
}

// The checks see a broken question.
TEST(RejeuEchange, TheChecksCatchWhatTheyLookFor) {
    // The sound question the next four are varied from: two answers, and a key with one decimal
    // digit per answer, the first answer at the right. 11 makes both right.
    EXPECT_EQ(fuzz::verifierFiche({2, 11, "q", "", "", {"a", "b"}}), "");
    // 100 marks a third answer as right, but there are two.
    EXPECT_NE(fuzz::verifierFiche({2, 100, "q", "", "", {"a", "b"}}), "");
    // Three answers are announced and two texts are given.
    EXPECT_NE(fuzz::verifierFiche({3, 1, "q", "", "", {"a", "b"}}), "");
    // A digit of the key is 0 or 1; 2 is neither.
    EXPECT_NE(fuzz::verifierFiche({2, 2, "q", "", "", {"a", "b"}}), "");
    // A carriage return with no line feed after it.
    EXPECT_NE(fuzz::verifierFiche({2, 1, "q\rr", "", "", {"a", "b"}}), "");
    echange::Importation vide;
    EXPECT_NE(fuzz::verifierImportation(vide), "");
}

// The reference readers see what the formats say, and the comparison sees
// an import that differs from them.
TEST(RejeuEchange, LesReferencesLisentLesFormatsEtLaComparaisonVoitUnEcart) {
    // Both "A." and "B)" must open an answer. "Sans fin" has an answer but no ANSWER line before
    // the end, so one question is expected, not two.
    const std::vector<fuzz::reference::Question> aiken =
        fuzz::reference::aiken("Q ?\nA. oui\nB) non\nANSWER: B\nSans fin\nA. x\n");
    ASSERT_EQ(aiken.size(), 1u);
    EXPECT_EQ(aiken[0].texte, "Q ?");
    EXPECT_EQ(aiken[0].reponses, (std::vector<std::string>{"oui", "non"}));
    EXPECT_EQ(aiken[0].code, 10);
    int refus = 0;
    // The quoted field keeps its semicolon, the doubled quote gives one quote, and "2 1" in the
    // seventh column gives the key 11. The row of bare semicolons is passed over without being
    // counted, while R, with a single answer, is the one refusal.
    const auto tableur = fuzz::reference::tableur("\xEF\xBB\xBFQuestion;a\r\n\"Q;1\";\"x\"\"\";y;;;;2 1\r\n;;\r\nR;a;;;;;1\r\n", "f", &refus);
    ASSERT_EQ(tableur.size(), 1u);
    EXPECT_EQ(tableur[0].texte, "Q;1");
    EXPECT_EQ(tableur[0].reponses, (std::vector<std::string>{"x\"", "y"}));
    EXPECT_EQ(tableur[0].code, 11);
    EXPECT_EQ(refus, 1);
    // The $course$/top/ prefix goes and the doubled slash stands for one slash inside a name. The
    // arrow in "~a -> b" is plain text, but M, made of pairs, is a matching question and is not
    // returned. Of the three answers of Q the second is right: 10.
    const auto gift = fuzz::reference::gift("$CATEGORY: $course$/top/A//B\n\nQ \\{1\\} {~a -> b =%50%c ~%-50%d}\n\nM {=a -> b =c -> d}\n");
    ASSERT_EQ(gift.size(), 1u);
    EXPECT_EQ(gift[0].groupe, "A/B");
    EXPECT_EQ(gift[0].texte, "Q {1}");
    EXPECT_EQ(gift[0].code, 10);
    bool lisible = false;
    const auto xml = fuzz::reference::moodleXml(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><quiz><question type=\"truefalse\"><questiontext><text>V ?</text>"
        "</questiontext><answer fraction=\"100\"><text>false</text></answer><answer fraction=\"0\"><text>true</text>"
        "</answer></question></quiz>",
        &refus, &lisible);
    ASSERT_TRUE(lisible);
    ASSERT_EQ(xml.size(), 1u);
    // The file gives "false" first and marks it right, yet the key is 10: a true/false question is
    // put in the order true, false whatever the order in the file.
    EXPECT_EQ(xml[0].code, 10);
    // lisible is still true from the call before, so the reader has to set it to false itself when
    // it meets a DOCTYPE.
    fuzz::reference::moodleXml("<!DOCTYPE quiz><quiz/>", &refus, &lisible);
    EXPECT_FALSE(lisible);

    // An import whose key differs from the reference's is caught.
    const std::string fichier = "Q ?\nA. oui\nB. non\nANSWER: B\n";
    // The untouched import must agree first; the mismatches below can then come from nothing but
    // the edits.
    echange::Importation imp = echange::importerAiken(fichier, "f.aiken");
    EXPECT_EQ(fuzz::verifierReference(echange::Format::Aiken, fichier, imp), "");
    imp.questionnaires[0].questions[0].fiche.codeJuste = 1;
    EXPECT_NE(fuzz::verifierReference(echange::Format::Aiken, fichier, imp), "");
    // The right key is put back so that the changed answer text is the one difference left.
    imp.questionnaires[0].questions[0].fiche.codeJuste = 10;
    imp.questionnaires[0].questions[0].fiche.reponses[1] = "nan";
    EXPECT_NE(fuzz::verifierReference(echange::Format::Aiken, fichier, imp), "");
    imp.questionnaires[0].questions.clear();
    EXPECT_NE(fuzz::verifierReference(echange::Format::Aiken, fichier, imp), "");

    // The answer order as the platform reads it, and an import that reads
    // it otherwise is caught.
    const std::string ordre =
        "<?xml version=\"1.0\"?><quiz><question type=\"multichoice\"><questiontext format=\"plain_text\">"
        "<text>M ?</text></questiontext><shuffleanswers> 1\n</shuffleanswers><answer fraction=\"100\"><text>a</text>"
        "</answer><answer fraction=\"0\"><text>b</text></answer></question><question type=\"multichoiceset\">"
        "<questiontext format=\"plain_text\"><text>N ?</text></questiontext><shuffleanswers>0</shuffleanswers>"
        "<answer fraction=\"100\"><text>a</text></answer><answer fraction=\"0\"><text>b</text></answer>"
        "</question><question type=\"multichoiceset\"><questiontext format=\"plain_text\"><text>O ?</text>"
        "</questiontext><answer fraction=\"100\"><text>a</text></answer><answer fraction=\"0\"><text>b</text>"
        "</answer></question></quiz>";
    const auto lus = fuzz::reference::moodleXml(ordre, &refus, &lisible);
    ASSERT_EQ(lus.size(), 3u);
    // " 1\n" counts as 1 despite the blanks around it, 0 keeps the written order, and the third
    // question, which has no shuffleanswers element, is shuffled by default.
    EXPECT_TRUE(lus[0].melange);
    EXPECT_FALSE(lus[1].melange);
    EXPECT_TRUE(lus[2].melange);
    echange::Importation enOrdre = echange::importerMoodle(ordre, "f.xml");
    EXPECT_EQ(fuzz::verifierReference(echange::Format::MoodleXml, ordre, enOrdre), "");
    // The second question is the one the file marks 0, so turning its flag on contradicts the
    // file.
    enOrdre.questionnaires[0].questions[1].melangerReponses = true;
    EXPECT_NE(fuzz::verifierReference(echange::Format::MoodleXml, ordre, enOrdre), "");
}

}  // namespace
}  // namespace dov::essais
