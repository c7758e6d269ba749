// The catalogue: names, "NbItem" and "Item", the Test menu they fill, and the
// combined questionnaire rebuilt from every other entry.
#include "questionnaire/catalogue.h"

#include <filesystem>

#include "outils_questionnaire.h"
#include "questionnaire/fichiers.h"
#include "questionnaire/maintenance.h"

namespace dov::essais {
namespace {

namespace fs = std::filesystem;

using Catalogue = EtatNeuf;

// Entries 2 to n+1 with these titles, as the title step adds them.
void ajouterEntrees(MenuFactice& menu, std::initializer_list<Texte> titres) {
    for (const Texte& t : titres) {
        EntreeTest* e = menu.creerEntree(t);
        menu.ajouterEntree(e);
        ++nbQuestionnaires;
        itemsTest[static_cast<std::size_t>(nbQuestionnaires - 1)] = e;
    }
}

// Entry k's files holding `n` questions named prefix1, prefix2, ...
std::string sauverEntree(int k, int n, const std::string& prefixe) {
    viderListe();
    for (int i = 1; i <= n; ++i) ajouterSimple(Texte(prefixe + std::to_string(i) + "\r\nsuite"), 2 + i % 4);
    EcritureGroupee g;
    const std::string q = octetsQuestions();
    g.ajouter(nomCompte(k), octetsCompte(nbQuestions));
    g.ajouter(nomQuestions(k), q);
    EXPECT_TRUE(g.valider().empty());
    viderListe();
    return q;
}

// One question, as its entry's file holds it.
std::string octetsQuestionUnique(const std::string& texte) {
    viderListe();
    ajouterSimple(Texte(texte), 2);
    std::string s = octetsQuestions();
    viderListe();
    return s;
}

// CR CR LF as saved becomes CR LF once copied into "dovQ1".
std::string commeDansTout(std::string s) {
    for (std::size_t p; (p = s.find("\r\r\n")) != std::string::npos;) s.replace(p, 3, "\r\n");
    return s;
}

TEST_F(Catalogue, NamesOfAnEntry) {
    composerNoms(12);
    EXPECT_EQ(nomNB, "dovNB12");
    EXPECT_EQ(nomQ, "dovQ12");
    EXPECT_EQ(nomCompte(1), "dovNB1");
    EXPECT_EQ(nomQuestions(49), "dovQ49");
}

TEST_F(Catalogue, ToutAloneRebuildsAnEmptyCombinedQuestionnaire) {
    DossierTemporaire d;
    composerNoms(1);
    questionnaireCourant = 1;
    EXPECT_TRUE(enregistrerQuestionnaire().empty());
    EXPECT_TRUE(reconstruireTout().empty());
    EXPECT_EQ(lireOctets("dovQ1"), "");
    EXPECT_TRUE(fichierExiste("dovQ1"));
    EXPECT_EQ(enHexa(lireOctets("dovNB1")), "30 00");
    EXPECT_EQ(enHexa(lireOctets("NbItem")), "31 00");
    EXPECT_EQ(lireOctets("Item"), std::string("Tout") + '\0');
}

TEST_F(Catalogue, CombinedQuestionnaireIsTheConcatenationInCatalogueOrder) {
    DossierTemporaire d;
    ajouterEntrees(menu, {"deux", "trois", "quatre"});
    const std::string q2 = sauverEntree(2, 3, "b");
    sauverEntree(3, 0, "c");
    const std::string q4 = sauverEntree(4, 5, "d");
    composerNoms(3);
    questionnaireCourant = 3;
    EXPECT_TRUE(reconstruireTout().empty());
    EXPECT_EQ(enHexa(lireOctets("dovNB1")), "38 00");
    EXPECT_EQ(lireOctets("dovQ1"), commeDansTout(q2 + q4));
    EXPECT_NE(lireOctets("dovQ1"), q2 + q4);
    // The current names survive the rebuild.
    EXPECT_EQ(nomNB, "dovNB3");
    EXPECT_EQ(nomQ, "dovQ3");
    EXPECT_EQ(questionnaireCourant, 3);
    // Both read back as the same questions.
    chargerQuestionnaire("dovNB1", "dovQ1");
    ASSERT_EQ(verifierListe(), "");
    EXPECT_EQ(nbQuestions, 8);
    const auto textes = textesDeLaListe();
    EXPECT_EQ(textes.front(), "b1\r\r\nsuite");
    EXPECT_EQ(textes.back(), "d5\r\r\nsuite");
}

TEST_F(Catalogue, AnEntryWithoutFilesAddsNothingToTheCombinedQuestionnaire) {
    DossierTemporaire d;
    ajouterEntrees(menu, {"deux", "jamais enregistré"_t, "quatre", "sans compte"});
    const std::string q2 = sauverEntree(2, 2, "b");
    const std::string q4 = sauverEntree(4, 1, "d");
    sauverEntree(5, 4, "e");
    fs::remove("dovNB5");
    // A count that promises more than the file holds counts what is there.
    ecrireOctets("dovNB4", octets({'9', 0}));
    EXPECT_TRUE(reconstruireTout().empty());
    EXPECT_EQ(enHexa(lireOctets("dovNB1")), "33 00");
    EXPECT_EQ(lireOctets("dovQ1"), commeDansTout(q2 + q4));
    EXPECT_EQ(lireNombreQuestions(2), 2);
    EXPECT_EQ(lireNombreQuestions(3), 0);
}

TEST_F(Catalogue, CataloguesOfEveryShapeAreRead) {
    const std::string t255(255, 'x');
    const struct {
        const char* nom;
        std::string nbItem;  // "-" for no file
        std::string item;    // "-" for no file
        std::vector<Texte> menu;
    } cas[] = {
        {"first start", "-", "-", {"Tout"}},
        {"three entries", octets({'3', 0}), std::string("ignored\0A & B\0C\0", 16), {"Tout", "A & B", "C"}},
        {"fewer titles than counted", octets({'3', 0}), std::string("Tout\0seul\0", 10), {"Tout", "seul", ""}},
        {"no Item file", octets({'2', 0}), "-", {"Tout", ""}},
        {"negative count", octets({'-', '4', 0}), std::string("Tout\0A\0", 7), {"Tout"}},
        {"not a number", "zz", std::string("Tout\0A\0", 7), {"Tout"}},
        {"255 characters", octets({'2', 0}), std::string("Tout") + '\0' + t255 + '\0', {"Tout", Texte(t255)}},
    };
    for (const auto& c : cas) {
        DossierTemporaire d;
        MenuFactice m;
        reinitialiserEtat();
        menuTest = &m;
        itemsTest[0] = m.tout();
        if (c.nbItem != "-") ecrireOctets("NbItem", c.nbItem);
        if (c.item != "-") ecrireOctets("Item", c.item);
        lireCatalogue();
        EXPECT_EQ(m.titres(), c.menu) << c.nom;
        EXPECT_EQ(nbQuestionnaires, static_cast<std::int32_t>(c.menu.size())) << c.nom;
        for (std::size_t i = 1; i < c.menu.size(); ++i) EXPECT_EQ(itemsTest[i], m.entreeMenu(static_cast<int>(i) + 1));
        menuTest = &menu;
    }
}

TEST_F(Catalogue, TitlesRoundTripThroughItem) {
    DossierTemporaire d;
    const Texte t255(std::string(254, 'y') + "\xE9");
    ajouterEntrees(menu, {t255, "", "A & B  "});
    EXPECT_TRUE(enregistrerCatalogue().empty());
    EXPECT_EQ(enHexa(lireOctets("NbItem")), "34 00");
    EXPECT_EQ(lireOctets("Item"), std::string("Tout\0", 5) + t255.octets() + '\0' + '\0' + "A & B  " + '\0');
    MenuFactice relu;
    reinitialiserEtat();
    menuTest = &relu;
    itemsTest[0] = relu.tout();
    lireCatalogue();
    EXPECT_EQ(relu.titres(), (std::vector<Texte>{"Tout", t255, "", "A & B  "}));
    menuTest = &menu;
}

TEST_F(Catalogue, MoreThan49EntriesListsTheFirst49AndTouchesNoFile) {
    DossierTemporaire d;
    std::string item = std::string("Tout") + '\0';
    for (int i = 2; i <= 60; ++i) item += "T" + std::to_string(i) + '\0';
    ecrireOctets("NbItem", octets({'6', '0', 0}));
    ecrireOctets("Item", item);
    for (int i = 2; i <= 60; ++i) ecrireOctets(nomQuestions(i).octets(), "q" + std::to_string(i));
    const auto avant = fs::last_write_time("dovQ55");
    lireCatalogue();
    EXPECT_EQ(nbQuestionnaires, 49);
    ASSERT_EQ(menu.nombreEntrees(), 49);
    EXPECT_EQ(menu.entreeMenu(49)->titre(), "T49");
    EXPECT_EQ(lireOctets("NbItem"), octets({'6', '0', 0}));
    EXPECT_EQ(lireOctets("Item"), item);
    for (int i = 2; i <= 60; ++i) EXPECT_EQ(lireOctets(nomQuestions(i).octets()), "q" + std::to_string(i));
    EXPECT_EQ(fs::last_write_time("dovQ55"), avant);
}

TEST_F(Catalogue, ACatalogueWrittenByTheOldWindowsProgramLoads) {
    DossierTemporaire d;
    for (const auto& e : fs::directory_iterator(donnee("ancien_catalogue")))
        fs::copy_file(e.path(), d.chemin() / e.path().filename());
    lireCatalogue();
    ASSERT_EQ(nbQuestionnaires, 3);
    EXPECT_EQ(menu.entreeMenu(1)->titre(), "Tout");
    EXPECT_EQ(menu.entreeMenu(2)->titre(), Texte("S\xE9" "curit\xE9 \xE9lectrique"));
    EXPECT_EQ(menu.entreeMenu(3)->titre(), Texte("L\x92\x9Cil et la lumi\xE8re"));
    EXPECT_EQ(menu.entreeMenu(3)->titre(), "L’œil et la lumière"_t);

    chargerQuestionnaire("dovNB2", "dovQ2");
    ASSERT_EQ(verifierListe(), "");
    ASSERT_EQ(nbQuestions, 2);
    EXPECT_EQ(premiereQuestion.question, Texte("Qu'est-ce qu'un\r\r\ncourt-circuit ?"));
    EXPECT_EQ(premiereQuestion.nbReponses, 3);
    EXPECT_EQ(premiereQuestion.codeJuste, 100);
    EXPECT_EQ(premiereQuestion.aide, "Pensez à la résistance."_t);
    EXPECT_EQ(reponse(premiereQuestion, 3)->texte, "Un contact sans résistance"_t);
    EXPECT_EQ(premiereQuestion.suivante->image, "disj.bmp");

    // Its combined questionnaire is what a rebuild makes.
    const std::string ancienTout = lireOctets("dovQ1");
    EXPECT_TRUE(reconstruireTout().empty());
    EXPECT_EQ(lireOctets("dovQ1"), ancienTout);
    EXPECT_EQ(enHexa(lireOctets("dovNB1")), "33 00");

    // Written back, the catalogue keeps its bytes.
    const std::string item = lireOctets("Item");
    EXPECT_TRUE(enregistrerCatalogue().empty());
    EXPECT_EQ(lireOctets("Item"), item);
    EXPECT_EQ(lireOctets("NbItem"), octets({'3', 0}));
}

}  // namespace
}  // namespace dov::essais

namespace dov::essais {
namespace {

// A catalogue of 55 entries: the menu shows 49; a save keeps the six
// others in "NbItem" and "Item" and never touches their files; a deletion
// brings entry 50 into the menu and moves every later file down.
TEST_F(Catalogue, MoreThan49EntriesLoseNothingAtASaveNorAtADeletion) {
    DossierTemporaire d;
    std::string item = std::string("Tout") + '\0';
    for (int i = 2; i <= 55; ++i) {
        item += "T" + std::to_string(i) + '\0';
        ecrireOctets(nomCompte(i).octets(), octets({'1', 0}));
        ecrireOctets(nomQuestions(i).octets(), octetsQuestionUnique("q" + std::to_string(i)));
    }
    ecrireOctets("NbItem", std::string("55") + '\0');
    ecrireOctets("Item", item);
    const Avis debut = lireCatalogue();
    ASSERT_EQ(debut.size(), 1u);
    EXPECT_NE(debut[0].octets().find("55 questionnaires"), std::string::npos);
    ASSERT_EQ(nbQuestionnaires, 49);
    composerNoms(2);
    questionnaireCourant = 2;
    chargerQuestionnaire(nomNB, nomQ);
    ajouterSimple("ajoutée", 2);
    EXPECT_EQ(enregistrerQuestionnaire(), Avis{});
    EXPECT_EQ(lireOctets("NbItem"), std::string("55") + '\0');
    EXPECT_EQ(lireOctets("Item"), item);
    for (int i = 50; i <= 55; ++i) EXPECT_EQ(lireOctets(nomQuestions(i).octets()), octetsQuestionUnique("q" + std::to_string(i)));
    // "Tout" combines the 48 entries the menu shows.
    EXPECT_EQ(lireNombreQuestions(1), 49);

    composerNoms(10);
    questionnaireCourant = 10;
    chargerQuestionnaire(nomNB, nomQ);
    bool fait = false;
    EXPECT_EQ(supprimerQuestionnaire(10, &fait), Avis{});
    EXPECT_TRUE(fait);
    EXPECT_EQ(lireOctets("NbItem"), std::string("54") + '\0');
    ASSERT_EQ(nbQuestionnaires, 49);
    EXPECT_EQ(menu.entreeMenu(49)->titre(), "T50");
    for (int i = 10; i <= 54; ++i)
        EXPECT_EQ(lireOctets(nomQuestions(i).octets()), octetsQuestionUnique("q" + std::to_string(i + 1))) << i;
    EXPECT_FALSE(fichierExiste("dovQ55"));
    EXPECT_EQ(lireNombreQuestions(1), 49);
}

// A question file cut inside its last field (a 0x1A, or the end of the
// file, where the field's 0x00 should be): the entry loads that question,
// and "Tout" holds it too, counted.
TEST_F(Catalogue, ToutHoldsEveryQuestionItsEntriesLoadACutLastFieldIncluded) {
    for (const std::string& fin : {std::string(), std::string("\x1A" "apres", 6)}) {
        DossierTemporaire d;
        ajouterEntrees(menu, {"coupé"_t, "entier"});
        sauverEntree(3, 2, "e");
        sauverEntree(2, 3, "c");
        chargerQuestionnaire("dovNB3", "dovQ3");
        const std::string entier = octetsQuestions();
        // The third question of entry 2 loses its last answer's 0x00 and
        // what follows.
        std::string q = lireOctets("dovQ2");
        q.resize(q.size() - 3);
        ecrireOctets("dovQ2", q + fin);
        chargerQuestionnaire("dovNB2", "dovQ2");
        ASSERT_EQ(nbQuestions, 3);
        const std::string charge = octetsQuestions();
        EXPECT_EQ(reconstruireTout(), Avis{});
        EXPECT_EQ(lireNombreQuestions(1), 5);
        chargerQuestionnaire("dovNB1", "dovQ1");
        ASSERT_EQ(nbQuestions, 5);
        EXPECT_EQ(octetsQuestions(), charge + entier);
        viderListe();
    }
}

// A save's "Tout" takes the saved questionnaire from the list, without
// reading its file back, except where a text typed in holds a 0x1A: a
// reader of that file stops there, and so does "Tout".
TEST_F(Catalogue, ASavesToutHoldsWhatTheSavedFileLoadsA0x1AIncluded) {
    for (const char* texte : {"sans rien de particulier", "avant\x1A" "après"}) {
        DossierTemporaire d;
        reinitialiserEtat();
        MenuFactice menu;
        menuTest = &menu;
        itemsTest[0] = menu.tout();
        ajouterEntrees(menu, {"un", "deux"});
        sauverEntree(3, 2, "e");
        viderListe();
        ajouterSimple("première\r\nsur deux lignes"_t, 3);
        ajouterSimple(Texte(texte), 2);
        ajouterSimple("troisième"_t, 4);
        composerNoms(2);
        questionnaireCourant = 2;
        bool fait = false;
        enregistrerQuestionnaire(&fait);
        ASSERT_TRUE(fait) << texte;
        chargerQuestionnaire("dovNB2", "dovQ2");
        const std::int32_t n = nbQuestions;
        const std::string charge = octetsQuestions();
        chargerQuestionnaire("dovNB3", "dovQ3");
        const std::string entier = octetsQuestions();
        chargerQuestionnaire("dovNB1", "dovQ1");
        EXPECT_EQ(nbQuestions, n + 2) << texte;
        EXPECT_EQ(octetsQuestions(), charge + entier) << texte;
        viderListe();
        reinitialiserEtat();
        menuTest = &this->menu;
    }
}

}  // namespace
}  // namespace dov::essais
