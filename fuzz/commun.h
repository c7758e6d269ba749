#pragma once
// What every fuzz target shares: a working directory of its own for the data
// files that the checks write, and the stop on a broken invariant.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "invariants.h"

namespace dov::fuzz {

inline std::filesystem::path& dossierDeTravail() {
    static std::filesystem::path d;
    return d;
}

// A broken invariant is a crash for the fuzzing engine: the input is kept.
inline void exiger(const std::string& erreur) {
    if (erreur.empty()) return;
    std::fprintf(stderr, "\n*** invariant rompu : %s\n", erreur.c_str());
    std::fflush(stderr);
    std::abort();
}

// Runs a check inside the working directory and comes back.
template <class F>
std::string dansLeDossier(F&& f) {
    const int ici = ::open(".", O_RDONLY | O_DIRECTORY);
    if (ici < 0 || ::chdir(dossierDeTravail().c_str()) != 0) {
        std::perror("dov-fuzz");
        std::abort();
    }
    std::string r = f();
    if (::fchdir(ici) != 0) std::abort();
    ::close(ici);
    return r;
}

inline std::string_view vue(const std::uint8_t* data, std::size_t size) {
    return std::string_view(reinterpret_cast<const char*>(data), size);
}

}  // namespace dov::fuzz

// Each process (libFuzzer's -jobs and -fork make several) has a fresh
// directory of its own, on a memory file system when there is one, removed at
// exit. The checks run inside it; between two inputs the process is back in
// the directory it started in, where the engine reads and writes its corpus
// and artefacts under the names it was given.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string modele = "/dev/shm/dov-fuzz-XXXXXX";
    if (!mkdtemp(modele.data())) {
        modele = (fs::temp_directory_path(ec) / "dov-fuzz-XXXXXX").string();
        if (!mkdtemp(modele.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
    }
    dov::fuzz::dossierDeTravail() = modele;
    std::atexit([] {
        std::error_code e;
        fs::remove_all(dov::fuzz::dossierDeTravail(), e);
    });
    return 0;
}
