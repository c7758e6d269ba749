#pragma once
// The catalogue the all-or-nothing proofs work on: "Tout", Alpha (60
// questions), Beta (40), Gamma (20), texts with line breaks; what a fresh
// start sees of a folder; and the program of one station.
#include <map>
#include <cstdio>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif
#include <string>
#include <vector>

#include "questionnaire/catalogue.h"
#include "questionnaire/complement.h"
#include "questionnaire/etat.h"
#include "questionnaire/fichiers.h"
#include "questionnaire/journal.h"
#include "questionnaire/menu_memoire.h"
#include "questionnaire/questions.h"
#include "questionnaire/systeme.h"
#include "support/support.h"

namespace dov::essais {

inline void remplirListe(const std::string& prefixe, int n) {
    viderListe();
    for (int i = 1; i <= n; ++i) {
        std::vector<Texte> r;
        for (int j = 1; j <= 2 + i % 4; ++j) r.push_back(Texte(prefixe + " réponse " + std::to_string(j)));
        ajouterQuestion(i % 7, Texte(prefixe + " question " + std::to_string(i) + "\r\nsuite"), "V.bmp",
                        Texte("aide " + std::to_string(i)), r);
    }
}

// The complement of the list (its texts with characters Windows-1252 lacks)
// for question file q, question numbers shifted by `avant`.
inline complement::Contenu complementDeLaListe(std::int32_t avant = 0) {
    complement::Contenu c;
    c.aFichier = true;
    c.textes = complement::textesDeLaListe();
    for (complement::TexteComplet& t : c.textes) t.question += avant;
    return c;
}
inline std::string avecEmpreinteDe(complement::Contenu c, const std::string& q) {
    c.taille = q.size();
    c.empreinte = systeme::empreinte(q);
    return complement::ecrire(c);
}

// Writes the catalogue straight to the folder, as the program saves it.
// Gamma has texts with characters Windows-1252 lacks, kept in its complement
// and in that of "Tout".
inline void ecrireTemoin() {
    const char* titres[] = {"Alpha", "Beta", "Gamma"};
    const int tailles[] = {60, 40, 20};
    std::string item = std::string("Tout") + '\0';
    std::string tout;
    int somme = 0;
    complement::Contenu complementTout;
    for (int i = 0; i < 3; ++i) {
        remplirListe(titres[i], tailles[i]);
        if (i == 2) {
            premiereQuestion.question = Texte::depuisUtf8("Gamma question 1 : R = 10 \u03A9\r\nsuite");
            premiereQuestion.suivante->aide = Texte::depuisUtf8("\u221A2 \u2248 1,41");
        }
        const std::string q = octetsQuestions();
        ecrireOctets("dovNB" + std::to_string(i + 2), octetsCompte(nbQuestions));
        ecrireOctets("dovQ" + std::to_string(i + 2), q);
        if (i == 2) {
            ecrireOctets("dovC4", avecEmpreinteDe(complementDeLaListe(), q));
            complementTout = complementDeLaListe(somme);
        }
        item += std::string(titres[i]) + '\0';
        std::string t = q;
        for (std::size_t p; (p = t.find("\r\r\n")) != std::string::npos;) t.replace(p, 3, "\r\n");
        tout += t;
        somme += tailles[i];
    }
    viderListe();
    ecrireOctets("NbItem", octetsCompte(4));
    ecrireOctets("Item", item);
    ecrireOctets("dovQ1", tout);
    ecrireOctets("dovNB1", octetsCompte(somme));
    ecrireOctets("dovC1", avecEmpreinteDe(complementTout, tout));
}

// What a reader sees: the Test menu's titles, each entry's questions as
// loaded (written back as bytes, "Tout" first), and the pictures they show.
struct Photo {
    std::vector<Texte> titres;
    std::vector<std::string> questions;
    // Each entry's texts that have characters Windows-1252 lacks, whole.
    std::vector<std::string> complets;
    std::map<std::string, std::string> images;
    friend bool operator==(const Photo&, const Photo&) = default;
};

inline void PrintTo(const Photo& p, std::ostream* os) {
    for (std::size_t i = 0; i < p.titres.size(); ++i)
        *os << p.titres[i].enUtf8() << "(" << (i < p.questions.size() ? p.questions[i].size() : 0) << ") ";
}

// A fresh program in this folder: with `demarrer`, its start-up (which
// finishes or drops what an interrupted operation left); without, a reader
// that only reads (a read-only share, or another station holding the lock).
inline Photo photographier(bool demarrer) {
    Photo p;
    reinitialiserEtat();
    MenuEnMemoire m;
    menuTest = &m;
    itemsTest[0] = m.tout();
    int n = 1;
    if (demarrer) {
        lireCatalogue();
        p.titres = m.titres();
        n = nbQuestionnaires;
    } else {
        const CatalogueDisque c = lireCatalogueDisque();
        p.titres.push_back("Tout");
        for (int i = 2; i <= std::min<int>(c.nombre, kMaxQuestionnaires); ++i) p.titres.push_back(c.titres[static_cast<std::size_t>(i - 2)]);
        n = static_cast<int>(p.titres.size());
        reinitialiserEtat();
    }
    for (int k = 1; k <= n; ++k) {
        chargerQuestionnaire(nomCompte(k), nomQuestions(k));
        p.questions.push_back(std::to_string(nbQuestions) + ":" + octetsQuestions());
        std::string complets;
        for (const complement::TexteComplet& t : complement::textesDeLaListe())
            complets += std::to_string(t.question) + " " + std::to_string(static_cast<int>(t.champ)) + " " + t.utf8 + "\n";
        p.complets.push_back(complets);
        const Questions* q = &premiereQuestion;
        for (std::int32_t i = 0; i < nbQuestions && q; ++i, q = q->suivante) {
            const std::string nom = q->image.octets();
            p.images[nom] = systeme::genre(nom) == systeme::Genre::Ordinaire ? lireOctets(nom) : "<absente>";
        }
    }
    viderListe();
    reinitialiserEtat();
    menuTest = nullptr;
    return p;
}

#ifndef _WIN32
// The same, taken by a process of its own, so that the program of this
// process stays as it is.
inline Photo photographierAilleurs(bool demarrer) {
    int tube[2];
    if (::pipe(tube) != 0) return {};
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(tube[0]);
        const Photo p = photographier(demarrer);
        std::string s;
        auto mettre = [&](const std::string& o) { s += std::to_string(o.size()) + "\n" + o; };
        s += std::to_string(p.titres.size()) + "\n";
        for (const Texte& t : p.titres) mettre(t.octets());
        for (const std::string& q : p.questions) mettre(q);
        for (std::size_t fait = 0; fait < s.size();) {
            const ssize_t n = ::write(tube[1], s.data() + fait, s.size() - fait);
            if (n <= 0) ::_exit(1);
            fait += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(tube[1]);
    std::string s;
    char b[65536];
    for (ssize_t n; (n = ::read(tube[0], b, sizeof b)) > 0;) s.append(b, static_cast<std::size_t>(n));
    ::close(tube[0]);
    ::waitpid(pid, nullptr, 0);
    Photo p;
    std::size_t pos = 0;
    auto prendre = [&]() {
        const std::size_t nl = s.find('\n', pos);
        const std::size_t n = std::stoul(s.substr(pos, nl - pos));
        std::string o = s.substr(nl + 1, n);
        pos = nl + 1 + n;
        return o;
    };
    const std::size_t nl = s.find('\n');
    const std::size_t n = std::stoul(s.substr(0, nl));
    pos = nl + 1;
    for (std::size_t i = 0; i < n; ++i) p.titres.push_back(Texte(prendre()));
    for (std::size_t i = 0; i < n; ++i) p.questions.push_back(prendre());
    return p;
}
#endif

// "Tout" holds exactly the questions of entries 2 to n, in this order.
inline bool toutEstLaSomme(const Photo& p) {
    std::string somme;
    std::size_t nombre = 0;
    for (std::size_t i = 1; i < p.questions.size(); ++i) {
        const std::size_t deux = p.questions[i].find(':');
        nombre += std::stoul(p.questions[i].substr(0, deux));
        somme += p.questions[i].substr(deux + 1);
    }
    return p.questions.at(0) == std::to_string(nombre) + ":" + somme;
}

// The program of one station on this folder, started as usual.
class Station {
public:
    Station() {
        reinitialiserEtat();
        menuTest = &menu;
        itemsTest[0] = menu.tout();
        lireCatalogue();
    }
    ~Station() {
        viderListe();
        reinitialiserEtat();
        menuTest = nullptr;
    }
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;
    // Chooses entry k in the Test menu, editing unlocked: it is loaded.
    Avis choisir(int k) {
        Avis avis;
        const int i = retrouverEntree(itemsTest[static_cast<std::size_t>(k - 1)], avis);
        if (i > 0) {
            composerNoms(i);
            questionnaireCourant = i;
            for (Texte& m : chargerQuestionnaire(nomNB, nomQ)) avis.push_back(std::move(m));
        }
        return avis;
    }
    // "Nouveau questionnaire" and its title.
    void nouveau(const Texte& titre) {
        EntreeTest* e = menu.creerEntree(titre);
        ++nbQuestionnaires;
        itemsTest[static_cast<std::size_t>(nbQuestionnaires - 1)] = e;
        menu.ajouterEntree(e);
        composerNoms(nbQuestionnaires);
        questionnaireCourant = nbQuestionnaires;
        viderListe();
    }
    MenuEnMemoire menu;
};

// The names an operation leaves when it is cut: none once a start-up has
// run.
inline std::vector<std::string> restesDOperation() {
    std::vector<std::string> r;
    for (const std::string& d : {std::string("."), std::string(journal::kSupprimes)}) {
        for (const std::string& n : systeme::lister(d))
            // The journal stays, marked done by its first byte, once its
            // operation is done.
            if (journal::estNomDOperation(n) || (n == journal::kJournal && lireOctets(d + "/" + n).rfind("DOV", 0) == 0) ||
                n == journal::kAnnulation)
                r.push_back(d + "/" + n);
    }
    return r;
}

// Every file of the folder and of "supprimes/", by name, with its bytes.
inline std::map<std::string, std::string> fichiersDuDossierEtSousDossiers() {
    std::map<std::string, std::string> m;
    for (const std::string& d : {std::string("."), std::string(journal::kSupprimes)}) {
        for (const std::string& n : systeme::lister(d)) {
            const std::string chemin = d == "." ? n : d + "/" + n;
            if (systeme::genre(chemin) == systeme::Genre::Ordinaire) m[chemin] = lireOctets(chemin);
        }
    }
    return m;
}

}  // namespace dov::essais
