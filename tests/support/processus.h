#pragma once
// Other processes for the tests, made by starting the test executable again
// in a role (its main calls executerRole first). Windows has no fork, and
// what some tests need there is another program, not another thread:
// sharing modes hold between processes, and a kill ends a whole process.
#include <filesystem>
#include <string>
#include <vector>

namespace dov::essais {

// What the executable does when started again in a role; the value returned
// is the process's exit status. A role writes "pret" and a line break on its
// standard output once it has started its work.
using Role = int (*)(const std::vector<std::wstring>& arguments);

// Declares a role, at static initialisation:
//   const bool declare = declarerRole("enregistrer-sans-fin", f);
bool declarerRole(const char* nom, Role role);

// When the command line asks for a role, plays it and returns true with the
// process's exit status; otherwise false (the tests run).
bool executerRole(int argc, char** argv, int& statut);

// For a role: says that it has started (the line "pret").
void direPret();

#ifdef _WIN32
// This test executable started again in a role, in the same working folder,
// with the given arguments; its standard output comes back through a pipe.
class AutreProcessus {
public:
    AutreProcessus(const char* role, const std::vector<std::wstring>& arguments);
    // Closes its standard input (a role that waits for that then ends), waits
    // at most 30 s, then ends it.
    ~AutreProcessus();
    AutreProcessus(const AutreProcessus&) = delete;
    AutreProcessus& operator=(const AutreProcessus&) = delete;

    // "" once it has said "pret" (waited for at most 30 s); otherwise what
    // went wrong.
    const std::string& erreur() const { return erreur_; }
    // Ends it at once, as the Task Manager or a power cut would
    // (TerminateProcess), and waits until it has ended. False when it had
    // already ended by itself; statut() then tells how.
    bool tuer();
    // Its exit status once it has ended, -1 before.
    long statut() const;

private:
    void* processus_ = nullptr;
    void* versLui_ = nullptr;
    std::string erreur_;
};

// Another program holds the file open without sharing, as an editor, a
// spreadsheet or a virus scanner may on Windows: until this goes, nobody
// else may open, replace, rename or delete it.
class FichierTenuAilleurs {
public:
    explicit FichierTenuAilleurs(const std::filesystem::path& p);
    // "" once the other program holds the file; otherwise what went wrong.
    const std::string& erreur() const { return autre_.erreur(); }

private:
    AutreProcessus autre_;
};
#endif

}  // namespace dov::essais
