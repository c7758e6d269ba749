#include "vcl/reglages.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSettings>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

#include "vcl/essai.h"
#include "vcl/passerelle.h"

namespace vcl::reglages {

namespace {

constexpr int kIterations = 100000;
constexpr int kTailleSel = 16;
constexpr int kTailleEmpreinte = 32;

// The default code, as a salt and its PBKDF2-SHA256 hash (100000 rounds).
constexpr char kSelDefaut[] = "J2VqF8Wsm+h5vXt90BXmFw==";
constexpr char kEmpreinteDefaut[] = "/tZp0WqlD4B8r0TWSaTHS6fGIQSXFk4e/dSV7MZeFyU=";

const char* const kCleSel = "codeAcces/sel";
const char* const kCleEmpreinte = "codeAcces/empreinte";
const char* const kCleIterations = "codeAcces/iterations";

QString& fichierReglages() {
    static QString f;
    return f;
}

std::unique_ptr<QSettings> ouvrir() {
    if (!fichierReglages().isEmpty())
        return std::make_unique<QSettings>(fichierReglages(), QSettings::IniFormat);
    return std::make_unique<QSettings>(QStringLiteral("Lycee Tarvinel"), QStringLiteral("DOV"));
}

QByteArray deriver(const dov::Texte& code, const QByteArray& sel, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256,
                                              QByteArray(code.data(), static_cast<qsizetype>(code.size())), sel,
                                              iterations, kTailleEmpreinte);
}

bool egauxTempsConstant(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

}  // namespace

bool verifierCodeAcces(const dov::Texte& saisi) {
    QByteArray sel = QByteArray::fromBase64(kSelDefaut);
    QByteArray attendue = QByteArray::fromBase64(kEmpreinteDefaut);
    int iterations = kIterations;
    {
        const auto r = ouvrir();
        const QByteArray s = QByteArray::fromBase64(r->value(kCleSel).toByteArray());
        const QByteArray e = QByteArray::fromBase64(r->value(kCleEmpreinte).toByteArray());
        const int n = r->value(kCleIterations, kIterations).toInt();
        // A damaged setting counts as none: the default code holds.
        if (s.size() == kTailleSel && e.size() == kTailleEmpreinte && n >= 1000 && n <= 10000000) {
            sel = s;
            attendue = e;
            iterations = n;
        }
    }
    return egauxTempsConstant(deriver(saisi, sel, iterations), attendue);
}

void changerCodeAcces(const dov::Texte& nouveau) {
    QByteArray sel(kTailleSel, '\0');
    QRandomGenerator* alea = QRandomGenerator::system();
    for (char& c : sel) c = static_cast<char>(alea->bounded(256));
    const QByteArray empreinte = deriver(nouveau, sel, kIterations);
    const auto r = ouvrir();
    r->setValue(kCleSel, sel.toBase64());
    r->setValue(kCleEmpreinte, empreinte.toBase64());
    r->setValue(kCleIterations, kIterations);
    r->sync();
}

void oublierCodeAcces() {
    const auto r = ouvrir();
    r->remove(QStringLiteral("codeAcces"));
    r->sync();
}

void utiliserFichier(const dov::Texte& chemin) { fichierReglages() = versQt(chemin); }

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
    if (!freopen_s(&sortie, "CONOUT$", "w", stderr)) std::setvbuf(stderr, nullptr, _IONBF, 0);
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
        if (!lireSansEcho(invite, code)) return CodeTerminal::PasDeTerminal;
        if (verifierCodeAcces(code)) return CodeTerminal::Juste;
        std::fputs("Code faux.\n", stderr);
    }
    return CodeTerminal::Faux;
}

}  // namespace vcl::reglages
