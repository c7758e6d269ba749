/*
 * Answers who is running the program, on which station and at what time, from the system or from
 * values that tests put in its place. Each public function looks first at the shared settings and
 * asks the system only when its own entry is empty. Those settings have no lock, so they are to be
 * set before other threads read them.
 */
#include "resultats/identite.h"

#include <chrono>
#include <ctime>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#endif

namespace dov::resultats {

namespace {

struct Reglages {
    std::optional<Identite> identite;
    std::function<std::string()> date;
    std::function<std::int64_t()> secondes;
};
Reglages& reglages() {
    static Reglages r;
    return r;
}

std::string ouInconnu(std::string s) { return s.empty() ? std::string("inconnu") : s; }

#ifdef _WIN32
// The first call measures, the second fills. n leaves out the final NUL, so the result holds none.
// A failure gives an empty string, which becomes "inconnu".
std::string enUtf8(const wchar_t* w, int n) {
    if (n <= 0) return {};
    const int taille = WideCharToMultiByte(CP_UTF8, 0, w, n, nullptr, 0, nullptr, nullptr);
    if (taille <= 0) return {};
    std::string s(static_cast<std::size_t>(taille), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w, n, s.data(), taille, nullptr, nullptr);
    return s;
}

std::string compteSysteme() {
    wchar_t nom[257];
    DWORD n = 257;
    // The n == 0 test keeps n - 1 below from wrapping around.
    if (!GetUserNameW(nom, &n) || n == 0) return {};
    return enUtf8(nom, static_cast<int>(n - 1));  // n counts the final NUL
}

std::string posteSysteme() {
    wchar_t nom[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD n = MAX_COMPUTERNAME_LENGTH + 1;
    if (!GetComputerNameW(nom, &n)) return {};
    // Unlike GetUserNameW, this call returns a length without the NUL, so nothing is taken off.
    return enUtf8(nom, static_cast<int>(n));
}
#else
std::string compteSysteme() {
    long taille = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it states no limit; 16384 bytes then serve. pw_name points into this
    // buffer, so the name is copied out on return.
    std::vector<char> tampon(static_cast<std::size_t>(taille > 0 ? taille : 16384));
    passwd pw{};
    passwd* trouve = nullptr;
    if (getpwuid_r(geteuid(), &pw, tampon.data(), tampon.size(), &trouve) == 0 && trouve && trouve->pw_name)
        return trouve->pw_name;
    // An account that the password database does not list (a container).
    for (const char* v : {"LOGNAME", "USER"})
        if (const char* s = std::getenv(v); s && *s) return s;
    return {};
}

std::string posteSysteme() {
    char nom[256] = {};
    // One byte less than the zeroed buffer, so a name cut short still ends with a NUL.
    if (gethostname(nom, sizeof nom - 1) != 0) return {};
    return nom;
}
#endif

}  // namespace

// The system is asked once, at the first call without a fixed identity.
Identite identite() {
    if (reglages().identite) return *reglages().identite;
    // Neither changes while the program runs.
    static const Identite systeme{ouInconnu(compteSysteme()), ouInconnu(posteSysteme())};
    return systeme;
}

std::string maintenant() {
    if (reglages().date) return reglages().date();
    const std::time_t t = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &t);
#else
    localtime_r(&t, &local);
#endif
    char s[32];
    // Gives the 19 characters that dateHeureValide requires.
    std::strftime(s, sizeof s, "%Y-%m-%dT%H:%M:%S", &local);
    return s;
}

std::int64_t secondes() {
    if (reglages().secondes) return reglages().secondes();
    // The origin of this clock means nothing, so only differences between two calls are of use.
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

namespace essai {
void fixerIdentite(std::optional<Identite> i) { reglages().identite = std::move(i); }
// Replaces both clocks at once; passing one empty gives that one back to the system.
void fixerHorloge(std::function<std::string()> date, std::function<std::int64_t()> s) {
    reglages().date = std::move(date);
    reglages().secondes = std::move(s);
}
}  // namespace essai

}  // namespace dov::resultats
