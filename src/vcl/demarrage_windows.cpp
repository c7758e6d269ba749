#include "vcl/demarrage_windows.h"

#ifdef _WIN32

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <io.h>
#include <string>
#include <vector>

namespace vcl {

namespace {

std::string versUtf8(const wchar_t* w) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return {};
    std::string r(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w, -1, r.data(), n, nullptr, nullptr);
    r.resize(static_cast<std::size_t>(n - 1));
    return r;
}

// The arguments in UTF-8, kept for the whole run (argv points into them).
void argumentsEnUtf8(int& argc, char**& argv) {
    int n = 0;
    wchar_t** w = CommandLineToArgvW(GetCommandLineW(), &n);
    if (!w) return;
    static std::vector<std::string> textes;
    static std::vector<char*> pointeurs;
    textes.clear();
    for (int i = 0; i < n; ++i) textes.push_back(versUtf8(w[i]));
    LocalFree(w);
    pointeurs.clear();
    for (std::string& t : textes) pointeurs.push_back(t.data());
    pointeurs.push_back(nullptr);
    argc = n;
    argv = pointeurs.data();
}

// Output that goes to a file or a pipe, not to a console.
bool sortieDirigee(std::FILE* flux) {
    const int fd = _fileno(flux);
    if (fd < 0) return false;
    const intptr_t h = _get_osfhandle(fd);
    if (h == -1 || h == -2) return false;
    DWORD mode = 0;
    return !GetConsoleMode(reinterpret_cast<HANDLE>(h), &mode);
}

UINT pageAvant = 0;
void remettrePage() {
    // What is still buffered goes out in UTF-8 first.
    std::fflush(stdout);
    std::fflush(stderr);
    if (pageAvant) SetConsoleOutputCP(pageAvant);
}

void console() {
    if (!GetConsoleWindow() && !AttachConsole(ATTACH_PARENT_PROCESS)) return;
    // A windowed program has no standard output of its own: the console's,
    // opened afresh (a console handle it inherited may be written in the
    // ANSI code page), unless the parent sent it to a file or a pipe.
    // Buffered: a character of several UTF-8 bytes reaches the console in
    // one write, which it could not decode piece by piece (the C runtime
    // writes an unbuffered stream's formatted output in pieces).
    std::FILE* f = nullptr;
    for (std::FILE* flux : {stdout, stderr})
        if (!sortieDirigee(flux) && !freopen_s(&f, "CONOUT$", "w", flux))
            std::setvbuf(flux, nullptr, _IOFBF, 8192);
    // The program writes UTF-8; the console's code page goes back as it
    // was when the program ends, since the console is its parent's.
    const UINT page = GetConsoleOutputCP();
    if (page != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
        pageAvant = page;
        std::atexit(remettrePage);
    }
}

void polices() {
    if (std::getenv("QT_QPA_FONTDIR")) return;
    wchar_t dossier[MAX_PATH];
    const UINT n = GetWindowsDirectoryW(dossier, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return;
    std::wstring polices = std::wstring(dossier, n) + L"\\Fonts";
    _wputenv_s(L"QT_QPA_FONTDIR", polices.c_str());
}

}  // namespace

void preparerProcessus(int& argc, char**& argv) {
    argumentsEnUtf8(argc, argv);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--", 2) == 0) {
            console();
            break;
        }
    polices();
}

}  // namespace vcl

#else

namespace vcl {

void preparerProcessus(int&, char**&) {}

}  // namespace vcl

#endif
