#include "questionnaire/systeme.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <new>
#include <optional>
#include <random>
#include <system_error>
#include <thread>


#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <aclapi.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace dov::systeme {


// ---------------------------------------------------------------------------
// The seam

namespace {

struct Couture {
    long faits = 0;
    long couperApres = -1;
    long echouerApres = -1;
    bool coupe = false;
    bool synchroniser = true;
    bool panne = false;  // the cut is a power cut
};

// A function-local static is built on first use, so it is ready even if a step is taken during the
// start-up of another source file.
Couture& couture() {
    static Couture c;
    return c;
}

// The table of held locks, so that a cut can drop them all at once.
#ifdef _WIN32
using Poignee = HANDLE;
#else
using Poignee = int;
#endif
// A Verrou keeps an index into this table and not a reference, because push_back may move the
// elements. A free slot holds nullptr on Windows and -1 on POSIX.
std::vector<Poignee>& verrousTenus() {
    static std::vector<Poignee> v;
    return v;
}

void fermerPoignee(Poignee p);
// What a power cut loses (each system's form; nothing on Windows).
void perdreCeQuiNEstPasDurable();
void oublierPanne();
void panneSynchronise(const std::string& chemin);

// Closing a handle frees its lock, as the end of the process would. The slot is marked empty so
// that the same handle value, which the system may give out again, is not closed a second time.
void lacherVerrous() {
    for (Poignee& p : verrousTenus()) {
#ifdef _WIN32
        if (p) fermerPoignee(p);
        p = nullptr;
#else
        if (p >= 0) fermerPoignee(p);
        p = -1;
#endif
    }
}

// What a step does: Faire (really), Couper (the cut step: its first half),
// Rien (the process is "dead"), Echouer (refused).
enum class Pas { Faire, Couper, Rien, Echouer };

// The system's code for the last failure; each step starts without one, so
// that a step the seam refuses tells no stale reason.
thread_local int gDerniereErreur = 0;

Pas pas() {
    gDerniereErreur = 0;
    Couture& c = couture();
    if (c.coupe) return Pas::Rien;
    const long n = c.faits++;
    if (c.couperApres >= 0 && n >= c.couperApres) {
        c.coupe = true;
        lacherVerrous();
        if (!c.panne) return Pas::Couper;
        // The power goes: this step never happens, and neither does what
        // was not yet on the disk.
        perdreCeQuiNEstPasDurable();
        return Pas::Rien;
    }
    if (c.echouerApres >= 0 && n == c.echouerApres) return Pas::Echouer;
    return Pas::Faire;
}

// For a step with no bytes to cut short: what to answer without doing it
// (a cut or a later step: success, as if the process had died; a failing
// step: failure), or nothing when the step is to be done.
std::optional<bool> sansEffet() {
    // Callers return the value at once when there is one; the empty optional is the only answer
    // that lets them go on to the real operation. Each call uses up one step, so an operation must
    // call it once.
    switch (pas()) {
        case Pas::Rien: case Pas::Couper: return true;
        case Pas::Echouer: return false;
        case Pas::Faire: break;
    }
    return std::nullopt;
}

}  // namespace

namespace essai {
void couperApres(long k) {
    oublierPanne();
    couture().couperApres = k;
    couture().coupe = false;
    couture().faits = 0;
    couture().panne = false;
}
void couperCourantApres(long k) {
    couperApres(k);
    couture().panne = k >= 0;
}
void echouerApres(long k) {
    couture().echouerApres = k;
    couture().faits = 0;
}
void reprendre() {
    oublierPanne();
    const bool s = couture().synchroniser;
    couture() = Couture{};
    couture().synchroniser = s;
}
long pas() { return couture().faits; }
bool coupe() { return couture().coupe; }
void synchronisationReelle(bool oui) { couture().synchroniser = oui; }
}  // namespace essai

// ---------------------------------------------------------------------------
// Common to both systems

namespace {
constexpr std::uint64_t k1 = 0x9E3779B97F4A7C15ull, k2 = 0xBF58476D1CE4E5B9ull, k3 = 0x94D049BB133111EBull;
constexpr std::uint64_t kCles[8] = {0xBE4BA423396CFEB8ull, 0x1CAD21F72C81017Cull, 0xDB979083E96DD4DEull,
                                    0x1F67B3B7A4A44072ull, 0x78E5C0CC4EE679CBull, 0x2172FFCC7DD05A82ull,
                                    0x8E2443F7744608B8ull, 0x4C263A81E69035E0ull};
// r must lie between 1 and 63: a shift by 64 bits, which r = 0 would ask for, is undefined.
inline std::uint64_t tourner(std::uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }
}  // namespace

// Each of the eight lanes starts from its own sum and key, so equal words in different lanes do
// not contribute alike. Nothing here depends on the run: the same bytes give the same value every
// time on the same kind of machine.
Empreinte::Empreinte() {
    for (int i = 0; i < 8; ++i) {
        somme_[i] = k1 * static_cast<std::uint64_t>(i + 1);
        cle_[i] = kCles[i];
    }
}

// Each 8-byte word w of a band, with its lane's key c: the lane adds the
// product of the two halves of w ^ c, and its neighbour adds w itself. One
// 32-bit multiply per word: a few bytes per cycle, so that comparing
// contents costs little beside reading them. The keys then move on.
void Empreinte::bandes(const char* p, std::size_t n) {
#if defined(__SSE2__) || defined(_M_X64)
    // Each register holds two neighbouring lanes, so four of them cover the eight. The sums and
    // keys use aligned loads and stores, which need somme_ and cle_ on 16-byte boundaries; the
    // data in p may start anywhere.
    __m128i s[4], c[4];
    for (int i = 0; i < 4; ++i) {
        s[i] = _mm_load_si128(reinterpret_cast<const __m128i*>(somme_) + i);
        c[i] = _mm_load_si128(reinterpret_cast<const __m128i*>(cle_) + i);
    }
    const __m128i pas = _mm_set1_epi64x(static_cast<long long>(k1));
    for (; n >= 64; p += 64, n -= 64) {
        for (int i = 0; i < 4; ++i) {
            const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p) + i);
            const __m128i k = _mm_xor_si128(w, c[i]);
            // The shuffle brings the high 32 bits of each lane down to where the multiply reads,
            // so the product is low half times high half, as in the scalar branch.
            const __m128i produit = _mm_mul_epu32(k, _mm_shuffle_epi32(k, _MM_SHUFFLE(3, 3, 1, 1)));
            // The second shuffle swaps the two 64-bit words of the register: lane 0 receives word
            // 1 and lane 1 word 0, which is w[i ^ 1] in the scalar branch. Both branches must stay
            // equal, or a fingerprint would depend on the build.
            s[i] = _mm_add_epi64(s[i], _mm_add_epi64(produit, _mm_shuffle_epi32(w, _MM_SHUFFLE(1, 0, 3, 2))));
            // Moving the key on after each band makes the order of the bands count: two bands
            // exchanged meet other keys and so give other products.
            c[i] = _mm_add_epi64(c[i], pas);
        }
    }
    for (int i = 0; i < 4; ++i) {
        _mm_store_si128(reinterpret_cast<__m128i*>(somme_) + i, s[i]);
        _mm_store_si128(reinterpret_cast<__m128i*>(cle_) + i, c[i]);
    }
#else
    // Only whole bands of 64 bytes are used; a shorter end is left unread here, and ajouter()
    // keeps it in reste_.
    for (; n >= 64; p += 64, n -= 64) {
        std::uint64_t w[8];
        std::memcpy(w, p, 64);
        for (int i = 0; i < 8; ++i) {
            const std::uint64_t k = w[i] ^ cle_[i];
            somme_[i] += (k & 0xFFFFFFFFull) * (k >> 32) + w[i ^ 1];
            cle_[i] += k1;
        }
    }
#endif
}

// The value depends on the bytes and not on how they were split between calls. A first call with
// 100 bytes sends 64 through bandes() and keeps 36; the next call completes that band before it
// reads bands straight from its own input.
void Empreinte::ajouter(std::string_view o) {
    const char* p = o.data();
    std::size_t n = o.size();
    taille_ += n;
    if (nReste_ > 0) {
        const std::size_t k = std::min(n, sizeof reste_ - nReste_);
        std::memcpy(reste_ + nReste_, p, k);
        nReste_ += k;
        p += k;
        n -= k;
        // Everything given has gone into reste_ and the band is still short, so there is nothing
        // to mix yet.
        if (nReste_ < sizeof reste_) return;
        bandes(reste_, sizeof reste_);
        nReste_ = 0;
    }
    // Rounds down to a multiple of 64: 200 gives 192, and the last 8 bytes wait in reste_. At this
    // point reste_ is empty, so they can be copied to its start.
    const std::size_t entiers = n & ~std::size_t{63};
    bandes(p, entiers);
    std::memcpy(reste_, p + entiers, n - entiers);
    nReste_ = n - entiers;
}

// Folds the eight sums, then the bytes still waiting, into one number. Nothing in the object
// changes, so more bytes may be added afterwards and the value asked again.
std::uint64_t Empreinte::valeur() const {
    std::uint64_t h = taille_ * k3;
    for (int i = 0; i < 8; ++i) h = tourner(h ^ (somme_[i] * k2), 29) * k1;
    const char* p = reste_;
    std::size_t n = nReste_;
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        h = tourner(h ^ (w * k2), 27) * k1 + k3;
    }
    std::uint64_t w = 0;
    std::memcpy(&w, p, n);
    // At most 7 bytes are left, so the top byte of w is free and takes their number. One byte 'a'
    // and 'a' followed by a zero byte give the same w, but 1 and 2 in that top byte, besides their
    // different total length.
    h ^= (w ^ (std::uint64_t{n} << 56)) * k2;
    h ^= h >> 31;
    h *= k3;
    h ^= h >> 29;
    return h;
}

std::uint64_t empreinte(std::string_view o) {
    Empreinte e;
    e.ajouter(o);
    return e.valeur();
}

// Local time, in the form 14h03m09 after the date: 19 characters, well inside the buffer. The
// reentrant localtime calls fill tm here and not a buffer shared by the whole process.
std::string dateLisible() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
#ifdef _WIN32
    localtime_s(&tm, &t);
#else
    localtime_r(&t, &tm);
#endif
    char s[40];
    std::strftime(s, sizeof s, "%Y-%m-%d %Hh%Mm%S", &tm);
    return s;
}

namespace {

unsigned long numeroDuProcessus() {
#ifdef _WIN32
    return static_cast<unsigned long>(GetCurrentProcessId());
#else
    return static_cast<unsigned long>(::getpid());
#endif
}

}  // namespace

std::string identifiantUnique() {
    // Some C runtimes make random_device deterministic: the clock and a
    // counter are mixed in, and the pid comes first in any case.
    static std::atomic<std::uint64_t> compteur{0};
    std::uint64_t alea = 0;
    // random_device may throw when the system has no source to offer; alea then stays 0 and the
    // clock below still gives it a value.
    try {
        std::random_device r;
        alea = (std::uint64_t{r()} << 32) ^ r();
    } catch (...) {
    }
    alea ^= static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) * 0x9E3779B97F4A7C15ull;
    alea ^= ++compteur << 48;
    char s[48];
    // The widest result is 16 hexadecimal digits for the process number, a dash, 12 digits and the
    // final zero, 30 bytes in all, so it is never cut short.
    std::snprintf(s, sizeof s, "%lx-%012llx", numeroDuProcessus(),
                  static_cast<unsigned long long>(alea & 0xFFFFFFFFFFFFull));
    return s;
}

namespace {

// The read loop of both systems, over an open regular file that announced
// `annonce` bytes: `morceau(p, n)` reads at most n bytes to p and returns
// how many (0 at the end, -1 on an error).
template <class Morceau>
Lecture lireOuvert(std::uint64_t annonce, std::size_t plafond, std::string& tampon, std::string_view& octets,
                   Morceau&& morceau) {
    octets = {};
    Lecture r = Lecture::Bonne;
    std::size_t debut = 0, lu = 0;
    try {
        // The size announced only sizes the buffer; the cap is on the bytes
        // actually read, one more than the cap telling a file too large.
        const std::size_t prevu = annonce > plafond ? plafond + 1 : static_cast<std::size_t>(annonce);
        if (tampon.size() < prevu + 1 + 64) tampon.resize(prevu + 1 + 64);
        debut = static_cast<std::size_t>((64 - reinterpret_cast<std::uintptr_t>(tampon.data()) % 64) % 64);
        lu = debut;
        for (;;) {
            if (lu == tampon.size()) {
                if (lu - debut > plafond) {
                    r = Lecture::TropGrand;
                    break;
                }
                // A file that grew since its size was taken, or a device:
                // the data go on where they are, whatever the new start.
                const std::size_t avant = tampon.size();
                tampon.resize(std::min(debut + plafond + 1, avant * 2 + 65536));
                const std::size_t nouveau =
                    static_cast<std::size_t>((64 - reinterpret_cast<std::uintptr_t>(tampon.data()) % 64) % 64);
                if (nouveau != debut) {
                    std::memmove(tampon.data() + nouveau, tampon.data() + debut, lu - debut);
                    lu = lu - debut + nouveau;
                    debut = nouveau;
                }
            }
            const std::size_t demande = tampon.size() - lu;
            const long long n = morceau(tampon.data() + lu, demande);
            if (n < 0) {
                r = Lecture::Erreur;
                break;
            }
            if (n == 0) break;
            lu += static_cast<std::size_t>(n);
            // A regular file gives less than asked only at its end: when that
            // end is where its size put it, a further read would only say
            // so again.
            if (static_cast<std::size_t>(n) < demande && lu - debut == annonce) break;
        }
        if (r == Lecture::Bonne && lu - debut > plafond) r = Lecture::TropGrand;
    } catch (const std::bad_alloc&) {
        r = Lecture::Memoire;
    }
    if (r == Lecture::Bonne) {
        octets = std::string_view(tampon.data() + debut, lu - debut);
    } else if (r == Lecture::TropGrand || r == Lecture::Memoire) {
        std::string().swap(tampon);
    }
    return r;
}

}  // namespace

bool existe(const std::string& chemin);

#ifdef _WIN32
// ---------------------------------------------------------------------------
// Windows: wide-character paths, no stdio in between.

namespace {

// The length is passed explicitly, so n does not count a final zero; the wstring adds its own. A
// conversion that fails gives an empty path, which the system calls then refuse.
std::wstring large(const std::string& utf8) {
    if (utf8.empty()) return std::wstring();
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
    for (wchar_t& c : w)
        if (c == L'/') c = L'\\';
    return w;
}

std::string etroit(const wchar_t* w) {
    // With -1 as length, n counts the final zero too: a three-letter ASCII name gives 4 and a
    // string of 3. An n of 0 is a failure and 1 an empty name, and both give an empty string.
    const int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return std::string();
    std::string s(static_cast<std::size_t>(n - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w, -1, s.data(), n, nullptr, nullptr);
    return s;
}

void fermerPoignee(Poignee p) { CloseHandle(p); }
void perdreCeQuiNEstPasDurable() {}
void oublierPanne() {}
void panneSynchronise(const std::string&) {}

// A file another program has open without sharing its deletion (the earlier
// Windows program, an antivirus) is let go within moments.
template <class F>
bool avecPatience(F&& f) {
    // Up to 51 tries with 20 ms between them, so a lasting refusal costs about a second. f must
    // leave its own error in GetLastError(), with no other system call after the one that failed;
    // an error of another kind ends the wait at once.
    for (int essai = 0;; ++essai) {
        if (f()) return true;
        const DWORD e = GetLastError();
        if ((e != ERROR_SHARING_VIOLATION && e != ERROR_ACCESS_DENIED && e != ERROR_LOCK_VIOLATION) || essai >= 50)
            return false;
        Sleep(20);
    }
}

// Records GetLastError() for derniereErreur(); answers false. The error is
// set again after: reaching a thread_local may go through TlsGetValue,
// which clears it.
bool rate() {
    const DWORD e = GetLastError();
    gDerniereErreur = static_cast<int>(e);
    SetLastError(e);
    return false;
}

bool pointDAnalyse(DWORD attributs) {
    return attributs != INVALID_FILE_ATTRIBUTES && (attributs & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Whether no folder on the way to this path under the working folder is a
// reparse point (a symbolic link, a junction): the names after it would be
// elsewhere. An absolute path is the caller's choice.
bool cheminSur(const std::wstring& w) {
    if (w.size() >= 2 && (w[1] == L':' || (w[0] == L'\\' && w[1] == L'\\'))) return true;
    for (std::size_t p = w.find(L'\\'); p != std::wstring::npos; p = w.find(L'\\', p + 1)) {
        const std::wstring dossier = w.substr(0, p);
        if (dossier.empty() || dossier == L".") continue;
        if (dossier.size() >= 2 && dossier.compare(dossier.size() - 2, 2, L"..") == 0) {
            SetLastError(ERROR_ACCESS_DENIED);
            return false;
        }
        if (pointDAnalyse(GetFileAttributesW(dossier.c_str()))) {
            SetLastError(ERROR_CANT_ACCESS_FILE);
            return false;
        }
    }
    return true;
}

// The handle's file is a reparse point itself (it was opened with
// FILE_FLAG_OPEN_REPARSE_POINT, so the link and not its target).
bool poigneeSurPointDAnalyse(HANDLE h) {
    BY_HANDLE_FILE_INFORMATION i{};
    return GetFileInformationByHandle(h, &i) && (i.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// The final path of what the handle opened lies under the working folder.
bool dansLeDossier(HANDLE h) {
    wchar_t fichier[32768], dossier[32768];
    const DWORD n = GetFinalPathNameByHandleW(h, fichier, 32768, FILE_NAME_NORMALIZED);
    HANDLE d = CreateFileW(L".", 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (d == INVALID_HANDLE_VALUE) return false;
    const DWORD m = GetFinalPathNameByHandleW(d, dossier, 32768, FILE_NAME_NORMALIZED);
    CloseHandle(d);
    if (n == 0 || n >= 32768 || m == 0 || m >= 32768) return false;
    std::wstring f(fichier, n), r(dossier, m);
    if (r.empty() || r.back() != L'\\') r += L'\\';
    return f.size() > r.size() && CompareStringOrdinal(f.c_str(), static_cast<int>(r.size()), r.c_str(),
                                                       static_cast<int>(r.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

int derniereErreur() { return gDerniereErreur; }

bool estLien(const std::string& chemin) {
    const std::wstring w = large(chemin);
    return !cheminSur(w) || pointDAnalyse(GetFileAttributesW(w.c_str()));
}

Genre genre(const std::string& chemin) {
    const DWORD a = GetFileAttributesW(large(chemin).c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return Genre::Absent;
    if (a & FILE_ATTRIBUTE_DIRECTORY) return Genre::Dossier;
    // Access 0 asks for no reading or writing, only for a handle to question, so a file that
    // others hold can usually still be classified. The open tells a disk file from a device name;
    // one that cannot be opened counts as an ordinary file.
    HANDLE h = CreateFileW(large(chemin).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return Genre::Ordinaire;
    const DWORD t = GetFileType(h);
    CloseHandle(h);
    return t == FILE_TYPE_DISK ? Genre::Ordinaire : Genre::Autre;
}

bool existe(const std::string& chemin) {
    const std::wstring w = large(chemin);
    return cheminSur(w) && GetFileAttributesW(w.c_str()) != INVALID_FILE_ATTRIBUTES;
}

Lecture lire(const std::string& chemin, std::size_t plafond, std::string& tampon, std::string_view& octets, Liens liens) {
    octets = {};
    const std::wstring w = large(chemin);
    if (liens != Liens::Suivis && !cheminSur(w)) return Lecture::HorsDossier;
    const DWORD a = GetFileAttributesW(w.c_str());
    if (a == INVALID_FILE_ATTRIBUTES) {
        rate();
        const DWORD e = GetLastError();
        return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND ? Lecture::Absent : Lecture::Erreur;
    }
    if (a & FILE_ATTRIBUTE_DIRECTORY) return Lecture::Dossier;
    // Shared for deletion, so that a save on another station can rename
    // over the file while it is read here. A reparse point under a data
    // file's name is refused, or followed only to a file of the folder.
    const DWORD drapeaux = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN |
                           (liens == Liens::Refuses ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    HANDLE h = CreateFileW(w.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, drapeaux, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        rate();
        const DWORD e = GetLastError();
        return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND ? Lecture::Absent : Lecture::Erreur;
    }
    if ((liens == Liens::Refuses && poigneeSurPointDAnalyse(h)) ||
        (liens == Liens::DansLeDossier && pointDAnalyse(a) && !dansLeDossier(h))) {
        CloseHandle(h);
        return Lecture::HorsDossier;
    }
    if (GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        return Lecture::PasOrdinaire;
    }
    LARGE_INTEGER taille{};
    const std::uint64_t annonce =
        GetFileSizeEx(h, &taille) && taille.QuadPart > 0 ? static_cast<std::uint64_t>(taille.QuadPart) : 0;
    const Lecture r = lireOuvert(annonce, plafond, tampon, octets, [h](char* p, std::size_t n) -> long long {
        DWORD lus = 0;
        if (!ReadFile(h, p, static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30)), &lus, nullptr)) {
            rate();
            return -1;
        }
        return lus;
    });
    CloseHandle(h);
    return r;
}

Ecriture::~Ecriture() { fermer(); }

bool Ecriture::creer(const std::string& chemin, bool reutiliser) {
    if (const std::optional<bool> r = sansEffet()) return *r;
    ecrits_ = 0;
    tailleInitiale_ = 0;
    const std::wstring w = large(chemin);
    if (!cheminSur(w)) return rate();
    // The name itself, never what a reparse point there leads to.
    const DWORD drapeaux = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
    h_ = CreateFileW(w.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                     reutiliser ? OPEN_ALWAYS : CREATE_NEW, drapeaux, nullptr);
    // One left by another account, that this one may not write: made anew.
    if (h_ == INVALID_HANDLE_VALUE && reutiliser && GetLastError() == ERROR_ACCESS_DENIED && DeleteFileW(w.c_str()))
        h_ = CreateFileW(w.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW, drapeaux, nullptr);
    if (h_ == INVALID_HANDLE_VALUE) {
        h_ = nullptr;
        return rate();
    }
    if (poigneeSurPointDAnalyse(static_cast<HANDLE>(h_)) || GetFileType(static_cast<HANDLE>(h_)) != FILE_TYPE_DISK) {
        CloseHandle(static_cast<HANDLE>(h_));
        h_ = nullptr;
        SetLastError(ERROR_CANT_ACCESS_FILE);
        return rate();
    }
    LARGE_INTEGER taille{};
    if (GetFileSizeEx(static_cast<HANDLE>(h_), &taille)) tailleInitiale_ = static_cast<std::uint64_t>(taille.QuadPart);
    return true;
}

bool Ecriture::ecrire(std::string_view o) {
    const Pas p = pas();
    if (p == Pas::Rien) return true;
    if (p == Pas::Echouer) return false;
    if (p == Pas::Couper) o = o.substr(0, o.size() / 2);
    if (!h_) return p == Pas::Couper;
    while (!o.empty()) {
        DWORD n = 0;
        const DWORD voulu = static_cast<DWORD>(std::min<std::size_t>(o.size(), 1u << 30));
        if (!WriteFile(static_cast<HANDLE>(h_), o.data(), voulu, &n, nullptr) || n == 0) return rate();
        o.remove_prefix(n);
        ecrits_ += n;
    }
    return true;
}

bool Ecriture::vider() {
    if (!h_) return false;
    return !couture().synchroniser || FlushFileBuffers(static_cast<HANDLE>(h_)) != 0 || rate();
}

bool Ecriture::ajuster() {
    // Nothing old sticks out past the new end, so there is nothing to cut and no step is counted.
    if (tailleInitiale_ <= ecrits_) return true;
    if (const std::optional<bool> r = sansEffet()) return *r;
    if (!h_) return false;
    // Cuts at the current position of the file, which is the end of what ecrire() wrote. It must
    // therefore come before ecrireAuDebut(), which moves that position. With 1000 old bytes and
    // 600 written, the last 400 go.
    return SetEndOfFile(static_cast<HANDLE>(h_)) != 0;
}

bool Ecriture::ecrireAuDebut(std::string_view o) {
    if (const std::optional<bool> r = sansEffet()) return *r;
    if (!h_) return false;
    LARGE_INTEGER zero{};
    DWORD n = 0;
    // Overwrites the first bytes in place, without adding to ecrits_. The position then stands
    // just after them, so a later ecrire() would continue there and not at the end.
    return SetFilePointerEx(static_cast<HANDLE>(h_), zero, nullptr, FILE_BEGIN) &&
           WriteFile(static_cast<HANDLE>(h_), o.data(), static_cast<DWORD>(o.size()), &n, nullptr) && n == o.size();
}

bool Ecriture::fermer() {
    if (!h_) return true;
    const bool bon = CloseHandle(static_cast<HANDLE>(h_)) != 0;
    // Forgotten even when closing failed, so that the destructor does not close it again. The
    // destructor drops the result: a caller that must know of a failure calls fermer() itself.
    h_ = nullptr;
    return bon;
}

bool remplacable(const std::string& chemin) {
    // Replacing a file needs the right to delete it: asked for alone, with
    // every sharing allowed, it is refused exactly when another program
    // holds the file without FILE_SHARE_DELETE.
    const HANDLE h = CreateFileW(large(chemin).c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Any other refusal, a missing file included, counts as replaceable; renommer() then meets the
    // real error.
    if (h == INVALID_HANDLE_VALUE) return GetLastError() != ERROR_SHARING_VIOLATION;
    CloseHandle(h);
    return true;
}

bool renommer(const std::string& source, const std::string& cible) {
    if (const std::optional<bool> r = sansEffet()) return *r;
    const std::wstring s = large(source), c = large(cible);
    if (!cheminSur(s) || !cheminSur(c)) return rate();
    return avecPatience([&] { return MoveFileExW(s.c_str(), c.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0; }) || rate();
}

bool supprimer(const std::string& chemin) {
    if (const std::optional<bool> r = sansEffet()) return *r;
    const std::wstring w = large(chemin);
    if (!cheminSur(w)) return rate();
    if (GetFileAttributesW(w.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
    if (avecPatience([&] { return DeleteFileW(w.c_str()) != 0; })) return true;
    return GetFileAttributesW(w.c_str()) == INVALID_FILE_ATTRIBUTES || rate();
}

bool lier(const std::string& source, const std::string& cible) {
    if (const std::optional<bool> r = sansEffet()) return *r;
    const std::wstring s = large(source), c = large(cible);
    if (!cheminSur(s) || !cheminSur(c)) return rate();
    if (CreateHardLinkW(c.c_str(), s.c_str(), nullptr)) return true;
    // FAT, some network shares: a copy, flushed.
    if (!CopyFileW(s.c_str(), c.c_str(), TRUE)) return false;
    HANDLE h = CreateFileW(c.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool bon = !couture().synchroniser || FlushFileBuffers(h) != 0;
    CloseHandle(h);
    return bon;
}

bool creerDossier(const std::string& chemin) {
    if (const std::optional<bool> r = sansEffet()) return *r;
    const std::wstring w = large(chemin);
    if (!cheminSur(w)) return rate();
    if (CreateDirectoryW(w.c_str(), nullptr)) return true;
    rate();
    // A folder itself, not a link or a junction to one.
    const DWORD a = GetFileAttributesW(w.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) && !pointDAnalyse(a);
}

bool synchroniserDossier(const std::string&) {
    // Renames are written through (MOVEFILE_WRITE_THROUGH); a folder cannot
    // be flushed by itself. Still a step, so that both systems count alike.
    if (const std::optional<bool> r = sansEffet()) return *r;
    return true;
}

std::vector<std::string> lister(const std::string& dossier) {
    std::vector<std::string> noms;
    WIN32_FIND_DATAW d;
    const std::wstring w = large(dossier);
    if (!cheminSur(w + L"\\") || pointDAnalyse(GetFileAttributesW(w.c_str()))) return noms;
    HANDLE h = FindFirstFileW(large(dossier + "/*").c_str(), &d);
    if (h == INVALID_HANDLE_VALUE) return noms;
    do {
        if (std::wcscmp(d.cFileName, L".") != 0 && std::wcscmp(d.cFileName, L"..") != 0)
            noms.push_back(etroit(d.cFileName));
    } while (FindNextFileW(h, &d));
    FindClose(h);
    return noms;
}

bool dossierInscriptible(const std::string& dossier) {
    const DWORD a = GetFileAttributesW(large(dossier).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

namespace {

// The lock file's rights, set when this program makes it: the folder's own
// entries that let an account add files to it (write the catalogue) become
// reading and writing of the lock file, the folder's denials stay, nothing
// is inherited: an account that may only read the folder cannot open the
// lock file (LockFileEx needs no more than reading). Where the system keeps
// no such rights (FAT, some shares), the file keeps what it inherited.
void droitsDuVerrou(const std::wstring& chemin) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (GetNamedSecurityInfoW(L".", SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr, &sd) !=
            ERROR_SUCCESS ||
        !dacl) {
        if (sd) LocalFree(sd);
        return;
    }
    std::vector<EXPLICIT_ACCESSW> droits;
    ACL_SIZE_INFORMATION info{};
    if (GetAclInformation(dacl, &info, sizeof info, AclSizeInformation)) {
        for (DWORD i = 0; i < info.AceCount; ++i) {
            void* a = nullptr;
            if (!GetAce(dacl, i, &a)) continue;
            const ACE_HEADER* entete = static_cast<const ACE_HEADER*>(a);
            if (entete->AceFlags & INHERIT_ONLY_ACE) continue;
            EXPLICIT_ACCESSW e{};
            e.grfInheritance = NO_INHERITANCE;
            e.Trustee.TrusteeForm = TRUSTEE_IS_SID;
            if (entete->AceType == ACCESS_ALLOWED_ACE_TYPE) {
                ACCESS_ALLOWED_ACE* ace = static_cast<ACCESS_ALLOWED_ACE*>(a);
                if (!(ace->Mask & (FILE_ADD_FILE | GENERIC_WRITE | GENERIC_ALL))) continue;
                e.grfAccessPermissions = FILE_GENERIC_READ | FILE_GENERIC_WRITE | DELETE;
                e.grfAccessMode = GRANT_ACCESS;
                e.Trustee.ptstrName = reinterpret_cast<LPWSTR>(&ace->SidStart);
            } else if (entete->AceType == ACCESS_DENIED_ACE_TYPE) {
                ACCESS_DENIED_ACE* ace = static_cast<ACCESS_DENIED_ACE*>(a);
                e.grfAccessPermissions = ace->Mask;
                e.grfAccessMode = DENY_ACCESS;
                e.Trustee.ptstrName = reinterpret_cast<LPWSTR>(&ace->SidStart);
            } else {
                continue;
            }
            droits.push_back(e);
        }
    }
    PACL nouvelle = nullptr;
    if (!droits.empty() &&
        SetEntriesInAclW(static_cast<ULONG>(droits.size()), droits.data(), nullptr, &nouvelle) == ERROR_SUCCESS) {
        std::wstring c = chemin;
        SetNamedSecurityInfoW(c.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, nouvelle, nullptr);
        LocalFree(nouvelle);
    }
    LocalFree(sd);
}

}  // namespace

Verrou::Issue Verrou::prendre(const std::string& chemin, Mode mode, int attenteMs) {
    rendre();
    if (couture().coupe) return Issue::Pris;
    const std::wstring w = large(chemin);
    const DWORD partage = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    if (!cheminSur(w)) return Issue::Impossible;
    // The name itself: a reparse point there is refused, never followed.
    const DWORD drapeaux = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
    HANDLE h = CreateFileW(w.c_str(), GENERIC_READ | GENERIC_WRITE, partage, nullptr,
                           mode == Mode::Exclusif ? OPEN_ALWAYS : OPEN_EXISTING, drapeaux, nullptr);
    if (h == INVALID_HANDLE_VALUE && mode == Mode::Partage)
        h = CreateFileW(w.c_str(), GENERIC_READ, partage, nullptr, OPEN_EXISTING, drapeaux, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        rate();
        return Issue::Impossible;
    }
    const bool cree = mode == Mode::Exclusif && GetLastError() != ERROR_ALREADY_EXISTS;
    if (poigneeSurPointDAnalyse(h) || GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        return Issue::Impossible;
    }
    if (cree) droitsDuVerrou(w);
    const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(attenteMs);
    for (;;) {
        OVERLAPPED ov{};
        const DWORD drapeaux = LOCKFILE_FAIL_IMMEDIATELY | (mode == Mode::Exclusif ? LOCKFILE_EXCLUSIVE_LOCK : 0);
        if (LockFileEx(h, drapeaux, 0, 1, 0, &ov)) break;
        if (std::chrono::steady_clock::now() >= limite) {
            CloseHandle(h);
            return Issue::Occupe;
        }
        Sleep(2);
    }
    verrousTenus().push_back(h);
    poignee_ = static_cast<int>(verrousTenus().size() - 1);
    return Issue::Pris;
}

// Slots are removed only from the end, so the other locks keep their indexes. With locks 0, 1 and
// 2, releasing 1 leaves an empty slot in the middle; releasing 2 then removes both.
void Verrou::rendre() {
    if (poignee_ < 0) return;
    HANDLE& h = verrousTenus()[static_cast<std::size_t>(poignee_)];
    if (h) {
        OVERLAPPED ov{};
        UnlockFileEx(h, 0, 1, 0, &ov);
        CloseHandle(h);
        h = nullptr;
    }
    poignee_ = -1;
    while (!verrousTenus().empty() && !verrousTenus().back()) verrousTenus().pop_back();
}

#else
// ---------------------------------------------------------------------------
// POSIX

namespace {

void fermerPoignee(Poignee p) { ::close(p); }

// ---- The power cuts of the seam: what the disk holds durably.

std::string dossierDuChemin(const std::string& chemin) {
    const std::size_t p = chemin.rfind('/');
    return p == std::string::npos ? std::string(".") : chemin.substr(0, p);
}

std::string contenuDe(const std::string& chemin) {
    std::string o;
    const int fd = ::open(chemin.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return o;
    char b[65536];
    for (ssize_t n; (n = ::read(fd, b, sizeof b)) > 0;) o.append(b, static_cast<std::size_t>(n));
    ::close(fd);
    return o;
}

struct Panne {
    // A change of the folder's names not yet made durable: 'C' a new file,
    // 'R' a rename (source, cible, and the former cible kept under another
    // name), 'L' a hard link, 'S' a removal (the file kept), 'D' a folder.
    struct Action {
        char genre;
        std::string cible, source, garde;
    };
    std::vector<Action> enAttente;
    // What each file written by the seam held at its last flush.
    std::map<std::string, std::string> contenus;
    int n = 0;
    std::string garde() { return "../.dov-panne-" + std::to_string(::getpid()) + "-" + std::to_string(++n); }
};

Panne& panne() {
    static Panne p;
    return p;
}

bool enPanne() { return couture().panne && !couture().coupe; }

void oublierPanne() {
    for (const Panne::Action& a : panne().enAttente)
        if (!a.garde.empty()) ::unlink(a.garde.c_str());
    panne() = Panne{};
}

void perdreCeQuiNEstPasDurable() {
    Panne& p = panne();
    for (auto it = p.enAttente.rbegin(); it != p.enAttente.rend(); ++it) {
        switch (it->genre) {
            case 'C': case 'L': ::unlink(it->cible.c_str()); break;
            case 'D': ::rmdir(it->cible.c_str()); break;
            case 'R': {
                ::rename(it->cible.c_str(), it->source.c_str());
                if (!it->garde.empty()) ::rename(it->garde.c_str(), it->cible.c_str());
                // What was flushed of the renamed file goes back with it.
                auto& contenus = p.contenus;
                if (auto c = contenus.find(it->cible); c != contenus.end()) {
                    contenus[it->source] = std::move(c->second);
                    contenus.erase(it->cible);
                }
                break;
            }
            case 'S': ::rename(it->garde.c_str(), it->cible.c_str()); break;
        }
        it->garde.clear();
    }
    // Each file written back to what it held at its last flush.
    for (const auto& [chemin, octets] : p.contenus) {
        struct stat st;
        if (::lstat(chemin.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        const int fd = ::open(chemin.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        if (::write(fd, octets.data(), octets.size()) < 0) {
        }
        ::close(fd);
    }
    p.enAttente.clear();
    p.contenus.clear();
}

// Before a name is replaced or removed: the file it names kept under
// another name, so that a power cut can bring it back.
std::string garderPourLaPanne(const std::string& chemin) {
    struct stat st;
    if (!enPanne() || ::lstat(chemin.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return {};
    const std::string g = panne().garde();
    return ::link(chemin.c_str(), g.c_str()) == 0 ? g : std::string();
}

void panneAction(char genre, const std::string& cible, const std::string& source = {}, const std::string& garde = {}) {
    if (!enPanne()) {
        if (!garde.empty()) ::unlink(garde.c_str());
        return;
    }
    panne().enAttente.push_back(Panne::Action{genre, cible, source, garde});
}

// A file opened for writing by the seam: what it held before (nothing for a
// new one, whose very name is not yet durable).
void panneEcrit(const std::string& chemin, bool nouveau, bool avant) {
    if (!enPanne()) return;
    if (avant) {
        panne().contenus[chemin] = nouveau ? std::string() : contenuDe(chemin);
        return;
    }
    if (nouveau) panneAction('C', chemin);
}

void panneSynchronise(const std::string& chemin) {
    if (enPanne() && !chemin.empty()) panne().contenus[chemin] = contenuDe(chemin);
}

void panneDossierSynchronise(const std::string& dossier) {
    if (!enPanne()) return;
    const std::string d = dossier.empty() ? std::string(".") : dossier;
    auto& v = panne().enAttente;
    for (auto it = v.begin(); it != v.end();) {
        if (dossierDuChemin(it->cible) == d) {
            if (!it->garde.empty()) ::unlink(it->garde.c_str());
            it = v.erase(it);
        } else {
            ++it;
        }
    }
}

// A path under the working folder, reached one folder at a time, none of
// them a link: the folder holding the last name, and that name.
class Lieu {
public:
    explicit Lieu(const std::string& chemin) {
        std::size_t debut = 0;
        if (!chemin.empty() && chemin[0] == '/') {
            // The caller's own absolute path: its folders are its choice.
            const std::size_t p = chemin.rfind('/');
            dfd_ = ::open(p == 0 ? "/" : chemin.substr(0, p).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            bon_ = dfd_ >= 0;
            feuille_ = chemin.substr(p + 1);
            return;
        }
        for (;;) {
            const std::size_t p = chemin.find('/', debut);
            if (p == std::string::npos) {
                feuille_ = chemin.substr(debut);
                break;
            }
            const std::string morceau = chemin.substr(debut, p - debut);
            debut = p + 1;
            if (morceau.empty() || morceau == ".") continue;
            if (morceau == "..") {
                errno = EACCES;
                bon_ = false;
                return;
            }
            const int fd = ::openat(dossier(), morceau.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            const int e = errno;
            if (dfd_ >= 0) ::close(dfd_);
            dfd_ = fd;
            errno = e;
            if (fd < 0) {
                bon_ = false;
                return;
            }
        }
        if (feuille_.empty()) feuille_ = ".";
    }
    ~Lieu() {
        if (dfd_ >= 0) ::close(dfd_);
    }
    Lieu(const Lieu&) = delete;
    Lieu& operator=(const Lieu&) = delete;
    bool bon() const { return bon_; }
    int dossier() const { return dfd_ >= 0 ? dfd_ : AT_FDCWD; }
    const char* feuille() const { return feuille_.c_str(); }

private:
    int dfd_ = -1;
    bool bon_ = true;
    std::string feuille_;
};

// Records errno for derniereErreur(); answers false, for `return rate();`.
bool rate() {
    gDerniereErreur = errno;
    return false;
}

// Whether the file open as fd, reached through a link at `chemin`, has a
// name inside the working folder: the link's target, resolved, lies under
// the folder, and the file found there now is the one open (whatever the
// link was changed to meanwhile).
bool dansLeDossier(int fd, const std::string& chemin) {
    struct stat ouvert, trouve;
    if (::fstat(fd, &ouvert) != 0) return false;
    char* dossier = ::realpath(".", nullptr);
    char* cible = ::realpath(chemin.c_str(), nullptr);
    bool bon = false;
    if (dossier && cible) {
        std::string d(dossier);
        if (d.back() != '/') d += '/';
        bon = std::string_view(cible).substr(0, d.size()) == d && ::lstat(cible, &trouve) == 0 &&
              S_ISREG(trouve.st_mode) && trouve.st_dev == ouvert.st_dev && trouve.st_ino == ouvert.st_ino;
    }
    std::free(dossier);
    std::free(cible);
    return bon;
}

// The copy that stands for a hard link where links are refused (FAT, some
// shares), flushed; the source is a data file, read as one.
bool copierFichier(const std::string& source, const std::string& cible) {
    std::string tampon;
    std::string_view octets;
    if (lire(source, std::size_t{1} << 40, tampon, octets, Liens::DansLeDossier) != Lecture::Bonne) return false;
    const Lieu l(cible);
    const int fd = l.bon() ? ::openat(l.dossier(), l.feuille(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666) : -1;
    if (fd < 0) return rate();
    std::string_view o = octets;
    bool bon = true;
    while (bon && !o.empty()) {
        const ssize_t n = ::write(fd, o.data(), o.size());
        if (n <= 0) bon = rate();
        else o.remove_prefix(static_cast<std::size_t>(n));
    }
    bon = bon && (!couture().synchroniser || ::fsync(fd) == 0 || rate());
    bon = (::close(fd) == 0 || rate()) && bon;
    if (!bon) ::unlinkat(l.dossier(), l.feuille(), 0);
    return bon;
}

}  // namespace

int derniereErreur() { return gDerniereErreur; }

Genre genre(const std::string& chemin) {
    struct stat st;
    if (::stat(chemin.c_str(), &st) != 0) return Genre::Absent;
    if (S_ISREG(st.st_mode)) return Genre::Ordinaire;
    if (S_ISDIR(st.st_mode)) return Genre::Dossier;
    return Genre::Autre;
}

bool existe(const std::string& chemin) {
    const Lieu l(chemin);
    struct stat st;
    return l.bon() && ::fstatat(l.dossier(), l.feuille(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool estLien(const std::string& chemin) {
    const Lieu l(chemin);
    if (!l.bon()) return errno == ELOOP || errno == ENOTDIR;
    struct stat st;
    return ::fstatat(l.dossier(), l.feuille(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

Lecture lire(const std::string& chemin, std::size_t plafond, std::string& tampon, std::string_view& octets, Liens liens) {
    octets = {};
    constexpr int kDrapeaux = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = -1;
    if (liens == Liens::Suivis) {
        fd = ::open(chemin.c_str(), kDrapeaux);
    } else {
        const Lieu l(chemin);
        if (!l.bon()) {
            rate();
            return errno == ENOENT ? Lecture::Absent : errno == ELOOP || errno == ENOTDIR ? Lecture::HorsDossier : Lecture::Erreur;
        }
        fd = ::openat(l.dossier(), l.feuille(), kDrapeaux | O_NOFOLLOW);
        if (fd < 0 && errno == ELOOP) {
            if (liens == Liens::Refuses) return Lecture::HorsDossier;
            fd = ::openat(l.dossier(), l.feuille(), kDrapeaux);
            if (fd >= 0 && !dansLeDossier(fd, chemin)) {
                ::close(fd);
                return Lecture::HorsDossier;
            }
        }
    }
    if (fd < 0) {
        rate();
        if (errno == ENOENT || errno == ENOTDIR) return Lecture::Absent;
        // A socket cannot be opened at all.
        if (errno == ENXIO || errno == EOPNOTSUPP) return Lecture::PasOrdinaire;
        return Lecture::Erreur;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        rate();
        ::close(fd);
        return Lecture::Erreur;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return S_ISDIR(st.st_mode) ? Lecture::Dossier : Lecture::PasOrdinaire;
    }
    const std::uint64_t annonce = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    const Lecture r = lireOuvert(annonce, plafond, tampon, octets, [fd](char* p, std::size_t n) -> long long {
        for (;;) {
            const ssize_t k = ::read(fd, p, n);
            if (k >= 0) return k;
            if (errno != EINTR) {
                rate();
                return -1;
            }
        }
    });
    ::close(fd);
    return r;
}

Ecriture::~Ecriture() { fermer(); }

bool Ecriture::creer(const std::string& chemin, bool reutiliser) {
    // Never through a link, and without blocking: a FIFO under a name that
    // is written over ("dov.journal") would hold the open for ever.
    const int drapeaux = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | (reutiliser ? 0 : O_EXCL);
    ecrits_ = 0;
    tailleInitiale_ = 0;
    const Pas p = pas();
    if (p == Pas::Rien) return true;
    if (p == Pas::Echouer) return false;
    const Lieu l(chemin);
    if (!l.bon()) return p == Pas::Couper || rate();
    if (p == Pas::Couper) {
        // Died right after the file came to be: an empty file is left.
        const int fd = ::openat(l.dossier(), l.feuille(), drapeaux, 0666);
        if (fd >= 0) ::close(fd);
        return true;
    }
    struct stat avant;
    const bool nouveau = ::fstatat(l.dossier(), l.feuille(), &avant, AT_SYMLINK_NOFOLLOW) != 0;
    panneEcrit(chemin, nouveau, true);
    fd_ = ::openat(l.dossier(), l.feuille(), drapeaux, 0666);
    // One left by another account, that this one may not write: made anew.
    if (fd_ < 0 && reutiliser && (errno == EACCES || errno == EPERM) && ::unlinkat(l.dossier(), l.feuille(), 0) == 0)
        fd_ = ::openat(l.dossier(), l.feuille(), drapeaux | O_EXCL, 0666);
    if (fd_ < 0) return rate();
    struct stat st;
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd_);
        fd_ = -1;
        return rate();
    }
    if (reutiliser) tailleInitiale_ = static_cast<std::uint64_t>(st.st_size);
    chemin_ = chemin;
    panneEcrit(chemin, nouveau, false);
    return true;
}

bool Ecriture::ajuster() {
    if (tailleInitiale_ <= ecrits_) return true;
    if (const std::optional<bool> r = sansEffet()) return *r;
    return fd_ >= 0 && (::ftruncate(fd_, static_cast<off_t>(ecrits_)) == 0 || rate());
}

bool Ecriture::ecrireAuDebut(std::string_view o) {
    if (const std::optional<bool> r = sansEffet()) return *r;
    // pwrite leaves the position where it was. A short write counts as a failure and is not
    // completed.
    return fd_ >= 0 && ::pwrite(fd_, o.data(), o.size(), 0) == static_cast<ssize_t>(o.size());
}

bool Ecriture::ecrire(std::string_view o) {
    const Pas p = pas();
    if (p == Pas::Rien) return true;
    if (p == Pas::Echouer) return false;
    if (p == Pas::Couper) o = o.substr(0, o.size() / 2);
    if (fd_ < 0) return p == Pas::Couper;
    while (!o.empty()) {
        const ssize_t n = ::write(fd_, o.data(), o.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return rate();
        o.remove_prefix(static_cast<std::size_t>(n));
        ecrits_ += static_cast<std::uint64_t>(n);
    }
    return true;
}

bool Ecriture::vider() {
    if (fd_ < 0) return false;
    return !couture().synchroniser || ::fsync(fd_) == 0 || rate();
}

bool Ecriture::fermer() {
    if (fd_ < 0) return true;
    const bool bon = ::close(fd_) == 0 || rate();
    fd_ = -1;
    return bon;
}

bool remplacable(const std::string&) { return true; }

// A rename or a removal acts on the names themselves, a link included,
// never on what a link points to; only the folders on the way could lead
// elsewhere, and Lieu refuses them.
bool renommer(const std::string& source, const std::string& cible) {
    if (const std::optional<bool> r = sansEffet()) return *r;
    const Lieu s(source), c(cible);
    if (!s.bon() || !c.bon()) return rate();
    const std::string garde = garderPourLaPanne(cible);
    if (::renameat(s.dossier(), s.feuille(), c.dossier(), c.feuille()) != 0) {
        rate();
        if (!garde.empty()) ::unlink(garde.c_str());
        return false;
    }
    if (enPanne()) {
        auto& contenus = panne().contenus;
        contenus.erase(cible);
        if (auto it = contenus.find(source); it != contenus.end()) {
            contenus[cible] = std::move(it->second);
            contenus.erase(source);
        }
    }
    panneAction('R', cible, source, garde);
    return true;
}

bool supprimer(const std::string& chemin) {
    if (const std::optional<bool> r = sansEffet()) return *r;
    const Lieu l(chemin);
    if (!l.bon()) return errno == ENOENT || rate();
    const std::string garde = garderPourLaPanne(chemin);
    if (::unlinkat(l.dossier(), l.feuille(), 0) == 0) {
        panneAction('S', chemin, {}, garde);
        return true;
    }
    const int e = errno;
    if (!garde.empty()) ::unlink(garde.c_str());
    errno = e;
    return errno == ENOENT || rate();
}

bool lier(const std::string& source, const std::string& cible) {
    if (const std::optional<bool> r = sansEffet()) return *r;
    const Lieu s(source), c(cible);
    if (!s.bon() || !c.bon()) return rate();
    // linkat without AT_SYMLINK_FOLLOW: a link is linked itself.
    if (::linkat(s.dossier(), s.feuille(), c.dossier(), c.feuille(), 0) == 0) {
        panneAction('L', cible);
        return true;
    }
    if (errno == EEXIST || errno == ENOENT || errno == EACCES || errno == ENOSPC || errno == EROFS) return rate();
    return copierFichier(source, cible);
}

bool creerDossier(const std::string& chemin) {
    if (const std::optional<bool> r = sansEffet()) return *r;
    const Lieu l(chemin);
    if (!l.bon()) return rate();
    if (::mkdirat(l.dossier(), l.feuille(), 0777) == 0) {
        panneAction('D', chemin);
        return true;
    }
    if (errno != EEXIST) return rate();
    // A folder itself, not a link to one.
    struct stat st;
    if (::fstatat(l.dossier(), l.feuille(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) return true;
    errno = S_ISLNK(st.st_mode) ? ELOOP : EEXIST;
    return rate();
}

namespace {
// The folder itself opened, never through a link; -1 when it cannot be.
int ouvrirDossier(const std::string& chemin) {
    if (chemin.empty() || chemin == ".") return ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const Lieu l(chemin);
    if (!l.bon()) return -1;
    return ::openat(l.dossier(), l.feuille(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}
}  // namespace

bool synchroniserDossier(const std::string& chemin) {
    if (const std::optional<bool> r = sansEffet()) return *r;
    panneDossierSynchronise(chemin);
    if (!couture().synchroniser) return true;
    const int fd = ouvrirDossier(chemin);
    if (fd < 0) return rate();
    const bool bon = ::fsync(fd) == 0 || errno == EINVAL || rate();
    ::close(fd);
    return bon;
}

std::vector<std::string> lister(const std::string& dossier) {
    std::vector<std::string> noms;
    const int fd = ouvrirDossier(dossier);
    if (fd < 0) return noms;
    DIR* d = ::fdopendir(fd);
    if (!d) {
        ::close(fd);
        return noms;
    }
    while (const dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) noms.emplace_back(e->d_name);
    }
    ::closedir(d);
    return noms;
}

bool dossierInscriptible(const std::string& dossier) { return ::access(dossier.empty() ? "." : dossier.c_str(), W_OK) == 0; }

namespace {

// Tries once, without waiting, to lock the first byte, and leaves the reason of a refusal in errno
// for prendre(). An open-file-description lock belongs to this opening of the file, so two Verrou
// of one process also exclude each other. A classic lock belongs to the whole process and is used
// only where the first kind is unknown (EINVAL).
bool poser(int fd, short type) {
    struct flock f;
    // Clears l_pid too, which must be 0 for an open-file-description lock.
    std::memset(&f, 0, sizeof f);
    f.l_type = type;
    f.l_whence = SEEK_SET;
    f.l_start = 0;
    f.l_len = 1;
#ifdef F_OFD_SETLK
    if (::fcntl(fd, F_OFD_SETLK, &f) == 0) return true;
    if (errno != EINVAL) return false;
    std::memset(&f, 0, sizeof f);
    f.l_type = type;
    f.l_whence = SEEK_SET;
    f.l_len = 1;
#endif
    return ::fcntl(fd, F_SETLK, &f) == 0;
}

// The lock file's rights follow who may write the folder: its owner, its
// group when the group may write it, the others only when anyone may (a
// folder without the sticky bit that every account writes, where nothing is
// protected anyway). A descriptor open for reading is enough to take an
// fcntl read lock (which holds writers off) or a flock: an account that may
// not write the catalogue must not be able to open this file at all.
void droitsDuVerrou(int fd) {
    struct stat dossier, verrou;
    if (::stat(".", &dossier) != 0 || ::fstat(fd, &verrou) != 0 || verrou.st_uid != ::geteuid()) return;
    if (verrou.st_gid != dossier.st_gid && ::fchown(fd, static_cast<uid_t>(-1), dossier.st_gid) == 0)
        verrou.st_gid = dossier.st_gid;
    mode_t voulu = 0600;
    if ((dossier.st_mode & S_IWGRP) && verrou.st_gid == dossier.st_gid) voulu |= 0060;
    if ((dossier.st_mode & S_IWOTH) && !(dossier.st_mode & S_ISVTX)) voulu |= 0066;
    if ((verrou.st_mode & 07777) != voulu) ::fchmod(fd, voulu);
}

}  // namespace

Verrou::Issue Verrou::prendre(const std::string& chemin, Mode mode, int attenteMs) {
    rendre();
    if (couture().coupe) return Issue::Pris;
    const Lieu l(chemin);
    if (!l.bon()) return Issue::Impossible;
    // Opened without blocking and never through a link, then checked: a
    // FIFO under the lock file's name would otherwise hold the open for
    // ever, and a link would make every station lock (and create) a file
    // elsewhere.
    constexpr int kDrapeaux = O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW;
    int fd = -1;
    if (mode == Mode::Exclusif) {
        fd = ::openat(l.dossier(), l.feuille(), O_RDWR | O_CREAT | O_EXCL | kDrapeaux, 0600);
        if (fd < 0) fd = ::openat(l.dossier(), l.feuille(), O_RDWR | kDrapeaux);
        if (fd >= 0) droitsDuVerrou(fd);
    } else {
        fd = ::openat(l.dossier(), l.feuille(), O_RDONLY | kDrapeaux);
    }
    if (fd < 0) {
        rate();
        return Issue::Impossible;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Issue::Impossible;
    }
    const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(attenteMs);
    const short type = mode == Mode::Exclusif ? F_WRLCK : F_RDLCK;
    while (!poser(fd, type)) {
        const int e = errno;
        if ((e != EAGAIN && e != EACCES && e != EINTR) || std::chrono::steady_clock::now() >= limite) {
            ::close(fd);
            return e == EAGAIN || e == EACCES || e == EINTR ? Issue::Occupe : Issue::Impossible;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    verrousTenus().push_back(fd);
    poignee_ = static_cast<int>(verrousTenus().size() - 1);
    return Issue::Pris;
}

void Verrou::rendre() {
    if (poignee_ < 0) return;
    int& fd = verrousTenus()[static_cast<std::size_t>(poignee_)];
    // Closing the descriptor releases its lock.
    if (fd >= 0) ::close(fd);
    fd = -1;
    poignee_ = -1;
    while (!verrousTenus().empty() && verrousTenus().back() < 0) verrousTenus().pop_back();
}

#endif

std::string texteErreur(int code) {
#ifdef _WIN32
    switch (static_cast<DWORD>(code)) {
        case ERROR_ACCESS_DENIED: return "accès refusé à ce compte";
        case ERROR_SHARING_VIOLATION: case ERROR_LOCK_VIOLATION: return "un autre programme tient ce fichier ouvert";
        case ERROR_WRITE_PROTECT: return "le disque est protégé en écriture";
        case ERROR_DISK_FULL: case ERROR_HANDLE_DISK_FULL: return "le disque est plein";
        case 1295 /* ERROR_DISK_QUOTA_EXCEEDED */: return "le quota de ce compte sur le disque est atteint";
        case ERROR_FILE_NOT_FOUND: case ERROR_PATH_NOT_FOUND: return "le fichier ou son dossier n'existe pas";
        case ERROR_FILE_EXISTS: case ERROR_ALREADY_EXISTS: return "un fichier porte déjà ce nom";
        case ERROR_CANT_ACCESS_FILE: return "un lien ou un point de jonction porte ce nom";
        case ERROR_DIRECTORY: return "un dossier porte ce nom";
        case ERROR_NOT_ENOUGH_MEMORY: case ERROR_OUTOFMEMORY: return "la mémoire manque";
        case ERROR_BAD_NETPATH: case ERROR_NETNAME_DELETED: case ERROR_UNEXP_NET_ERR: case ERROR_NETWORK_UNREACHABLE:
            return "le partage réseau ne répond plus";
        case ERROR_CRC: case ERROR_READ_FAULT: case ERROR_WRITE_FAULT: case ERROR_IO_DEVICE:
            return "le disque signale une erreur de lecture ou d'écriture";
        case ERROR_FILENAME_EXCED_RANGE: return "le nom est trop long";
        default: break;
    }
#else
    switch (code) {
        case EACCES: case EPERM: return "accès refusé à ce compte";
        case EROFS: return "le dossier est en lecture seule";
        case ENOSPC: return "le disque est plein";
#ifdef EDQUOT
        case EDQUOT: return "le quota de ce compte sur le disque est atteint";
#endif
        case EFBIG: return "le fichier dépasse la taille permise";
        case ENOENT: return "le fichier ou son dossier n'existe pas";
        case ENOTDIR: return "un nom du chemin n'est pas un dossier";
        case EEXIST: return "un fichier porte déjà ce nom";
        case EISDIR: return "un dossier porte ce nom";
        case ELOOP: return "un lien porte ce nom ou celui d'un dossier du chemin";
        case ENOTEMPTY: return "un dossier non vide porte ce nom";
        case EINVAL: return "ce n'est pas un fichier ordinaire";
        case EBUSY: case ETXTBSY: return "le fichier est occupé";
        case EMLINK: return "le fichier a trop de noms";
        case ENAMETOOLONG: return "le nom est trop long";
        case ENOMEM: return "la mémoire manque";
        case EIO: return "le disque signale une erreur de lecture ou d'écriture";
        case EXDEV: return "les deux noms sont sur des disques différents";
        case ESTALE: case ENOTCONN: case EHOSTDOWN: case ETIMEDOUT: return "le partage réseau ne répond plus";
        case EAGAIN: return "un autre programme tient ce fichier";
        case EMFILE: case ENFILE: return "trop de fichiers sont ouverts";
        default: break;
    }
#endif
    return code == 0 ? std::string() : "erreur du système n° " + std::to_string(code);
}

bool Ecriture::synchroniser() {
    if (const std::optional<bool> r = sansEffet()) return *r;
    if (!vider()) return false;
    panneSynchronise(chemin_);
    return true;
}

int synchroniserEnsemble(const std::vector<Ecriture*>& fichiers) {
    // Each file's step first, in order, exactly as one synchroniser() after
    // the other would take them: a step that fails stops there.
    std::vector<Ecriture*> aVider;
    for (std::size_t i = 0; i < fichiers.size(); ++i) {
        switch (pas()) {
            case Pas::Rien: case Pas::Couper: continue;
            case Pas::Echouer: return static_cast<int>(i);
            case Pas::Faire: aVider.push_back(fichiers[i]); break;
        }
    }
    // Then the flushes, each waiting on the disk in a thread of its own; one
    // that cannot start a thread flushes in this one.
    std::vector<char> bons(aVider.size(), 0);
    std::vector<std::thread> fils;
    fils.reserve(aVider.size());
    for (std::size_t i = 1; i < aVider.size(); ++i) {
        try {
            fils.emplace_back([&bons, &aVider, i] { bons[i] = aVider[i]->vider(); });
        } catch (const std::system_error&) {
            bons[i] = aVider[i]->vider();
        }
    }
    if (!aVider.empty()) bons[0] = aVider[0]->vider();
    for (std::thread& f : fils) f.join();
    for (std::size_t i = 0; i < aVider.size(); ++i)
        if (bons[i]) panneSynchronise(aVider[i]->chemin_);
    for (std::size_t i = 0; i < aVider.size(); ++i)
        if (!bons[i])
            return static_cast<int>(std::find(fichiers.begin(), fichiers.end(), aVider[i]) - fichiers.begin());
    return -1;
}

}  // namespace dov::systeme
