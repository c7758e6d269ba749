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
#ifdef _WIN32
#include "support/processus.h"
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

}  // namespace
}  // namespace dov::essais
