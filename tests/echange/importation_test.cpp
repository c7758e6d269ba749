// An import written into the catalogue: beside the questionnaire loaded,
// all or nothing, within the catalogue's 49 entries, saying where the
// earlier Windows program's limits are passed.
#include "outils_echange.h"

#include "questionnaire/fichiers.h"

namespace dov::essais {
namespace {

using Importation = CatalogueEchange;

echange::Importation lu(const std::string& titre, int questions, const Texte& texte = "Q") {
    echange::Importation imp;
    imp.lisible = true;
    echange::QuestionnaireLu q{Texte(titre), {}};
    // The questions are alike: two answers, the first right, no picture name, no help and no
    // pixels. A test then changes the ones it cares about.
    for (int i = 0; i < questions; ++i) q.questions.push_back({{2, 1, texte, "", "", {"a", "b"}}, std::nullopt});
    imp.questionnaires.push_back(q);
    return imp;
}

// Two saved questionnaires, the second loaded and changed in memory.
void catalogueDeDeux() {
    ajouterQuestion(1, "un", "V.bmp", " ", {"a", "b"});
    // The files are gathered and written together by valider(), whose empty result means success.
    // Both questionnaires get the same single question, the one in the list at that moment.
    EcritureGroupee g;
    g.ajouter("dovNB2", octetsCompte(1));
    g.ajouter("dovQ2", octetsQuestions());
    g.ajouter("dovNB3", octetsCompte(1));
    g.ajouter("dovQ3", octetsQuestions());
    g.ajouter("NbItem", std::string("3\0", 2));
    // The lengths are explicit because the zeros are part of the data: 5 + 8 + 7 = 20 bytes for
    // the three titles.
    g.ajouter("Item", std::string("Tout\0Premier\0Second\0", 20));
    // A failed ASSERT leaves this helper only; the test that called it goes on.
    ASSERT_TRUE(g.valider().empty());
    viderListe();
    lireCatalogue();
    // Sets nomNB and nomQ, which the loading below needs, to the files of number 3.
    composerNoms(3);
    questionnaireCourant = 3;
    chargerQuestionnaire(nomNB, nomQ);
    // From here the list has two questions while dovQ3 has one, so a test can tell whether the
    // import saved or reloaded the list.
    ajouterQuestion(10, "pas encore enregistrée", "V.bmp", " ", {"a", "b"});
}

TEST_F(Importation, GoesBesideTheQuestionnaireLoadedWhichStaysAsItIsInMemory) {
    catalogueDeDeux();
    const std::string avant = octetsQuestions();
    // The title given here replaces the one in the file, "Importé".
    const echange::RapportImport r = echange::importerDansCatalogue(lu("Importé", 3), {"Nouveau titre"});
    ASSERT_TRUE(r.reussi);
    EXPECT_EQ(r.lignes[0].enUtf8(), "« Nouveau titre » : 3 questions importées, questionnaire n° 4 du menu Test.");
    EXPECT_EQ(menu.titres(), (std::vector<Texte>{"Tout", "Premier", "Second", "Nouveau titre"}));
    EXPECT_EQ(nbQuestionnaires, 4);
    // The array counts from 0 and the menu from 1, hence 3 for entry 4.
    EXPECT_EQ(itemsTest[3], menu.entreeMenu(4));
    // The 20 bytes of before plus 14 for the new title and its zero.
    EXPECT_EQ(lireOctets("Item"), std::string("Tout\0Premier\0Second\0Nouveau titre\0", 34));
    EXPECT_EQ(lireOctets("NbItem"), std::string("4\0", 2));
    EXPECT_EQ(lireFiches("dovNB4", "dovQ4").size(), 3u);
    // The list, its unsaved question and the current names are untouched.
    EXPECT_EQ(octetsQuestions(), avant);
    EXPECT_EQ(nbQuestions, 2);
    EXPECT_EQ(nomNB, "dovNB3");
    EXPECT_EQ(questionnaireCourant, 3);
    // Still one question: the import has not saved the pending one.
    EXPECT_EQ(lireFiches("dovNB3", "dovQ3").size(), 1u);
    // "Tout" is rebuilt: 1 + 1 + 3 questions.
    EXPECT_EQ(lireOctets("dovNB1"), std::string("5\0", 2));
}

TEST_F(Importation, ThatFailsChangesNoFileAndNoEntry) {
    catalogueDeDeux();
    std::filesystem::create_directory("dovQ4");  // the new question file cannot be written
    // Listed after the folder dovQ4 is made, so that the comparison sees the import's changes
    // alone.
    const auto fichiers = fichiersDuDossier();
    echange::Importation imp = lu("Importé", 2);
    // Gives the import a picture to write as well: a bitmap left behind by the failure would show
    // in the list of files.
    imp.questionnaires[0].questions[0].image = echange::ImageLue{"photo.png", imageDegrade(3, 2, 0)};
    const echange::RapportImport r = echange::importerDansCatalogue(imp, {});
    EXPECT_FALSE(r.reussi);
    EXPECT_EQ(r.lignes[0].enUtf8(), "L'import n'est pas fait, rien n'est changé :");
    EXPECT_EQ(fichiersDuDossier(), fichiers);
    EXPECT_EQ(menu.titres(), (std::vector<Texte>{"Tout", "Premier", "Second"}));
    EXPECT_EQ(nbQuestionnaires, 3);
}

TEST_F(Importation, StopsAtTheCatalogues49Entries) {
    std::string item = std::string("Tout") + '\0';
    // 47 titles after "Tout" make 48 entries, which leaves one place for two questionnaires.
    for (int i = 2; i <= 48; ++i) item += "Q" + std::to_string(i) + '\0';
    ecrireOctets("NbItem", std::string("48\0", 3));
    ecrireOctets("Item", item);
    lireCatalogue();
    echange::Importation imp = lu("Un", 1);
    imp.questionnaires.push_back(lu("Deux", 4).questionnaires[0]);
    const echange::RapportImport r = echange::importerDansCatalogue(imp, {});
    // One questionnaire left out for want of room does not make the import fail, as long as
    // another went in; the report names the missing one.
    ASSERT_TRUE(r.reussi);
    EXPECT_EQ(nbQuestionnaires, 49);
    EXPECT_EQ(menu.titres().back(), "Un");
    EXPECT_NE(std::find(r.lignes.begin(), r.lignes.end(),
                        "« Deux » (4 questions) n'est pas importé : le menu Test ne peut pas compter plus de 49 "
                        "questionnaires."_t),
              r.lignes.end());
    // Full: nothing at all.
    const auto fichiers = fichiersDuDossier();
    const echange::RapportImport plein = echange::importerDansCatalogue(lu("Trois", 1), {});
    EXPECT_FALSE(plein.reussi);
    EXPECT_EQ(fichiersDuDossier(), fichiers);
    EXPECT_EQ(plein.lignes[0].enUtf8().rfind("Aucune question de ce fichier", 0), 0u);
}

TEST_F(Importation, SaysWhereTheEarlierProgramsLimitsArePassed) {
    // In memory the text has 1990 + 3 × 2 + 3 = 1999 bytes, just the old limit. Stored, its breaks
    // take 3 bytes apiece, and it is that size which passes the limit.
    const Texte long1999(std::string(1990, 'x') + "\r\n\r\n\r\nfin");  // 1990 + 3 breaks of 3 + 3 = 2002
    EXPECT_EQ(echange::tailleChampAncien(long1999), 2002u);
    echange::Importation imp = lu("Grand", 500);
    // Index 7 is question 8 in the report.
    imp.questionnaires[0].questions[7].fiche.aide = long1999;
    // 300 characters, so 45 are cut; the other messages already use the shortened title.
    const echange::RapportImport r = echange::importerDansCatalogue(imp, {Texte(std::string(300, 't'))});
    ASSERT_TRUE(r.reussi);
    std::vector<std::string> l;
    for (const Texte& t : r.lignes) l.push_back(t.enUtf8());
    const std::string titre(255, 't');
    EXPECT_NE(std::find(l.begin(), l.end(), "Le titre « " + titre + " » est coupé à 255 caractères, la longueur d'un titre."), l.end());
    EXPECT_NE(std::find(l.begin(), l.end(), "« " + titre + " », question 8 : un de ses textes compte 2002 octets : "
                                            "l'ancien programme Windows n'en lit que 1999 ; celui-ci le garde entier."),
              l.end());
    EXPECT_NE(std::find(l.begin(), l.end(), "« " + titre + " » compte 500 questions : l'ancien programme Windows "
                                            "n'en prend que 499 ; celui-ci les garde toutes."),
              l.end());
    EXPECT_EQ(menu.titres().back(), Texte(titre));
    const std::vector<FicheQuestion> f = lireFiches("dovNB2", "dovQ2");
    ASSERT_EQ(f.size(), 500u);
    EXPECT_EQ(f[7].aide.size(), long1999.size() + 3);  // each line break stored and read back as CR CR LF
}

TEST_F(Importation, PictureNamesAreAsciiAndAGiftNameMustBeInTheFolder) {
    // Accents are dropped, "Œ" becomes two letters, a run of other characters gives one
    // underscore, none is left at the end, and the extension becomes .bmp.
    EXPECT_EQ(echange::nomAscii("Schéma n°1 (Œuvre).png"_t), "Schema_n_1_OEuvre.bmp");
    // Nothing usable remains of the name, so a fixed one takes its place.
    EXPECT_EQ(echange::nomAscii("???.gif"), "image.bmp");
    EXPECT_EQ(echange::nomAscii(Texte(std::string(60, 'a') + ".png")), Texte(std::string(32, 'a') + ".bmp"));
    // The case differs from the name in the question, which still counts as found and keeps its
    // own spelling. The content is no bitmap: for a name alone, the presence of the file is
    // enough.
    ecrireOctets("Cle.BMP", "x");
    echange::Importation imp = lu("T", 3);
    imp.questionnaires[0].questions[0].fiche.image = "cle.bmp";
    imp.questionnaires[0].questions[1].fiche.image = "absente.bmp";
    // The same picture twice is written once.
    imp.questionnaires[0].questions[2].image = echange::ImageLue{"é.png"_t, imageDegrade(2, 2, 5)};
    // A fourth question with the same pixels and name: both must end up with e.bmp, and the report
    // counts one picture written.
    imp.questionnaires[0].questions.push_back(imp.questionnaires[0].questions[2]);
    const echange::RapportImport r = echange::importerDansCatalogue(imp, {});
    ASSERT_TRUE(r.reussi);
    const std::vector<FicheQuestion> f = lireFiches("dovNB2", "dovQ2");
    EXPECT_EQ(f[0].image, "cle.bmp");
    EXPECT_EQ(f[1].image, "V.bmp");
    EXPECT_EQ(f[2].image, "e.bmp");
    EXPECT_EQ(f[3].image, "e.bmp");
    EXPECT_NE(std::find(r.lignes.begin(), r.lignes.end(),
                        "« T », question 2 : son image « absente.bmp » n'est pas dans le dossier ; elle prend l'image "
                        "par défaut."_t),
              r.lignes.end());
    EXPECT_NE(std::find(r.lignes.begin(), r.lignes.end(), "1 image écrite dans le dossier en bitmap 24 bits."_t),
              r.lignes.end());
}

}  // namespace
}  // namespace dov::essais
