// Catalogue maintenance on disk: a deletion moves the later files down, a
// move exchanges two neighbours through "tempoQ" and "tempoNB".
#include "questionnaire/maintenance.h"

#include <filesystem>
#include <map>
#include <memory>

#include "support/pannes.h"
#ifdef _WIN32
#include "support/processus.h"
#else
#include <unistd.h>
#endif

#include "outils_questionnaire.h"
#include "questionnaire/fichiers.h"

namespace dov::essais {
namespace {

namespace fs = std::filesystem;

// "Tout", A, B, C, D (entries 1 to 5), each with its own two files.
class Maintenance : public EtatNeuf {
protected:
    Maintenance() {
        for (const char* t : {"A", "B", "C", "D"}) {
            EntreeTest* e = menu.creerEntree(t);
            menu.ajouterEntree(e);
            ++nbQuestionnaires;
            itemsTest[static_cast<std::size_t>(nbQuestionnaires - 1)] = e;
            viderListe();
            ajouterSimple(Texte("question de ") + t, 3);
            ajouterSimple(Texte("autre question de ") + t, 2);
            ecrireOctets(nomCompte(nbQuestionnaires).octets(), octetsCompte(nbQuestions));
            ecrireOctets(nomQuestions(nbQuestionnaires).octets(), octetsQuestions());
            q_[t] = octetsQuestions();
        }
        viderListe();
        EXPECT_TRUE(enregistrerCatalogue().empty());
        EXPECT_TRUE(reconstruireTout().empty());
    }

    // The handlers' guards and steps around the functions under test.
    Avis monter() {
        const int k = questionnaireCourant;
        if (k < 3) return {};
        return echangerQuestionnaires(k, k - 1);
    }
    Avis descendre() {
        const int k = questionnaireCourant;
        if (k < 2 || k > nbQuestionnaires - 1) return {};
        return echangerQuestionnaires(k, k + 1);
    }
    Avis supprimer() {
        const int k = questionnaireCourant;
        if (nomNB.empty() || k <= 1) return {};
        bool fait = false;
        Avis avis = supprimerQuestionnaire(k, &fait);
        if (fait) {
            nomNB = Texte();
            nomQ = Texte();
            questionnaireCourant = 0;
        }
        return avis;
    }
    void choisir(int k) {
        composerNoms(k);
        questionnaireCourant = k;
    }
    std::string item(std::initializer_list<const char*> titres) {
        std::string s = std::string("Tout") + '\0';
        for (const char* t : titres) s += std::string(t) + '\0';
        return s;
    }
    // The questions of entry k are those of this title.
    void verifierFichiers(int k, const char* titre) {
        EXPECT_EQ(lireOctets(nomQuestions(k).octets()), q_[titre]) << "dovQ" << k << " devrait être " << titre;
        EXPECT_EQ(lireOctets(nomCompte(k).octets()), octets({'2', 0})) << k;
    }

    DossierTemporaire d_;
    std::map<std::string, std::string> q_;
};

TEST_F(Maintenance, MovingTheLastEntryUp) {
    choisir(5);
    EXPECT_TRUE(monter().empty());
    EXPECT_EQ(menu.titres(), (std::vector<Texte>{"Tout", "A", "B", "D", "C"}));
    verifierFichiers(4, "D");
    verifierFichiers(5, "C");
    EXPECT_EQ(questionnaireCourant, 4);
    EXPECT_EQ(nomNB, "dovNB4");
    EXPECT_EQ(nomQ, "dovQ4");
    EXPECT_EQ(lireOctets("Item"), item({"A", "B", "D", "C"}));
    EXPECT_FALSE(fichierExiste("tempoQ"));
    EXPECT_FALSE(fichierExiste("tempoNB"));
    // The menu entries keep their slots; only their captions moved.
    EXPECT_EQ(itemsTest[3]->titre(), "D");
    EXPECT_EQ(itemsTest[4]->titre(), "C");
}

TEST_F(Maintenance, DownThenUpPutsThemBack) {
    const std::string dovQ1 = lireOctets("dovQ1");
    choisir(3);
    EXPECT_TRUE(descendre().empty());
    EXPECT_EQ(menu.titres(), (std::vector<Texte>{"Tout", "A", "C", "B", "D"}));
    verifierFichiers(3, "C");
    verifierFichiers(4, "B");
    EXPECT_EQ(questionnaireCourant, 4);
    EXPECT_TRUE(monter().empty());
    EXPECT_EQ(menu.titres(), (std::vector<Texte>{"Tout", "A", "B", "C", "D"}));
    for (auto [k, t] : {std::pair{2, "A"}, {3, "B"}, {4, "C"}, {5, "D"}}) verifierFichiers(k, t);
    EXPECT_EQ(questionnaireCourant, 3);
    EXPECT_EQ(lireOctets("Item"), item({"A", "B", "C", "D"}));
    // A move does not rebuild the combined questionnaire.
    EXPECT_EQ(lireOctets("dovQ1"), dovQ1);
}

TEST_F(Maintenance, DeletingAnEntryMovesTheLaterOnesDown) {
    choisir(3);
    EXPECT_TRUE(supprimer().empty());
    EXPECT_EQ(menu.titres(), (std::vector<Texte>{"Tout", "A", "C", "D"}));
    verifierFichiers(2, "A");
    verifierFichiers(3, "C");
    verifierFichiers(4, "D");
    EXPECT_FALSE(fichierExiste("dovQ5"));
    EXPECT_FALSE(fichierExiste("dovNB5"));
    EXPECT_EQ(enHexa(lireOctets("NbItem")), "34 00");
    EXPECT_EQ(lireOctets("Item"), item({"A", "C", "D"}));
    EXPECT_EQ(itemsTest[2]->titre(), "C");
    EXPECT_EQ(itemsTest[3]->titre(), "D");
    auto tout = [&](std::string s) {
        for (std::size_t p; (p = s.find("\r\r\n")) != std::string::npos;) s.replace(p, 3, "\r\n");
        return s;
    };
    EXPECT_EQ(lireOctets("dovQ1"), tout(q_["A"] + q_["C"] + q_["D"]));
    EXPECT_EQ(enHexa(lireOctets("dovNB1")), "36 00");
    EXPECT_EQ(questionnaireCourant, 0);
    // A save now does nothing.
    const std::string nbItem = lireOctets("NbItem");
    fs::remove("NbItem");
    EXPECT_TRUE(enregistrerQuestionnaire().empty());
    EXPECT_FALSE(fichierExiste("NbItem"));
    ecrireOctets("NbItem", nbItem);
}

TEST_F(Maintenance, DeletingTheLastEntryRemovesItsFiles) {
    choisir(5);
    EXPECT_TRUE(supprimer().empty());
    EXPECT_EQ(menu.titres(), (std::vector<Texte>{"Tout", "A", "B", "C"}));
    EXPECT_FALSE(fichierExiste("dovNB5"));
    EXPECT_FALSE(fichierExiste("dovQ5"));
    verifierFichiers(4, "C");
}

TEST_F(Maintenance, ToutNeverMovesNorGoes) {
    const std::string item0 = lireOctets("Item");
    choisir(1);
    EXPECT_TRUE(supprimer().empty());
    EXPECT_TRUE(monter().empty());
    EXPECT_TRUE(descendre().empty());
    choisir(2);
    EXPECT_TRUE(monter().empty());
    choisir(5);
    EXPECT_TRUE(descendre().empty());
    EXPECT_EQ(menu.titres(), (std::vector<Texte>{"Tout", "A", "B", "C", "D"}));
    EXPECT_EQ(lireOctets("Item"), item0);
    // Nor does a call outside the catalogue.
    EXPECT_TRUE(echangerQuestionnaires(5, 6).empty());
    EXPECT_TRUE(echangerQuestionnaires(2, 1).empty());
    EXPECT_TRUE(echangerQuestionnaires(2, 4).empty());
    for (auto [k, t] : {std::pair{2, "A"}, {3, "B"}, {4, "C"}, {5, "D"}}) verifierFichiers(k, t);
}

TEST_F(Maintenance, AnEntryNeverSavedMovesWithoutFiles) {
    EntreeTest* e = menu.creerEntree("E");
    menu.ajouterEntree(e);
    itemsTest[5] = e;
    nbQuestionnaires = 6;
    choisir(6);
    EXPECT_TRUE(monter().empty());
    EXPECT_EQ(menu.titres(), (std::vector<Texte>{"Tout", "A", "B", "C", "E", "D"}));
    EXPECT_FALSE(fichierExiste("dovQ5"));
    EXPECT_FALSE(fichierExiste("dovNB5"));
    verifierFichiers(6, "D");
    EXPECT_FALSE(fichierExiste("tempoQ"));
}

// A move no longer goes through "tempoQ" and "tempoNB": one left by the
// earlier program's interrupted move stays exactly as it was.
TEST_F(Maintenance, ALeftoverTempoFileIsKeptNotDeleted) {
    ecrireOctets("tempoQ", "questions d'un déplacement interrompu");
    ecrireOctets("tempoNB", octets({'7', 0}));
    choisir(4);
    EXPECT_EQ(monter(), Avis{});
    EXPECT_EQ(lireOctets("tempoQ"), "questions d'un déplacement interrompu");
    EXPECT_EQ(lireOctets("tempoNB"), octets({'7', 0}));
    // The move itself is done.
    verifierFichiers(3, "C");
    verifierFichiers(4, "B");
    EXPECT_EQ(questionnaireCourant, 3);
}

TEST_F(Maintenance, ACatalogueThatCannotBeWrittenUndoesTheMove) {
    fs::remove("Item");
    fs::create_directory("Item");
    choisir(4);
    const Avis avis = monter();
    ASSERT_FALSE(avis.empty());
    // The catalogue cannot even be read again before the move.
    EXPECT_EQ(avis, (Avis{"Le fichier Item est un dossier : il n'est pas lu ; le déplacement n'est pas fait."_t}));
    EXPECT_EQ(menu.titres(), (std::vector<Texte>{"Tout", "A", "B", "C", "D"}));
    for (auto [k, t] : {std::pair{2, "A"}, {3, "B"}, {4, "C"}, {5, "D"}}) verifierFichiers(k, t);
    EXPECT_EQ(questionnaireCourant, 4);
    EXPECT_EQ(nomNB, "dovNB4");
    EXPECT_FALSE(fichierExiste("tempoQ"));
}

// A folder where nothing may be renamed or deleted: read-only on POSIX; on
// Windows, where a folder's read-only attribute stops nothing, the files
// that the move and the deletion touch first are held open without sharing
// by other programs.
TEST_F(Maintenance, AReadOnlyFolderMovesNothingAndSaysSo) {
#ifdef _WIN32
    auto tenuQ4 = std::make_unique<FichierTenuAilleurs>("dovQ4");
    auto tenuNB3 = std::make_unique<FichierTenuAilleurs>("dovNB3");
    ASSERT_EQ(tenuQ4->erreur() + tenuNB3->erreur(), "");
#endif
    Avis haut, suppression;
#ifdef _WIN32
    choisir(4);
    haut = monter();
    choisir(3);
    suppression = supprimer();
    tenuQ4.reset();
    tenuNB3.reset();
#else
    // In a child: root writes into a read-only folder anyway, so the
    // commands run there as an unprivileged user; both messages come back.
    const std::string r = dansUnFils([&]() -> std::string {
        if (const std::string e = installerPanne(CasPanne{"lecture_seule", Panne::LectureSeule, 0}); !e.empty()) return e;
        choisir(4);
        const Avis h = monter();
        choisir(3);
        const Avis s = supprimer();
        std::string sortie;
        for (const Avis* a : {&h, &s}) sortie += std::to_string(a->size()) + "\n" + (a->empty() ? std::string() : (*a)[0].octets()) + "\n";
        return sortie;
    });
    ::chmod(d_.chemin().c_str(), 0700);
    if (r.rfind("SAUTER:", 0) == 0) GTEST_SKIP() << r.substr(7);
    std::vector<std::string> lignes;
    for (std::size_t p = 0, q; p < r.size(); p = q + 1) {
        q = r.find('\n', p);
        if (q == std::string::npos) q = r.size();
        lignes.push_back(r.substr(p, q - p));
    }
    ASSERT_EQ(lignes.size(), 4u) << r;
    for (int i = 0; i < 2; ++i) {
        Avis& a = i == 0 ? haut : suppression;
        for (int n = std::stoi(lignes[static_cast<std::size_t>(2 * i)]); n > 0; --n) a.push_back(Texte(lignes[static_cast<std::size_t>(2 * i + 1)]));
    }
#endif
    // The first file each command cannot replace is named.
#ifdef _WIN32
    const char* const refuses[] = {"Le fichier dovNB3 est ouvert par un autre programme", "Le fichier dovNB3 est ouvert par un autre programme"};
#else
    const char* const refuses[] = {"Le fichier dovNB4 n'a pas pu être copié", "Le fichier NbItem n'a pas pu être écrit"};
#endif
    ASSERT_EQ(haut.size(), 1u);
    EXPECT_EQ(haut[0].octets().rfind(Texte::depuisUtf8(refuses[0]).octets(), 0), 0u) << haut[0].enUtf8();
    ASSERT_EQ(suppression.size(), 1u);
    EXPECT_EQ(suppression[0].octets().rfind(Texte::depuisUtf8(refuses[1]).octets(), 0), 0u) << suppression[0].enUtf8();
    for (auto [k, t] : {std::pair{2, "A"}, {3, "B"}, {4, "C"}, {5, "D"}}) verifierFichiers(k, t);
    EXPECT_EQ(menu.titres(), (std::vector<Texte>{"Tout", "A", "B", "C", "D"}));
}

}  // namespace
}  // namespace dov::essais

namespace dov::essais {
namespace {

// A deleted questionnaire's two files are kept in "supprimes/", under names
// with its title and the date; a teacher can bring it back by hand.
TEST_F(Maintenance, ADeletedQuestionnaireIsKeptInSupprimes) {
    choisir(3);
    EXPECT_EQ(supprimer(), Avis{});
    std::vector<std::string> noms;
    for (const auto& e : fs::directory_iterator("supprimes")) noms.push_back(e.path().filename().string());
    std::sort(noms.begin(), noms.end());
    ASSERT_EQ(noms.size(), 2u);
    EXPECT_EQ(noms[0].rfind("B (20", 0), 0u) << noms[0];
    EXPECT_EQ(noms[0].substr(noms[0].size() - 6), " dovNB");
    EXPECT_EQ(noms[1].substr(noms[1].size() - 5), " dovQ");
    EXPECT_EQ(lireOctets(fs::path("supprimes") / noms[1]), q_["B"]);
    EXPECT_EQ(lireOctets(fs::path("supprimes") / noms[0]), octets({'2', 0}));
    // The last entry too, and a second deletion of the same title the same
    // second keeps both.
    choisir(4);
    EXPECT_EQ(supprimer(), Avis{});
    EXPECT_FALSE(fichierExiste("dovQ4"));
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator("supprimes")) ++n;
    EXPECT_EQ(n, 4);
}

// A new questionnaire's number may still hold the files of one the earlier
// program deleted: the first save keeps them in "supprimes/".
TEST_F(Maintenance, AFirstSaveKeepsTheFilesItsNumberStillHeld) {
    ecrireOctets("dovQ6", "ancien orphelin");
    ecrireOctets("dovNB6", octets({'1', 0}));
    EntreeTest* e = menu.creerEntree("E");
    menu.ajouterEntree(e);
    itemsTest[5] = e;
    nbQuestionnaires = 6;
    choisir(6);
    viderListe();
    ajouterSimple("question de E", 2);
    EXPECT_EQ(enregistrerQuestionnaire(), Avis{});
    bool garde = false;
    for (const auto& f : fs::directory_iterator("supprimes")) garde = garde || lireOctets(f.path()) == "ancien orphelin";
    EXPECT_TRUE(garde);
    EXPECT_NE(lireOctets("dovQ6"), "ancien orphelin");
}

// Past the earlier Windows program's limits the save goes ahead, and one
// message says which questionnaire passes which limit, once.
TEST_F(Maintenance, PastTheOldProgramsLimitsTheSaveGoesAheadAndSaysSoOnce) {
    choisir(2);
    chargerQuestionnaire(nomNB, nomQ);
    EXPECT_EQ(enregistrerQuestionnaire(), Avis{});
    for (int i = 0; i < 500; ++i) ajouterSimple(Texte("q") + enDecimal(i), 2);
    ajouterSimple(Texte(std::string(1000, 'x') + std::string(400, '\n')), 2);
    bool fait = false;
    const Avis avis = enregistrerQuestionnaire(&fait);
    EXPECT_TRUE(fait);
    ASSERT_EQ(avis.size(), 1u);
    EXPECT_EQ(avis[0], "« A » est enregistré en entier, mais dépasse ce que l'ancien programme Windows sait lire : 503 questions (il en mélange 499 au plus) ; un texte de 2200 octets (il en lit 1999 au plus). Avec lui, ce questionnaire ne serait lu qu'en partie."_t);
    // Saved whole.
    chargerQuestionnaire(nomNB, nomQ);
    EXPECT_EQ(nbQuestions, 503);
    EXPECT_EQ(enregistrerQuestionnaire(), Avis{});
}

}  // namespace
}  // namespace dov::essais
