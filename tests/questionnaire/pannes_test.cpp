// Save, delete and move when the disk refuses: a read-only working
// directory, a full disk, a file-size limit, and on Windows a file held open
// without sharing by another program. On POSIX each case runs in a child
// process that sets the fault up (an unprivileged user, a small memory file
// system mounted over the working directory, RLIMIT_FSIZE); on Windows
// another program holds the file meanwhile. The command's disk part runs,
// and the test checks: the user is told, naming the file; every file on disk
// is whole; the catalogue on disk still gives each title its own files and
// lists what the Test menu lists; the combined questionnaire's count matches
// its entries; the question list in memory is unchanged.
#include <gtest/gtest.h>

#include "support/pannes.h"

#include "outils_questionnaire.h"
#include "questionnaire/fichiers.h"
#include "questionnaire/flux.h"
#include "questionnaire/maintenance.h"

namespace dov::essais {
namespace {

// ---------------------------------------------------------------------------
// The catalogue: "Tout" and four questionnaires of 80 questions each, the
// fourth one (entry 4) current, loaded and one question longer than on disk.

const char* const kTitres[] = {"Électricité : les circuits", "Électricité : la sécurité", "Lumière et couleurs",
                               "Le son et l'oreille"};

struct Liste {
    std::vector<std::string> textes;
    std::string octets;
    friend bool operator==(const Liste&, const Liste&) = default;
};

Liste photographierListe() {
    Liste l;
    const Questions* q = &premiereQuestion;
    for (std::int32_t i = 0; i < nbQuestions && q; ++i, q = q->suivante) l.textes.push_back(q->question.octets());
    l.octets = octetsQuestions();
    return l;
}

// The titles that "NbItem" and "Item" hold, read without the program's state.
std::vector<std::string> titresSurDisque() {
    FluxLecture nb("NbItem"), item("Item");
    const std::int32_t n = nb.ouvert() ? lireNombre(nb) : 1;
    std::vector<std::string> t;
    Texte titre;
    for (std::int32_t i = 1; i <= n && i <= kMaxQuestionnaires; ++i) {
        lireTexte(item, titre);
        t.push_back(i == 1 ? std::string("Tout") : titre.octets());
    }
    return t;
}

class Pannes : public EtatNeuf {
protected:
    Pannes() {
        for (int i = 0; i < 4; ++i) {
            EntreeTest* e = menu.creerEntree(Texte::depuisUtf8(kTitres[i]));
            menu.ajouterEntree(e);
            ++nbQuestionnaires;
            itemsTest[static_cast<std::size_t>(nbQuestionnaires - 1)] = e;
            viderListe();
            for (int j = 1; j <= 80; ++j)
                ajouterSimple(Texte("Question ") + enDecimal(j) + " de " + e->titre(), 2 + j % 4, 1,
                              "Relisez la leçon avant de répondre : la réponse y est."_t);
            paires_[e->titre().octets()] = {octetsCompte(nbQuestions), octetsQuestions()};
            ecrireOctets(nomCompte(nbQuestionnaires).octets(), octetsCompte(nbQuestions));
            ecrireOctets(nomQuestions(nbQuestionnaires).octets(), octetsQuestions());
        }
        EXPECT_TRUE(enregistrerCatalogue().empty());
        EXPECT_TRUE(reconstruireTout().empty());
        questionnaireCourant = 4;
        composerNoms(4);
        chargerQuestionnaire(nomNB, nomQ);
        ajouterSimple("Une question de plus", 5);
        avant_ = fichiersDuDossier();
    }

    Avis sauver() {
        Avis a = enregistrerQuestionnaire();
        if (!a.empty()) return a;
        return reconstruireTout();
    }
    // The delete command's steps around its disk part.
    Avis supprimer() {
        bool fait = false;
        Avis avis = supprimerQuestionnaire(questionnaireCourant, &fait);
        if (fait) {
            nomNB = Texte();
            nomQ = Texte();
            questionnaireCourant = 0;
        }
        return avis;
    }
    Avis monter() { return echangerQuestionnaires(questionnaireCourant, questionnaireCourant - 1); }

    // What must hold after a command, whatever the fault did; "" when all
    // holds.
    std::string verifier(Commande commande, const Avis& avis, const std::vector<Texte>& titresAvant,
                         const Liste& liste) {
        std::string e;
        auto faute = [&](const std::string& s) { e += s + "\n"; };
        for (const Texte& m : avis) {
            const std::string& o = m.octets();
            bool nomme = false;
            for (const auto& [nom, octets] : avant_) nomme = nomme || o.find("fichier " + nom + " ") != std::string::npos;
            if (o.rfind("Le fichier ", 0) != 0 || !nomme) faute("message qui ne nomme aucun fichier : " + m.enUtf8());
        }
        if (photographierListe() != liste) faute("la liste en mémoire a changé");
        // The Test menu and the catalogue on disk agree.
        std::vector<std::string> menuTitres;
        for (const Texte& t : menu.titres()) menuTitres.push_back(t.octets());
        const std::vector<std::string> disque = titresSurDisque();
        if (disque != menuTitres) faute("le menu Test et le catalogue sur disque diffèrent");
        if (static_cast<std::int32_t>(menuTitres.size()) != nbQuestionnaires) faute("nbQuestionnaires faux");
        // Each title still has its own files; the current one may have the
        // pair just saved, but never half of it.
        const std::string courant = Texte::depuisUtf8(kTitres[2]).octets();
        const std::pair<std::string, std::string> nouvelle{octetsCompte(nbQuestions), octetsQuestions()};
        for (std::size_t k = 2; k <= disque.size(); ++k) {
            const std::pair<std::string, std::string> paire{lireOctets(nomCompte(static_cast<int>(k)).octets()),
                                                            lireOctets(nomQuestions(static_cast<int>(k)).octets())};
            const bool ancienne = paires_.count(disque[k - 1]) && paires_[disque[k - 1]] == paire;
            if (!ancienne && !(disque[k - 1] == courant && paire == nouvelle))
                faute("l'entrée " + std::to_string(k) + " n'a plus les fichiers de son titre");
        }
        // The combined questionnaire: its count matches its whole entries.
        FluxLecture toutQ("dovQ1");
        const std::int32_t compteTout = lireNombreQuestions(1);
        if (passerEntrees(toutQ, compteTout + 1) != compteTout || !toutQ.fin())
            faute("dovNB1 ne compte pas les entrées de dovQ1");
        for (const auto& entree : fs::directory_iterator(fs::current_path())) {
            const std::string nom = entree.path().filename().string();
            if (entree.path().extension() == ".ecriture" || nom == "tempoQ" || nom == "tempoNB")
                faute("fichier temporaire laissé : " + nom);
        }
        // With no message, the command was done.
        if (avis.empty()) {
            const bool fait = commande == Commande::Enregistrer
                                  ? lireOctets("dovQ4") == nouvelle.second && lireOctets("dovNB4") == nouvelle.first
                                  : menu.titres() != titresAvant;
            if (!fait) faute("sans message, la commande n'a pas été faite");
        }
        return e;
    }

    DossierTemporaire d_;
    std::map<std::string, std::pair<std::string, std::string>> paires_;
    std::map<std::string, std::string> avant_;
};

class PannesDisque : public Pannes, public ::testing::WithParamInterface<Cas> {};

TEST_P(PannesDisque, TheUserIsToldAndNothingIsLost) {
    const Cas c = GetParam();
    const std::string r = sousLaPanne(c.panne, [&](const std::function<void()>& finir) -> std::string {
        const std::vector<Texte> titresAvant = menu.titres();
        const Liste liste = photographierListe();
        Avis avis;
        switch (c.commande) {
            case Commande::Enregistrer: avis = sauver(); break;
            case Commande::Supprimer: avis = supprimer(); break;
            case Commande::Monter: avis = monter(); break;
        }
        finir();
        std::string e = verifier(c.commande, avis, titresAvant, liste);
        if (c.echec && avis.empty()) e += "la panne n'a donné aucun message\n";
        if (!c.echec && !avis.empty()) e += "message inattendu : " + avis[0].enUtf8() + "\n";
        // A save that failed wrote nothing at all.
        if (c.commande == Commande::Enregistrer && c.echec) {
            auto apres = fichiersDuDossier();
            apres.erase("remplissage");
            if (apres != avant_) e += "un enregistrement refusé a changé des fichiers :\n" + differences(avant_, apres);
        }
        return e;
    });
#ifndef _WIN32
    ::chmod(d_.chemin().c_str(), 0755);
#endif
    if (r.rfind("SAUTER:", 0) == 0) GTEST_SKIP() << r.substr(7);
    EXPECT_EQ(r, "");
    // The directory is as it was: on POSIX the faults lived in the child; on
    // Windows a refused command changes nothing, and nothing is left over
    // once the other program has let go.
    if (c.panne.panne != Panne::DisquePlein && c.echec && c.commande != Commande::Supprimer) {
        EXPECT_EQ(differences(avant_, fichiersDuDossier()), "");
    }
}

// Sizes here (checked below): "Item" about 100 bytes, each question file
// about 11 KB, the combined questionnaire about 45 KB.
INSTANTIATE_TEST_SUITE_P(Commandes, PannesDisque, ::testing::ValuesIn(casDePanne()), nomDuCas);
INSTANTIATE_TEST_SUITE_P(TenusAilleurs, PannesDisque, ::testing::ValuesIn(casTenusAilleurs()), nomDuCas);

// The sizes that the cases above rely on.
TEST_F(Pannes, TheFilesHaveTheSizesTheCasesNeed) {
    // A limit of 50 bytes stops "Item"; one of 2000 lets the catalogue
    // through and stops every question file.
    EXPECT_GT(avant_["Item"].size(), 50u);
    EXPECT_LT(avant_["Item"].size(), 2000u);
    EXPECT_GT(avant_["dovQ2"].size(), 2000u);
    // Two free pages hold the catalogue's two new files; after a deletion
    // the combined questionnaire of three entries needs more than the four
    // pages then free.
    EXPECT_GT(avant_["dovQ2"].size() + avant_["dovQ3"].size() + avant_["dovQ5"].size(), 4u * 4096u);
}

}  // namespace
}  // namespace dov::essais
