#include "questionnaire/plateforme.h"

#include <cstdio>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace dov {

namespace fs = std::filesystem;

#ifdef _WIN32

// A narrow path would go through the ANSI code page, which is not
// Windows-1252 on every machine and turns what it cannot hold into '?';
// std::filesystem's own narrow conversion (MinGW) takes the bytes as
// Latin-1, so that "€" would become U+0080.
fs::path cheminFichier(const Texte& nom) {
    std::wstring large;
    large.reserve(nom.size());
    for (std::size_t i = 0; i < nom.size(); ++i) large += static_cast<wchar_t>(versUnicode(nom[i]));
    return fs::path(std::move(large));
}

std::FILE* ouvrirEnLecture(const fs::path& p) { return ::_wfopen(p.c_str(), L"rb"); }

// fopen's "x" (exclusive creation) is missing from older C runtimes of
// Windows; _O_EXCL has always been there.
std::FILE* creerFichierNeuf(const fs::path& p) {
    const int fd = ::_wopen(p.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) return nullptr;
    std::FILE* f = ::_fdopen(fd, "wb");
    if (!f) ::_close(fd);
    return f;
}

bool fermerSurDisque(std::FILE* f) {
    bool bon = std::fflush(f) == 0;
    // _commit is FlushFileBuffers on the file's handle.
    bon = ::_commit(::_fileno(f)) == 0 && bon;
    return std::fclose(f) == 0 && bon;
}

// The C runtime's rename refuses an existing target, and std::filesystem's
// allows a copy, which is not one step; MoveFileExW does neither, and with
// MOVEFILE_WRITE_THROUGH returns only once the rename is on the disk. A
// target or source held open by another program without sharing makes it
// fail (ERROR_SHARING_VIOLATION), which the group write then undoes.
bool remplacerFichier(const fs::path& source, const fs::path& cible) {
    return ::MoveFileExW(source.c_str(), cible.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// Replacing a file needs the right to delete it: asked for alone, with
// every sharing allowed, it is refused exactly when another program holds
// the file without FILE_SHARE_DELETE.
bool estRemplacable(const fs::path& p) {
    const HANDLE h = ::CreateFileW(p.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return ::GetLastError() != ERROR_SHARING_VIOLATION;
    ::CloseHandle(h);
    return true;
}

void synchroniserDossier(const fs::path&) {}

#else

fs::path cheminFichier(const Texte& nom) { return fs::path(nom.octets()); }

std::FILE* ouvrirEnLecture(const fs::path& p) { return std::fopen(p.c_str(), "rb"); }

std::FILE* creerFichierNeuf(const fs::path& p) {
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    std::FILE* f = ::fdopen(fd, "wb");
    if (!f) ::close(fd);
    return f;
}

bool fermerSurDisque(std::FILE* f) {
    bool bon = std::fflush(f) == 0;
    bon = ::fsync(::fileno(f)) == 0 && bon;
    return std::fclose(f) == 0 && bon;
}

bool remplacerFichier(const fs::path& source, const fs::path& cible) {
    return ::rename(source.c_str(), cible.c_str()) == 0;
}

bool estRemplacable(const fs::path&) { return true; }

void synchroniserDossier(const fs::path& dossier) {
    const fs::path d = dossier.empty() ? fs::path(".") : dossier;
    const int fd = ::open(d.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

#endif

}  // namespace dov
