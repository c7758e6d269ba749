// The Moodle XML and GIFT files, byte for byte for a small questionnaire;
// what goes out comes back in; files written by hand in the forms the
// formats allow give the questions and the report expected.
#include "outils_echange.h"

#include <random>

namespace dov::essais {
namespace {

using echange::Format;

// The export reads the pictures from the temporary folder, so they must be written before it. The
// question left out is numbered by its place in the questionnaire, 4, and is not among the four
// counted as written.
TEST(Formats, MoodleXmlOfTheSmallQuestionnaireIsTheGoldenFile) {
    DossierTemporaire d;
    ecrireImages();
    const echange::Exportation e = echange::exporterMoodle({petitQuestionnaire()}, lecteurDuDossier());
    comparerAuFichier(e.octets, "petit.xml");
    EXPECT_EQ(e.questionsEcrites, 4);
    ASSERT_EQ(e.avis.size(), 1u);
    EXPECT_EQ(e.avis[0].enUtf8(),
              "« Sécurité : l'atelier / électricité », question 4 « Aucune réponse juste ? » : elle n'a aucune "
              "réponse juste, et la plateforme ne sait pas noter une telle question ; elle n'est pas exportée.");
}

// No folder and no picture reader are needed here, since GIFT carries picture names and not their
// contents. The question without a right answer is still left out and reported.
TEST(Formats, GiftOfTheSmallQuestionnaireIsTheGoldenFile) {
    const echange::Exportation e = echange::exporterGift({petitQuestionnaire()});
    comparerAuFichier(e.octets, "petit.gift");
    EXPECT_EQ(e.questionsEcrites, 4);
    EXPECT_EQ(e.avis.size(), 1u);
}

// Two kinds of unreadable picture: danger.bmp exists but holds plain text, and PLAN.BMP is not
// written by this test. Neither stops the export.
TEST(Formats, APictureThatCannotBeReadIsToldAndTheQuestionGoesOutWithout) {
    DossierTemporaire d;
    ecrireOctets("danger.bmp", "pas une image");
    const echange::Exportation e = echange::exporterMoodle({petitQuestionnaire()}, lecteurDuDossier());
    EXPECT_EQ(e.questionsEcrites, 4);
    // One notice for each of the two pictures, then the one for the question without a right
    // answer. An ASSERT, because the lines below index the list.
    ASSERT_EQ(e.avis.size(), 3u);
    EXPECT_NE(e.avis[0].enUtf8().find("son image « danger.bmp » ne peut pas être lue"), std::string::npos);
    EXPECT_NE(e.avis[1].enUtf8().find("son image « PLAN.BMP »"), std::string::npos);
    // @@PLUGINFILE@@ is how a Moodle text points to a file carried with it; leaving it in without
    // the file would show a broken picture.
    EXPECT_EQ(e.octets.find("@@PLUGINFILE@@"), std::string::npos);
}

// Keys the formats cannot hold as they are.
struct CasCle {
    // nbReponses is what the question claims to show, and may differ from the three answers the
    // test always gives it. In the case {2, 100} the key is refused because answer 3 lies beyond
    // the claimed 2, although a third text exists.
    std::int32_t nbReponses, code;
    const char* raison;
};
class ClesInexportables : public ::testing::TestWithParam<CasCle> {};

// The same reason must come from problemeExport, word for word, and from the export in both
// formats, where it stands inside a longer notice. Nothing is written for such a question.
TEST_P(ClesInexportables, AreToldAndLeftOut) {
    const CasCle c = GetParam();
    const FicheQuestion f{c.nbReponses, c.code, "q", "V.bmp", " ", {"a", "b", "c"}};
    EXPECT_EQ(echange::problemeExport(f).enUtf8(), c.raison);
    for (Format format : {Format::MoodleXml, Format::Gift}) {
        const echange::Exportation e = echange::exporter(format, {{"T", {f}}}, lecteurDuDossier());
        EXPECT_EQ(e.questionsEcrites, 0);
        ASSERT_EQ(e.avis.size(), 1u);
        EXPECT_NE(e.avis[0].enUtf8().find(c.raison), std::string::npos);
    }
}

// Read from the right, each digit of a key is one answer: 1000 has its 1 in fourth place, so it
// names answer 4 of a question that has three. 12 has a digit that is neither 0 nor 1, and a
// question showing a single answer is refused even though its key fits.
INSTANTIATE_TEST_SUITE_P(
    Formats, ClesInexportables,
    ::testing::Values(CasCle{3, 0, "elle n'a aucune réponse juste, et la plateforme ne sait pas noter une telle question"},
                      CasCle{3, 1000, "sa clé (1000) dit juste la réponse 4, qu'elle n'a pas"},
                      CasCle{2, 100, "sa clé (100) dit juste la réponse 3, qu'elle n'a pas"},
                      CasCle{3, 12, "sa clé (12) n'est pas faite de 0 et de 1"},
                      CasCle{3, -1, "sa clé (-1) n'est pas faite de 0 et de 1"},
                      CasCle{1, 1, "elle ne montre aucune réponse (son nombre de réponses est 1)"}));

// ---------------------------------------------------------------------------
// Out and back in

class AllerRetour : public CatalogueEchange, public ::testing::WithParamInterface<Format> {};

// Export, import, writing to the catalogue and reading back the question files, for each format.
// The expected questions are adjusted first for what the trip is known to change, so that any
// other difference fails.
TEST_P(AllerRetour, GivesBackTheSameQuestionsKeysAndPictures) {
    ecrireImages();
    // Kept from before the import, to prove further down that the folder's own file was not
    // rewritten.
    const std::string danger = lireOctets("danger.bmp");
    const echange::QuestionnaireExporte q = petitQuestionnaire();
    const echange::Exportation e = echange::exporter(GetParam(), {q}, lecteurDuDossier());
    const echange::Importation imp =
        echange::importerFichier(e.octets, GetParam() == Format::Gift ? "a.gift" : "a.xml");
    ASSERT_TRUE(imp.lisible);
    ASSERT_EQ(imp.questionnaires.size(), 1u);
    // This title contains a slash, which also separates the levels of a Moodle category path.
    // Coming back equal shows that it was not cut there.
    EXPECT_EQ(imp.questionnaires[0].titre, q.titre);
    const echange::RapportImport r = echange::importerDansCatalogue(imp, {});
    ASSERT_TRUE(r.reussi) << r.lignes[0].enUtf8();
    EXPECT_EQ(r.questions, 4);
    // The catalogue gains one title after "Tout", which is why the imported questions are read
    // below from the files numbered 2.
    EXPECT_EQ(menu.titres(), (std::vector<Texte>{"Tout", q.titre}));

    const std::vector<FicheQuestion> relues = lireFiches("dovNB2", "dovQ2");
    std::vector<FicheQuestion> attendues;
    // A question whose key is 0 is not exported, so it cannot be expected back.
    for (const FicheQuestion& f : q.questions)
        if (f.codeJuste != 0) attendues.push_back(f);
    ASSERT_EQ(relues.size(), attendues.size());
    for (std::size_t i = 0; i < relues.size(); ++i) {
        // Through the question file, a line break reads back as CR CR LF.
        FicheQuestion a = attendues[i];
        // Each LF gains a CR, so CR LF becomes CR CR LF. Only the question and its help are
        // adjusted; the answers are compared without this change.
        for (Texte* t : {&a.question, &a.aide}) {
            std::string s;
            for (char c : t->octets()) s += c == '\n' ? std::string("\r\n") : std::string(1, c);
            *t = Texte(s);
        }
        // GIFT has no way to keep blanks at the ends of a text.
        if (GetParam() == Format::Gift) {
            // Cuts spaces at both ends and nothing else, so line breaks stay. It works in place
            // through the reference that octets() returns, and is applied to the question and its
            // answers but not to the help text.
            auto rogner = [](Texte& t) {
                std::string& s = t.octets();
                while (!s.empty() && s.back() == ' ') s.pop_back();
                while (!s.empty() && s.front() == ' ') s.erase(s.begin());
            };
            rogner(a.question);
            for (Texte& r : a.reponses) rogner(r);
        }
        EXPECT_EQ(relues[i].question, a.question) << i;
        EXPECT_EQ(relues[i].codeJuste, a.codeJuste) << i;
        EXPECT_EQ(relues[i].nbReponses, a.nbReponses) << i;
        EXPECT_EQ(relues[i].reponses, a.reponses) << i;
        // An empty help text comes back as the editor's " ".
        EXPECT_EQ(relues[i].aide, a.aide.empty() ? Texte(" ") : a.aide) << i;
    }
    // The Moodle file carries the pictures themselves: the same pixels come
    // back, under a name of their own unless the folder holds the very same.
    if (GetParam() == Format::MoodleXml) {
        // The picture carried in the file has the same pixels as the folder's danger.bmp, so that
        // file is used again and must keep its bytes.
        EXPECT_EQ(relues[0].image, "danger.bmp");
        EXPECT_EQ(lireOctets("danger.bmp"), danger);
        // The question named PLAN.BMP; through Moodle XML the name comes back in lower case, while
        // the GIFT branch below expects it exactly as it was written.
        EXPECT_EQ(relues[2].image, "plan.bmp");
    } else {
        // GIFT notes the names: the pictures are those of the folder.
        EXPECT_EQ(relues[0].image, "danger.bmp");
        EXPECT_EQ(relues[2].image, "PLAN.BMP");
    }
    EXPECT_EQ(relues[1].image, "V.bmp");
    // With a single questionnaire imported, "Tout" must hold the same questions in the same order
    // as the questionnaire itself.
    EXPECT_EQ(lireFiches("dovNB1", "dovQ1"), relues);
}

INSTANTIATE_TEST_SUITE_P(Formats, AllerRetour, ::testing::Values(Format::MoodleXml, Format::Gift),
                         [](const auto& i) { return i.param == Format::Gift ? "Gift" : "MoodleXml"; });

TEST_F(CatalogueEchange, PicturesComeBackPixelForPixelUnderNamesThatDoNotClash) {
    // The folder holds another danger.bmp: the imported one takes a new name.
    ecrireImages();
    // The export has to come before danger.bmp is replaced: it must carry the first picture, so
    // that the import meets the same name with other pixels.
    const echange::Exportation e = echange::exporterMoodle({petitQuestionnaire()}, lecteurDuDossier());
    const bmp::Image autre = imageDegrade(3, 3, 9);
    ecrireOctets("danger.bmp", bmp::encoder24(autre));
    const echange::RapportImport r = echange::importerDansCatalogue(echange::importerMoodle(e.octets, "f.xml"), {});
    ASSERT_TRUE(r.reussi);
    const std::vector<FicheQuestion> relues = lireFiches("dovNB2", "dovQ2");
    // The name is taken by another picture, so a number is added before the extension.
    EXPECT_EQ(relues[0].image, "danger-2.bmp");
    bmp::Image lue;
    ASSERT_TRUE(bmp::decoder(lireOctets("danger-2.bmp"), lue));
    // Must keep the same arguments as the danger.bmp made by ecrireImages, as it is the reference
    // for what went out.
    const bmp::Image origine = imageDegrade(7, 5, 1);
    EXPECT_EQ(lue.largeur, origine.largeur);
    EXPECT_EQ(lue.hauteur, origine.hauteur);
    EXPECT_EQ(lue.pixels, origine.pixels);
    // Written as a 24-bit bitmap.
    EXPECT_EQ(lireOctets("danger-2.bmp").substr(28, 2), std::string("\x18\x00", 2));
    bmp::Image garde;
    ASSERT_TRUE(bmp::decoder(lireOctets("danger.bmp"), garde));
    // The folder's own danger.bmp must still hold the picture put there after the export.
    EXPECT_EQ(garde.pixels, autre.pixels);
}

// Two questionnaires must stay two, with their titles and in their order, in both formats.
TEST_F(CatalogueEchange, TheWholeCatalogueGoesOutAsOneCategoryEachAndComesBackAsSeveralQuestionnaires) {
    echange::QuestionnaireExporte a = petitQuestionnaire();
    echange::QuestionnaireExporte b{"Hygiène"_t, {{2, 10, "Se laver les mains ?", "V.bmp", " ", {"Non", "Oui"}}}};
    for (Format f : {Format::MoodleXml, Format::Gift}) {
        const echange::Importation imp =
            echange::importerFichier(echange::exporter(f, {a, b}, lecteurDuDossier()).octets, "x");
        ASSERT_EQ(imp.questionnaires.size(), 2u);
        EXPECT_EQ(imp.questionnaires[0].titre, a.titre);
        EXPECT_EQ(imp.questionnaires[1].titre, b.titre);
        EXPECT_EQ(imp.questionnaires[1].questions[0].fiche.codeJuste, 10);
    }
}


// DOV reads back whatever it writes: a catalogue whose Moodle XML passes
// 64 MB (a picture of noise, that no compression shrinks, shown by 22
// questions; texts of 1 MB) comes back whole, its picture once.
TEST_F(CatalogueEchange, UnCatalogueDePlusDe64MoDeXmlRevientEntier) {
    bmp::Image bruit;
    bruit.largeur = 1000;
    bruit.hauteur = 800;
    // The fixed seed gives the same noise at every run, so the size of the file does not vary from
    // one run to the next.
    std::mt19937 alea(3);
    for (int i = 0; i < bruit.largeur * bruit.hauteur; ++i) bruit.pixels.push_back(0xFF000000u | (alea() & 0xFFFFFFu));
    ecrireOctets("bruit.bmp", bmp::encoder24(bruit));
    echange::QuestionnaireExporte a{"Grand", {}};
    for (int i = 0; i < 24; ++i) {
        Texte texte = Texte("Question ") + enDecimal(i + 1);
        // Questions 23 and 24 get the long texts. Eight turns add seven times 15 bytes and one
        // line of 18, that is 123 bytes, so 80000 turns make about 1.23 MB.
        if (i >= 22)
            for (int k = 0; k < 80000; ++k) texte += k % 8 == 7 ? "\r\nligne \xE9lectrique" : " un mot de plus";
        a.questions.push_back({2, 10, texte, i < 22 ? "bruit.bmp" : "V.bmp", "Aide "_t + enDecimal(i), {"Oui", "Non"}});
    }
    const echange::Exportation e = echange::exporterMoodle({a}, lecteurDuDossier());
    // The test means something only between these two bounds: above 64 MB, or the large case is
    // not tried, and within kTailleFichierMax, the importer's own limit.
    ASSERT_GT(e.octets.size(), std::size_t{64} << 20);
    ASSERT_LE(e.octets.size(), echange::kTailleFichierMax);
    const echange::RapportImport r = echange::importerDansCatalogue(echange::importerFichier(e.octets, "grand.xml"), {});
    ASSERT_TRUE(r.reussi) << (r.lignes.empty() ? "" : r.lignes[0].enUtf8());
    const std::vector<FicheQuestion> relues = lireFiches("dovNB2", "dovQ2");
    ASSERT_EQ(relues.size(), a.questions.size());
    for (std::size_t i = 0; i < relues.size(); ++i) {
        // Through the question file, a line break reads back as CR CR LF.
        std::string attendue;
        for (char c : a.questions[i].question.octets()) attendue += c == '\n' ? std::string("\r\n") : std::string(1, c);
        // Compared through EXPECT_TRUE, since EXPECT_EQ would print both texts on failure, more
        // than 1 MB each for the last two questions.
        EXPECT_TRUE(relues[i].question.octets() == attendue) << i;
        EXPECT_EQ(relues[i].aide, a.questions[i].aide) << i;
        EXPECT_EQ(relues[i].reponses, a.questions[i].reponses) << i;
        EXPECT_EQ(relues[i].codeJuste, 10) << i;
        // The folder's own file, byte for byte the same picture.
        EXPECT_EQ(relues[i].image, i < 22 ? "bruit.bmp" : "V.bmp") << i;
    }
    // No numbered copy may appear: the 22 copies in the file all resolve to the picture already in
    // the folder.
    EXPECT_EQ(fichiersDuDossier().count("bruit-2.bmp"), 0u);
}

// ---------------------------------------------------------------------------
// Files written by hand

std::vector<std::string> enUtf8(const Avis& a) {
    // Converts a whole report at once, so that one comparison checks its wording, its order and
    // the absence of further lines.
    std::vector<std::string> r;
    for (const Texte& t : a) r.push_back(t.enUtf8());
    return r;
}

TEST(Formats, AHandWrittenMoodleFileGivesItsQuestionsAndTheReport) {
    // The name is given as a path on purpose: the title expected below has lost both the folder
    // and the extension.
    const echange::Importation imp = echange::importerMoodle(lireOctets(attendu("a-la-main.xml")), "/x/Mon quiz.xml");
    ASSERT_TRUE(imp.lisible);
    ASSERT_EQ(imp.questionnaires.size(), 2u);
    const echange::QuestionnaireLu& premier = imp.questionnaires[0];
    // Questions before any category: titled by the file's name.
    EXPECT_EQ(premier.titre, "Mon quiz");
    ASSERT_EQ(premier.questions.size(), 1u);
    EXPECT_EQ(premier.questions[0].fiche.question, "Vrai ou faux : l'eau bout à 100 °C."_t);
    // A true or false question becomes one with two answers, "Vrai" always first, so key 1 means
    // that the statement is true.
    EXPECT_EQ(premier.questions[0].fiche.reponses, (std::vector<Texte>{"Vrai", "Faux"}));
    EXPECT_EQ(premier.questions[0].fiche.codeJuste, 1);

    const echange::QuestionnaireLu& second = imp.questionnaires[1];
    EXPECT_EQ(second.titre, "Électricité/1re année"_t);
    ASSERT_EQ(second.questions.size(), 2u);
    const FicheQuestion& q = second.questions[0].fiche;
    EXPECT_EQ(q.question, "Première ligne\r\nSeconde ligne, en gras\r\nParagraphe & fin"_t);
    EXPECT_EQ(q.reponses, (std::vector<Texte>{"220 V", "230 V", "400 V"}));
    // Key 110 marks answers 2 and 3. They had partial marks, which the key cannot hold, hence the
    // line about question 5 in the report of this file being the only one on marks.
    EXPECT_EQ(q.codeJuste, 110);
    EXPECT_EQ(q.aide, "Voir la plaque signalétique."_t);
    // Every character is kept; the question files will hold the stand-ins.
    EXPECT_EQ(second.questions[1].fiche.question, "Symbole Ω (en grec)"_t);
    // The comparison above works on the characters, while octets() gives Windows-1252 bytes: é has
    // a code there (E9), but Ω has none and is spelt out as "Ohm".
    EXPECT_EQ(second.questions[1].fiche.question.octets(), "Symbole Ohm (en grec)");
    EXPECT_EQ(second.questions[1].fiche.reponses[0], "ω (oméga)"_t);
    EXPECT_EQ(second.questions[1].fiche.reponses[0].octets(), "omega (om\xE9ga)");
    // Questions 2, 3 and 6 are refused; question 5 is kept with a warning. Questions 1 and 4 are
    // kept without a line, so a gap in the numbers means that there was nothing to say. The count
    // of unknown characters comes last, once for the file: here Ω and ω, hence 2.
    EXPECT_EQ(enUtf8(imp.rapport),
              (std::vector<std::string>{
                  "Question 2 « Combien font 2 + 2 ? » : c'est une question de type « réponse courte », et DOV n'a "
                  "que des questions à choix multiples ; elle n'est pas importée.",
                  "Question 3 « Six réponses » : elle a 6 réponses, et une question de DOV en a cinq au plus ; elle "
                  "n'est pas importée.",
                  "Question 5 « Symbole Ω (en grec) » : ses notes partielles ne se gardent pas : chaque réponse notée "
                  "au-dessus de 0 devient juste, et il faudra toutes les cocher.",
                  "Question 6 « Racontez votre stage. » : c'est une question de type « composition », et DOV n'a "
                  "que des questions à choix multiples ; elle n'est pas importée.",
                  "2 caractères que Windows-1252 ne connaît pas (comme Ω ou π) sont gardés ; l'ancien programme "
                  "Windows en montrera une écriture de remplacement (« Ohm », « pi »)."}));
}

TEST(Formats, AHandWrittenGiftFileGivesItsQuestionsAndTheReport) {
    const echange::Importation imp = echange::importerGift(lireOctets(attendu("a-la-main.gift")), "Mes questions.gift");
    ASSERT_TRUE(imp.lisible);
    ASSERT_EQ(imp.questionnaires.size(), 2u);
    EXPECT_EQ(imp.questionnaires[0].titre, "Mes questions");
    EXPECT_EQ(imp.questionnaires[1].titre, "Mécanique"_t);
    const auto& q1 = imp.questionnaires[0].questions;
    ASSERT_EQ(q1.size(), 2u);
    EXPECT_EQ(q1[0].fiche.question, "Qui est enterré dans la tombe de Grant ?"_t);
    EXPECT_EQ(q1[0].fiche.reponses, (std::vector<Texte>{"Grant", "Jefferson", "personne"}));
    // Key 100 marks the third answer, "personne", the only right one.
    EXPECT_EQ(q1[0].fiche.codeJuste, 100);
    EXPECT_EQ(q1[0].fiche.aide, "Personne n'y est enterré : ils y reposent."_t);
    EXPECT_EQ(q1[1].fiche.question, "Le soleil se lève à l'est."_t);
    EXPECT_EQ(q1[1].fiche.codeJuste, 1);
    const auto& q2 = imp.questionnaires[1].questions;
    ASSERT_EQ(q2.size(), 2u);
    // Braces, =, ~, # and : are signs of the GIFT syntax. Here they belong to the text, and must
    // come back as plain characters without ending the question or splitting an answer.
    EXPECT_EQ(q2[0].fiche.question, "Un tour de clé {12} : combien de \"mm\" ?\r\nDeuxième ligne = suite."_t);
    EXPECT_EQ(q2[0].fiche.reponses, (std::vector<Texte>{"6 ~ 7", "8", "10 # environ"}));
    EXPECT_EQ(q2[0].fiche.codeJuste, 101);
    // Only the name comes from the file, since GIFT holds no picture data.
    EXPECT_EQ(q2[0].fiche.image, "cle.bmp");
    // When the answers stand in the middle of a sentence, their place is marked by five
    // underscores, and the text after them is kept.
    EXPECT_EQ(q2[1].fiche.question, "La vis se serre dans le sens _____ d'une montre."_t);
    EXPECT_EQ(q2[1].fiche.codeJuste, 10);
    // The refusals start at 3 because the two questions kept from the first category come before
    // them. Each line names the type found, so an open question and a text without answers get
    // different reasons.
    EXPECT_EQ(enUtf8(imp.rapport),
              (std::vector<std::string>{
                  "Question 3 « Deux plus deux font _____. » : c'est une question de type « réponse "
                  "courte », et DOV n'a que des questions à choix multiples ; elle n'est pas importée.",
                  "Question 4 « Quand Grant est-il né ? » : c'est une question de type « numérique », et DOV n'a "
                  "que des questions à choix multiples ; elle n'est pas importée.",
                  "Question 5 « Associez les pays et leur capitale. » : c'est une question de type « appariement "
                  "», et DOV n'a que des questions à choix multiples ; elle n'est pas importée.",
                  "Question 6 « Racontez votre stage. » : c'est une question ouverte (composition), sans réponses à "
                  "cocher ; elle n'est pas importée.",
                  "Question 7 « Ceci n'est qu'un texte de présentation. » : c'est un texte sans réponses (une "
                  "description), pas une question ; elle n'est pas importée."}));
}

// octets is a std::string and not a pointer because some contents are built by code. debut is only
// the start of the expected message, leaving free what the XML reader adds after it.
struct CasIllisible {
    const char* nom;
    std::string octets;
    const char* debut;
};
class Illisibles : public ::testing::TestWithParam<CasIllisible> {};

// An unreadable file gives exactly one line and no questionnaire, not even an empty one, so a
// caller can show the line and stop there.
TEST_P(Illisibles, GiveAFrenchReportAndNoQuestionnaire) {
    const echange::Importation imp = echange::importerFichier(GetParam().octets, GetParam().nom);
    EXPECT_FALSE(imp.lisible);
    EXPECT_TRUE(imp.questionnaires.empty());
    ASSERT_EQ(imp.rapport.size(), 1u);
    // rfind with position 0 tests the start of the line only, so the message must begin with
    // debut.
    EXPECT_EQ(imp.rapport[0].enUtf8().rfind(GetParam().debut, 0), 0u) << imp.rapport[0].enUtf8();
    EXPECT_NE(imp.rapport[0].enUtf8().find("Rien n'est importé."), std::string::npos);
}

// Tags left open, an empty file, sound XML with another root than quiz, a run of "<", and a
// hundred elements nested and never closed. The third is the only one that parses, hence its
// different message. Several cases may share the name "a.xml", since GoogleTest numbers these
// tests itself.
INSTANTIATE_TEST_SUITE_P(
    Formats, Illisibles,
    ::testing::Values(CasIllisible{"a.xml", "<quiz><question type=\"multichoice\">", "Le fichier « a.xml » n'est pas un fichier XML lisible"},
                      CasIllisible{"a.xml", "", "Le fichier « a.xml » n'est pas un fichier XML lisible"},
                      CasIllisible{"a.xml", "<html><body/></html>", "Le fichier « a.xml » n'est pas un fichier de questions Moodle"},
                      CasIllisible{"a.xml", std::string(100, '<') + std::string(80, 'a'), "Le fichier « a.xml » n'est pas un fichier XML lisible"},
                      CasIllisible{"b.xml", [] { std::string s; for (int i = 0; i < 100; ++i) s += "<a>"; return s; }(),
                                   "Le fichier « b.xml » n'est pas un fichier XML lisible"}));

}  // namespace
}  // namespace dov::essais
