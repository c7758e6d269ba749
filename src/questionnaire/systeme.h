#pragma once
// The file-system primitives of the data library, the only code that calls
// the operating system on files: reading a regular file with a cap, writing
// a new file to the disk, renames, removals, hard links, folders, and the
// folder's lock. Paths are UTF-8 (the data files' names are plain ASCII).
//
// Every primitive that changes the disk is one "step" of a fault-injection
// seam (essai:: below): a test can make the process stop at any step, as if
// it had died there, or make one step fail. This runs in-process on every
// platform, the Windows C runtime under Wine included.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dov::systeme {

// Paths under the working folder ("dovQ2", "supprimes/x") are reached
// component by component: every folder on the way is opened without
// following a link (openat with O_NOFOLLOW | O_DIRECTORY; on Windows a
// reparse point is refused), and so is the last name wherever the program
// writes, renames, removes or locks. Nothing outside the folder is ever
// changed because of what the folder holds (a link planted under
// "supprimes", "dov.journal" or a staged name). An absolute path is the
// caller's own choice: only its last name is handled so.

// What a name refers to, links followed.
enum class Genre { Absent, Ordinaire, Dossier, Autre };
Genre genre(const std::string& chemin);
bool existe(const std::string& chemin);  // the name itself, a dangling link included
// The name itself is a link (a reparse point on Windows), or a folder on its
// way is.
bool estLien(const std::string& chemin);

enum class Lecture { Bonne, Absent, Dossier, PasOrdinaire, TropGrand, Erreur, Memoire, HorsDossier };
// How a read treats a link under the name read: followed (pictures, files a
// teacher names), followed only to a file that has a name inside the
// working folder (the data files: another account's private file linked in
// would otherwise be copied into "Tout", which pupils read), or refused
// (the journal, the staged files). HorsDossier: the link was refused.
enum class Liens { Suivis, DansLeDossier, Refuses };
// The whole file as it is on disk, untranslated, at most `plafond` bytes
// (TropGrand beyond: the cap is on the bytes actually read, a device
// announcing size 0 included). The open never blocks (a FIFO, a device, a
// socket or a folder is refused after it, by what was opened, not by what
// the name looked like a moment earlier); a link is followed and its target
// must be a regular file.
// The bytes land in the memory of `tampon`, a buffer the caller keeps from
// one read to the next: once large enough it is neither allocated nor
// cleared again (it keeps its size; only growing it clears the bytes it did
// not have). `octets` is the view of what was read, starting on a 64-byte
// boundary: the system's copy into memory that starts in the first half of
// a cache line is several times slower on some processors (AMD Zen), and a
// large allocation starts 16 bytes past one. On failure `octets` is empty,
// and a buffer grown past the cap or short of memory is given back.
Lecture lire(const std::string& chemin, std::size_t plafond, std::string& tampon, std::string_view& octets,
              Liens liens = Liens::Suivis);

// The system's code for the last primitive of this thread that failed
// (errno, or GetLastError() on Windows; 0 when none is known), and what it
// means, in French, to end a sentence that names the file: "disque plein".
int derniereErreur();
std::string texteErreur(int code);

// A new file, created exclusively (a name that exists is refused).
class Ecriture {
public:
    Ecriture() = default;
    ~Ecriture();
    Ecriture(const Ecriture&) = delete;
    Ecriture& operator=(const Ecriture&) = delete;
    // reutiliser: an existing file is written over from its start instead
    // (ajuster() then cuts what is left of its former bytes).
    bool creer(const std::string& chemin, bool reutiliser = false);
    bool ecrire(std::string_view octets);
    bool ajuster();
    // Writes these bytes over the file's first ones.
    bool ecrireAuDebut(std::string_view octets);
    // To the disk, not only to the system's cache.
    bool synchroniser();
    bool fermer();

private:
    friend int synchroniserEnsemble(const std::vector<Ecriture*>& fichiers);
    // The flush itself, outside the seam's steps.
    bool vider();

#ifdef _WIN32
    void* h_ = nullptr;
#else
    int fd_ = -1;
#endif
    std::uint64_t tailleInitiale_ = 0, ecrits_ = 0;
    std::string chemin_;  // for the seam's power cuts
};

// synchroniser() for each of these files, one step each in their order, but
// the flushes themselves run at once: a journaling file system then commits
// them together instead of one after the other. Returns the index of the
// first file that could not be flushed, or -1 when all were.
int synchroniserEnsemble(const std::vector<Ecriture*>& fichiers);

// False when the file exists and another program holds it open without
// letting it be replaced (Windows: without FILE_SHARE_DELETE; a spreadsheet,
// a backup tool, the earlier program reading it); true otherwise.
bool remplacable(const std::string& chemin);
// Renames, replacing the target (on Windows through MoveFileEx with
// write-through, retried a moment while another program has the file open).
bool renommer(const std::string& source, const std::string& cible);
// True when the name no longer exists (an absent name included).
bool supprimer(const std::string& chemin);
// A second name for the same file: a hard link (a link itself is linked, not
// its target), or a copy flushed to the disk where links are refused.
bool lier(const std::string& source, const std::string& cible);
// True when the folder exists afterwards.
bool creerDossier(const std::string& chemin);
bool synchroniserDossier(const std::string& chemin);

// The names in a folder ("." and ".." left out).
std::vector<std::string> lister(const std::string& dossier);
bool dossierInscriptible(const std::string& dossier);
// Hex digits unique to this process and call: pid, then random bits.
std::string identifiantUnique();
// A fast 64-bit hash of bytes, to tell contents apart (not made against an
// adversary): the same on every system, since a journal written on one
// station is checked on another.
std::uint64_t empreinte(std::string_view octets);
// The same hash, of bytes given in pieces (a file written as it is made):
// the pieces' boundaries do not change it.
class Empreinte {
public:
    Empreinte();
    void ajouter(std::string_view octets);
    std::uint64_t valeur() const;
    std::uint64_t taille() const { return taille_; }

private:
    void bandes(const char* p, std::size_t n);
    // Eight lanes over bands of 64 bytes, and their keys, which change from
    // one band to the next so that the place of the bytes counts.
    alignas(16) std::uint64_t somme_[8];
    alignas(16) std::uint64_t cle_[8];
    char reste_[64] = {};
    std::size_t nReste_ = 0;
    std::uint64_t taille_ = 0;
};
// The date and time of day, "2025-03-14 10h32m05".
std::string dateLisible();

// The folder's lock: an operating-system lock on one byte of a lock file
// (open-file-description locks on Linux, LockFileEx on Windows), released by
// the system when its holder dies; both map to byte-range locks on a
// network share, so Linux and Windows stations exclude each other.
class Verrou {
public:
    enum class Mode { Partage, Exclusif };
    enum class Issue { Pris, Occupe, Impossible };
    Verrou() = default;
    ~Verrou() { rendre(); }
    Verrou(const Verrou&) = delete;
    Verrou& operator=(const Verrou&) = delete;
    // Waits at most attenteMs (0: at once). An exclusive lock creates the
    // lock file when needed; a shared one only opens an existing one
    // (Impossible when there is none or it cannot be opened).
    Issue prendre(const std::string& chemin, Mode mode, int attenteMs);
    void rendre();
    bool tenu() const { return poignee_ >= 0; }

private:
    int poignee_ = -1;  // index in the table of held locks
};

// The seam: counts the steps that change the disk.
namespace essai {
// After k steps, the next one is cut (a write writes half its bytes) and
// every later one does nothing and answers success, as if the process had
// died there; every lock it holds is dropped at that instant. -1: never.
void couperApres(long k);
// A power cut after k steps: the process dies there as with couperApres,
// and what the disk had not made durable is lost: each file written since
// its last flush goes back to what it held then, and each new name, rename,
// hard link and removal not yet made durable by its folder's flush is undone,
// newest first. POSIX only (on Windows renames are written through).
void couperCourantApres(long k);
// The step after k steps fails (answers failure, does nothing); the others
// go on. -1: never.
void echouerApres(long k);
// Back to normal, counter at 0.
void reprendre();
long pas();
bool coupe();
// Off: flushes to the disk are counted as steps but not made (fast tests;
// what is proven is the order of the steps, not the disk's cache).
void synchronisationReelle(bool oui);
}  // namespace essai

}  // namespace dov::systeme
