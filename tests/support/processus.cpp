/*
 * Lets the test executable play a second program, and on Windows starts and controls that program.
 * Roles are put in a map by name before main; in the started process executerRole looks up the
 * name from the command line, and the role's return value becomes the exit status. AutreProcessus
 * builds that command line, then waits on a pipe for the line "pret". It keeps the write end of
 * the other's standard input, and closing it is the signal on which tenirSansPartage lets go of
 * its file.
 */
#include "support/processus.h"

#include <cstring>
#include <map>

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
#else
#include <cstdio>
#include <unistd.h>
#endif

namespace dov::essais {

namespace {

constexpr const char* kOptionRole = "--dov-role";

// The map is a local static, built at the first call, because declarerRole runs during static
// initialisation, whose order between source files is not fixed.
std::map<std::string, Role>& roles() {
    static std::map<std::string, Role> r;
    return r;
}

#ifdef _WIN32
// The arguments after the role's name, from the wide command line: argv
// went through the ANSI code page.
std::vector<std::wstring> argumentsLarges() {
    int n = 0;
    wchar_t** a = ::CommandLineToArgvW(::GetCommandLineW(), &n);
    std::vector<std::wstring> v;
    // Indexes 0 to 2 are the executable, the option and the role's name. If the split failed, a is
    // null and the list stays empty.
    for (int i = 3; a && i < n; ++i) v.emplace_back(a[i]);
    if (a) ::LocalFree(a);
    return v;
}

std::wstring cetExecutable() {
    std::wstring chemin(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, chemin.data(), static_cast<DWORD>(chemin.size()));
        // A path that does not fit returns the full buffer size, so only a smaller n means a whole
        // path. Otherwise the buffer doubles, from 260 to 520 and so on.
        if (n < chemin.size()) {
            chemin.resize(n);
            return chemin;
        }
        chemin.resize(chemin.size() * 2);
    }
}

std::wstring large(const char* s) { return std::wstring(s, s + std::strlen(s)); }

// The role of FichierTenuAilleurs: opens the file without sharing, says so,
// and holds it until its standard input closes.
int tenirSansPartage(const std::vector<std::wstring>& arguments) {
    if (arguments.size() != 1) return 2;
    // Share mode 0 is the fault itself, and OPEN_EXISTING makes a missing file an error instead of
    // creating it.
    const HANDLE fichier = ::CreateFileW(arguments[0].c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr);
    if (fichier == INVALID_HANDLE_VALUE) {
        // This line arrives in place of "pret", so it ends up in the starter's erreur().
        const std::string m = "erreur " + std::to_string(::GetLastError()) + "\n";
        DWORD ecrits = 0;
        ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), m.data(), static_cast<DWORD>(m.size()), &ecrits, nullptr);
        return 1;
    }
    // Said only once the file is open, so a starter that has read it can count on the file being
    // held.
    direPret();
    char c;
    DWORD lus = 0;
    // Blocks until the starter closes its end of the pipe, when ReadFile fails; bytes received are
    // ignored.
    while (::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), &c, 1, &lus, nullptr) && lus > 0) {
    }
    ::CloseHandle(fichier);
    return 0;
}

const bool kTenirDeclare = declarerRole("tenir-sans-partage", tenirSansPartage);
#endif

}  // namespace

bool declarerRole(const char* nom, Role role) {
    roles()[nom] = role;
    return true;
}

bool executerRole(int argc, char** argv, int& statut) {
    if (argc < 3 || std::strcmp(argv[1], kOptionRole) != 0) return false;
    const auto it = roles().find(argv[2]);
    // An unknown role still returns true, so the started process exits with 2 instead of running
    // the tests.
    if (it == roles().end()) {
        statut = 2;
        return true;
    }
#ifdef _WIN32
    statut = it->second(argumentsLarges());
#else
    std::vector<std::wstring> v;
    for (int i = 3; i < argc; ++i) v.emplace_back(argv[i], argv[i] + std::strlen(argv[i]));
    statut = it->second(v);
#endif
    return true;
}

// Writes past the stdio buffer, so the line reaches the pipe at once, and with no CR added, since
// the starter compares it exactly.
void direPret() {
#ifdef _WIN32
    DWORD ecrits = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), "pret\n", 5, &ecrits, nullptr);
#else
    if (::write(STDOUT_FILENO, "pret\n", 5) != 5) std::perror("pret");
#endif
}

#ifdef _WIN32
AutreProcessus::AutreProcessus(const char* role, const std::vector<std::wstring>& arguments) {
    SECURITY_ATTRIBUTES heritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE sonEntree = nullptr, versLui = nullptr, saSortie = nullptr, depuisLui = nullptr;
    if (!::CreatePipe(&sonEntree, &versLui, &heritable, 0)) {
        erreur_ = "CreatePipe impossible";
        return;
    }
    if (!::CreatePipe(&depuisLui, &saSortie, &heritable, 0)) {
        ::CloseHandle(sonEntree);
        ::CloseHandle(versLui);
        erreur_ = "CreatePipe impossible";
        return;
    }
    // Only the other program's ends are passed on.
    ::SetHandleInformation(versLui, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(depuisLui, HANDLE_FLAG_INHERIT, 0);
    versLui_ = versLui;
    // This order is what executerRole and argumentsLarges rely on: option at 1, role at 2,
    // arguments from 3. Quotes keep a path with blanks in one piece.
    std::wstring ligne = L"\"" + cetExecutable() + L"\" " + large(kOptionRole) + L" " + large(role);
    for (const std::wstring& a : arguments) ligne += L" \"" + a + L"\"";
    STARTUPINFOW depart{};
    depart.cb = sizeof depart;
    depart.dwFlags = STARTF_USESTDHANDLES;
    depart.hStdInput = sonEntree;
    depart.hStdOutput = saSortie;
    depart.hStdError = saSortie;
    PROCESS_INFORMATION pi{};
    // CreateProcessW may modify the command line, hence the writable buffer. Afterwards this
    // process closes its copies of the other's ends, or the pipe would never report that the other
    // has gone.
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
    // Its first line, waited for at most 30 s.
    std::string reponse;
    // 3000 turns of 10 ms make the 30 s.
    for (int attente = 0; attente < 3000 && reponse.find('\n') == std::string::npos; ++attente) {
        DWORD disponibles = 0;
        // Peeking first keeps the time limit, as ReadFile would block on an empty pipe.
        if (!::PeekNamedPipe(depuisLui, nullptr, 0, nullptr, &disponibles, nullptr)) break;
        if (disponibles == 0) {
            ::Sleep(10);
            continue;
        }
        char b[256];
        DWORD lus = 0;
        if (!::ReadFile(depuisLui, b, sizeof b, &lus, nullptr) || lus == 0) break;
        reponse.append(b, lus);
    }
    // What it writes later goes nowhere: the pipe's other end is closed.
    ::CloseHandle(depuisLui);
    if (reponse != "pret\n")
        erreur_ = std::string("le processus « ") + role + " » n'a pas démarré : " + (reponse.empty() ? "pas de réponse" : reponse);
}

AutreProcessus::~AutreProcessus() {
    // Must come before the wait: a role that reads its standard input ends only when this closes.
    if (versLui_) ::CloseHandle(static_cast<HANDLE>(versLui_));
    if (processus_) {
        if (::WaitForSingleObject(static_cast<HANDLE>(processus_), 30000) != WAIT_OBJECT_0)
            ::TerminateProcess(static_cast<HANDLE>(processus_), 3);
        ::CloseHandle(static_cast<HANDLE>(processus_));
    }
}

bool AutreProcessus::tuer() {
    if (!processus_) return false;
    const HANDLE h = static_cast<HANDLE>(processus_);
    const bool tue = ::TerminateProcess(h, 99) != 0;
    ::WaitForSingleObject(h, INFINITE);
    // Status 99 shows that this call ended the process; one that had finished earlier keeps its
    // own status, and the result is false.
    return tue && statut() == 99;
}

long AutreProcessus::statut() const {
    DWORD code = 0;
    // STILL_ACTIVE is 259, so a role must not use that number as its exit status.
    if (!processus_ || !::GetExitCodeProcess(static_cast<HANDLE>(processus_), &code) || code == STILL_ACTIVE) return -1;
    return static_cast<long>(code);
}

FichierTenuAilleurs::FichierTenuAilleurs(const std::filesystem::path& p)
    : autre_("tenir-sans-partage", {std::filesystem::absolute(p).wstring()}) {}
#endif

}  // namespace dov::essais
