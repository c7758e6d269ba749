#include "support/processus.h"

#include <cstring>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// After windows.h, which it builds on.
#include <shellapi.h>
#endif

namespace dov::essais {

namespace {

constexpr const char* kRoleTenir = "--dov-tenir-sans-partage";

#ifdef _WIN32
// The role: opens the file without sharing, says "pret" (or why not) on its
// standard output, and holds it until its standard input closes. The path
// comes from the wide command line: argv went through the ANSI code page.
int tenirSansPartage() {
    int n = 0;
    wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &n);
    if (!arguments || n < 3) return 2;
    const HANDLE fichier =
        ::CreateFileW(arguments[2], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ::LocalFree(arguments);
    const std::string reponse =
        fichier == INVALID_HANDLE_VALUE ? "erreur " + std::to_string(::GetLastError()) + "\n" : std::string("pret\n");
    DWORD ecrits = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), reponse.data(), static_cast<DWORD>(reponse.size()), &ecrits, nullptr);
    if (fichier == INVALID_HANDLE_VALUE) return 1;
    char c;
    DWORD lus = 0;
    while (::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), &c, 1, &lus, nullptr) && lus > 0) {
    }
    ::CloseHandle(fichier);
    return 0;
}

std::wstring cetExecutable() {
    std::wstring chemin(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, chemin.data(), static_cast<DWORD>(chemin.size()));
        if (n < chemin.size()) {
            chemin.resize(n);
            return chemin;
        }
        chemin.resize(chemin.size() * 2);
    }
}
#endif

}  // namespace

bool executerRole(int argc, char** argv, int& statut) {
    if (argc < 2 || std::strcmp(argv[1], kRoleTenir) != 0) return false;
#ifdef _WIN32
    statut = tenirSansPartage();
#else
    statut = 2;
#endif
    return true;
}

#ifdef _WIN32
FichierTenuAilleurs::FichierTenuAilleurs(const std::filesystem::path& p) {
    SECURITY_ATTRIBUTES heritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE sonEntree = nullptr, versLui = nullptr, saSortie = nullptr, depuisLui = nullptr;
    if (!::CreatePipe(&sonEntree, &versLui, &heritable, 0) || !::CreatePipe(&depuisLui, &saSortie, &heritable, 0)) {
        erreur_ = "CreatePipe impossible";
        return;
    }
    // Only the other program's ends are passed on.
    ::SetHandleInformation(versLui, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(depuisLui, HANDLE_FLAG_INHERIT, 0);
    versLui_ = versLui;
    std::wstring ligne = L"\"" + cetExecutable() + L"\" " + std::wstring(kRoleTenir, kRoleTenir + std::strlen(kRoleTenir)) +
                         L" \"" + std::filesystem::absolute(p).wstring() + L"\"";
    STARTUPINFOW depart{};
    depart.cb = sizeof depart;
    depart.dwFlags = STARTF_USESTDHANDLES;
    depart.hStdInput = sonEntree;
    depart.hStdOutput = saSortie;
    depart.hStdError = saSortie;
    PROCESS_INFORMATION pi{};
    const bool lance =
        ::CreateProcessW(nullptr, ligne.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &depart, &pi);
    ::CloseHandle(sonEntree);
    ::CloseHandle(saSortie);
    if (!lance) {
        ::CloseHandle(depuisLui);
        erreur_ = "CreateProcessW impossible : " + std::to_string(::GetLastError());
        return;
    }
    ::CloseHandle(pi.hThread);
    processus_ = pi.hProcess;
    // Its answer, waited for at most 30 s.
    std::string reponse;
    for (int attente = 0; attente < 3000 && reponse.find('\n') == std::string::npos; ++attente) {
        DWORD disponibles = 0;
        if (!::PeekNamedPipe(depuisLui, nullptr, 0, nullptr, &disponibles, nullptr)) break;
        if (disponibles == 0) {
            ::Sleep(10);
            continue;
        }
        char b[64];
        DWORD lus = 0;
        if (!::ReadFile(depuisLui, b, sizeof b, &lus, nullptr) || lus == 0) break;
        reponse.append(b, lus);
    }
    ::CloseHandle(depuisLui);
    if (reponse != "pret\n") erreur_ = "l'autre programme ne tient pas le fichier : " + (reponse.empty() ? "pas de réponse" : reponse);
}

FichierTenuAilleurs::~FichierTenuAilleurs() {
    if (versLui_) ::CloseHandle(static_cast<HANDLE>(versLui_));
    if (processus_) {
        if (::WaitForSingleObject(static_cast<HANDLE>(processus_), 30000) != WAIT_OBJECT_0)
            ::TerminateProcess(static_cast<HANDLE>(processus_), 3);
        ::CloseHandle(static_cast<HANDLE>(processus_));
    }
}
#endif

}  // namespace dov::essais
