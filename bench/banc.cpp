// Every speed and memory figure of DOV beside its baseline, both measured in
// the same run, in turns, as the median of many rounds; printed as one table
// (Markdown, as README shows it).
//
//   cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DDOV_BENCH=ON -G Ninja
//   cmake --build build-bench --target banc        builds and runs it
//   build-bench/bench/bench_dov [tours [groupe]]   (21 rounds by default)
//
// A group runs one part alone: neuf (loads in a fresh process), programme
// (start-up, memory and click, offscreen and Xvfb), chargement,
// enregistrement (saves with their rebuild, the rebuild alone), melange,
// resultats (a test's line appended to a pupil's results file), echange (the
// paper version, the Moodle XML export and import).
//
// A save is one operation of the journal: the questionnaire's two files,
// "NbItem", "Item" and the rebuilt "Tout", under the folder's lock, the
// catalogue read again and compared first. It is measured in a catalogue
// of its own ("Tout" and that questionnaire), for 499 questions and for the
// 23 952 of the large catalogue's "Tout" saved as a questionnaire.
//
// The catalogue is 48 questionnaires of 499 questions and "Tout" rebuilt
// from them, written in a fresh folder of the system's temporary directory
// (removed at the end; DOV_BANC_GARDER=1 keeps it). Baselines:
// - a load: read() of the same two files into a buffer, nothing more;
// - a save or the rebuild: the program's own bytes, computed beforehand,
//   written raw with the same durability (each file to a temporary file,
//   flushed, renamed, the folder flushed), without the journal or the lock;
//   the rebuild's baseline also read()s the 96 files it copies;
// - the peak memory: the bare Qt program showing one maximised window, both
//   read from the kernel's count for the child's own address space;
// - the start-up: the same bare Qt program, wall time of whole processes.
// Processes run offscreen and, when Xvfb is installed, on an X server of
// their own.
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "catalogue_banc.h"
#include "images/bmp_ecriture.h"
#include "mesure.h"
#include "questionnaire/catalogue.h"
#include "questionnaire/etat.h"
#include "questionnaire/fichiers.h"
#include "questionnaire/flux.h"
#include "questionnaire/melange.h"
#include "questionnaire/menu_memoire.h"
#include "questionnaire/octets.h"
#include "questionnaire/questions.h"
#include "resultats/dossier.h"
#include "resultats/resultat.h"

namespace fs = std::filesystem;
using namespace dov;
using banc::Resultat;
using banc::Travail;

namespace {

// What a figure promises: a ratio to its baseline at most, a time at most
// (ms), or nothing (shown for information).
struct Objectif {
    enum Genre { Aucun, Rapport, Absolu } genre = Aucun;
    double limite = 0;
};

struct Ligne {
    std::string mesure, objectif, figure, base, rapport, verdict;
};

std::vector<Ligne> table;

std::string nombre(double v, int decimales) {
    char t[64];
    std::snprintf(t, sizeof t, "%.*f", decimales, v);
    std::string s(t);
    for (char& c : s)
        if (c == '.') c = ',';
    return s;
}

std::string enUnite(double v, const char* unite) {
    if (std::string(unite) == "Mo") return nombre(v, 1) + " Mo";
    return nombre(v, v < 1 ? 3 : v < 10 ? 2 : 1) + " ms";
}

void noter(const std::string& mesure, Objectif o, const Resultat& r, const char* unite, const std::string& base) {
    Ligne l;
    l.mesure = mesure;
    l.figure = enUnite(r.mFigure(), unite);
    l.base = r.base.empty() ? "" : enUnite(r.mBase(), unite) + " (" + base + ")";
    l.rapport = r.base.empty() ? "" : nombre(r.rapport(), 2);
    switch (o.genre) {
        case Objectif::Aucun: break;
        case Objectif::Rapport:
            l.objectif = "≤ " + nombre(o.limite, 1);
            l.verdict = r.rapport() <= o.limite ? "tenu" : "manqué";
            break;
        case Objectif::Absolu:
            l.objectif = "< " + nombre(o.limite, 0) + (std::string(unite) == "Mo" ? " Mo" : " ms");
            l.verdict = r.mFigure() < o.limite ? "tenu" : "manqué";
            break;
    }
    table.push_back(l);
    std::fprintf(stderr, "  %s : %s, %s, %s\n", l.mesure.c_str(), l.figure.c_str(), l.base.c_str(), l.rapport.c_str());
}

Objectif rapport(double limite) { return {Objectif::Rapport, limite}; }
Objectif absolu(double limite) { return {Objectif::Absolu, limite}; }

// ---------------------------------------------------------------------------
// Whole processes

struct Plateforme {
    std::string nom;                    // "offscreen", "Xvfb"
    std::vector<std::string> variables;  // environment of its children
};

double premierNombre(const std::string& s, int rang = 0) {
    std::istringstream in(s);
    double v = 0;
    for (int i = 0; i <= rang; ++i) in >> v;
    return v;
}

void mesurerChargementNeuf(int tours, const char* nb, const char* q, const std::string& nom) {
    const std::string enfant = DOV_CHARGEMENT_NEUF;
    const Resultat r = banc::alternerValeurs(
        tours, [&] { return premierNombre(banc::lancer({enfant, "chargement", nb, q}, {}).sortie); },
        [&] { return premierNombre(banc::lancer({enfant, "lecture", nb, q}, {}).sortie); });
    noter(nom, rapport(1.5), r, "ms", "read()");
}

void mesurerProgramme(int tours, const Plateforme& p) {
    const std::string dov3 = DOV_PROGRAMME, nu = DOV_QT_NU, tout = DOV_TOUT_CHARGE;
    std::vector<std::string> crete = p.variables;
    crete.push_back("DOV_BANC_CRETE=1");
    // Warm-up: libraries, fonts and files in the page cache.
    for (int i = 0; i < 3; ++i) {
        banc::lancer({dov3}, p.variables);
        banc::lancer({nu}, p.variables);
    }
    const std::string ici = " (" + p.nom + ")";

    const Resultat demarrage = banc::alternerValeurs(
        tours, [&] { return banc::lancer({dov3}, p.variables).ms; }, [&] { return banc::lancer({nu}, p.variables).ms; });
    noter("démarrage jusqu'à la fenêtre affichée, 49 entrées" + ici, rapport(1.3), demarrage, "ms", "Qt nu");

    const Resultat memoireDebut = banc::alternerValeurs(
        tours, [&] { return premierNombre(banc::lancer({tout, "--sans-clic"}, p.variables).sortie) / 1024; },
        [&] { return premierNombre(banc::lancer({nu}, crete).sortie) / 1024; });
    noter("mémoire maximale au démarrage" + ici, {}, memoireDebut, "Mo", "Qt nu");

    Resultat clic;
    const Resultat memoireTout = banc::alternerValeurs(
        tours,
        [&] {
            const std::string s = banc::lancer({tout}, p.variables).sortie;
            if (premierNombre(s) < 20000) {
                std::fprintf(stderr, "le programme n'a pas chargé « Tout » (%s)\n", s.c_str());
                std::exit(1);
            }
            clic.figure.push_back(premierNombre(s, 1));
            clic.base.push_back(premierNombre(s, 3));
            clic.rapports.push_back(clic.figure.back() / clic.base.back());
            return premierNombre(s, 2) / 1024;
        },
        [&] { return premierNombre(banc::lancer({nu}, crete).sortie) / 1024; });
    noter("mémoire maximale avec « Tout » chargé" + ici, rapport(2.0), memoireTout, "Mo", "Qt nu");
    noter("clic sur « Tout » jusqu'à sa première question" + ici, absolu(40), clic, "ms", "read()");
    if (p.nom != "offscreen") return;
    // A teacher's walk through every question, each click's events handled:
    // two minutes a round, three rounds.
    const Resultat revue = banc::alternerValeurs(
        3,
        [&] {
            const std::string s = banc::lancer({tout, "--revue"}, p.variables).sortie;
            if (premierNombre(s) < 20000) std::exit(1);
            return premierNombre(s, 2) / 1024;
        },
        [&] { return premierNombre(banc::lancer({nu}, crete).sortie) / 1024; });
    noter("mémoire maximale après la revue et la modification de toutes les questions de « Tout »" + ici, rapport(2.0),
          revue, "Mo", "Qt nu");
}

// ---------------------------------------------------------------------------
// In this process

// A questionnaire of another size than the catalogue's, as entry 2 of a
// folder of its own: the loads of a short test (10 questions) and of a long
// one (5 000).
void ecrireQuestionnaireSeul(const char* dossier, int n, unsigned graine) {
    const fs::path ici = fs::current_path();
    fs::create_directory(dossier);
    fs::current_path(dossier);
    banc::remplirListe(n, graine);
    EcritureGroupee g;
    g.ajouter(nomCompte(2), octetsCompte(nbQuestions));
    g.ajouter(nomQuestions(2), octetsQuestions());
    if (!g.valider().empty()) std::exit(1);
    viderListe();
    fs::current_path(ici);
}

// read() of a questionnaire's two files into a buffer kept from one run to
// the next, as the load keeps its list.
Travail lecture(const char* nb, const char* q) {
    auto t = std::make_shared<std::pair<banc::Tampon, banc::Tampon>>();
    return {nullptr, [t, nb, q] {
                banc::lireSimplement(nb, t->first);
                banc::lireSimplement(q, t->second);
            }};
}

void mesurerChargements(int tours) {
    struct Cas {
        const char *nb, *q, *nom;
    };
    for (const Cas& c : {Cas{"dovNB1", "dovQ1", "« Tout » (23 952 questions)"}, Cas{"dovNB2", "dovQ2", "499 questions"},
                         Cas{"dix/dovNB2", "dix/dovQ2", "10 questions"},
                         Cas{"cinq-mille/dovNB2", "cinq-mille/dovQ2", "5 000 questions"}}) {
        const Travail charger{nullptr, [&c] { chargerQuestionnaire(c.nb, c.q); }};
        noter(std::string("chargement, ") + c.nom + ", liste réutilisée", rapport(1.5),
              banc::alterner(tours, charger, lecture(c.nb, c.q)), "ms", "read()");
        // A class repeating a test: the list that the load replaces was
        // shuffled.
        const Travail apresMelange{[] { melangerQuestions(); }, [&c] { chargerQuestionnaire(c.nb, c.q); }};
        noter(std::string("chargement, ") + c.nom + ", après un mélange", rapport(1.5),
              banc::alterner(tours, apresMelange, lecture(c.nb, c.q)), "ms", "read()");
    }
    viderListe();

    // What no load of "Tout" can leave out, alone: finding the end of every
    // field (its 0x00, and a 0x1A) in the bytes once they are in memory, as
    // the load does, piece by piece; against the read() that brings them.
    auto octetsTout = std::make_shared<std::string>(banc::contenu("dovQ1"));
    auto nuls = std::make_shared<std::vector<const char*>>(1024 + 4);
    auto trouves = std::make_shared<std::size_t>(0);
    const Travail finsDeChamp{nullptr, [octetsTout, nuls, trouves] {
                                  const char* p = octetsTout->data();
                                  const char* const fin = p + octetsTout->size();
                                  std::size_t total = 0;
                                  while (p < fin) {
                                      const char* const stop = fin - p > 1024 ? p + 1024 : fin;
                                      std::size_t n = 0;
                                      const char* q = octets::noterNuls(p, stop, nuls->data(), n);
                                      for (; q < stop && *q != '\x1A'; ++q) n += *q == '\0';
                                      total += n;
                                      p = stop;
                                  }
                                  *trouves = total;
                              }};
    noter("fins de champ de « Tout » seules, octets déjà en mémoire", {},
          banc::alterner(tours, finsDeChamp, lecture("dovNB1", "dovQ1")), "ms", "read()");
    if (*trouves == 0) std::exit(1);
}

// The plain work a durable save does, on bytes computed beforehand: each
// file written to a temporary file, flushed, renamed over its target, the
// folder flushed (the files all written first, then flushed, then renamed,
// as the program's operation does). Under names of their own, beside the
// program's files.
void ecrireBrut(const std::vector<std::pair<std::string, std::string>>& fichiers) {
    std::vector<int> fds;
    for (const auto& [nom, octets] : fichiers) {
        const std::string t = "brut-" + nom + ".tmp";
        const int fd = ::open(t.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, octets.data(), octets.size()) != static_cast<ssize_t>(octets.size())) std::exit(1);
        fds.push_back(fd);
    }
    for (int fd : fds)
        if (::fsync(fd) != 0 || ::close(fd) != 0) std::exit(1);
    for (const auto& f : fichiers)
        if (::rename(("brut-" + f.first + ".tmp").c_str(), ("brut-" + f.first).c_str()) != 0) std::exit(1);
    const int d = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d < 0 || ::fsync(d) != 0) std::exit(1);
    ::close(d);
}

Travail ecritureBrute(std::vector<std::pair<std::string, std::string>> fichiers) {
    auto f = std::make_shared<std::vector<std::pair<std::string, std::string>>>(std::move(fichiers));
    return {nullptr, [f] { ecrireBrut(*f); }};
}

std::vector<std::pair<std::string, std::string>> contenus(std::initializer_list<const char*> noms) {
    std::vector<std::pair<std::string, std::string>> v;
    for (const char* n : noms) v.emplace_back(n, banc::contenu(n));
    return v;
}

// The program as a teacher finds it: started in this folder, its catalogue
// read, entry k chosen and loaded.
struct Poste {
    MenuEnMemoire menu;
    explicit Poste(int k = 0) {
        reinitialiserEtat();
        menuTest = &menu;
        itemsTest[0] = menu.tout();
        lireCatalogue();
        if (k == 0) return;
        questionnaireCourant = k;
        composerNoms(k);
        for (const Texte& m : chargerQuestionnaire(nomNB, nomQ)) {
            std::fprintf(stderr, "%s\n", m.enUtf8().c_str());
            std::exit(1);
        }
    }
    ~Poste() {
        viderListe();
        reinitialiserEtat();
        menuTest = nullptr;
    }
};

// "Enregistrer sur Disque" of entry 2 as loaded, the whole operation, against
// the raw durable write of the six files it writes.
void noterEnregistrement(int tours, const std::string& nom, double limite) {
    const Travail enregistrer{nullptr, [] {
                                  bool fait = false;
                                  const Avis avis = enregistrerQuestionnaire(&fait);
                                  if (fait) return;
                                  for (const Texte& m : avis) std::fprintf(stderr, "%s\n", m.enUtf8().c_str());
                                  std::exit(1);
                              }};
    noter(nom, rapport(limite),
          banc::alterner(tours, enregistrer, ecritureBrute(contenus({"NbItem", "Item", "dovNB2", "dovQ2", "dovNB1", "dovQ1"}))),
          "ms", "écriture brute durable des six fichiers");
}

// "Enregistrer sur Disque" of the list held now, as the one questionnaire of
// a catalogue of its own (in a folder of that name): the save of its two
// files, "NbItem", "Item" and "Tout" rebuilt, one operation of the journal
// under the folder's lock, the catalogue read again and compared first;
// against the raw durable write of the same six files' bytes.
void mesurerEnregistrement(int tours, const char* dossier, const std::string& nom) {
    const fs::path ici = fs::current_path();
    fs::create_directory(dossier);
    fs::current_path(dossier);
    {
        // Saved once as a new questionnaire (the list stays as it is), then
        // chosen and loaded.
        itemsTest.fill(nullptr);
        poste::oublier();
        MenuEnMemoire menu;
        menuTest = &menu;
        itemsTest[0] = menu.tout();
        EntreeTest* e = menu.creerEntree("\xC9lectricit\xE9");
        menu.ajouterEntree(e);
        itemsTest[1] = e;
        nbQuestionnaires = 2;
        questionnaireCourant = 2;
        composerNoms(2);
        // (More than 499 questions: the message of the earlier program's
        // limits comes with the save.)
        bool fait = false;
        enregistrerQuestionnaire(&fait);
        if (!fait || lireNombreQuestions(2) != nbQuestions || nbQuestions == 0) std::exit(1);
        menuTest = nullptr;
    }
    {
        Poste poste(2);
        noterEnregistrement(tours, nom, 1.3);
    }
    fs::current_path(ici);
}

void mesurerEnregistrements(int tours) {
    banc::remplirListe(banc::kQuestionsParQuestionnaire, 2);
    mesurerEnregistrement(tours, "un-questionnaire", "enregistrement de 499 questions, « Tout » refait");
    // The largest list the program holds: "Tout" of the 48 questionnaires,
    // saved as a questionnaire of its own.
    chargerQuestionnaire("dovNB1", "dovQ1");
    mesurerEnregistrement(tours, "grand-questionnaire", "enregistrement de 23 952 questions, « Tout » refait");
    viderListe();

    // A teacher's save in the whole catalogue: questionnaire 2 (499
    // questions) loaded from its entry and saved, "Tout" rebuilt from the 48
    // questionnaires, under the lock, the catalogue read again and compared
    // first; against the raw durable write of the same six files.
    {
        Poste poste(2);
        noterEnregistrement(tours, "enregistrement de 499 questions dans le catalogue entier (49 entrées), « Tout » refait",
                            1.2);
    }

    // The rebuild alone, as a deletion makes it: from the catalogue's 48
    // questionnaires, read as they are on disk.
    Poste poste;
    const Travail reconstruire{nullptr, [] {
                                   if (!reconstruireTout().empty()) std::exit(1);
                               }};
    reconstruire.faire();
    const auto tout = std::make_shared<std::vector<std::pair<std::string, std::string>>>(contenus({"dovQ1", "dovNB1"}));
    auto tampon = std::make_shared<banc::Tampon>();
    const Travail base{nullptr, [tout, tampon] {
                           for (int i = 2; i <= nbQuestionnaires; ++i) {
                               banc::lireSimplement(nomQuestions(i).c_str(), *tampon);
                               banc::lireSimplement(nomCompte(i).c_str(), *tampon);
                           }
                           ecrireBrut(*tout);
                       }};
    noter("reconstruction de « Tout » à partir de 48 questionnaires", rapport(1.2), banc::alterner(tours, reconstruire, base),
          "ms", "read() des 96 fichiers, écriture brute durable des mêmes octets");
}

// ---------------------------------------------------------------------------
// The exchanges, each in a process of its own (bench_echange)

// The 30 pictures the catalogue's questions name (one question in four),
// 640 x 480, each its own.
void ecrireFigures() {
    for (int k = 0; k < 30; ++k) {
        bmp::Image i;
        i.largeur = 640;
        i.hauteur = 480;
        for (int y = 0; y < i.hauteur; ++y)
            for (int x = 0; x < i.largeur; ++x)
                i.pixels.push_back(0xFF000000u | (static_cast<std::uint32_t>((x / 40 + k) % 2 ? 0xE0E0E0 : 0x2040C0) ^
                                                  static_cast<std::uint32_t>((y * 3 + k * 7) % 256)));
        std::ofstream("figure" + std::to_string(k) + ".bmp", std::ios::binary) << bmp::encoder24(i);
    }
}

// One figure of bench_echange: its time, peak memory (Mo) and bytes (Mo).
struct Sortie {
    double ms, mo, octets, pages;
};
Sortie echanger(const std::vector<std::string>& arguments) {
    std::vector<std::string> a{DOV_ECHANGE};
    a.insert(a.end(), arguments.begin(), arguments.end());
    const std::string s = banc::lancer(a, {}).sortie;
    return {premierNombre(s), premierNombre(s, 1) / 1024, premierNombre(s, 2) / (1 << 20), premierNombre(s, 3)};
}

void mesurerPapier(int tours, const char* quoi, const std::string& nom, double secondes) {
    Resultat temps, memoire, taille;
    const std::string pages = std::to_string(static_cast<long>(echanger({"papier", quoi}).pages));
    for (int i = 0; i < tours; ++i) {
        Sortie f{}, b{};
        if (i % 2 == 0) {
            f = echanger({"papier", quoi});
            b = echanger({"papier-reference", quoi});
        } else {
            b = echanger({"papier-reference", quoi});
            f = echanger({"papier", quoi});
        }
        for (auto [r, x, y] : {std::tuple{&temps, f.ms, b.ms}, std::tuple{&memoire, f.mo, b.mo},
                               std::tuple{&taille, f.octets, b.octets}}) {
            r->figure.push_back(x);
            r->base.push_back(y);
            r->rapports.push_back(x / y);
        }
    }
    const std::string base = "mêmes textes, même écrivain PDF, page après page";
    noter("version papier, " + nom + ", " + pages + " pages", absolu(secondes * 1000), temps, "ms", base);
    noter("mémoire maximale, version papier, " + nom, absolu(400), memoire, "Mo", base);
    noter("taille du PDF, " + nom, {}, taille, "Mo", base);
}

void mesurerEchanges(int tours) {
    // A few seconds a round: fewer rounds.
    const int peu = std::max(3, tours / 4);
    mesurerPapier(peu, "tout", "« Tout » (23 952 questions, 5 988 images de 30 fichiers)", 15);
    mesurerPapier(peu, "gros", "10 questions de 4 textes de 1 Mo", 5);

    Resultat exporter;
    exporter = banc::alternerValeurs(
        peu, [&] { return echanger({"moodle", "catalogue.xml"}).ms; },
        [&] { return echanger({"moodle-reference", "catalogue.xml"}).ms; });
    noter("export Moodle XML des 48 questionnaires", absolu(3000), exporter, "ms",
          "lecture des 48 questionnaires, copie d'autant d'octets");
    echanger({"moodle", "quart.xml", "12"});
    const double plancher = echanger({"plancher"}).mo;
    // The import's peak beyond the process's own floor, against the file's
    // size; its time per megabyte against that of a file a quarter as big.
    Resultat memoire, lineaire;
    const Resultat temps = banc::alternerValeurs(
        peu,
        [&] {
            const Sortie s = echanger({"import", "catalogue.xml"});
            memoire.figure.push_back(s.mo - plancher);
            memoire.base.push_back(s.octets);
            memoire.rapports.push_back((s.mo - plancher) / s.octets);
            const Sortie q = echanger({"import", "quart.xml"});
            lineaire.figure.push_back(s.ms / s.octets);
            lineaire.base.push_back(q.ms / q.octets);
            lineaire.rapports.push_back((s.ms / s.octets) / (q.ms / q.octets));
            return s.ms;
        },
        [&] { return echanger({"lecture", "catalogue.xml"}).ms; });
    noter("import Moodle XML des 48 questionnaires (" + nombre(memoire.base.front(), 0) + " Mo)", {}, temps, "ms",
          "read()");
    noter("mémoire de l'import au-delà du plancher du processus", rapport(3.0), memoire, "Mo", "taille du fichier");
    noter("import : temps par Mo, fichier entier contre un quart", rapport(1.3), lineaire, "ms", "fichier d'un quart");
}

void mesurerMelanges(int tours) {
    const Travail debut{nullptr, [] {
                            chargerQuestionnaire("dovNB1", "dovQ1");
                            melangerQuestions();
                        }};
    noter("début d'un test de « Tout » : chargement et mélange", rapport(2.0), banc::alterner(tours, debut, lecture("dovNB1", "dovQ1")),
          "ms", "read()");
    viderListe();
    banc::remplirListe(24000, 7);
    const Travail melanger{nullptr, [] { melangerQuestions(); }};
    Resultat r;
    for (int i = 0; i < tours; ++i) r.figure.push_back(banc::chronometrer(melanger, 1));
    noter("mélange de 24 000 questions", {}, r, "ms", "");
    viderListe();
}

// A test's line appended to a pupil's results file that already holds many:
// the program's append (the lock beside the file, the file opened without
// following links and checked, one O_APPEND write, flushed) against the
// plain work on the same bytes: open(O_APPEND), write() of the same line,
// fsync(), close(), on a file of the same size. Both files grow by a line
// a run.
void mesurerResultats(int tours) {
    const fs::path ici = fs::current_path();
    for (const int lignes : {100, 100000}) {
        const fs::path dossier = "resultats-" + std::to_string(lignes);
        fs::create_directories(dossier / resultats::kDossier);
        fs::current_path(dossier);
        const resultats::Resultat r{.dateHeure = "2024-05-06T14:03:22",
                                    .compte = "banc",
                                    .poste = "poste",
                                    .eleve = "Chlo\xC3\xA9 Martin",
                                    .questionnaire = "S\xC3\xA9" "curit\xC3\xA9 \xC3\xA9lectrique",
                                    .nbQuestions = 20,
                                    .justes = 14,
                                    .erreurs = 9,
                                    .termine = true,
                                    .duree = 612,
                                    .manquees = {2, 7, 11},
                                    .textesManques = {"Quelle est la tension du secteur ?", "Un disjoncteur, c'est",
                                                      "Que signifie IP44 ?"}};
        const std::string ligne = resultats::ligneResultat(r);
        std::string octets = resultats::octetsEntete();
        for (int i = 0; i < lignes; ++i) octets += ligne;
        for (const std::string& nom : {resultats::fichierResultats(r.compte, r.poste), std::string("brut.csv")})
            std::ofstream(nom, std::ios::binary) << octets;
        const Travail ajout{nullptr, [r] {
                                if (const Texte e = resultats::ajouterResultat(r); !e.empty()) {
                                    std::fprintf(stderr, "%s\n", e.enUtf8().c_str());
                                    std::exit(1);
                                }
                            }};
        const Travail brut{nullptr, [ligne] {
                               const int fd = ::open("brut.csv", O_WRONLY | O_APPEND | O_CLOEXEC);
                               if (fd < 0 || ::write(fd, ligne.data(), ligne.size()) != static_cast<ssize_t>(ligne.size()) ||
                                   ::fsync(fd) != 0 || ::close(fd) != 0)
                                   std::exit(1);
                           }};
        noter("ajout d'un résultat à un fichier de " + std::string(lignes == 100 ? "100" : "100 000") + " lignes",
              rapport(1.3), banc::alterner(tours, ajout, brut), "ms", "open(O_APPEND), write(), fsync() de la même ligne");
        fs::current_path(ici);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int tours = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    std::string chargeAuDepart;
    std::getline(std::ifstream("/proc/loadavg") >> std::ws, chargeAuDepart);
    const fs::path ancien = fs::current_path();
    const fs::path dossier = fs::temp_directory_path() / ("dov-banc-" + std::to_string(std::random_device{}()));
    fs::create_directories(dossier / "reglages");
    fs::current_path(dossier);
    std::fprintf(stderr, "Préparation de %d questionnaires de %d questions dans %s...\n", banc::kQuestionnaires,
                 banc::kQuestionsParQuestionnaire, dossier.string().c_str());
    const std::string groupe = argc > 2 ? argv[2] : "";
    // The results need no catalogue.
    if (groupe != "resultats") {
        banc::preparerCatalogue(true);
        banc::copierImage(DOV_SOURCE_DIR "/demo/V.bmp");
        ecrireFigures();
        ecrireQuestionnaireSeul("dix", 10, 60);
        ecrireQuestionnaireSeul("cinq-mille", 5000, 61);
    }

    auto lancerGroupe = [&](const char* nom) { return groupe.empty() || groupe == nom; };
    // Processes first, in the catalogue as it was made.
    if (lancerGroupe("neuf")) {
        mesurerChargementNeuf(tours, "dovNB1", "dovQ1", "chargement de « Tout », processus neuf");
        mesurerChargementNeuf(tours, "dovNB2", "dovQ2", "chargement de 499 questions, processus neuf");
        mesurerChargementNeuf(tours, "dix/dovNB2", "dix/dovQ2", "chargement de 10 questions, processus neuf");
        mesurerChargementNeuf(tours, "cinq-mille/dovNB2", "cinq-mille/dovQ2", "chargement de 5 000 questions, processus neuf");
    }
    const std::vector<std::string> communes = {"DOV_QUITTER_APRES_AFFICHAGE=1",
                                               "XDG_CONFIG_HOME=" + (dossier / "reglages").string()};
    Plateforme horsEcran{"offscreen", communes};
    horsEcran.variables.push_back("QT_QPA_PLATFORM=offscreen");
    if (lancerGroupe("programme")) mesurerProgramme(tours, horsEcran);
    if (lancerGroupe("programme")) {
        banc::ServeurX x;
        if (x.ecran().empty()) {
            std::fprintf(stderr, "Xvfb ne démarre pas : pas de mesure sur un vrai serveur X.\n");
        } else {
            Plateforme xvfb{"Xvfb", communes};
            xvfb.variables.push_back("QT_QPA_PLATFORM=xcb");
            xvfb.variables.push_back("DISPLAY=" + x.ecran());
            mesurerProgramme(tours, xvfb);
        }
    }

    if (lancerGroupe("chargement")) mesurerChargements(tours);
    if (lancerGroupe("enregistrement")) mesurerEnregistrements(tours);
    if (lancerGroupe("melange")) mesurerMelanges(tours);
    if (lancerGroupe("resultats")) mesurerResultats(tours);
    if (lancerGroupe("echange")) mesurerEchanges(tours);

    std::printf("\n%d tours de chaque, médianes, %ld cœurs, charge moyenne au départ : %s\n\n", tours,
                sysconf(_SC_NPROCESSORS_ONLN), chargeAuDepart.c_str());
    std::printf("| Mesure | Objectif | Mesuré | Référence (même exécution) | Rapport | |\n|---|---|---|---|---|---|\n");
    for (const Ligne& l : table)
        std::printf("| %s | %s | %s | %s | %s | %s |\n", l.mesure.c_str(), l.objectif.c_str(), l.figure.c_str(),
                    l.base.c_str(), l.rapport.c_str(), l.verdict.c_str());

    fs::current_path(ancien);
    std::error_code ec;
    if (!std::getenv("DOV_BANC_GARDER")) fs::remove_all(dossier, ec);
    return 0;
}
