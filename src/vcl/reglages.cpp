#include "vcl/reglages.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QSettings>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#endif

#include "vcl/essai.h"
#include "vcl/passerelle.h"

namespace vcl::reglages {

namespace {

// The built-in hash is checked with this count, so a new value here needs a new kEmpreinteDefaut
// too. Stored codes carry their own count; this one serves only when theirs is absent.
constexpr int kIterations = 100000;
constexpr int kTailleSel = 16;
constexpr int kTailleEmpreinte = 32;

// The default code, as a salt and its PBKDF2-SHA256 hash (100000 rounds).
constexpr char kSelDefaut[] = "J2VqF8Wsm+h5vXt90BXmFw==";
constexpr char kEmpreinteDefaut[] = "/tZp0WqlD4B8r0TWSaTHS6fGIQSXFk4e/dSV7MZeFyU=";

// The three keys must keep this prefix: tientUnCode() and oublierCodeAcces() work on the whole
// group, lireCode() and ecrireCode() on the keys.
const char* const kGroupe = "codeAcces";
const char* const kCleSel = "codeAcces/sel";
const char* const kCleEmpreinte = "codeAcces/empreinte";
const char* const kCleIterations = "codeAcces/iterations";

// Tests and benchmarks: the user's file, and the machine's (nullopt: the
// real one; empty: none).
QString& fichierReglages() {
    static QString f;
    return f;
}
std::optional<QString>& fichierMachine() {
    static std::optional<QString> f;
    return f;
}

std::unique_ptr<QSettings> ouvrir() {
    std::unique_ptr<QSettings> r;
    if (!fichierReglages().isEmpty())
        r = std::make_unique<QSettings>(fichierReglages(), QSettings::IniFormat);
    else
        r = std::make_unique<QSettings>(QStringLiteral("Lycee Tarvinel"), QStringLiteral("DOV"));
    // The user's own setting only: the machine's is read on its own, first.
    r->setFallbacksEnabled(false);
    return r;
}

// nullptr when no machine setting is read (tests).
std::unique_ptr<QSettings> ouvrirMachine() {
    std::unique_ptr<QSettings> r;
    if (fichierMachine()) {
        if (fichierMachine()->isEmpty()) return nullptr;
        r = std::make_unique<QSettings>(*fichierMachine(), QSettings::IniFormat);
    } else {
#ifdef _WIN32
        r = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::SystemScope,
                                        QStringLiteral("Lycee Tarvinel"), QStringLiteral("DOV"));
#else
        // A fixed place, never one that the environment (XDG_CONFIG_DIRS)
        // could move elsewhere.
        r = std::make_unique<QSettings>(QStringLiteral("/etc/xdg/Lycee Tarvinel/DOV.conf"), QSettings::IniFormat);
#endif
    }
    r->setFallbacksEnabled(false);
    return r;
}

// A settings file is made with its mode before it is written: the save that
// replaces it keeps that mode, so the hash is never readable by others, not
// even for a moment. (The registry keeps its keys per account by itself.)
void preparerFichier([[maybe_unused]] const QSettings& r, [[maybe_unused]] unsigned mode) {
#ifndef _WIN32
    const QByteArray chemin = QFile::encodeName(r.fileName());
    QDir().mkpath(QFileInfo(r.fileName()).absolutePath());
    // Without O_TRUNC an existing file keeps its content. The umask can take bits away at creation
    // (0644 under umask 077 gives 0600), so the chmod that follows sets the exact mode, on a file
    // that was already there too.
    const int fd = ::open(chemin.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd >= 0) ::close(fd);
    ::chmod(chemin.constData(), static_cast<mode_t>(mode));
#endif
}

QByteArray deriver(const dov::Texte& code, const QByteArray& sel, int iterations) {
    const std::string cle = pbkdf2Sha256(code.octets(), std::string_view(sel.constData(), static_cast<std::size_t>(sel.size())),
                                         iterations, kTailleEmpreinte);
    return QByteArray(cle.data(), static_cast<qsizetype>(cle.size()));
}

// Gathers the differing bits of all byte pairs before it answers, so the time taken does not tell
// where the first difference lies. The length test is a guard: deriver() returns kTailleEmpreinte
// bytes and lireCode() accepts no other size.
bool egauxTempsConstant(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

struct CodeStocke {
    QByteArray sel;
    QByteArray empreinte;
    int iterations = kIterations;
};

// The code a setting holds; nullopt when it holds none or a damaged one.
std::optional<CodeStocke> lireCode(const QSettings& r) {
    const QByteArray s = QByteArray::fromBase64(r.value(kCleSel).toByteArray());
    const QByteArray e = QByteArray::fromBase64(r.value(kCleEmpreinte).toByteArray());
    const int n = r.value(kCleIterations, kIterations).toInt();
    // An absent salt or hash decodes to no bytes, and a count that is not a number reads as 0, so
    // both fail here. The upper bound limits how long one check can run. kIterations must stay
    // within these bounds, or newly saved codes would be refused.
    if (s.size() == kTailleSel && e.size() == kTailleEmpreinte && n >= 1000 && n <= 10000000)
        return CodeStocke{s, e, n};
    return std::nullopt;
}

// Looks only for the group, not at what it holds: a setting with just a round count answers true
// here while lireCode() gives nullopt. verifierCodeAcces() needs that difference to tell a damaged
// code from none.
bool tientUnCode(const QSettings& r) { return r.childGroups().contains(QString::fromLatin1(kGroupe)); }

bool ecrireCode(QSettings& r, const dov::Texte& nouveau, unsigned mode) {
    QByteArray sel(kTailleSel, '\0');
    QRandomGenerator* alea = QRandomGenerator::system();
    for (char& c : sel) c = static_cast<char>(alea->bounded(256));
    const QByteArray empreinte = deriver(nouveau, sel, kIterations);
    preparerFichier(r, mode);
    r.setValue(kCleSel, sel.toBase64());
    r.setValue(kCleEmpreinte, empreinte.toBase64());
    // Kept beside the hash so that codes saved earlier still check after kIterations changes.
    r.setValue(kCleIterations, kIterations);
    r.sync();
    return r.status() == QSettings::NoError;
}

}  // namespace

// Builds the key in blocks of 32 bytes, the size of a SHA-256 result, until there are enough. For
// longueur 40 two blocks give 64 bytes and the resize at the end keeps the first 40; zero or less
// gives an empty key.
std::string pbkdf2Sha256(std::string_view motDePasse, std::string_view sel, int iterations, int longueur) {
    QMessageAuthenticationCode hmac(QCryptographicHash::Sha256,
                                    QByteArray(motDePasse.data(), static_cast<qsizetype>(motDePasse.size())));
    std::string cle;
    for (std::uint32_t bloc = 1; static_cast<int>(cle.size()) < longueur; ++bloc) {
        // U1 = HMAC(P, S || bloc, big-endian); T = U1 ^ U2 ^ ... ^ Uc.
        const char numero[4] = {static_cast<char>(bloc >> 24), static_cast<char>(bloc >> 16),
                                static_cast<char>(bloc >> 8), static_cast<char>(bloc)};
        hmac.reset();
        hmac.addData(sel.data(), static_cast<qsizetype>(sel.size()));
        hmac.addData(numero, 4);
        QByteArray u = hmac.result();
        // t starts as U1, so the loop counts from 1: with 3 iterations it mixes in U2 and U3. A
        // count of 1 or less leaves U1 alone.
        QByteArray t = u;
        for (int i = 1; i < iterations; ++i) {
            hmac.reset();
            hmac.addData(u);
            u = hmac.result();
            for (qsizetype j = 0; j < t.size(); ++j) t[j] = static_cast<char>(t[j] ^ u[j]);
        }
        cle.append(t.constData(), static_cast<std::size_t>(t.size()));
    }
    cle.resize(static_cast<std::size_t>(std::max(longueur, 0)));
    return cle;
}

bool codeFixePourLaMachine() {
    const auto m = ouvrirMachine();
    return m && tientUnCode(*m);
}

bool verifierCodeAcces(const dov::Texte& saisi) {
    CodeStocke code{QByteArray::fromBase64(kSelDefaut), QByteArray::fromBase64(kEmpreinteDefaut), kIterations};
    if (const auto m = ouvrirMachine(); m && tientUnCode(*m)) {
        // The administrator's code holds alone; a damaged one opens nothing,
        // rather than falling back to a code that any account could set.
        const auto c = lireCode(*m);
        if (!c) return false;
        code = *c;
    } else if (const auto c = lireCode(*ouvrir())) {
        // A damaged setting of the user's counts as none: the default holds.
        code = *c;
    }
    // The count must be the one stored with the hash: the same code derived with 100000 and with
    // 200000 rounds gives two different hashes.
    return egauxTempsConstant(deriver(saisi, code.sel, code.iterations), code.empreinte);
}

bool changerCodeAcces(const dov::Texte& nouveau) {
    const auto r = ouvrir();
    return ecrireCode(*r, nouveau, 0600);
}

bool changerCodeAccesPourLaMachine(const dov::Texte& nouveau) {
    const auto r = ouvrirMachine();
    // Every account reads it to check the code; only its owner writes it.
    return r && ecrireCode(*r, nouveau, 0644);
}

dov::Texte emplacementReglages() { return depuisQt(ouvrir()->fileName()); }

dov::Texte emplacementReglagesMachine() {
    const auto r = ouvrirMachine();
    return r ? depuisQt(r->fileName()) : dov::Texte();
}

void oublierCodeAcces() {
    const auto r = ouvrir();
    r->remove(QString::fromLatin1(kGroupe));
    r->sync();
}

void utiliserFichier(const dov::Texte& chemin) {
    fichierReglages() = versQt(chemin);
    // Set only when nothing was chosen yet, so utiliserFichierMachine() may be called before or
    // after this.
    if (!fichierMachine()) fichierMachine() = QString();
}

void utiliserFichierMachine(const dov::Texte& chemin) { fichierMachine() = versQt(chemin); }

int delaiApresCodesFaux(int n) {
    // Half a second from the first wrong code on, as README promises: a
    // teacher's typo costs that little, and no guess comes free.
    if (n <= 0) return 0;
    return std::min(500 << std::min(n - 1, 3), 3000);
}

void attendreApresCodesFaux(int n) {
    const int ms = delaiApresCodesFaux(n);
    if (ms == 0) return;
    if (essai::actif()) {
        essai::pauses().push_back(ms);
        return;
    }
    // The window answers nothing meanwhile: clicks wait in the queue, so
    // that no guess can overtake the wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool lireSansEcho(const char* invite, dov::Texte& lu) {
    if (essai::actif()) {
        std::optional<dov::Texte> ligne = essai::prochaineLigneTerminal();
        if (!ligne) return false;
        lu = std::move(*ligne);
        return true;
    }
#ifdef _WIN32
    // The program is a windowed one: borrow the console it was started from.
    static const bool console = GetConsoleWindow() != nullptr || AttachConsole(ATTACH_PARENT_PROCESS);
    if (!console) return false;
    HANDLE entree = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                nullptr);
    std::FILE* sortie = nullptr;
    // Buffered, each prompt flushed: an accented letter reaches the console
    // in one write (see vcl/demarrage_windows.cpp).
    if (!freopen_s(&sortie, "CONOUT$", "w", stderr)) std::setvbuf(stderr, nullptr, _IOFBF, 8192);
    DWORD mode = 0;
    if (entree == INVALID_HANDLE_VALUE || !GetConsoleMode(entree, &mode)) return false;
    std::fputs(invite, stderr);
    std::fflush(stderr);
    SetConsoleMode(entree, mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
    std::wstring ligne;
    bool fin = false, ok = false;
    while (!fin) {
        wchar_t c = 0;
        DWORD n = 0;
        if (!ReadConsoleW(entree, &c, 1, &n, nullptr) || n == 0) break;
        if (c == L'\n') { fin = ok = true; break; }
        if (c != L'\r') ligne += c;
    }
    SetConsoleMode(entree, mode);
    std::fputs("\n", stderr);
    if (!ok) return false;
    lu = depuisQt(QString::fromStdWString(ligne));
    return true;
#else
    if (!isatty(STDIN_FILENO)) return false;
    termios avant{};
    if (tcgetattr(STDIN_FILENO, &avant) != 0) return false;
    std::fputs(invite, stderr);
    std::fflush(stderr);
    termios sansEcho = avant;
    sansEcho.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    sansEcho.c_lflag |= ECHONL;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &sansEcho);
    std::string ligne;
    bool ok = false;
    for (;;) {
        const int c = std::fgetc(stdin);
        if (c == EOF) break;
        if (c == '\n') { ok = true; break; }
        ligne += static_cast<char>(c);
    }
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &avant);
    if (!ok) {
        std::fputs("\n", stderr);
        return false;
    }
    if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
    // The terminal speaks UTF-8.
    lu = dov::Texte::depuisUtf8(ligne);
    return true;
#endif
}

CodeTerminal demanderCodeSurTerminal(const char* invite) {
    for (int tentative = 0; tentative < 3; ++tentative) {
        dov::Texte code;
        // Ends at once, even after a wrong code on an earlier turn: Faux comes back only after
        // three complete lines that were wrong.
        if (!lireSansEcho(invite, code)) return CodeTerminal::PasDeTerminal;
        if (verifierCodeAcces(code)) return CodeTerminal::Juste;
        std::fputs("Code faux.\n", stderr);
    }
    return CodeTerminal::Faux;
}

std::optional<int> codeExigeSurTerminal(const char* rienFait, const char* invite) {
    switch (demanderCodeSurTerminal(invite)) {
        case CodeTerminal::Juste:
            return std::nullopt;
        case CodeTerminal::Faux:
            std::fprintf(stderr, "dov3 : code d'accès faux ; %s.\n", rienFait);
            return 1;
        case CodeTerminal::PasDeTerminal:
            break;
    }
    std::fprintf(stderr, "dov3 : il faut un terminal pour taper le code d'accès ; %s.\n", rienFait);
    return 2;
}

}  // namespace vcl::reglages
