// "Enregistrer sur Disque", "Supprimer un questionnaire" and "Décaler vers le
// haut" through the windows when the disk refuses: a read-only working
// directory, a full disk, a file-size limit. The program starts in the test
// process as usual; each command then runs in a forked child that sets the
// fault up first (an unprivileged user, a small memory file system mounted
// over the working directory in a mount namespace of its own, RLIMIT_FSIZE),
// clicks the menu entry and checks: the information box said what failed,
// naming the file; every file on disk is whole; the catalogue on disk gives
// each title its own files and lists what the Test menu shows; the combined
// questionnaire's count matches its entries; the question list in memory is
// unchanged. The child only runs handlers and ends with _exit.
#include "fenetres/programme.h"

#ifndef _WIN32
#include "support/pannes.h"

#include "questionnaire/fichiers.h"
#include "questionnaire/flux.h"

namespace dov::essais {
namespace {

// ---------------------------------------------------------------------------

const char* const kTitres[] = {"Électricité : les circuits", "Électricité : la sécurité", "Lumière et couleurs",
                               "Le son et l'oreille"};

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

// "Tout" and four questionnaires of 80 questions; the program started on
// them, editing unlocked, entry 4 chosen and one question added in memory.
class PannesFenetres : public Programme, public ::testing::WithParamInterface<Cas> {
protected:
    void SetUp() override {
        Programme::SetUp();
        std::vector<std::string> titres;
        for (const char* t : kTitres) titres.push_back(Texte::depuisUtf8(t).octets());
        ecrireCatalogue(titres);
        for (int k = 2; k <= 5; ++k) {
            std::vector<QuestionFichier> qs;
            for (int i = 1; i <= 80; ++i) {
                QuestionFichier q = questionSimple("Question " + std::to_string(i) + " de " + titres[k - 2], 2 + i % 4, 1);
                q.aide = Texte::depuisUtf8("Relisez la leçon avant de répondre : la réponse y est.").octets();
                qs.push_back(q);
            }
            ecrireQuestionnaire(k, qs);
        }
        demarrer();
        deverrouiller();
        // A first save builds the combined questionnaire as the program
        // writes it.
        entreeTest(2)->Click();
        f->fprintf1->Click();
        for (int k = 2; k <= 5; ++k)
            paires_[titres[k - 2]] = {lireOctets("dovNB" + std::to_string(k)), lireOctets("dovQ" + std::to_string(k))};
        entreeTest(4)->Click();
        ajouterQuestion(11, "Une question de plus", "V.bmp", " ", {"oui", "non", "peut-être"_t});
        vcl::essai::vider();
        avant_ = fichiersDuDossier();
    }

    std::string photographierListe() {
        std::string s = octetsQuestions();
        for (const Questions* q = &premiereQuestion; q; q = q->suivante) s += "|" + q->question.octets();
        return s;
    }

    std::string verifier(const Cas& c, const std::vector<std::string>& titresAvant, const std::string& liste) {
        std::string e;
        auto faute = [&](const std::string& s) { e += s + "\n"; };
        const std::vector<std::string> messages = informations();
        if (!erreurs().empty()) faute("une boîte d'erreur : " + Texte(erreurs()[0]).enUtf8());
        for (const std::string& m : messages) {
            bool nomme = false;
            for (const auto& [nom, octets] : avant_) nomme = nomme || m.find("fichier " + nom + " ") != std::string::npos;
            if (m.rfind("Le fichier ", 0) != 0 || !nomme) faute("message qui ne nomme aucun fichier : " + Texte(m).enUtf8());
        }
        if (c.echec && messages.empty()) faute("la panne n'a donné aucun message");
        if (!c.echec && !messages.empty()) faute("message inattendu : " + Texte(messages[0]).enUtf8());
        const std::string v = verifierListe();
        if (!v.empty()) faute("verifierListe : " + v);
        if (photographierListe() != liste) faute("la liste en mémoire a changé");
        // The Test menu and the catalogue on disk agree.
        const std::vector<std::string> menu = titresMenu();
        const std::vector<std::string> disque = titresSurDisque();
        if (disque != menu) faute("le menu Test et le catalogue sur disque diffèrent");
        if (static_cast<std::int32_t>(menu.size()) != nbQuestionnaires) faute("nbQuestionnaires faux");
        for (int k = 2; k <= nbQuestionnaires; ++k)
            if (itemsTest[static_cast<std::size_t>(k - 1)] != f->entreeMenu(k)) faute("itemsTest ne suit pas le menu");
        // Each title still has its own files; the current one may have the
        // pair just saved, never half of it.
        const std::string courant = Texte::depuisUtf8(kTitres[2]).octets();
        const std::pair<std::string, std::string> nouvelle{octetsCompte(nbQuestions), octetsQuestions()};
        for (std::size_t k = 2; k <= disque.size(); ++k) {
            const std::pair<std::string, std::string> paire{lireOctets("dovNB" + std::to_string(k)),
                                                            lireOctets("dovQ" + std::to_string(k))};
            const bool ancienne = paires_.count(disque[k - 1]) && paires_[disque[k - 1]] == paire;
            if (!ancienne && !(disque[k - 1] == courant && paire == nouvelle))
                faute("l'entrée " + std::to_string(k) + " n'a plus les fichiers de son titre");
        }
        FluxLecture toutQ("dovQ1");
        const std::int32_t compteTout = lireNombreQuestions(1);
        if (passerEntrees(toutQ, compteTout + 1) != compteTout || !toutQ.fin())
            faute("dovNB1 ne compte pas les entrées de dovQ1");
        for (const auto& x : fs::directory_iterator(fs::current_path())) {
            const std::string nom = x.path().filename().string();
            if (x.path().extension() == ".ecriture" || nom == "tempoQ" || nom == "tempoNB")
                faute("fichier temporaire laissé : " + nom);
        }
        if (messages.empty()) {
            const bool fait = c.commande == Commande::Enregistrer
                                  ? lireOctets("dovQ4") == nouvelle.second && lireOctets("dovNB4") == nouvelle.first
                                  : menu != titresAvant;
            if (!fait) faute("sans message, la commande n'a pas été faite");
        }
        // A save that failed wrote nothing at all.
        if (c.commande == Commande::Enregistrer && !messages.empty()) {
            auto apres = fichiersDuDossier();
            apres.erase("remplissage");
            if (apres != avant_) faute("un enregistrement refusé a changé des fichiers");
        }
        return e;
    }

    std::map<std::string, std::pair<std::string, std::string>> paires_;
    std::map<std::string, std::string> avant_;
};

TEST_P(PannesFenetres, TheInformationBoxTellsAndNothingIsLost) {
    const Cas c = GetParam();
    const std::string r = dansUnFils([&]() -> std::string {
        const std::string p = installerPanne(c.panne, "4m");
        if (!p.empty()) return p;
        const std::vector<std::string> titresAvant = titresMenu();
        const std::string liste = photographierListe();
        switch (c.commande) {
            case Commande::Enregistrer: f->fprintf1->Click(); break;
            case Commande::Supprimer:
                vcl::essai::repondreQuestion(0);  // "Oui"
                f->Supprimerunquestionnaire1->Click();
                break;
            case Commande::Monter: f->DcalerItemverslehaut1->Click(); break;
        }
        std::string e = verifier(c, titresAvant, liste);
        // The program goes on: the questionnaire still loads and its Test
        // menu entries still answer.
        if (c.commande != Commande::Supprimer || !informations().empty()) {
            vcl::essai::vider();
            vcl::essai::repondreQuestion(1);  // the question added is not saved
            entreeTest(nbQuestionnaires)->Click();
            if (verifierListe() != "") e += "après un nouveau choix : " + verifierListe() + "\n";
        }
        return e;
    });
    ::chmod(dossier_.chemin().c_str(), 0755);
    if (r.rfind("SAUTER:", 0) == 0) GTEST_SKIP() << r.substr(7);
    EXPECT_EQ(r, "");
}

// The sizes are those of the data library's fault test: "Item" between 50
// and 2000 bytes, every question file over 2000 bytes.
INSTANTIATE_TEST_SUITE_P(Commandes, PannesFenetres, ::testing::ValuesIn(casDePanne()), nomDuCas);

}  // namespace
}  // namespace dov::essais
#else
namespace dov::essais {
namespace {
// Listed under Windows with what keeps the cases from running there.
TEST(PannesFenetres, TheInformationBoxTellsAndNothingIsLost) {
    GTEST_SKIP() << "each fault is set up in a forked child (an unprivileged user, a small file system mounted in "
                    "a mount namespace of its own, RLIMIT_FSIZE): Linux's own means, and Windows has no fork";
}
}  // namespace
}  // namespace dov::essais
#endif
