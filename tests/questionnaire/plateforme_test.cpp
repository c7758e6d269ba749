// The file-system calls that differ between Windows and POSIX, seen from the
// commands: names outside ASCII, a working folder whose name has accents,
// and a save while another program holds one of its files open without
// sharing (Windows; the case the group write's undoing exists for).
#include "questionnaire/plateforme.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "outils_questionnaire.h"
#include "questionnaire/fichiers.h"
#include "questionnaire/flux.h"
#include "questionnaire/maintenance.h"
#include "support/pannes.h"
#include "temoin.h"
#ifdef _WIN32
#include "support/processus.h"
#else
#include <sys/stat.h>
#endif

namespace dov::essais {
namespace {

namespace fs = std::filesystem;

// A name keeps its Windows-1252 characters on disk, those that Latin-1 has
// not ("œ", "€") included, whatever the machine's code page: a Windows file
// name is UTF-16, and elsewhere a name is its bytes.
TEST(Plateforme, ANameWithWindows1252CharactersIsThatNameOnDisk) {
    DossierTemporaire d;
    const Texte nom = "Leçon d'œnologie à 5 €"_t;
    EcritureGroupee g;
    g.ajouter(nom, "contenu");
    ASSERT_EQ(g.valider(), Avis{});
    // Beside the folder's lock file and journal.
    std::vector<fs::path> noms;
    for (const auto& e : fs::directory_iterator(d.chemin()))
        if (e.path().filename() != "dov.verrou" && e.path().filename() != "dov.journal") noms.push_back(e.path().filename());
    ASSERT_EQ(noms.size(), 1u);
#ifdef _WIN32
    EXPECT_EQ(noms[0].wstring(), L"Le\u00e7on d'\u0153nologie \u00e0 5 \u20ac");
#else
    EXPECT_EQ(noms[0].string(), nom.octets());
#endif
    EXPECT_TRUE(fichierExiste(nom));
    FluxLecture f(nom);
    ASSERT_TRUE(f.ouvert());
    EXPECT_EQ(f.contenu(), "contenu");
    const Texte autre = "Cœur"_t;
    EXPECT_TRUE(renommerFichier(nom, autre));
    EXPECT_FALSE(fichierExiste(nom));
    EXPECT_EQ(lireOctets(cheminFichier(autre)), "contenu");
    EXPECT_TRUE(supprimerFichier(autre));
    EXPECT_FALSE(fichierExiste(autre));
}

// "Tout" and two questionnaires of two questions each, saved as the save
// command does, entry 2 current.
class CatalogueSurDisque : public EtatNeuf {
protected:
    void creer() {
        for (const char* titre : {"Électricité : les circuits", "Lumière et couleurs"}) {
            EntreeTest* e = menu.creerEntree(Texte::depuisUtf8(titre));
            menu.ajouterEntree(e);
            ++nbQuestionnaires;
            itemsTest[static_cast<std::size_t>(nbQuestionnaires - 1)] = e;
            questionnaireCourant = nbQuestionnaires;
            composerNoms(nbQuestionnaires);
            viderListe();
            ajouterSimple("Où passe le courant ?\r\nDeux lignes."_t + e->titre(), 3);
            ajouterSimple("Une question de plus"_t, 5);
            ASSERT_EQ(sauver(), Avis{});
        }
        questionnaireCourant = 2;
        composerNoms(2);
        chargerQuestionnaire(nomNB, nomQ);
    }
    // The save command's disk part.
    static Avis sauver() {
        Avis a = enregistrerQuestionnaire();
        if (!a.empty()) return a;
        return reconstruireTout();
    }
};

TEST_F(CatalogueSurDisque, AWorkingFolderWhoseNameHasAccentsSavesLoadsAndMoves) {
    DossierTemporaire d;
    const fs::path atelier = d.chemin() / fs::path(u8"Électricité à l'atelier");
    ASSERT_TRUE(fs::create_directory(atelier));
    fs::current_path(atelier);
    creer();
    const std::string q2 = lireOctets("dovQ2"), q3 = lireOctets("dovQ3");
    EXPECT_EQ(enHexa(lireOctets("NbItem")), "33 00");
    EXPECT_EQ(lireOctets("Item"), std::string("Tout") + '\0' + "\xC9lectricit\xE9 : les circuits" + '\0' +
                                      "Lumi\xE8re et couleurs" + '\0');
    EXPECT_EQ(enHexa(lireOctets("dovNB1")), "34 00");
    EXPECT_NE(q2.find("Deux lignes.\xC9lectricit\xE9"), std::string::npos);
    EXPECT_EQ(lireOctets("dovQ1").size(), q2.size() + q3.size() - 2);  // CR CR LF copied as CR LF

    // Read back as at the next start.
    MenuFactice relu;
    reinitialiserEtat();
    menuTest = &relu;
    itemsTest[0] = relu.tout();
    lireCatalogue();
    EXPECT_EQ(relu.titres(), (std::vector<Texte>{"Tout", "Électricité : les circuits"_t, "Lumière et couleurs"_t}));
    chargerQuestionnaire("dovNB3", "dovQ3");
    EXPECT_EQ(verifierListe(), "");
    EXPECT_EQ(textesDeLaListe(), (std::vector<std::string>{"O\xF9 passe le courant ?\r\r\nDeux lignes.Lumi\xE8re et couleurs",
                                                           "Une question de plus"}));

    // A move renames the files inside the folder.
    reinitialiserEtat();
    menuTest = &menu;
    itemsTest[0] = menu.tout();
    itemsTest[1] = menu.entreeMenu(2);
    itemsTest[2] = menu.entreeMenu(3);
    nbQuestionnaires = 3;
    EXPECT_EQ(echangerQuestionnaires(3, 2), Avis{});
    EXPECT_EQ(lireOctets("dovQ2"), q3);
    EXPECT_EQ(lireOctets("dovQ3"), q2);

    // The library reaches the folder by its whole name too.
#ifdef _WIN32
    Texte complet;
    for (wchar_t c : (atelier / "dovQ2").wstring()) complet += static_cast<char>(depuisUnicode(c));
    FluxLecture f(complet);
    ASSERT_TRUE(f.ouvert()) << complet.enUtf8();
    EXPECT_EQ(f.contenu(), traduireLecture(q3));
#endif
    EXPECT_EQ(fs::current_path().filename(), fs::path(u8"Électricité à l'atelier"));
}

// Another program holds one file of the save, as a virus scanner, a backup
// tool or a spreadsheet may on Windows: the save is refused, its message
// names that file, and every file is as before, nothing left beside them;
// once the file is let go, the same save goes through.
class EnregistrementTenuAilleurs : public CatalogueSurDisque, public ::testing::WithParamInterface<const char*> {};

TEST_P(EnregistrementTenuAilleurs, ASaveRefusedByAFileHeldElsewhereChangesNothing) {
#ifndef _WIN32
    GTEST_SKIP() << "POSIX has no sharing modes: a file held open by another program stops no write, rename or delete";
#else
    DossierTemporaire d;
    creer();
    ajouterSimple("Une question qui n'est pas encore sur le disque"_t, 4);
    const auto avant = fichiersDuDossier();
    const Texte tenu = GetParam();
    Avis avis;
    {
        FichierTenuAilleurs autre(cheminFichier(tenu));
        ASSERT_EQ(autre.erreur(), "");
        avis = sauver();
    }
    // One message, naming the file; nothing changed.
    ASSERT_EQ(avis.size(), 1u);
    EXPECT_EQ(avis[0].octets().rfind("Le fichier " + tenu.octets() + " ", 0), 0u) << avis[0].enUtf8();
    EXPECT_EQ(differences(avant, fichiersDuDossier()), "");

    ASSERT_EQ(sauver(), Avis{});
    EXPECT_EQ(lireOctets("dovQ2"), octetsQuestions());
    EXPECT_EQ(enHexa(lireOctets("dovNB2")), "33 00");
    EXPECT_EQ(enHexa(lireOctets("dovNB1")), "35 00");
    auto apres = fichiersDuDossier();
    for (const char* nom : {"NbItem", "Item", "dovNB1", "dovQ1", "dovNB2", "dovQ2", "dovNB3", "dovQ3", "dov.verrou", "dov.journal"})
        apres.erase(nom);
    EXPECT_EQ(differences({}, apres), "");
#endif
}

// The four files of the questionnaire's group write, the first and the last
// of it; and the combined questionnaire, whose rebuild is refused after the
// questionnaire itself is saved.
INSTANTIATE_TEST_SUITE_P(Fichiers, EnregistrementTenuAilleurs, ::testing::Values("NbItem", "Item", "dovNB2", "dovQ2"));

// The save and the rebuild of "Tout" are one operation: a "Tout" that
// another program holds refuses the whole save, which changes nothing.
TEST_F(CatalogueSurDisque, ARebuildRefusedByAFileHeldElsewhereKeepsTheOldCombinedQuestionnaire) {
#ifndef _WIN32
    GTEST_SKIP() << "POSIX has no sharing modes: a file held open by another program stops no write, rename or delete";
#else
    DossierTemporaire d;
    creer();
    ajouterSimple("Une question qui n'est pas encore sur le disque"_t, 4);
    const auto avant = fichiersDuDossier();
    Avis avis;
    {
        FichierTenuAilleurs autre("dovQ1");
        ASSERT_EQ(autre.erreur(), "");
        avis = sauver();
    }
    ASSERT_EQ(avis.size(), 1u);
    EXPECT_EQ(avis[0].octets().rfind("Le fichier dovQ1 ", 0), 0u) << avis[0].enUtf8();
    EXPECT_EQ(differences(avant, fichiersDuDossier()), "");
#endif
}

// A catalogue file that is there but cannot be read at start-up (another
// program holds it without sharing on Windows, a FIFO or a folder in its
// place) is not "no catalogue": the message says so, the menu shows "Tout"
// alone, and a save, which would otherwise write NbItem, Item and the new
// questionnaire's files over the catalogue, is refused and changes nothing.
// Once the file can be read again, the same save goes, numbered after the
// entries it could not see.
struct CasIllisible {
    const char* fichier;
    enum Genre { Tenu, Tube, Dossier } genre;
    const char* nom;
};

void PrintTo(const CasIllisible& c, std::ostream* os) { *os << c.nom; }

class CatalogueIllisible : public ::testing::TestWithParam<CasIllisible> {};

TEST_P(CatalogueIllisible, IsNeverReadAsNoCatalogueAndNoWriteReplacesIt) {
    const CasIllisible& c = GetParam();
#ifdef _WIN32
    if (c.genre == CasIllisible::Tube) GTEST_SKIP() << "no FIFO on Windows";
#else
    if (c.genre == CasIllisible::Tenu)
        GTEST_SKIP() << "POSIX has no sharing modes: a file held open by another program can still be read";
#endif
    DossierTemporaire d;
    ecrireTemoin();
    const std::string octets = lireOctets(c.fichier);
#ifdef _WIN32
    std::unique_ptr<FichierTenuAilleurs> tenu;
#endif
    switch (c.genre) {
        case CasIllisible::Tenu:
#ifdef _WIN32
            tenu = std::make_unique<FichierTenuAilleurs>(cheminFichier(c.fichier));
            ASSERT_EQ(tenu->erreur(), "");
#endif
            break;
        case CasIllisible::Tube:
#ifndef _WIN32
            fs::remove(c.fichier);
            ASSERT_EQ(::mkfifo(c.fichier, 0644), 0);
#endif
            break;
        case CasIllisible::Dossier:
            fs::remove(c.fichier);
            fs::create_directory(c.fichier);
            break;
    }
    auto sansVerrou = [] {
        auto f = fichiersDuDossier();
        f.erase(journal::kVerrou);
        return f;
    };
    const auto avant = sansVerrou();
    {
        reinitialiserEtat();
        MenuEnMemoire menu;
        menuTest = &menu;
        itemsTest[0] = menu.tout();
        const Avis debut = lireCatalogue();
        ASSERT_EQ(debut.size(), 1u);
        EXPECT_EQ(debut[0].octets().rfind("Le fichier " + std::string(c.fichier) + " ", 0), 0u) << debut[0].enUtf8();
        EXPECT_NE(debut[0].octets().find("le menu Test ne montre que « Tout »"_t.octets()), std::string::npos)
            << debut[0].enUtf8();
        EXPECT_EQ(menu.titres(), std::vector<Texte>{"Tout"});

        // "Nouveau questionnaire", a question, "Enregistrer sur Disque".
        EntreeTest* e = menu.creerEntree("Delta");
        menu.ajouterEntree(e);
        itemsTest[1] = e;
        nbQuestionnaires = 2;
        questionnaireCourant = 2;
        composerNoms(2);
        viderListe();
        ajouterSimple("question de Delta", 3);
        bool fait = true;
        const Avis refus = enregistrerQuestionnaire(&fait);
        EXPECT_FALSE(fait);
        ASSERT_EQ(refus.size(), 1u);
        EXPECT_EQ(refus[0].octets().rfind("Le fichier " + std::string(c.fichier) + " ", 0), 0u) << refus[0].enUtf8();
        EXPECT_NE(refus[0].octets().find("rien n'est enregistré"_t.octets()), std::string::npos) << refus[0].enUtf8();
        EXPECT_EQ(differences(avant, sansVerrou()), "");
        // Nor any other write that replaces the catalogue.
        EXPECT_FALSE(enregistrerCatalogue().empty());
        EXPECT_FALSE(reconstruireTout().empty());
        EXPECT_FALSE(ajouterQuestionnaires({{"Importé", {FicheQuestion{2, 1, "q", "V.bmp", " ", {"a", "b"}}}}}, {}).empty());
        EXPECT_EQ(differences(avant, sansVerrou()), "");

        // The file can be read again: the same save goes, after the entries
        // that were there all along.
#ifdef _WIN32
        tenu.reset();
#endif
        if (c.genre != CasIllisible::Tenu) {
            fs::remove(c.fichier);
            ecrireOctets(c.fichier, octets);
        }
        EXPECT_EQ(enregistrerQuestionnaire(&fait), Avis{});
        EXPECT_TRUE(fait);
        EXPECT_EQ(menu.titres(), (std::vector<Texte>{"Tout", "Alpha", "Beta", "Gamma", "Delta"}));
        EXPECT_EQ(nomQ, "dovQ5");
        viderListe();
        reinitialiserEtat();
        menuTest = nullptr;
    }
    const Photo p = photographier(true);
    EXPECT_EQ(p.titres, (std::vector<Texte>{"Tout", "Alpha", "Beta", "Gamma", "Delta"}));
    EXPECT_EQ(p.questions[1].rfind("60:", 0), 0u);
    EXPECT_EQ(p.questions[2].rfind("40:", 0), 0u);
    EXPECT_EQ(p.questions[3].rfind("20:", 0), 0u);
    EXPECT_NE(p.questions[4].find("question de Delta"), std::string::npos);
    EXPECT_TRUE(toutEstLaSomme(p));
}

INSTANTIATE_TEST_SUITE_P(Catalogue, CatalogueIllisible,
                         ::testing::Values(CasIllisible{"NbItem", CasIllisible::Tenu, "NbItem_tenu"},
                                           CasIllisible{"Item", CasIllisible::Tenu, "Item_tenu"},
                                           CasIllisible{"NbItem", CasIllisible::Tube, "NbItem_tube"},
                                           CasIllisible{"Item", CasIllisible::Tube, "Item_tube"},
                                           CasIllisible{"NbItem", CasIllisible::Dossier, "NbItem_dossier"},
                                           CasIllisible{"Item", CasIllisible::Dossier, "Item_dossier"}),
                         [](const ::testing::TestParamInfo<CasIllisible>& i) { return std::string(i.param.nom); });

}  // namespace
}  // namespace dov::essais
