/*
 * Keeps test results as CSV files in one folder, and that folder's setting in a file beside it. An
 * append takes a lock, reads the whole file, adds a line, writes and flushes a temporary file,
 * then renames it over the old one. Reading goes through the folder's .csv files in name order and
 * gathers records along with messages for the teacher, so one bad file does not stop the others.
 * The paths are relative, so all of it depends on the process's current directory. Failures travel
 * as errno numbers until raisonSysteme puts them into French.
 */
#include "resultats/dossier.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

#include "resultats/csv.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace dov::resultats {

namespace fs = std::filesystem;

namespace {

// A results file is a few hundred bytes a test; a file past this size is
// not one of ours and is neither read whole nor appended to.
constexpr std::uintmax_t kTailleMax = std::uintmax_t{32} << 20;
// Past this many records in all, the folder's further files are not read.
constexpr std::size_t kResultatsMax = 500000;
// How long an append waits for another program of the same account and
// station to finish its own.
constexpr auto kAttenteVerrou = std::chrono::seconds(3);

// A static inside a function is built at first use, so it does not depend on the order in which
// other globals start. It stays empty until a test sets it.
std::function<void(Etape)>& observateur() {
    static std::function<void(Etape)> o;
    return o;
}

// An exception from the observer leaves ajouterResultat at that very step: the descriptors close
// through their destructors, but the temporary file stays, as after a kill.
void etape(Etape e) {
    if (observateur()) observateur()(e);
}

// ---- small file operations over descriptors, the same on both systems

#ifdef _WIN32
constexpr int kBinaire = _O_BINARY | _O_NOINHERIT;
// Binary mode keeps "\r\n" as the bytes written, and the no-inherit flag keeps a child process
// from holding the file open.
int ouvrirLecture(const std::string& chemin) { return _open(chemin.c_str(), kBinaire | _O_RDONLY); }
int ouvrirVerrou(const std::string& chemin) {
    return _open(chemin.c_str(), kBinaire | _O_RDWR | _O_CREAT, _S_IREAD | _S_IWRITE);
}
// The result of remove is not looked at: if the old file is still there, _O_EXCL makes the open
// fail and errno is set for the caller.
int creerNeuf(const std::string& chemin) {
    std::remove(chemin.c_str());
    return _open(chemin.c_str(), kBinaire | _O_WRONLY | _O_CREAT | _O_EXCL, _S_IREAD | _S_IWRITE);
}
// _read and _write take an unsigned count and return an int, so a request is capped at 1 GiB to
// fit both. A short count is harmless because the callers loop.
long long lireBrut(int fd, char* p, std::size_t n) {
    return _read(fd, p, static_cast<unsigned>(std::min<std::size_t>(n, 1u << 30)));
}
long long ecrireBrut(int fd, const char* p, std::size_t n) {
    return _write(fd, p, static_cast<unsigned>(std::min<std::size_t>(n, 1u << 30)));
}
bool synchroniser(int fd) { return _commit(fd) == 0; }
int fermer(int fd) { return _close(fd); }
int numeroProcessus() { return _getpid(); }

// Whole-file lock, released by the system when the program dies.
enum class Verrou { Pris, Occupe, NonPrisEnCharge };
Verrou verrouiller(int fd) {
    HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    OVERLAPPED ov{};
    // Every program locks the same byte, at offset 0, which is enough to keep them apart. Windows
    // lets a region past the end be locked, so the empty lock file will do.
    if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &ov)) return Verrou::Pris;
    // Any error but a lock violation is taken as a file system without locks, and the append then
    // goes on without one.
    return GetLastError() == ERROR_LOCK_VIOLATION ? Verrou::Occupe : Verrou::NonPrisEnCharge;
}
#else
// Pupils may all write in the folder "resultats": a name there that one of
// them made a link to another file is never followed.
int ouvrirLecture(const std::string& chemin) { return ::open(chemin.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC); }
// No O_EXCL here, since all the programs must open the same lock file. It is opened for writing
// because fcntl grants F_WRLCK only on such a descriptor.
int ouvrirVerrou(const std::string& chemin) {
    return ::open(chemin.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
}
// A file made anew: whatever had the name (a temporary file left by a
// kill) goes first.
int creerNeuf(const std::string& chemin) {
    ::unlink(chemin.c_str());
    // If another program makes the name again just after the unlink, O_EXCL fails instead of
    // letting both write into one file.
    return ::open(chemin.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}
long long lireBrut(int fd, char* p, std::size_t n) { return ::read(fd, p, n); }
long long ecrireBrut(int fd, const char* p, std::size_t n) { return ::write(fd, p, n); }
bool synchroniser(int fd) { return ::fsync(fd) == 0; }
int fermer(int fd) { return ::close(fd); }
int numeroProcessus() { return static_cast<int>(::getpid()); }

// A lock on the whole file, released by the system when the program dies.
enum class Verrou { Pris, Occupe, NonPrisEnCharge };
Verrou verrouiller(int fd) {
    // The zeroed start and length mean "from the first byte to the end, however long the file
    // grows". These locks belong to the process: they keep programs apart, not threads of one
    // program.
    struct flock l {};
    l.l_type = F_WRLCK;
    l.l_whence = SEEK_SET;
    if (::fcntl(fd, F_SETLK, &l) == 0) return Verrou::Pris;
    // An interrupted call counts as busy, so the waiting loop in ajouterResultat simply tries
    // again.
    if (errno == EACCES || errno == EAGAIN || errno == EINTR) return Verrou::Occupe;
    return Verrou::NonPrisEnCharge;
}

// A rename changes the folder, not the file, so the folder needs its own flush to survive a power
// cut. A failure here is ignored: the line is already in place.
void synchroniserDossier(const std::string& dossier) {
    const int fd = ::open(dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
#endif

// Turns a system code into the errno value that raisonSysteme expects. On Windows "access denied"
// is system code 5, which unconverted would read as EIO; the condition gives EACCES.
int codeDe(const std::error_code& ec) { return ec.default_error_condition().value(); }

bool ecrireTout(int fd, std::string_view o) {
    while (!o.empty()) {
        const long long n = ecrireBrut(fd, o.data(), o.size());
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes counts as a failure, otherwise the loop could turn for ever. Such
        // a write need not set errno, hence the EIO fallback in ajouterResultat.
        if (n <= 0) return false;
        o.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// A descriptor closed when it goes, as the system closes them at a kill.
struct Descripteur {
    // -1 means that nothing is owned.
    int fd = -1;
    Descripteur() = default;
    explicit Descripteur(int d) : fd(d) {}
    // A copy would close the same number twice, and by then the system may have given it to
    // another file.
    Descripteur(const Descripteur&) = delete;
    Descripteur& operator=(const Descripteur&) = delete;
    ~Descripteur() {
        if (fd >= 0) fermer(fd);
    }
    // Hands the descriptor over, so that the caller closes it and sees the result, which the
    // destructor cannot report.
    int lacher() {
        const int d = fd;
        fd = -1;
        return d;
    }
};

// The whole file (a little past kTailleMax at most).
bool lireFichier(const std::string& chemin, std::string& contenu, int& erreur) {
    // Bytes are added to contenu, so callers pass it empty. After a failure it may hold the part
    // already read; erreur is set only then.
    Descripteur f(ouvrirLecture(chemin));
    if (f.fd < 0) {
        erreur = errno;
        return false;
    }
    char tampon[65536];
    for (;;) {
        const long long n = lireBrut(f.fd, tampon, sizeof tampon);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            erreur = errno;
            return false;
        }
        if (n == 0) return true;
        contenu.append(tampon, static_cast<std::size_t>(n));
        // Still returns true past the limit, by one buffer at most (32 MiB + 65536 bytes), so a
        // caller must check the size itself before taking the content as complete.
        if (contenu.size() > kTailleMax) return true;
    }
}

bool fichierDuDossier(const fs::path& p, std::string_view extension) {
    const std::string nom = p.filename().string();
    // The strict comparison leaves out a file named just ".csv". Case counts: "A.CSV" does not
    // match.
    return nom.size() > extension.size() &&
           nom.compare(nom.size() - extension.size(), extension.size(), extension) == 0;
}

// 0 when the folder "resultats" is there (made when missing), otherwise why
// not.
int creerDossier() {
    std::error_code ec;
    if (fs::is_directory(kDossier, ec)) return 0;
    std::error_code creation;
    fs::create_directory(kDossier, creation);
    // Asked again whatever create_directory said: another station may have made the folder in
    // between, and that is success too.
    if (fs::is_directory(kDossier, ec)) return 0;
    // symlink_status also sees a link whose target is missing, which following the link would
    // report as absent.
    if (fs::exists(fs::symlink_status(kDossier, ec))) return ENOTDIR;
    return creation ? codeDe(creation) : EACCES;
}

// The folder's files whose names end so, in name order.
std::vector<fs::path> fichiersFinissantPar(std::initializer_list<std::string_view> extensions) {
    std::vector<fs::path> fichiers;
    std::error_code ec;
    if (!fs::is_directory(kDossier, ec)) return fichiers;
    // With the error_code forms a failure ends the walk without throwing, and the files found so
    // far are kept.
    for (auto it = fs::directory_iterator(kDossier, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        for (std::string_view ext : extensions)
            if (fichierDuDossier(it->path(), ext)) {
                fichiers.push_back(it->path());
                break;
            }
    // The system lists a folder in no promised order; lireDossier relies on this sort for the
    // order of its records.
    std::sort(fichiers.begin(), fichiers.end());
    return fichiers;
}

// "resultats/<name>" as the teacher reads it.
Texte nomPourLeProfesseur(const fs::path& p) {
    // A file name may hold bytes that are not UTF-8, so it is made valid before it becomes text.
    return Texte::depuisUtf8(std::string(kDossier) + "/" + enUtf8Valide(p.filename().string()));
}

Texte messageEchec(const std::string& fichier, const Texte& raison) {
    return "Le résultat d'un test n'a pas pu être enregistré dans "_t + Texte::depuisUtf8(fichier) + " (" + raison +
           ")."_t;
}

}  // namespace

// Expects errno values; a std::error_code goes through codeDe first. A number without a phrase of
// its own is shown in decimal.
Texte raisonSysteme(int e) {
    switch (e) {
        case EACCES:
        case EPERM:
            return "accès refusé"_t;
        case EROFS:
            return "dossier en lecture seule"_t;
        case ENOSPC:
            return "disque plein"_t;
#ifdef EDQUOT
        case EDQUOT:
            return "quota dépassé"_t;
#endif
        case ENOENT:
            return "dossier introuvable"_t;
        case ENOTDIR:
        case EEXIST:
            return "« resultats » n'est pas un dossier"_t;
        case EFBIG:
            return "fichier trop gros"_t;
        case EIO:
            return "erreur de lecture ou d'écriture du disque"_t;
        case EISDIR:
            return "un dossier porte le nom du fichier"_t;
        default:
            return "erreur système "_t + enDecimal(e);
    }
}

// ---- the setting

Reglage lireReglage() {
    Reglage r;
    std::string contenu;
    int erreur = 0;
    std::error_code ec;
    if (!fs::is_regular_file(kFichierReglage, ec) || !lireFichier(kFichierReglage, contenu, erreur)) return r;
    // Above 65536 bytes the file counts as no setting at all, and both options stay off.
    if (contenu.size() > (64u << 10)) return r;
    std::string_view s = contenu;
    while (!s.empty()) {
        const std::size_t lf = s.find('\n');
        // Without a line feed, lf is npos and substr takes all that is left, so a last line
        // without an end is read too.
        std::string_view ligne = s.substr(0, lf);
        s.remove_prefix(lf == std::string_view::npos ? s.size() : lf + 1);
        while (!ligne.empty() && (ligne.back() == '\r' || ligne.back() == ' ')) ligne.remove_suffix(1);
        // The match is exact once trailing blanks and CR are gone: "enregistrer = oui" does not
        // count. A "non" line changes nothing, it only leaves the default.
        if (ligne == "enregistrer=oui") r.enregistrer = true;
        if (ligne == "demander-nom=oui") r.demanderNom = true;
    }
    return r;
}

// The heading line equals neither setting that lireReglage looks for, so reading skips it. Both
// settings are written each time, whatever their values.
Avis ecrireReglage(const Reglage& r) {
    std::string s =
        "# DOV : les résultats des élèves dans ce dossier (écrit par le programme ; "
        "« dov3 --resultats oui|non » le change)\r\n";
    s += std::string("enregistrer=") + (r.enregistrer ? "oui" : "non") + "\r\n";
    s += std::string("demander-nom=") + (r.demanderNom ? "oui" : "non") + "\r\n";
    EcritureGroupee g;
    g.ajouter(kFichierReglage, std::move(s));
    return g.valider();
}

// ---- names

std::string nomSur(std::string_view utf8) {
    // Accents go first, so that a letter keeps its base instead of becoming '_': "Élève 3" gives
    // "Eleve_3". A leading '.' becomes '_', so ".profil" gives "_profil".
    const std::string plie = sansAccents(utf8);
    std::string s;
    for (std::size_t p = 0; p < plie.size() && s.size() < 60;) {
        const char32_t c = caractereSuivant(plie, p);
        const bool garde = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || (c == '.' && !s.empty());
        s += garde ? static_cast<char>(c) : '_';
    }
    return s.empty() ? std::string("inconnu") : s;
}

// nomSur turns '@' into '_', so the one '@' here parts the two names. Different names can fold to
// the same file ("a b" and "a_b"); the account and station columns of each line still hold the
// full names.
std::string fichierResultats(std::string_view compte, std::string_view poste) {
    return std::string(kDossier) + "/" + nomSur(compte) + "@" + nomSur(poste) + ".csv";
}

// ---- the append

Texte ajouterResultat(const Resultat& r) {
    const std::string fichier = fichierResultats(r.compte, r.poste);
    const std::string base = fichier.substr(0, fichier.size() - 4);
    std::error_code ec;
    if (const int e = creerDossier()) return messageEchec(fichier, raisonSysteme(e));

    // 1. The lock. A file system without locks still gets whole files; a
    // temporary file of its own then keeps two writers apart.
    Descripteur verrou(ouvrirVerrou(base + ".verrou"));
    // The lock is on a file of its own because the rename below puts a new file under the results
    // name, and a lock on the old one would not hold back a program opening the new one. verrou
    // stays open until the return, so the lock covers reading, writing and renaming.
    if (verrou.fd < 0) return messageEchec(fichier, raisonSysteme(errno));
    bool verrouille = false;
    // The steady clock keeps the limit right if the system time is changed. One try every 20 ms
    // makes about 150 tries in 3 seconds.
    for (const auto limite = std::chrono::steady_clock::now() + kAttenteVerrou;;) {
        const Verrou v = verrouiller(verrou.fd);
        if (v == Verrou::Pris) {
            verrouille = true;
            break;
        }
        if (v == Verrou::NonPrisEnCharge) break;
        if (std::chrono::steady_clock::now() >= limite)
            return messageEchec(fichier, "fichier occupé par un autre programme"_t);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    etape(Etape::Verrouillage);

    // 2. What the file holds now.
    std::string contenu;
    // A link counts as present here even when its target is missing, so that lireFichier meets it
    // and refuses it with ELOOP where O_NOFOLLOW applies. A missing file leaves contenu empty.
    if (fs::exists(fs::symlink_status(fichier, ec))) {
        int erreur = 0;
        if (!lireFichier(fichier, contenu, erreur))
            return messageEchec(fichier,
                                erreur == ELOOP ? "c'est un lien vers un autre fichier"_t : raisonSysteme(erreur));
        // lireFichier stopped early in this case, and writing contenu back would cut off the rest
        // of the file.
        if (contenu.size() > kTailleMax) return messageEchec(fichier, raisonSysteme(EFBIG));
    }
    etape(Etape::Lecture);
    // A new file and one of zero length both get the byte order mark and the column names.
    if (contenu.empty()) {
        contenu = octetsEntete();
    } else if (contenu.back() != '\n' && contenu.back() != '\r') {
        // A file cut by hand: the line starts on a line of its own.
        contenu += "\r\n";
    }
    contenu += ligneResultat(r);

    // 3. The new file beside it, flushed to the disk, then renamed over it.
    const std::string temporaire =
        verrouille ? fichier + ".ecriture" : fichier + "." + std::to_string(numeroProcessus()) + ".ecriture";
    // errno is passed by value before the body runs, so removing the temporary file cannot change
    // the reason reported.
    auto echec = [&](int erreur) {
        fs::remove(temporaire, ec);
        return messageEchec(fichier, raisonSysteme(erreur));
    };
    Descripteur t(creerNeuf(temporaire));
    if (t.fd < 0) return echec(errno);
    etape(Etape::Creation);
    // Two writes let an observer stop with the file half written; 5 bytes go as 2 then 3. The
    // final content is the same.
    const std::size_t moitie = contenu.size() / 2;
    if (!ecrireTout(t.fd, std::string_view(contenu).substr(0, moitie))) return echec(errno ? errno : EIO);
    etape(Etape::EcritureMoitie);
    if (!ecrireTout(t.fd, std::string_view(contenu).substr(moitie))) return echec(errno ? errno : EIO);
    etape(Etape::Ecriture);
    // The data must reach the disk before the rename, or a power cut could leave the results name
    // on a file without its content.
    if (!synchroniser(t.fd)) return echec(errno);
    etape(Etape::Synchronisation);
    // Closing is checked because some file systems report a failed write only then. It also comes
    // before the rename because Windows refuses to rename a file held open this way.
    if (fermer(t.lacher()) != 0) return echec(errno);
    etape(Etape::Fermeture);
    // Until this succeeds the old results file is untouched, so every earlier failure loses only
    // the new line.
    fs::rename(temporaire, fichier, ec);
    if (ec) return echec(codeDe(ec));
    etape(Etape::Remplacement);
#ifndef _WIN32
    synchroniserDossier(kDossier);
#endif
    // Reported on Windows too, where no folder flush is done, so observers see the same nine steps
    // on both systems.
    etape(Etape::SynchronisationDossier);
    return {};
}

// ---- reading the folder

Dossier lireDossier() {
    Dossier d;
    for (const fs::path& p : fichiersFinissantPar({".csv"})) {
        FichierLu f;
        f.nom = p.filename().string();
        const Texte nom = nomPourLeProfesseur(p);
        std::string contenu;
        int erreur = 0;
        std::error_code e;
        // Checked before each file, not each record: with 499990 records a file of 40 is still
        // taken whole, making 500030, and the next one is refused.
        if (d.resultats.size() >= kResultatsMax) {
            d.avis.push_back("Le fichier "_t + nom + " n'est pas lu : le dossier compte déjà plus de "_t +
                             enDecimal(static_cast<long long>(kResultatsMax)) + " résultats."_t);
        } else if (!fs::is_regular_file(fs::symlink_status(p, e))) {
            // The status does not follow links, so a link, a folder or a pipe named ".csv" ends
            // here without being opened.
            d.avis.push_back("Le fichier "_t + nom + " n'est pas un fichier de résultats."_t);
        } else if (fs::file_size(p, e) > kTailleMax) {
            d.avis.push_back("Le fichier "_t + nom +
                             " est trop gros pour être un fichier de résultats : il n'est pas lu."_t);
        } else if (!lireFichier(p.string(), contenu, erreur)) {
            d.avis.push_back("Le fichier "_t + nom + " n'a pas pu être lu ("_t +
                             (erreur == ELOOP ? "c'est un lien vers un autre fichier"_t : raisonSysteme(erreur)) +
                             ").");
        } else {
            Lecture l = lireResultats(contenu);
            f.lu = true;
            // The count is taken before the records are moved out below.
            f.resultats = l.resultats.size();
            f.lignesIllisibles = l.lignesIllisibles;
            d.lignesIllisibles += l.lignesIllisibles;
            if (l.lignesIllisibles > 0)
                d.avis.push_back("Le fichier "_t + nom + " a "_t + enDecimal(l.lignesIllisibles) +
                                 (l.lignesIllisibles > 1 ? " lignes illisibles, laissées de côté."_t
                                                         : " ligne illisible, laissée de côté."_t));
            for (Resultat& r : l.resultats) d.resultats.push_back(std::move(r));
        }
        // Refused files are listed too, with lu false and counts of zero.
        d.fichiers.push_back(std::move(f));
    }
    return d;
}

Avis effacerResultats() {
    Avis avis;
    for (const fs::path& p : fichiersFinissantPar({".csv", ".verrou", ".ecriture"})) {
        std::error_code e;
        fs::remove(p, e);
        if (e && fichierDuDossier(p, ".csv"))
            avis.push_back("Le fichier "_t + nomPourLeProfesseur(p) + " n'a pas pu être effacé ("_t +
                           raisonSysteme(codeDe(e)) + ").");
    }
    return avis;
}

// Makes a real file, because permission bits alone would not show a read-only or full disk. The
// process number keeps two programs from removing each other's trial file.
Texte verifierInscriptible() {
    std::error_code ec;
    auto message = [](const Texte& raison) {
        return "Le dossier « resultats » ne peut pas être écrit ("_t + raison +
               ") : les résultats des tests ne seront pas enregistrés."_t;
    };
    if (const int e = creerDossier()) return message(raisonSysteme(e));
    const std::string essai = std::string(kDossier) + "/essai-" + std::to_string(numeroProcessus()) + ".ecriture";
    Descripteur d(creerNeuf(essai));
    if (d.fd < 0) return message(raisonSysteme(errno));
    // Closed before the removal, which Windows would refuse on a file held open this way.
    fermer(d.lacher());
    fs::remove(essai, ec);
    return {};
}

namespace essai {
// An empty function turns the observing off.
void observerEtapes(std::function<void(Etape)> o) { observateur() = std::move(o); }
}  // namespace essai

}  // namespace dov::resultats
