#include "resultats/dossier.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

#include "questionnaire/systeme.h"
#include "resultats/csv.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>
#include <aclapi.h>
#else
#include <fcntl.h>
#include <pwd.h>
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

void etape(Etape e) {
    if (observateur()) observateur()(e);
}

std::function<void(EtapeEffacement)>& observateurEffacement() {
    static std::function<void(EtapeEffacement)> o;
    return o;
}

void etapeEffacement(EtapeEffacement e) {
    if (observateurEffacement()) observateurEffacement()(e);
}

// A reason of the system as raisonSysteme takes it: errno's value when
// there is one, otherwise (on Windows) the system's own code, marked.
int codeDe(const std::error_code& ec) {
    const std::error_condition c = ec.default_error_condition();
#ifdef _WIN32
    if (c.category() != std::generic_category())
        return c.value() > 0 && c.value() <= kCodeWindowsMax ? kErreurWindows + c.value() : EIO;
#endif
    return c.value();
}

// ---- the folder "resultats" and its files, opened without following a
// link and without blocking: pupils may all write in that folder, and a
// name there may be a link, a tube or a folder that one of them made.

enum class Mode {
    Lecture,     // read, never made
    Ajout,       // append only, made when missing
    Verrou,      // the lock beside a file, made when missing
    Reecriture,  // read and written in place, never made
};

#ifdef _WIN32
int depuisWindows(DWORD e) {
    switch (e) {
        case ERROR_ACCESS_DENIED:
            return EACCES;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return EBUSY;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return ENOENT;
        case ERROR_WRITE_PROTECT:
            return EROFS;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_FILE_TOO_LARGE:
            return EFBIG;
        case ERROR_DIRECTORY:
            return ENOTDIR;
        default:
            // Said in the system's own words (in French) by raisonSysteme.
            return e > 0 && e <= static_cast<DWORD>(kCodeWindowsMax) ? kErreurWindows + static_cast<int>(e) : EIO;
    }
}

std::string enUtf8(const wchar_t* w, DWORD n) {
    if (n == 0) return {};
    const int taille = WideCharToMultiByte(CP_UTF8, 0, w, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
    if (taille <= 0) return {};
    std::string s(static_cast<std::size_t>(taille), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w, static_cast<int>(n), s.data(), taille, nullptr, nullptr);
    return s;
}

std::wstring cheminWindows(const fs::path& nom) { return (fs::path(kDossier) / nom).wstring(); }
#endif

class Fichier {
public:
    Fichier() = default;
    Fichier(const Fichier&) = delete;
    Fichier& operator=(const Fichier&) = delete;
    ~Fichier() { fermer(); }

    // 0 when resultats/<nom> is open, otherwise errno's reason, ELOOP for a
    // link, kPasUnFichier for anything but a plain file.
    int ouvrir(const fs::path& nom, Mode m) {
#ifdef _WIN32
        const std::wstring chemin = cheminWindows(nom);
        DWORD acces = READ_CONTROL | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
        DWORD creation = OPEN_EXISTING;
        switch (m) {
            case Mode::Lecture:
                acces |= GENERIC_READ;
                break;
            case Mode::Ajout:
                // Append only: every write goes to the end, whatever another
                // program wrote meanwhile. Reading is for the last byte.
                acces |= FILE_READ_DATA | FILE_APPEND_DATA;
                creation = OPEN_ALWAYS;
                break;
            case Mode::Verrou:
                acces |= GENERIC_READ | GENERIC_WRITE;
                creation = OPEN_ALWAYS;
                break;
            case Mode::Reecriture:
                acces |= GENERIC_READ | GENERIC_WRITE;
                break;
        }
        const DWORD partage = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
        // A link or a junction is opened as itself, never followed.
        const DWORD drapeaux = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
        h_ = CreateFileW(chemin.c_str(), acces, partage, nullptr, creation, drapeaux, nullptr);
        if (h_ == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED && m == Mode::Ajout)
            h_ = CreateFileW(chemin.c_str(), acces & ~DWORD{FILE_READ_DATA}, partage, nullptr, creation, drapeaux,
                             nullptr);
        if (h_ == INVALID_HANDLE_VALUE) {
            const DWORD e = GetLastError();
            const DWORD a = GetFileAttributesW(chemin.c_str());
            if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT)) return ELOOP;
            if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY)) return kPasUnFichier;
            return depuisWindows(e);
        }
        lisible_ = m != Mode::Ajout || (acces & FILE_READ_DATA);
        BY_HANDLE_FILE_INFORMATION info{};
        if (!GetFileInformationByHandle(h_, &info)) {
            const int e = depuisWindows(GetLastError());
            fermer();
            return e;
        }
        if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            fermer();
            return ELOOP;
        }
        if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || GetFileType(h_) != FILE_TYPE_DISK) {
            fermer();
            return kPasUnFichier;
        }
        taille_ = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
        return 0;
#else
        int drapeaux = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
        switch (m) {
            case Mode::Lecture:
                drapeaux |= O_RDONLY;
                break;
            case Mode::Ajout:
                drapeaux |= O_RDWR | O_APPEND | O_CREAT;
                break;
            case Mode::Verrou:
                drapeaux |= O_RDWR | O_CREAT;
                break;
            case Mode::Reecriture:
                drapeaux |= O_RDWR;
                break;
        }
        const int dossier = ::open(kDossier, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (dossier < 0) return errno == ELOOP ? ENOTDIR : errno;
        const std::string n = nom.string();
        fd_ = ::openat(dossier, n.c_str(), drapeaux, 0666);
        lisible_ = true;
        if (fd_ < 0 && errno == EACCES && (m == Mode::Ajout || m == Mode::Verrou)) {
            // A file of this account that it may no longer read (or a lock
            // file made by another account): written or locked as it can.
            const int seul = m == Mode::Ajout ? O_WRONLY : O_RDONLY;
            fd_ = ::openat(dossier, n.c_str(), (drapeaux & ~O_RDWR) | seul, 0666);
            lisible_ = m != Mode::Ajout;
            inscriptible_ = m == Mode::Ajout;
        } else {
            inscriptible_ = m != Mode::Lecture;
        }
        const int erreur = errno;
        ::close(dossier);
        if (fd_ < 0) return erreur == ENXIO ? kPasUnFichier : erreur == EISDIR ? kPasUnFichier : erreur;
        struct stat st {};
        if (::fstat(fd_, &st) != 0) {
            const int e = errno;
            fermer();
            return e;
        }
        if (!S_ISREG(st.st_mode)) {
            fermer();
            return kPasUnFichier;
        }
        taille_ = static_cast<std::uint64_t>(st.st_size);
        uid_ = st.st_uid;
        return 0;
#endif
    }

    std::uint64_t taille() const { return taille_; }
    bool lisible() const { return lisible_; }

    // The byte at this place, or -1.
    int octetA(std::uint64_t position) {
        char c = 0;
#ifdef _WIN32
        OVERLAPPED ov{};
        ov.Offset = static_cast<DWORD>(position);
        ov.OffsetHigh = static_cast<DWORD>(position >> 32);
        DWORD lu = 0;
        if (!ReadFile(h_, &c, 1, &lu, &ov) || lu != 1) return -1;
#else
        if (::pread(fd_, &c, 1, static_cast<off_t>(position)) != 1) return -1;
#endif
        return static_cast<unsigned char>(c);
    }

    // The whole file, at most kTailleMax and a little; 0 or the reason.
    int lireTout(std::string& contenu) {
        char tampon[65536];
        for (;;) {
#ifdef _WIN32
            DWORD n = 0;
            if (!ReadFile(h_, tampon, sizeof tampon, &n, nullptr)) return depuisWindows(GetLastError());
#else
            const ssize_t n = ::read(fd_, tampon, sizeof tampon);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return errno;
#endif
            if (n == 0) return 0;
            contenu.append(tampon, static_cast<std::size_t>(n));
            if (contenu.size() > kTailleMax) return 0;
        }
    }

    // Appends the bytes at the end, in one write of the system when it
    // takes them all; 0 or the reason.
    int ajouter(std::string_view o) {
        while (!o.empty()) {
#ifdef _WIN32
            // The end of the file, whatever was written there meanwhile.
            OVERLAPPED ov{};
            ov.Offset = 0xFFFFFFFF;
            ov.OffsetHigh = 0xFFFFFFFF;
            DWORD n = 0;
            if (!WriteFile(h_, o.data(), static_cast<DWORD>(std::min<std::size_t>(o.size(), 1u << 30)), &n, &ov))
                return depuisWindows(GetLastError());
#else
            const ssize_t n = ::write(fd_, o.data(), o.size());
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return errno;
#endif
            if (n == 0) return EIO;
            o.remove_prefix(static_cast<std::size_t>(n));
        }
        return 0;
    }

    // These bytes written over the file's, from its start (the file is cut
    // to their length by tronquer). 0 or the reason.
    int ecrireDepuisLeDebut(std::string_view o) {
        std::uint64_t position = 0;
        while (position < o.size()) {
            const std::string_view reste = o.substr(static_cast<std::size_t>(position));
#ifdef _WIN32
            OVERLAPPED ov{};
            ov.Offset = static_cast<DWORD>(position);
            ov.OffsetHigh = static_cast<DWORD>(position >> 32);
            DWORD n = 0;
            if (!WriteFile(h_, reste.data(), static_cast<DWORD>(std::min<std::size_t>(reste.size(), 1u << 30)), &n,
                           &ov))
                return depuisWindows(GetLastError());
#else
            const ssize_t n = ::pwrite(fd_, reste.data(), reste.size(), static_cast<off_t>(position));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return errno;
#endif
            if (n == 0) return EIO;
            position += static_cast<std::uint64_t>(n);
        }
        return 0;
    }

    int tronquer(std::uint64_t taille) {
#ifdef _WIN32
        FILE_END_OF_FILE_INFO fin{};
        fin.EndOfFile.QuadPart = static_cast<LONGLONG>(taille);
        if (!SetFileInformationByHandle(h_, FileEndOfFileInfo, &fin, sizeof fin)) return depuisWindows(GetLastError());
#else
        if (::ftruncate(fd_, static_cast<off_t>(taille)) != 0) return errno;
#endif
        return 0;
    }

    int synchroniser() {
#ifdef _WIN32
        return FlushFileBuffers(h_) ? 0 : depuisWindows(GetLastError());
#else
        return ::fsync(fd_) == 0 ? 0 : errno;
#endif
    }

    // A lock on the whole file, released by the system when the program
    // dies. Occupied: another program holds it.
    enum class Verrou { Pris, Occupe, NonPrisEnCharge };
    Verrou verrouiller() {
#ifdef _WIN32
        OVERLAPPED ov{};
        if (LockFileEx(h_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &ov)) return Verrou::Pris;
        return GetLastError() == ERROR_LOCK_VIOLATION ? Verrou::Occupe : Verrou::NonPrisEnCharge;
#else
        struct flock l {};
        // A lock file this account may only read takes a read lock, which
        // still keeps every writer out.
        l.l_type = inscriptible_ ? F_WRLCK : F_RDLCK;
        l.l_whence = SEEK_SET;
        if (::fcntl(fd_, F_SETLK, &l) == 0) return Verrou::Pris;
        if (errno == EACCES || errno == EAGAIN || errno == EINTR) return Verrou::Occupe;
        return Verrou::NonPrisEnCharge;
#endif
    }

    // The account that owns the file (UTF-8), or empty.
    std::string proprietaire() const {
#ifdef _WIN32
        PSID sid = nullptr;
        PSECURITY_DESCRIPTOR sd = nullptr;
        if (GetSecurityInfo(h_, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &sid, nullptr, nullptr, nullptr, &sd) !=
            ERROR_SUCCESS)
            return {};
        wchar_t nom[256], domaine[256];
        DWORD n = 256, d = 256;
        SID_NAME_USE genre;
        std::string s;
        if (sid && LookupAccountSidW(nullptr, sid, nom, &n, domaine, &d, &genre)) s = enUtf8(nom, n);
        LocalFree(sd);
        return s;
#else
        long taille = ::sysconf(_SC_GETPW_R_SIZE_MAX);
        std::vector<char> tampon(static_cast<std::size_t>(taille > 0 ? taille : 16384));
        passwd pw{};
        passwd* trouve = nullptr;
        if (getpwuid_r(uid_, &pw, tampon.data(), tampon.size(), &trouve) == 0 && trouve && trouve->pw_name)
            return trouve->pw_name;
        // An account the password database does not list: its number.
        return std::to_string(uid_);
#endif
    }

    int fermer() {
        int e = 0;
#ifdef _WIN32
        if (h_ != INVALID_HANDLE_VALUE && !CloseHandle(h_)) e = depuisWindows(GetLastError());
        h_ = INVALID_HANDLE_VALUE;
#else
        if (fd_ >= 0 && ::close(fd_) != 0 && errno != EINTR) e = errno;
        fd_ = -1;
#endif
        return e;
    }

private:
#ifdef _WIN32
    HANDLE h_ = INVALID_HANDLE_VALUE;
#else
    int fd_ = -1;
    uid_t uid_ = 0;
    bool inscriptible_ = false;
#endif
    bool lisible_ = false;
    std::uint64_t taille_ = 0;
};

// 0 when the folder "resultats" is there, a folder and not a link (made
// when missing), otherwise why not.
int creerDossier() {
#ifdef _WIN32
    const DWORD a = GetFileAttributesW(L"resultats");
    if (a == INVALID_FILE_ATTRIBUTES) {
        if (CreateDirectoryW(L"resultats", nullptr)) return 0;
        const DWORD e = GetLastError();
        if (e != ERROR_ALREADY_EXISTS) return depuisWindows(e);
        return creerDossier();
    }
    if (a & FILE_ATTRIBUTE_REPARSE_POINT) return ENOTDIR;
    return (a & FILE_ATTRIBUTE_DIRECTORY) ? 0 : ENOTDIR;
#else
    struct stat st {};
    if (::lstat(kDossier, &st) != 0) {
        if (errno != ENOENT) return errno;
        if (::mkdir(kDossier, 0777) != 0 && errno != EEXIST) return errno;
        if (::lstat(kDossier, &st) != 0) return errno;
    }
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
#endif
}

bool fichierDuDossier(const fs::path& p, std::string_view extension) {
    const std::string nom = p.filename().string();
    // The strict comparison leaves out a file named just ".csv". Case counts: "A.CSV" does not
    // match.
    return nom.size() > extension.size() &&
           nom.compare(nom.size() - extension.size(), extension.size(), extension) == 0;
}

// The folder's files whose names end so, in name order (nothing when
// "resultats" is a link).
std::vector<fs::path> fichiersFinissantPar(std::initializer_list<std::string_view> extensions) {
    std::vector<fs::path> fichiers;
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(kDossier, ec))) return fichiers;
    for (auto it = fs::directory_iterator(kDossier, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        for (std::string_view ext : extensions)
            if (fichierDuDossier(it->path(), ext)) {
                fichiers.push_back(it->path());
                break;
            }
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

int numeroProcessus() {
#ifdef _WIN32
    return _getpid();
#else
    return static_cast<int>(::getpid());
#endif
}

// Waits for the lock beside a file: true when taken, or when the file
// system has no locks (nothing else can be done there); false when another
// program kept it past the wait.
bool attendreVerrou(Fichier& verrou) {
    for (const auto limite = std::chrono::steady_clock::now() + kAttenteVerrou;;) {
        const Fichier::Verrou v = verrou.verrouiller();
        if (v != Fichier::Verrou::Occupe) return true;
        if (std::chrono::steady_clock::now() >= limite) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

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
        case ELOOP:
            return "c'est un lien vers un autre fichier"_t;
        case EBUSY:
            return "fichier occupé par un autre programme"_t;
        case kPasUnFichier:
            return "ce n'est pas un fichier ordinaire (un tube, un dossier ou un périphérique porte son nom)"_t;
        default:
            break;
    }
#ifdef _WIN32
    if (e >= kErreurWindows) return Texte::depuisUtf8(systeme::texteErreur(e - kErreurWindows));
    // An errno value that Windows' codes do not cover.
    return "erreur du système n° "_t + enDecimal(e);
#else
    return Texte::depuisUtf8(systeme::texteErreur(e));
#endif
}

// ---- the setting

Reglage lireReglage() {
    Reglage r;
    std::string contenu;
    std::error_code ec;
    if (!fs::is_regular_file(kFichierReglage, ec)) return r;
    {
#ifdef _WIN32
        std::FILE* f = _wfopen(fs::path(kFichierReglage).wstring().c_str(), L"rb");
#else
        // Never blocks on a tube put in its place.
        const int fd = ::open(kFichierReglage, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        struct stat st {};
        if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
            ::close(fd);
            return r;
        }
        std::FILE* f = fd >= 0 ? ::fdopen(fd, "rb") : nullptr;
        if (fd >= 0 && !f) ::close(fd);
#endif
        if (!f) return r;
        char tampon[4096];
        for (std::size_t n; (n = std::fread(tampon, 1, sizeof tampon, f)) > 0 && contenu.size() <= (64u << 10);)
            contenu.append(tampon, n);
        std::fclose(f);
    }
    if (contenu.size() > (64u << 10)) return r;
    std::string_view s = contenu;
    while (!s.empty()) {
        const std::size_t lf = s.find('\n');
        std::string_view ligne = s.substr(0, lf);
        s.remove_prefix(lf == std::string_view::npos ? s.size() : lf + 1);
        while (!ligne.empty() && (ligne.back() == '\r' || ligne.back() == ' ')) ligne.remove_suffix(1);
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
    const fs::path nom = fs::path(fichier).filename();
    const std::string base = nom.string().substr(0, nom.string().size() - 4);
    if (const int e = creerDossier()) return messageEchec(fichier, raisonSysteme(e));

    // 1. The lock beside the file. A file system without locks still gets
    // whole lines: each is one append.
    Fichier verrou;
    if (const int e = verrou.ouvrir(base + ".verrou", Mode::Verrou))
        return messageEchec(fichier, (e == ELOOP || e == kPasUnFichier ? "son verrou : "_t : Texte()) + raisonSysteme(e));
    if (!attendreVerrou(verrou)) return messageEchec(fichier, raisonSysteme(EBUSY));
    etape(Etape::Verrouillage);

    // 2. The file, made when missing, appended to.
    Fichier f;
    if (const int e = f.ouvrir(nom, Mode::Ajout)) return messageEchec(fichier, raisonSysteme(e));
    if (f.taille() > kTailleMax) return messageEchec(fichier, raisonSysteme(EFBIG));
    etape(Etape::Ouverture);

    // 3. The line in one append: with the header when the file is new, on a
    // line of its own when the file was cut (by hand, or by a power cut in
    // the middle of an append).
    std::string octets;
    if (f.taille() == 0) {
        octets = octetsEntete();
    } else if (f.lisible()) {
        const int dernier = f.octetA(f.taille() - 1);
        if (dernier == '\r')
            octets = "\n";
        else if (dernier != '\n')
            octets = "\r\n";
    }
    octets += ligneResultat(r);
    if (const int e = f.ajouter(octets)) return messageEchec(fichier, raisonSysteme(e));
    etape(Etape::Ecriture);
    if (const int e = f.synchroniser()) return messageEchec(fichier, raisonSysteme(e));
    etape(Etape::Synchronisation);
    if (const int e = f.fermer()) return messageEchec(fichier, raisonSysteme(e));
    etape(Etape::Fermeture);
    return {};
}

// ---- reading the folder

Dossier lireDossier() {
    Dossier d;
    {
        std::error_code e;
        if (fs::is_symlink(fs::symlink_status(kDossier, e)))
            d.avis.push_back(
                "Le dossier « resultats » est un lien vers un autre dossier : il n'est ni lu ni écrit. Remplacez-le "
                "par un vrai dossier."_t);
    }
    for (const fs::path& p : fichiersFinissantPar({".csv", ".verrou"})) {
        const Texte nom = nomPourLeProfesseur(p);
        if (fichierDuDossier(p, ".verrou")) {
            // A lock that is not a plain file keeps its pupil's tests from
            // being recorded.
            std::error_code e;
            const auto etat = fs::symlink_status(p, e);
            if (!e && !fs::is_regular_file(etat))
                d.avis.push_back("Le fichier "_t + nom +
                                 " n'est pas un fichier ordinaire : les tests de ce compte sur ce poste ne "
                                 "peuvent pas être enregistrés."_t);
            continue;
        }
        FichierLu lu;
        lu.nom = p.filename().string();
        std::string contenu;
        Fichier f;
        int erreur = 0;
        if (d.resultats.size() >= kResultatsMax) {
            d.avis.push_back("Le fichier "_t + nom + " n'est pas lu : le dossier compte déjà plus de "_t +
                             enDecimal(static_cast<long long>(kResultatsMax)) + " résultats."_t);
        } else if ((erreur = f.ouvrir(p.filename(), Mode::Lecture)) == kPasUnFichier || erreur == ELOOP) {
            d.avis.push_back("Le fichier "_t + nom + " n'est pas un fichier de résultats."_t);
        } else if (erreur == 0 && f.taille() > kTailleMax) {
            d.avis.push_back("Le fichier "_t + nom +
                             " est trop gros pour être un fichier de résultats : il n'est pas lu."_t);
        } else if (erreur != 0 || (erreur = f.lireTout(contenu)) != 0) {
            d.avis.push_back("Le fichier "_t + nom + " n'a pas pu être lu ("_t + raisonSysteme(erreur) + ").");
        } else {
            lu.proprietaire = f.proprietaire();
            Lecture l = lireResultats(contenu);
            lu.lu = true;
            lu.resultats = l.resultats.size();
            lu.lignesIllisibles = l.lignesIllisibles;
            d.lignesIllisibles += l.lignesIllisibles;
            if (l.lignesIllisibles > 0)
                d.avis.push_back("Le fichier "_t + nom + " a "_t + enDecimal(l.lignesIllisibles) +
                                 (l.lignesIllisibles > 1 ? " lignes illisibles, laissées de côté."_t
                                                         : " ligne illisible, laissée de côté."_t));
            for (Resultat& r : l.resultats) {
                d.resultats.push_back(std::move(r));
                d.origines.push_back(d.fichiers.size());
            }
        }
        d.fichiers.push_back(std::move(lu));
    }
    return d;
}

bool compteDifferent(const Resultat& r, const FichierLu& f) {
    if (f.proprietaire.empty()) return false;
#ifdef _WIN32
    const auto bas = [](std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return s;
    };
    return bas(r.compte) != bas(f.proprietaire);
#else
    return r.compte != f.proprietaire;
#endif
}

// ---- erasing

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

Effacement effacerLignes(const Dossier& lus, const std::vector<std::size_t>& lignes) {
    Effacement x;
    // Per file, the records to take out (each as many times as it is asked).
    std::vector<std::vector<const Resultat*>> parFichier(lus.fichiers.size());
    for (std::size_t i : lignes)
        if (i < lus.resultats.size() && i < lus.origines.size() && lus.origines[i] < lus.fichiers.size())
            parFichier[lus.origines[i]].push_back(&lus.resultats[i]);
    for (std::size_t k = 0; k < lus.fichiers.size(); ++k) {
        if (parFichier[k].empty()) continue;
        const fs::path nom = lus.fichiers[k].nom;
        const Texte pourLeProfesseur = nomPourLeProfesseur(nom);
        auto echec = [&](const Texte& raison) {
            x.avis.push_back("Le fichier "_t + pourLeProfesseur + " n'a pas été modifié ("_t + raison + ")."_t);
        };
        std::string base = nom.string();
        base.resize(base.size() - 4);
        // Under the lock of the appends, so that no line added meanwhile is
        // lost.
        Fichier verrou;
        if (const int e = verrou.ouvrir(base + ".verrou", Mode::Verrou); e != 0 && e != EACCES) {
            echec("son verrou : "_t + raisonSysteme(e));
            continue;
        } else if (e == 0 && !attendreVerrou(verrou)) {
            echec(raisonSysteme(EBUSY));
            continue;
        }
        etapeEffacement(EtapeEffacement::Verrouillage);
        Fichier f;
        std::string contenu;
        int erreur = f.ouvrir(nom, Mode::Reecriture);
        const bool enPlace = erreur == 0;
        // A file this account may not write (another account's, in a
        // folder whose owner may remove it): whole, or not at all.
        if (erreur == EACCES || erreur == EPERM || erreur == EROFS) erreur = f.ouvrir(nom, Mode::Lecture);
        if (erreur == 0 && f.taille() > kTailleMax) erreur = EFBIG;
        if (erreur == 0) erreur = f.lireTout(contenu);
        if (erreur != 0) {
            echec(raisonSysteme(erreur));
            continue;
        }
        std::vector<const Resultat*> aRetirer = parFichier[k];
        const Retrait reste = retirerResultats(contenu, [&](const Resultat& r) {
            for (auto it = aRetirer.begin(); it != aRetirer.end(); ++it)
                if (**it == r) {
                    aRetirer.erase(it);
                    return true;
                }
            return false;
        });
        if (reste.retires == 0) continue;
        if (reste.gardes == 0 && reste.illisibles == 0) {
            // Nothing left: the file goes, and its lock.
            f.fermer();
            std::error_code e;
            fs::remove(fs::path(kDossier) / nom, e);
            if (e) {
                echec(raisonSysteme(codeDe(e)));
                continue;
            }
            x.effaces += reste.retires;
            verrou.fermer();
            fs::remove(fs::path(kDossier) / (base + ".verrou"), e);
            continue;
        }
        if (!enPlace) {
            const std::string& a = lus.fichiers[k].proprietaire;
            x.avis.push_back("Le fichier "_t + pourLeProfesseur + " garde ses lignes : ce compte ne peut pas le réécrire"_t +
                             (a.empty() ? Texte() : " (il appartient à "_t + Texte::depuisUtf8(enUtf8Valide(a)) + ")") +
                             ". Seuls les fichiers entiers peuvent être effacés ici."_t);
            continue;
        }
        // The kept lines over the file's start in one write, then the file
        // cut to them. Each kept line only moves towards the start, never
        // over a kept line not yet copied: a kill after any step loses none
        // of them (between the write and the cut, the old end of the file
        // follows them: an erased line that stays, or the end of one, read
        // as an unreadable line). A power cut before the flush leaves the
        // file as it was, or as the disk wrote it back in part.
        if (const int e = f.ecrireDepuisLeDebut(reste.octets); e != 0) {
            echec(raisonSysteme(e));
            continue;
        }
        etapeEffacement(EtapeEffacement::Ecriture);
        if (const int e = f.tronquer(reste.octets.size()); e != 0) {
            echec(raisonSysteme(e));
            continue;
        }
        etapeEffacement(EtapeEffacement::Troncature);
        if (const int e = f.synchroniser(); e != 0) {
            echec(raisonSysteme(e));
            continue;
        }
        etapeEffacement(EtapeEffacement::Synchronisation);
        x.effaces += reste.retires;
    }
    return x;
}

Texte verifierInscriptible() {
    std::error_code ec;
    auto message = [](const Texte& raison) {
        return "Le dossier « resultats » ne peut pas être écrit ("_t + raison +
               ") : les résultats des tests ne seront pas enregistrés."_t;
    };
    if (const int e = creerDossier()) return message(raisonSysteme(e));
    const std::string essai = "essai-" + std::to_string(numeroProcessus()) + ".ecriture";
    {
        Fichier f;
        if (const int e = f.ouvrir(essai, Mode::Verrou)) return message(raisonSysteme(e));
    }
    fs::remove(fs::path(kDossier) / essai, ec);
    return {};
}

namespace essai {
void observerEtapes(std::function<void(Etape)> o) { observateur() = std::move(o); }
void observerEffacement(std::function<void(EtapeEffacement)> o) { observateurEffacement() = std::move(o); }
}  // namespace essai

}  // namespace dov::resultats
