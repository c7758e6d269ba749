#pragma once
// Other processes for the tests, made by starting the test executable again
// in a role (its main calls executerRole first). Windows has no fork, and
// what a test needs there is another program, not another thread: sharing
// modes hold between processes.
#include <filesystem>
#include <string>

namespace dov::essais {

// When the command line asks for a role, plays it and returns true with the
// process's exit status; otherwise false (the tests run).
bool executerRole(int argc, char** argv, int& statut);

#ifdef _WIN32
// Another program holds the file open without sharing, as an editor, a
// spreadsheet or a virus scanner may on Windows: until this goes, nobody
// else may open, replace, rename or delete it.
class FichierTenuAilleurs {
public:
    explicit FichierTenuAilleurs(const std::filesystem::path& p);
    ~FichierTenuAilleurs();
    FichierTenuAilleurs(const FichierTenuAilleurs&) = delete;
    FichierTenuAilleurs& operator=(const FichierTenuAilleurs&) = delete;
    // "" once the other program holds the file; otherwise what went wrong.
    const std::string& erreur() const { return erreur_; }

private:
    void* processus_ = nullptr;
    void* versLui_ = nullptr;  // closed: the other program lets go and ends
    std::string erreur_;
};
#endif

}  // namespace dov::essais
