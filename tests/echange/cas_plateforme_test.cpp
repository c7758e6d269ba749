// Files read as the platform reads them: one small file for each case where
// a reader of the formats could go wrong, with the questions it must give
// and the report it must write.
#include <sys/stat.h>

#include "outils_echange.h"

namespace dov::essais {
namespace {

// Texts are UTF-8 here, and code is the answer key written as decimal digits: the units digit
// stands for answer 1, the tens digit for answer 2, and so on. A code of 111 beside four answers
// marks the first three right and the fourth wrong.
struct QuestionAttendue {
    std::string question;
    std::vector<std::string> reponses;
    std::int32_t code;
};

struct CasPlateforme {
    // Name of the file under cas/. It is also the name handed to the importer and, once cleaned,
    // the name of the test, so two cases must still differ after their punctuation has become
    // underscores.
    const char* fichier;
    std::vector<QuestionAttendue> questions;
    // The whole report, in order. An empty list is a demand too: the import must then have nothing
    // to say.
    std::vector<std::string> rapport;
    // The question whose picture comes from the file, if any (0 for none).
    std::size_t avecImage = 0;
};

// Turns a text into a std::string, so that it compares with the UTF-8 literals of the cases and a
// failure prints it readably.
std::string enUtf8(const Texte& t) { return t.enUtf8(); }

class CasDeLaPlateforme : public ::testing::TestWithParam<CasPlateforme> {};

// Runs one case: imports the file, lays its questions end to end whatever their category, compares
// them one by one with those expected, then compares the report as a whole. Nothing is written to
// a catalogue here.
TEST_P(CasDeLaPlateforme, DonnentLesQuestionsEtLeRapportAttendus) {
    const CasPlateforme& c = GetParam();
    const echange::Importation imp = echange::importerFichier(lireOctets(attendu(std::string("cas/") + c.fichier)), c.fichier);
    // The message reads the first report line only if there is one, since a refused file with an
    // empty report would otherwise index past the end while the failure is being printed.
    ASSERT_TRUE(imp.lisible) << (imp.rapport.empty() ? std::string() : imp.rapport[0].enUtf8());
    // These pointers look into imp, which is const and lives to the end of the test, so they stay
    // valid.
    std::vector<const echange::QuestionLue*> lues;
    for (const auto& q : imp.questionnaires)
        for (const auto& l : q.questions) lues.push_back(&l);
    // This has to stop the test, because the loop below uses the same index in both lists.
    ASSERT_EQ(lues.size(), c.questions.size());
    for (std::size_t i = 0; i < lues.size(); ++i) {
        const FicheQuestion& f = lues[i]->fiche;
        EXPECT_EQ(enUtf8(f.question), c.questions[i].question) << i;
        std::vector<std::string> reponses;
        for (const Texte& r : f.reponses) reponses.push_back(enUtf8(r));
        EXPECT_EQ(reponses, c.questions[i].reponses) << i;
        // The count is a field apart from the list of answers, so it must follow when empty
        // answers are dropped: reponses-vides.gift loses its answers 2 and 4 in question 1, and
        // the count must then be 2.
        EXPECT_EQ(f.nbReponses, static_cast<std::int32_t>(c.questions[i].reponses.size())) << i;
        EXPECT_EQ(f.codeJuste, c.questions[i].code) << i;
        // avecImage counts from 1 so that 0 can mean none: with 1, the first question (i = 0) must
        // carry a picture and the others must not. A picture that is merely named in the file does
        // not count as carried.
        EXPECT_EQ(lues[i]->image.has_value(), c.avecImage == i + 1) << i;
    }
    std::vector<std::string> rapport;
    for (const Texte& t : imp.rapport) rapport.push_back(enUtf8(t));
    EXPECT_EQ(rapport, c.rapport);
}

// The number in a report line is the question's place in the file, refused questions included,
// while the list of questions holds just those kept. An invalid mark is reported but does not drop
// the question: at 45 % and 55 % both answers are above 0, so the key is 11, whereas an answer at
// -33 % gets the digit 0.
INSTANTIATE_TEST_SUITE_P(
    Plateforme, CasDeLaPlateforme,
    ::testing::Values(
        CasPlateforme{"fleche-dans-un-choix-multiple.gift",
                      {{"Quel sens pour le courant ?", {"du + -> vers le -", "du - -> vers le +", "aucun"}, 1}},
                      {"Question 2 « Associez. » : c'est une question de type « appariement », et DOV n'a que des "
                       "questions à choix multiples ; elle n'est pas importée."}},
        CasPlateforme{"reponses-html.xml",
                      {{"Quelle tension au secteur ?", {"230 volts", "110 volts", "400 volts", "12 volts\r\n(pile)"}, 1}},
                      {}},
        CasPlateforme{"reponses-vides.xml",
                      {{"Couleur du fil de terre ?", {"Vert et jaune", "Bleu"}, 1}},
                      {"Question 1 « Couleur du fil de terre ? » : sa réponse 2 est vide : elle n'est pas gardée.",
                       "Question 2 « Il ne reste qu'une réponse. » : sa réponse 2 est vide, et il ne lui reste qu'une "
                       "réponse ; elle n'est pas importée."}},
        CasPlateforme{"reponses-vides.gift",
                      {{"Couleur du neutre ?", {"bleu", "marron"}, 1}},
                      {"Question 1 « Couleur du neutre ? » : ses réponses 2 et 4 sont vides : elles ne sont pas gardées.",
                       "Question 2 « Une seule réponse reste. » : sa réponse 2 est vide, et il ne lui reste qu'une "
                       "réponse ; elle n'est pas importée."}},
        CasPlateforme{"images.xml",
                      {{"Quelle couleur en haut à gauche ?", {"Rouge", "Vert"}, 1},
                       {"Une image du cours seulement.", {"Celle-ci", "Celle-là"}, 1}},
                      {"Question 2 « Une image du cours seulement. » : l'image « fleche.png » de sa réponse 1 n'est "
                       "pas importée : DOV n'a d'image que pour la question.",
                       "Question 2 « Une image du cours seulement. » : son image « schema.png » n'est pas dans le "
                       "fichier ; elle prend l'image par défaut.",
                       "Question 2 « Une image du cours seulement. » : l'image « aide.png » de son texte d'aide n'est "
                       "pas importée : DOV n'a d'image que pour la question."},
                      1},
        CasPlateforme{"images.gift",
                      {{"Quel panneau ?", {"Stop", "Cédez"}, 1}},
                      {"Question 1 « Quel panneau ? » : l'image « panneau.png » n'est pas importée : un fichier GIFT ne "
                       "contient pas les images.",
                       "Question 1 « Quel panneau ? » : l'image « aide.png » de son texte d'aide n'est pas importée : un "
                       "fichier GIFT ne contient pas les images.",
                       "Question 1 « Quel panneau ? » : l'image « cedez.png » de sa réponse 2 n'est pas importée : un "
                       "fichier GIFT ne contient pas les images."}},
        CasPlateforme{"notes-invalides.xml",
                      {{"Trois bonnes réponses ?", {"a", "b", "c", "d"}, 111}},
                      {"Question 1 « Trois bonnes réponses ? » : la note de sa réponse 1 (33 %) n'est pas une des notes "
                       "de Moodle (100, 90, 83,33333, 80, 75, 70, 66,66667, 60, 50, 40, 33,33333, 30, 25, 20, 16,66667, "
                       "14,28571, 12,5, 11,11111, 10, 5 ou 0 %, ou leur opposé) : la plateforme refuse tout fichier qui "
                       "en a une."}},
        CasPlateforme{"notes-invalides.gift",
                      {{"Deux justes ?", {"a", "b", "c"}, 11}, {"Une juste à 45 % ?", {"a", "b", "c"}, 11}},
                      {"Question 1 « Deux justes ? » : la note de sa réponse 3 (-33 %) n'est pas une des notes de Moodle "
                       "(100, 90, 83,33333, 80, 75, 70, 66,66667, 60, 50, 40, 33,33333, 30, 25, 20, 16,66667, 14,28571, "
                       "12,5, 11,11111, 10, 5 ou 0 %, ou leur opposé) : la plateforme refuse tout fichier qui en a une.",
                       "Question 2 « Une juste à 45 % ? » : la note de sa réponse 1 (45 %) n'est pas une des notes de "
                       "Moodle (100, 90, 83,33333, 80, 75, 70, 66,66667, 60, 50, 40, 33,33333, 30, 25, 20, 16,66667, "
                       "14,28571, 12,5, 11,11111, 10, 5 ou 0 %, ou leur opposé) : la plateforme refuse tout fichier qui "
                       "en a une.",
                       "Question 2 « Une juste à 45 % ? » : la note de sa réponse 2 (55 %) n'est pas une des notes de "
                       "Moodle (100, 90, 83,33333, 80, 75, 70, 66,66667, 60, 50, 40, 33,33333, 30, 25, 20, 16,66667, "
                       "14,28571, 12,5, 11,11111, 10, 5 ou 0 %, ou leur opposé) : la plateforme refuse tout fichier qui "
                       "en a une."}}),
    [](const auto& i) {
        // GoogleTest accepts only letters, digits and underscores in these names: "images.gift"
        // becomes "images_gift". The cast in the loop matters because isalnum is undefined for a
        // negative char.
        std::string n = i.param.fichier;
        for (char& c : n)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    });

// ---------------------------------------------------------------------------
// The same cases on the way out

TEST(Plateforme, UneReponseVideNestPasExporteeEtLeRapportLeDit) {
    // Key 101 marks answers 1 and 3. Answers 2 and 4 are blank, spaces alone counting as empty, so
    // "a" and "b" remain, and the key has to close up with them.
    const FicheQuestion vide{4, 101, "Q", "V.bmp", " ", {"a", "  ", "b", ""}};
    // A lone line break is empty as well, which leaves one answer where at least two are needed.
    const FicheQuestion presque{2, 1, "R", "V.bmp", " ", {"a", "\r\n"}};
    // Two answers remain here, but key 10 pointed at the blank one, so no right answer is left.
    const FicheQuestion justeVide{3, 10, "S", "V.bmp", " ", {"a", " ", "b"}};
    for (echange::Format f : {echange::Format::MoodleXml, echange::Format::Gift}) {
        const echange::Exportation e = echange::exporter(f, {{"T", {vide, presque, justeVide}}}, lecteurDuDossier());
        EXPECT_EQ(e.questionsEcrites, 1);
        std::vector<std::string> avis;
        for (const Texte& t : e.avis) avis.push_back(t.enUtf8());
        // The list is compared whole, so the picture name V.bmp must not bring a notice of its
        // own. The answers keep the numbers they had before the blanks were dropped.
        EXPECT_EQ(avis, (std::vector<std::string>{
                            "« T », question 1 « Q » : ses réponses 2, 4 sont vides : elles ne sont pas exportées.",
                            "« T », question 2 « R » : sa réponse 2 est vide, et il lui reste moins de deux réponses ; "
                            "elle n'est pas exportée.",
                            "« T », question 3 « S » : sa réponse 2 est vide, et il ne lui reste aucune réponse juste ; "
                            "elle n'est pas exportée."}));
        // What is written reads back as the two answers left, both right.
        const echange::Importation imp = echange::importerFichier(e.octets, f == echange::Format::Gift ? "a.gift" : "a.xml");
        ASSERT_EQ(imp.questionnaires.size(), 1u);
        ASSERT_EQ(imp.questionnaires[0].questions.size(), 1u);
        EXPECT_EQ(imp.questionnaires[0].questions[0].fiche.reponses, (std::vector<Texte>{"a", "b"}));
        // The key 101 has become 11: "b" was answer 3 and is now answer 2, so its digit moves from
        // the hundreds to the tens.
        EXPECT_EQ(imp.questionnaires[0].questions[0].fiche.codeJuste, 11);
        // The blanks were removed on the way out, so the importer finds none to report.
        EXPECT_TRUE(imp.rapport.empty());
    }
}

// Line breaks at the end of a text must come back in the same number, one after the question and
// two after the help. The import is read directly, without passing through the question files, so
// they are compared as plain CR LF.
TEST(Plateforme, UneLigneViderALaFinDuTexteRevientEtUnBrFinalNAjouteRien) {
    const FicheQuestion f{2, 1, "Fin vide\r\n", "V.bmp", "Aide\r\n\r\n", {"a", "b"}};
    const echange::Exportation e = echange::exporterMoodle({{"T", {f}}}, lecteurDuDossier());
    const echange::Importation imp = echange::importerMoodle(e.octets, "a.xml");
    ASSERT_EQ(imp.questionnaires.size(), 1u);
    EXPECT_EQ(imp.questionnaires[0].questions[0].fiche.question, "Fin vide\r\n");
    EXPECT_EQ(imp.questionnaires[0].questions[0].fiche.aide, "Aide\r\n\r\n");
}

// ---------------------------------------------------------------------------
// Pictures already in the folder

TEST_F(CatalogueEchange, UneImageAuxMemesPixelsQueCelleDuDossierEstReprisePeuImporteSonNom) {
    // palette.bmp holds the 2 x 2 picture of images.xml (red, green, blue,
    // white) as a 32-bit top-down bitmap: other bytes and another name, the
    // same pixels.
    std::string bmp32 = std::string("BM") + std::string(12, '\0');
    // Writes v at offset ou as four bytes, lowest first, the byte order of bitmap headers: 70
    // gives 46 00 00 00 in hexadecimal. The string must already be long enough, as nothing grows
    // it here.
    auto mot = [](std::string& s, std::size_t ou, std::uint32_t v) {
        for (int k = 0; k < 4; ++k) s[ou + static_cast<std::size_t>(k)] = static_cast<char>((v >> (8 * k)) & 0xFF);
    };
    // 54 bytes of headers (14 for the file, 40 for the picture) and 4 pixels of 4 bytes make the
    // 70 bytes announced at offset 2. Offset 10 then says that the pixels start at 54.
    bmp32.resize(54 + 16, '\0');
    mot(bmp32, 2, 70);
    mot(bmp32, 10, 54);
    mot(bmp32, 14, 40);
    mot(bmp32, 18, 2);
    // A negative height tells a bitmap reader that the rows run from top to bottom; with a
    // positive one the two rows would be swapped and the pixels would no longer match.
    mot(bmp32, 22, static_cast<std::uint32_t>(-2));
    // One colour plane, then 32 bits per pixel below. Both are two-byte fields, and writing the
    // low byte is enough since the rest of the string is zero.
    bmp32[26] = 1;
    bmp32[28] = 32;
    // Stored lowest byte first, 0x00FF0000 becomes 00 00 FF 00, that is blue 0, green 0, red 255
    // and a fourth byte of 0: red.
    const std::uint32_t bgra[] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0x00FFFFFFu};
    for (std::size_t i = 0; i < 4; ++i) mot(bmp32, 54 + 4 * i, bgra[i]);
    bmp::Image verifiee;
    // Checks the hand-made bitmap before relying on it; if it did not decode, a failure further
    // down would say nothing about the import.
    ASSERT_TRUE(bmp::decoder(bmp32, verifiee));
    ASSERT_EQ(verifiee.pixels.size(), 4u);
    // The fourth byte is 0 in the file, so it is forced to FF before comparing, and the check
    // bears on the colour alone.
    ASSERT_EQ(verifiee.pixels[0] | 0xFF000000u, 0xFFFF0000u);
    ecrireOctets("palette.bmp", bmp32);
    // The picture's own name holds other pixels; a FIFO planted under a
    // bitmap's name is not opened (Windows has no FIFO: there the same case
    // runs without one).
    ecrireOctets("couleurs.bmp", bmp::encoder24(imageDegrade(2, 2, 5)));
#ifndef _WIN32
    // Opening a FIFO to read waits for a writer, and there is none: an import that tried it would
    // hang instead of failing.
    ASSERT_EQ(::mkfifo("tube.bmp", 0600), 0);
#endif
    // Taken before the import, as the comparisons below need the folder as it was.
    const auto avant = fichiersDuDossier();
    const echange::RapportImport r =
        echange::importerDansCatalogue(echange::importerFichier(lireOctets(attendu("cas/images.xml")), "images.xml"), {});
    ASSERT_TRUE(r.reussi);
    const std::vector<FicheQuestion> relues = lireFiches("dovNB2", "dovQ2");
    ASSERT_EQ(relues.size(), 2u);
    // The match is made on the decoded pixels: neither the name in the XML nor the bytes are those
    // of palette.bmp.
    EXPECT_EQ(relues[0].image, "palette.bmp");
    const auto apres = fichiersDuDossier();
    for (const char* image : {"palette.bmp", "couleurs.bmp"}) EXPECT_EQ(apres.at(image), avant.at(image)) << image;
    // A name that was not there before may only belong to the catalogue: it starts with "dov", or
    // is NbItem or Item. A new picture file would fail here.
    for (const auto& [nom, octets] : apres) EXPECT_TRUE(avant.count(nom) || nom.rfind("dov", 0) == 0 || nom == "NbItem" || nom == "Item") << nom;
    for (const Texte& l : r.lignes) EXPECT_EQ(l.enUtf8().find("image écrite"), std::string::npos) << l.enUtf8();
}

}  // namespace
}  // namespace dov::essais
