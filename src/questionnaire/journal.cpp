#include "questionnaire/journal.h"

#include "questionnaire/interruption.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace dov::journal {

namespace sys = systeme;

namespace {

// This process's hold on the folder's lock: 0 none, 1 shared, 2 exclusive.
// One hold serves every nested read and write of the same command.
int& niveau() {
    static int n = 0;
    return n;
}

sys::Verrou& verrou() {
    static sys::Verrou v;
    return v;
}

// Set while this process holds the write lock and has found no journal to
// finish: every file then reads as itself, without looking at the journal.
bool& sansJournal() {
    static bool b = false;
    return b;
}

constexpr int kAttenteEcritureMs = 10000;
constexpr std::size_t kJournalMax = std::size_t{16} << 20;

std::vector<Texte>& remarques() {
    static std::vector<Texte> r;
    return r;
}

// What has been said in this run already, so that a leftover is told once.
bool dejaDit(const std::string& nom) {
    static std::vector<std::string> dits;
    if (std::find(dits.begin(), dits.end(), nom) != dits.end()) return true;
    dits.push_back(nom);
    return false;
}

std::string enHexa(const std::string& s) {
    static const char chiffres[] = "0123456789abcdef";
    std::string h;
    h.reserve(s.size() * 2);
    for (unsigned char c : s) {
        h += chiffres[c >> 4];
        h += chiffres[c & 15];
    }
    return h;
}

bool depuisHexa(std::string_view h, std::string& s) {
    if (h.size() % 2 != 0) return false;
    auto valeur = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
    s.clear();
    for (std::size_t i = 0; i < h.size(); i += 2) {
        const int a = valeur(h[i]), b = valeur(h[i + 1]);
        if (a < 0 || b < 0) return false;
        s += static_cast<char>(a * 16 + b);
    }
    return true;
}

// A name that stays in the folder or in "supprimes/": a journal found on disk
// is input like any other file, and must never make a recovery reach outside.
bool nomSur(const std::string& n) {
    std::string_view v = n;
    if (v.rfind(std::string(kSupprimes) + "/", 0) == 0) v.remove_prefix(std::string(kSupprimes).size() + 1);
    return !v.empty() && v != "." && v != ".." && v.find_first_of("/\\:") == std::string_view::npos &&
           v.find('\0') == std::string_view::npos;
}

std::string dossierDe(const std::string& cible) {
    const std::size_t p = cible.rfind('/');
    return p == std::string::npos ? std::string(".") : cible.substr(0, p);
}

struct PasJournal {
    char genre;  // 'R': rename source over cible; 'S': remove cible
    std::string cible, source, second;
    bool existait = false;
    // What the staged file holds, so that a journal whose staged files did
    // not all reach the disk is told from one that can be finished.
    std::uint64_t taille = 0, empreinte = 0;
};

struct Journal {
    std::vector<std::string> dossiers;
    std::vector<PasJournal> pas;
};

constexpr const char* kEntete = "DOV journal 1\n";
// Written over the journal's first byte once its operation is done.
constexpr char kFini = 'X';

std::string texteDuJournal(const Journal& j) {
    std::string t = kEntete;
    for (const std::string& d : j.dossiers) t += "d " + enHexa(d) + "\n";
    for (const PasJournal& p : j.pas) {
        t += p.genre;
        t += ' ' + enHexa(p.cible);
        if (p.genre == 'R') t += ' ' + enHexa(p.source);
        t += ' ' + (p.second.empty() ? std::string("-") : enHexa(p.second));
        t += p.existait ? " 1" : " 0";
        if (p.genre == 'R') {
            char c[48];
            std::snprintf(c, sizeof c, " %llu %016llx", static_cast<unsigned long long>(p.taille),
                          static_cast<unsigned long long>(p.empreinte));
            t += c;
        }
        t += '\n';
    }
    char fin[40];
    std::snprintf(fin, sizeof fin, "fin %016llx\n", static_cast<unsigned long long>(sys::empreinte(t)));
    return t + fin;
}

std::vector<std::string_view> mots(std::string_view ligne) {
    std::vector<std::string_view> m;
    while (!ligne.empty()) {
        const std::size_t p = ligne.find(' ');
        m.push_back(ligne.substr(0, p));
        if (p == std::string_view::npos) break;
        ligne.remove_prefix(p + 1);
    }
    return m;
}

// The journal's bytes: never through a link, never a FIFO or a folder.
bool octetsDuJournal(std::string& tampon, std::string_view& t) {
    return sys::lire(kJournal, kJournalMax, tampon, t, sys::Liens::Refuses) == sys::Lecture::Bonne;
}

bool analyserJournal(std::string_view t, Journal& j);

// True only for a whole journal (its checksum holds) whose names all stay in
// the folder.
bool lireJournal(Journal& j) {
    std::string tampon;
    std::string_view t;
    return octetsDuJournal(tampon, t) && analyserJournal(t, j);
}

bool analyserJournal(std::string_view t, Journal& j) {
    if (t.empty()) return false;
    const std::size_t fin = t.rfind("fin ");
    if (t.rfind(kEntete, 0) != 0 || fin == std::string::npos || t.back() != '\n') return false;
    char attendu[40];
    std::snprintf(attendu, sizeof attendu, "fin %016llx\n",
                  static_cast<unsigned long long>(sys::empreinte(t.substr(0, fin))));
    if (t.substr(fin) != attendu) return false;
    std::string_view reste = t.substr(std::string_view(kEntete).size(), fin - std::string_view(kEntete).size());
    while (!reste.empty()) {
        const std::size_t nl = reste.find('\n');
        if (nl == std::string_view::npos) return false;
        const std::vector<std::string_view> m = mots(reste.substr(0, nl));
        reste.remove_prefix(nl + 1);
        if (m.empty()) return false;
        if (m[0] == "d" && m.size() == 2) {
            std::string d;
            if (!depuisHexa(m[1], d) || (d != "." && d != kSupprimes)) return false;
            j.dossiers.push_back(d);
            continue;
        }
        PasJournal p;
        const bool renommage = m[0] == "R";
        if (!((renommage && m.size() == 7) || (m[0] == "S" && m.size() == 4))) return false;
        p.genre = renommage ? 'R' : 'S';
        if (!depuisHexa(m[1], p.cible) || !nomSur(p.cible)) return false;
        if (renommage && (!depuisHexa(m[2], p.source) || !nomSur(p.source) || !estNomDOperation(p.source))) return false;
        const std::string_view second = m[renommage ? 3 : 2];
        if (second != "-" && (!depuisHexa(second, p.second) || !nomSur(p.second) || !estNomDOperation(p.second)))
            return false;
        const std::string_view existait = m[renommage ? 4 : 3];
        if (existait != "0" && existait != "1") return false;
        p.existait = existait == "1";
        if (renommage) {
            const std::string taille(m[5]), empreinte(m[6]);
            char* fin1 = nullptr;
            char* fin2 = nullptr;
            p.taille = std::strtoull(taille.c_str(), &fin1, 10);
            p.empreinte = std::strtoull(empreinte.c_str(), &fin2, 16);
            if (taille.empty() || *fin1 || empreinte.size() != 16 || *fin2) return false;
        }
        j.pas.push_back(std::move(p));
    }
    return true;
}

// The journal marked done by its first byte rather than removed: the file
// stays, so that a reader without the lock, which compares the journal
// before and after its read, sees that an operation ended even when another
// began and ended in between. One this account may not write is made anew
// (empty, which is done too).
bool marquerFini() {
    sys::Ecriture e;
    return e.creer(kJournal, true) && e.ecrireAuDebut(std::string_view(&kFini, 1)) && e.fermer();
}

void synchroniserDossiers(const Journal& j) {
    for (const std::string& d : j.dossiers) sys::synchroniserDossier(d);
}

// Finishes a whole journal: each step is done only when it is not yet.
bool refaire(const Journal& j) {
    for (const PasJournal& p : j.pas) {
        if (p.genre == 'R') {
            if (!sys::existe(p.source)) continue;
            if (!sys::renommer(p.source, p.cible)) return false;
            // Two names of one file: the rename leaves both.
            if (sys::existe(p.source)) sys::supprimer(p.source);
        } else if (!sys::supprimer(p.cible)) {
            return false;
        }
    }
    synchroniserDossiers(j);
    if (!marquerFini()) return false;
    for (const PasJournal& p : j.pas)
        if (!p.second.empty()) sys::supprimer(p.second);
    return true;
}

// The journal a finished operation leaves: marked done by its first byte,
// or empty. Nothing to do.
bool journalVide() {
    std::string tampon;
    std::string_view t;
    if (!octetsDuJournal(tampon, t)) return false;
    return t.empty() || t[0] == kFini;
}

// Puts every target back as it stood, from its second name; used once an
// operation refused half-way has marked its journal "annulation". A step not
// yet made leaves its target as it was: only its staged and second names go.
bool annuler(const Journal& j) {
    for (const PasJournal& p : j.pas) {
        const bool pasFait = p.genre == 'R' ? sys::existe(p.source) : (p.existait && sys::existe(p.cible));
        if (pasFait) {
            if (p.genre == 'R' && !sys::supprimer(p.source)) return false;
            if (!p.second.empty() && !sys::supprimer(p.second)) return false;
        } else if (!p.second.empty() && sys::existe(p.second)) {
            if (!sys::renommer(p.second, p.cible)) return false;
            if (sys::existe(p.second)) sys::supprimer(p.second);
        } else if (!p.existait && !sys::supprimer(p.cible)) {
            return false;
        }
    }
    synchroniserDossiers(j);
    if (!marquerFini()) return false;
    sys::supprimer(kAnnulation);
    return true;
}

// Every staged or second name left by a dead operation (the lock is held and
// no journal names them any more).
void balayer() {
    for (const std::string& d : {std::string("."), std::string(kSupprimes)}) {
        for (const std::string& n : sys::lister(d)) {
            if (!estNomDOperation(n)) continue;
            const std::string chemin = d == "." ? n : d + "/" + n;
            // One that cannot go (a folder under that name, a file of another
            // account in a folder that keeps them) is left: no journal names
            // it, nothing reads it, and each operation's names are its own.
            if (!sys::supprimer(chemin) && !dejaDit(chemin))
                remarques().push_back("Le reste d'une opération interrompue « "_t + Texte::depuisUtf8(chemin) +
                                      " » ne peut pas être enlevé ("_t +
                                      Texte::depuisUtf8(sys::texteErreur(sys::derniereErreur())) +
                                      ") : il est laissé, sans effet sur le catalogue."_t);
        }
    }
}

bool contient(const std::string& nom, std::uint64_t taille, std::uint64_t empreinte) {
    std::string tampon;
    std::string_view o;
    return sys::lire(nom, static_cast<std::size_t>(std::min<std::uint64_t>(taille, std::size_t{1} << 40)), tampon, o,
                     sys::Liens::Refuses) == sys::Lecture::Bonne &&
           o.size() == taille && sys::empreinte(o) == empreinte;
}

// Whether every step can be finished: its staged file holds what the
// journal says, or its target already does. The staged files and the journal
// are flushed together, before any rename: a journal found whole whose
// staged files did not all reach the disk was never begun.
bool finissable(const Journal& j) {
    for (const PasJournal& p : j.pas)
        if (p.genre == 'R' && !contient(p.source, p.taille, p.empreinte) && !contient(p.cible, p.taille, p.empreinte))
            return false;
    return true;
}

// A name this program writes over or removes ("dov.journal", "dov.verrou",
// "dov.annulation") that holds something it never makes there (a folder, a
// FIFO, a link, a device): it is renamed aside, never opened nor followed,
// so that the folder's writes go on; said once. Where even that is refused
// it is said, and the writes that need it say which file stops them.
void mettreDeCote(const std::string& nom) {
    if (!sys::existe(nom) || (!sys::estLien(nom) && sys::genre(nom) == sys::Genre::Ordinaire)) return;
    const std::string aCote = nom + ".mis-de-cote-" + sys::dateLisible().substr(0, 10) + "-" + sys::identifiantUnique();
    const bool fait = sys::renommer(nom, aCote);
    if (dejaDit(nom)) return;
    const Texte n = Texte::depuisUtf8(nom);
    remarques().push_back(
        fait ? "« "_t + n + " » n'était pas un fichier ordinaire (un dossier, un tube ou un lien, que ce programme ne fait jamais) : il est mis de côté sous le nom « "_t +
                   Texte::depuisUtf8(aCote) + " », et les enregistrements continuent."_t
             : "« "_t + n + " » n'est pas un fichier ordinaire (un dossier, un tube ou un lien) et ne peut pas être mis de côté ("_t +
                   Texte::depuisUtf8(sys::texteErreur(sys::derniereErreur())) +
                   ") : il n'est ni ouvert ni suivi ; demandez à l'administrateur de l'enlever."_t);
}

// Under the exclusive lock.
void recuperer() {
    mettreDeCote(kJournal);
    mettreDeCote(kAnnulation);
    if (sys::existe(kJournal) && !journalVide()) {
        Journal j;
        if (lireJournal(j) && (sys::existe(kAnnulation) || finissable(j))) {
            const bool fait = sys::existe(kAnnulation) ? annuler(j) : refaire(j);
            if (!fait) return;
        } else if (!sys::supprimer(kJournal)) {
            return;
        }
    }
    sys::supprimer(kAnnulation);
    balayer();
}

Texte nomAffiche(const std::string& nom) { return Texte::depuisUtf8(nom); }

}  // namespace

bool estNomDOperation(const std::string& nom) {
    // "<name>.dov-<pid hex>-<12 hex>.n" or ".a"
    const std::size_t p = nom.rfind(".dov-");
    if (p == std::string::npos || nom.size() < p + 5 + 1 + 1 + 12 + 2) return false;
    const std::string_view fin = std::string_view(nom).substr(p + 5);
    const char genre = fin.back();
    if ((genre != 'n' && genre != 'a') || fin[fin.size() - 2] != '.') return false;
    const std::string_view id = fin.substr(0, fin.size() - 2);
    const std::size_t tiret = id.find('-');
    if (tiret == 0 || tiret == std::string_view::npos || id.size() - tiret - 1 != 12) return false;
    for (std::size_t i = 0; i < id.size(); ++i) {
        const char c = id[i];
        if (i == tiret) continue;
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

namespace {
// The journal as this process found it while it holds the shared lock (no
// writer can change it then, so it is read once for every file of a load),
// or, for a reader without the lock, as it was when the read began: its
// bytes and whether an undo was marked, compared again at the end.
struct JournalVu {
    bool lu = false, valide = false;
    Journal j;
    bool sansVerrou = false;
    std::string etat;
};
JournalVu& journalVu() {
    static JournalVu v;
    return v;
}

// What tells one moment of the folder's operations from another: the
// journal's bytes (each operation's names are its own, and a finished one
// stays marked, never removed), and the undo mark.
std::string etatDesOperations() {
    std::string tampon;
    std::string_view t;
    std::string e;
    if (octetsDuJournal(tampon, t)) {
        e.reserve(t.size() + 2);
        e += 'j';
        e.append(t);
    } else {
        e = sys::existe(kJournal) ? "?" : "-";
    }
    e += sys::existe(kAnnulation) ? 'A' : '-';
    return e;
}
}  // namespace

// ---------------------------------------------------------------------------
// Locks

Avis GardeEcriture::prendre(const Texte& pasFait) {
    if (niveau() != 0) return {};
    for (int fois = 0;; ++fois) {
        switch (verrou().prendre(kVerrou, sys::Verrou::Mode::Exclusif, kAttenteEcritureMs)) {
            case sys::Verrou::Issue::Pris:
                niveau() = 2;
                mien_ = true;
                // What a dead writer left: finished or dropped before
                // anything else; a hostile leftover set aside.
                if ((sys::existe(kJournal) && !journalVide()) || sys::existe(kAnnulation)) recuperer();
                sansJournal() = !sys::existe(kAnnulation) && (!sys::existe(kJournal) || journalVide());
                return {};
            case sys::Verrou::Issue::Occupe:
                // Only a program that may write the catalogue can open the
                // lock file: nothing says more than that.
                return {"Un autre programme tient le verrou du dossier depuis plus de 10 secondes : "_t + pasFait +
                        ". Réessayez dans un moment."_t};
            case sys::Verrou::Issue::Impossible:
                break;
        }
        if (fois > 0 || !sys::existe(kVerrou) || !sys::dossierInscriptible(".")) return {};
        // A folder, a FIFO or a link under the lock's name: set aside, and
        // the lock taken on a file of ours.
        if (sys::estLien(kVerrou) || sys::genre(kVerrou) != sys::Genre::Ordinaire) {
            mettreDeCote(kVerrou);
            continue;
        }
        // A lock file this account may not open, in a folder it may write:
        // writing without the lock could undo another station's write.
        return {"Le fichier "_t + nomAffiche(kVerrou) + " ne peut pas être ouvert par ce compte ("_t +
                Texte::depuisUtf8(sys::texteErreur(sys::derniereErreur())) + ") : "_t + pasFait +
                ". Demandez à l'administrateur de donner à ce compte les droits du groupe des enseignants sur ce dossier."_t};
    }
}

GardeEcriture::~GardeEcriture() {
    if (!mien_) return;
    sansJournal() = false;
    verrou().rendre();
    niveau() = 0;
}

GardeLecture::GardeLecture() {
    if (niveau() != 0) return;
    niveau() = 1;
    mien_ = true;
    // No lock is taken to read: a reader never waits for a writer, and no
    // account that only reads (a pupil's) can hold a writer back. The
    // catalogue is read as the journal shows it (through the second names
    // while an operation is under way), and the caller reads again when an
    // operation began or ended meanwhile.
    JournalVu& v = journalVu();
    v = JournalVu{};
    v.sansVerrou = true;
    v.etat = etatDesOperations();
    v.lu = true;
    v.valide = v.etat.size() > 1 && v.etat[0] == 'j' &&
               analyserJournal(std::string_view(v.etat).substr(1, v.etat.size() - 2), v.j);
}

GardeLecture::~GardeLecture() {
    if (!mien_) return;
    niveau() = 0;
    journalVu() = JournalVu{};
}

bool GardeLecture::aRefaire() const {
    const JournalVu& v = journalVu();
    return mien_ && v.sansVerrou && etatDesOperations() != v.etat;
}

std::vector<Texte> prendreRemarques() {
    std::vector<Texte> r;
    r.swap(remarques());
    return r;
}

std::string aLire(const std::string& nom) {
    if (sansJournal()) return nom;
    JournalVu& vu = journalVu();
    JournalVu ici;
    JournalVu& v = niveau() == 1 ? vu : ici;
    if (!v.lu) {
        v.lu = true;
        v.valide = sys::existe(kJournal) && lireJournal(v.j);
    }
    if (!v.valide) return nom;
    for (const PasJournal& p : v.j.pas) {
        if (p.cible != nom) continue;
        if (!p.second.empty() && sys::existe(p.second)) return p.second;
        return p.existait ? nom : std::string();
    }
    return nom;
}

sys::Lecture lireDonnee(const std::string& nom, std::size_t plafond, std::string& tampon, std::string_view& octets) {
    const std::string chemin = aLire(nom);
    if (chemin.empty()) {
        octets = {};
        return sys::Lecture::Absent;
    }
    return sys::lire(chemin, plafond, tampon, octets, sys::Liens::DansLeDossier);
}

// ---------------------------------------------------------------------------
// Operations

void Operation::ajouter(Pas p) {
    pas_.erase(std::remove_if(pas_.begin(), pas_.end(), [&](const Pas& q) { return q.cible == p.cible; }), pas_.end());
    pas_.push_back(std::move(p));
}

void Operation::ecrire(const std::string& cible, std::string octets) {
    ajouter(Pas{Genre::Ecrire, cible, {}, std::move(octets), false, 0, {}});
}

void Operation::ecrire(const std::string& cible, std::string octets, std::uint64_t empreinte) {
    ajouter(Pas{Genre::Ecrire, cible, {}, std::move(octets), true, empreinte, {}});
}

void Operation::ecrire(const std::string& cible, Producteur produire) {
    ajouter(Pas{Genre::Ecrire, cible, {}, {}, false, 0, std::move(produire)});
}

std::string Operation::nomPrepare(const std::string& cible) const {
    for (const Prepare& p : prepares_)
        if (p.cible == cible) return p.nom;
    return {};
}

std::uint64_t Operation::empreinteEcrite(const std::string& cible) const {
    for (const Prepare& p : prepares_)
        if (p.cible == cible) return p.empreinte;
    return 0;
}

void Operation::copier(const std::string& cible, const std::string& source) {
    ajouter(Pas{Genre::Copier, cible, source, {}, false, 0, {}});
}

void Operation::supprimer(const std::string& cible) { ajouter(Pas{Genre::Supprimer, cible, {}, {}, false, 0, {}}); }

Avis Operation::valider() {
    std::vector<Pas> pas = std::move(pas_);
    pas_.clear();
    prepares_.clear();
    if (pas.empty()) return {};
    franchirEtape();
    GardeEcriture garde;
    if (Avis a = garde.prendre(pasFait_); !a.empty()) return a;

    const std::string id = sys::identifiantUnique();
    Journal j;
    std::vector<std::string> faits;  // every name this operation made so far
    // The system's reason, taken before the clean-up changes it.
    auto cause = [] {
        const std::string c = sys::texteErreur(sys::derniereErreur());
        return c.empty() ? Texte() : " ("_t + Texte::depuisUtf8(c) + ")";
    };
    auto echec = [&](const std::string& nom, const char* quoi) {
        const Texte pourquoi = cause();
        for (auto it = faits.rbegin(); it != faits.rend(); ++it) sys::supprimer(*it);
        return Avis{"Le fichier "_t + nomAffiche(nom) + Texte::depuisUtf8(quoi) + pourquoi + " : "_t + pasFait_ + "."};
    };

    for (const Pas& p : pas) {
        const std::string d = dossierDe(p.cible);
        if (std::find(j.dossiers.begin(), j.dossiers.end(), d) == j.dossiers.end()) j.dossiers.push_back(d);
    }
    // The subfolder first: its entries are flushed before the main folder's.
    std::sort(j.dossiers.begin(), j.dossiers.end(), [](const std::string& a, const std::string& b) { return a != "." && b == "."; });
    std::vector<std::string> dossiersPrets{"."};
    // A file another program holds without letting it be replaced is found
    // out before anything is made: nothing is left to undo.
    for (const Pas& p : pas)
        if (sys::existe(p.cible) && !sys::remplacable(p.cible))
            return Avis{"Le fichier "_t + nomAffiche(p.cible) + " est ouvert par un autre programme qui ne le laisse pas remplacer : "_t +
                        pasFait_ + ". Fermez ce programme, puis recommencez."_t};

    // 1. Everything new is staged before anything changes; flushed below,
    // together with the journal.
    std::vector<std::unique_ptr<sys::Ecriture>> aSynchroniser;
    std::vector<std::string> nomsASynchroniser;
    for (const Pas& p : pas) {
        const std::string d = dossierDe(p.cible);
        if (std::find(dossiersPrets.begin(), dossiersPrets.end(), d) == dossiersPrets.end()) {
            // Never through a link: what it points to is not the folder's.
            if (sys::estLien(d)) {
                for (auto it = faits.rbegin(); it != faits.rend(); ++it) sys::supprimer(*it);
                return Avis{"Le dossier "_t + nomAffiche(d) + " est un lien vers un autre dossier : "_t + pasFait_ +
                            ". Demandez à l'administrateur de l'enlever ; ce programme n'écrit jamais à travers un lien."_t};
            }
            if (sys::genre(d) != sys::Genre::Dossier && !sys::creerDossier(d)) {
                const Texte pourquoi = cause();
                for (auto it = faits.rbegin(); it != faits.rend(); ++it) sys::supprimer(*it);
                return Avis{"Le dossier "_t + nomAffiche(d) + " n'a pas pu être créé"_t + pourquoi + " : "_t + pasFait_ + "."};
            }
            dossiersPrets.push_back(d);
        }
        if (sys::genre(p.cible) == sys::Genre::Dossier) return echec(p.cible, " n'a pas pu être écrit");
        const std::string staged = p.cible + ".dov-" + id + ".n";
        if (p.genre == Genre::Supprimer || (p.genre == Genre::Copier && !sys::existe(p.source))) {
            j.pas.push_back(PasJournal{'S', p.cible, {}, {}, false});
            continue;
        }
        PasJournal r{'R', p.cible, staged, {}, false};
        if (p.genre == Genre::Ecrire) {
            auto e = std::make_unique<sys::Ecriture>();
            if (!e->creer(staged)) return echec(p.cible, " n'a pas pu être écrit");
            faits.push_back(staged);
            if (p.produire) {
                sys::Empreinte h;
                bool ecrit = true;
                try {
                    p.produire([&](std::string_view o) {
                        if (!ecrit) return;
                        ecrit = e->ecrire(o);
                        h.ajouter(o);
                    });
                } catch (...) {
                    // Nothing is left of an operation that could not make
                    // its bytes (no memory left, a step cut short).
                    e.reset();
                    aSynchroniser.clear();
                    for (auto it = faits.rbegin(); it != faits.rend(); ++it) sys::supprimer(*it);
                    prepares_.clear();
                    throw;
                }
                if (!ecrit) return echec(p.cible, " n'a pas pu être écrit");
                r.taille = h.taille();
                r.empreinte = h.valeur();
            } else {
                if (!e->ecrire(p.octets)) return echec(p.cible, " n'a pas pu être écrit");
                r.taille = p.octets.size();
                r.empreinte = p.empreinteConnue ? p.empreinte : sys::empreinte(p.octets);
            }
            prepares_.push_back(Prepare{p.cible, staged, r.empreinte});
            aSynchroniser.push_back(std::move(e));
            nomsASynchroniser.push_back(p.cible);
        } else {
            std::string tampon;
            std::string_view o;
            const sys::Lecture l = sys::lire(p.source, std::size_t{1} << 40, tampon, o, sys::Liens::DansLeDossier);
            // A link to a file outside the folder is never copied in (the
            // copies are where pupils can read them): the link alone goes.
            if (l == sys::Lecture::HorsDossier) {
                j.pas.push_back(PasJournal{'S', p.cible, {}, {}, false});
                continue;
            }
            if (l != sys::Lecture::Bonne || !sys::lier(p.source, staged)) return echec(p.source, " n'a pas pu être copié");
            faits.push_back(staged);
            r.taille = o.size();
            r.empreinte = sys::empreinte(o);
        }
        j.pas.push_back(std::move(r));
    }
    // 2. Each file replaced or removed keeps a second name until the end, so
    // that a reader can see the catalogue as it stood.
    for (PasJournal& p : j.pas) {
        if (!sys::existe(p.cible)) continue;
        p.existait = true;
        const std::string second = p.cible + ".dov-" + id + ".a";
        if (!sys::lier(p.cible, second)) return echec(p.cible, " n'a pas pu être gardé le temps de l'opération");
        faits.push_back(second);
        p.second = second;
    }
    // 3. The journal; then everything staged and the journal go to the disk
    // at once, their flushes run together (a journaling file system commits
    // them in one go). From the moment the folder is flushed, the operation
    // is done, whatever happens next.
    // The journal file stays from one operation to the next, written over
    // and marked done by its first byte: cheaper than making and removing a
    // file each time.
    sys::Ecriture ecritureJournal;
    sansJournal() = false;
    {
        if (!ecritureJournal.creer(kJournal, true)) return echec(kJournal, " n'a pas pu être écrit");
        faits.push_back(kJournal);
        if (!ecritureJournal.ecrire(texteDuJournal(j)) || !ecritureJournal.ajuster())
            return echec(kJournal, " n'a pas pu être écrit");
    }
    {
        std::vector<sys::Ecriture*> ensemble;
        for (const auto& e : aSynchroniser) ensemble.push_back(e.get());
        ensemble.push_back(&ecritureJournal);
        const int rate = sys::synchroniserEnsemble(ensemble);
        for (std::size_t i = 0; i < aSynchroniser.size(); ++i) {
            if (rate == static_cast<int>(i) || !aSynchroniser[i]->fermer()) {
                aSynchroniser.clear();
                return echec(nomsASynchroniser[i], " n'a pas pu être écrit");
            }
        }
        aSynchroniser.clear();
        if (rate >= 0) return echec(kJournal, " n'a pas pu être écrit");
    }
    for (const std::string& d : j.dossiers)
        if (!sys::synchroniserDossier(d)) return echec(kJournal, " n'a pas pu être écrit");

    // 4. The renames and removals.
    for (const PasJournal& p : j.pas) {
        const bool fait = p.genre == 'R' ? sys::renommer(p.source, p.cible) : sys::supprimer(p.cible);
        if (fait) continue;
        // Refused half-way: the journal is marked so that nobody finishes it,
        // and every target goes back to what it was.
        sys::Ecriture m;
        const bool marque = m.creer(kAnnulation) && m.synchroniser() && m.fermer() && sys::synchroniserDossier(".");
        if (marque && annuler(j))
            return Avis{"Le fichier "_t + nomAffiche(p.cible) + " n'a pas pu être remplacé : "_t + pasFait_ + "."};
        // Whoever takes the lock next finishes what the journal says, or
        // undoes it when the mark is there.
        return Avis{"Le fichier "_t + nomAffiche(p.cible) + " n'a pas pu être remplacé sur-le-champ : l'opération "_t +
                    (marque ? "sera défaite"_t : "sera terminée"_t) +
                    " au prochain démarrage du programme dans ce dossier, ou au prochain enregistrement."_t};
    }
    synchroniserDossiers(j);
    // 5. Done: the journal is marked so, then the second names go.
    ecritureJournal.ecrireAuDebut(std::string_view(&kFini, 1));
    ecritureJournal.fermer();
    for (const PasJournal& p : j.pas)
        if (!p.second.empty()) sys::supprimer(p.second);
    return {};
}

void recupererAuDemarrage() {
    if (niveau() != 0) return;
    bool aFaire = (sys::existe(kJournal) && !journalVide()) || sys::existe(kAnnulation);
    for (const std::string& d : {std::string("."), std::string(kSupprimes)}) {
        if (aFaire) break;
        for (const std::string& n : sys::lister(d))
            if (estNomDOperation(n)) {
                aFaire = true;
                break;
            }
    }
    if (!aFaire || !sys::dossierInscriptible(".")) return;
    sys::Verrou::Issue issue = verrou().prendre(kVerrou, sys::Verrou::Mode::Exclusif, 0);
    // A folder, a FIFO or a link under the lock's name: set aside, so that
    // it never keeps the recovery from being done.
    if (issue == sys::Verrou::Issue::Impossible && sys::existe(kVerrou) &&
        (sys::estLien(kVerrou) || sys::genre(kVerrou) != sys::Genre::Ordinaire)) {
        mettreDeCote(kVerrou);
        issue = verrou().prendre(kVerrou, sys::Verrou::Mode::Exclusif, 0);
    }
    if (issue != sys::Verrou::Issue::Pris) return;
    niveau() = 2;
    recuperer();
    verrou().rendre();
    niveau() = 0;
}

}  // namespace dov::journal
