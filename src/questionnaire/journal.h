#pragma once
// Operations that write several files as one: all of them or none, whatever
// stops the program, and one station at a time.
//
// An operation stages every new file under a name of its own
// ("dovQ2.dov-<pid>-<random>.n"), gives every file it replaces or removes a
// second name (a hard link, ".a") so that the catalogue as it stood before
// can still be read, then writes and flushes the journal "dov.journal": the
// list of the renames and removals still to do, ended by a checksum. Only
// then are the renames made ("staged X over final Y"), then the journal is
// removed, then the second names. Each step of the list does nothing when it
// is already done, so a journal found whole is finished by whoever takes the
// lock next; a journal found cut is dropped with its staged files, the
// folder being still as it was. An exchange of two files stages each under
// the other's final name, so a rename done twice never undoes itself.
//
// "dov.verrou", "dov.journal", "dov.annulation" and the ".dov-…" names are
// never read by the earlier Windows program (it reads "NbItem", "Item",
// "dovNB<k>", "dovQ<k>", "tempoQ", "tempoNB" and pictures only); start-up
// removes the ".dov-…" files an interrupted operation left and keeps every
// file it cannot account for.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "questionnaire/flux.h"
#include "questionnaire/systeme.h"

namespace dov::journal {

inline constexpr const char* kVerrou = "dov.verrou";
inline constexpr const char* kJournal = "dov.journal";
inline constexpr const char* kAnnulation = "dov.annulation";
// Where a deleted questionnaire's files are kept; the earlier Windows
// program never reads a subfolder.
inline constexpr const char* kSupprimes = "supprimes";

// Whether this name is a staged or second name of an operation.
bool estNomDOperation(const std::string& nom);

// The folder's lock for a write: exclusive, waiting a few seconds for a write
// in progress elsewhere; then whatever an interrupted operation left is
// finished or dropped. Nothing to do when this process already holds it.
// Where the lock file cannot be made (a read-only folder), the write goes on
// without it and fails at its first file, with the message naming that file.
class GardeEcriture {
public:
    GardeEcriture() = default;
    ~GardeEcriture();
    GardeEcriture(const GardeEcriture&) = delete;
    GardeEcriture& operator=(const GardeEcriture&) = delete;
    // Empty when the folder is ours; otherwise why not.
    Avis prendre(const Texte& pasFait);

private:
    bool mien_ = false;
};

// A read of the catalogue that never sees half of a write, without any
// lock: a reader never waits for a writer, and an account that only reads
// (a pupil's, which cannot even open the lock file) holds no writer back.
// While an operation is under way the files it replaces are read through
// their second names, as the journal lists them; aRefaire() tells whether
// an operation began or ended during the read (the journal's bytes, each
// operation's own, changed), so that the caller reads again.
class GardeLecture {
public:
    GardeLecture();
    ~GardeLecture();
    GardeLecture(const GardeLecture&) = delete;
    GardeLecture& operator=(const GardeLecture&) = delete;
    // Read without the lock while an operation began or ended: the read is
    // to be made again.
    bool aRefaire() const;

private:
    bool mien_ = false;
};

// How many times a reader without the lock reads again before it keeps
// what it read (each time an operation began or ended during its read).
inline constexpr int kLecturesSansVerrou = 50;

// What the journal set aside or could not clean in this run (a folder or a
// link under "dov.journal", a leftover that cannot be removed), each said
// once; emptied by the call.
std::vector<Texte> prendreRemarques();

// Where `nom` is to be read now: itself, or the second name that holds it as
// it stood before an operation that a dead writer left unfinished; empty when
// it did not exist then.
std::string aLire(const std::string& nom);
// Reads `nom` as the catalogue stood (see aLire), as systeme::lire does: a
// regular file, links followed, at most `plafond` bytes, into the memory of
// `tampon`.
systeme::Lecture lireDonnee(const std::string& nom, std::size_t plafond, std::string& tampon, std::string_view& octets);

// What makes a step's bytes as they are staged: it hands them, piece after
// piece, to the function it is given (ecrireQuestions' way), so that a large
// file is never whole in memory.
using Deverser = std::function<void(std::string_view)>;
using Producteur = std::function<void(const Deverser&)>;

// One operation. Each target appears once (a later step for the same target
// replaces the earlier one). Targets are relative to the working directory:
// the data files, or files under "supprimes/".
class Operation {
public:
    // What the messages say when the operation is not done ("l'enregistrement
    // n'est pas fait").
    explicit Operation(Texte pasFait) : pasFait_(std::move(pasFait)) {}
    // The target gets these bytes (whose systeme::empreinte the caller may
    // already know).
    void ecrire(const std::string& cible, std::string octets);
    void ecrire(const std::string& cible, std::string octets, std::uint64_t empreinte);
    // The target gets what `produire` makes, staged as it is made. Steps are
    // staged in the order they were given: a producer may read what an
    // earlier step staged (nomPrepare) or made.
    void ecrire(const std::string& cible, Producteur produire);
    // The target gets the file `source` holds now (a hard link); when there
    // is no such file, the target goes.
    void copier(const std::string& cible, const std::string& source);
    void supprimer(const std::string& cible);
    bool vide() const { return pas_.empty(); }
    // Empty when everything is done; otherwise nothing is changed (or, when
    // even putting things back was refused, the next start does it) and the
    // message names the file.
    Avis valider();

    // While valider() stages, for a producer: the name under which an
    // earlier step staged the new bytes of `cible`; empty when none did.
    std::string nomPrepare(const std::string& cible) const;
    // After valider() has done the operation: the hash (systeme::empreinte)
    // of the bytes step `cible` wrote; 0 when none did.
    std::uint64_t empreinteEcrite(const std::string& cible) const;

private:
    enum class Genre { Ecrire, Copier, Supprimer };
    struct Pas {
        Genre genre;
        std::string cible, source, octets;
        bool empreinteConnue = false;
        std::uint64_t empreinte = 0;
        Producteur produire;
    };
    void ajouter(Pas p);
    Texte pasFait_;
    std::vector<Pas> pas_;
    // (target, staged name, hash of its bytes) of the steps staged so far.
    struct Prepare {
        std::string cible, nom;
        std::uint64_t empreinte = 0;
    };
    std::vector<Prepare> prepares_;
};

// At start-up: when an interrupted operation left anything, and the lock is
// free at once and the folder writable, it is finished or dropped and the
// staged files removed; otherwise everything stays for a later start and the
// readers see the catalogue as it stood before.
void recupererAuDemarrage();

}  // namespace dov::journal
