#pragma once
// The results of a catalogue folder: whether tests are recorded there (a
// setting of the folder, so every station sharing it agrees), and the
// folder "resultats" that holds one file per account and station,
// "resultats/<compte>@<poste>.csv", with one line per test.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "questionnaire/flux.h"
#include "resultats/resultat.h"

namespace dov::resultats {

inline constexpr const char* kDossier = "resultats";
// The setting, in the catalogue folder itself, where pupils usually may not
// write; the earlier program never reads a file of that name.
inline constexpr const char* kFichierReglage = "resultats.ini";

struct Reglage {
    bool enregistrer = false;  // record every test in this folder
    bool demanderNom = false;  // ask the pupil's name at each test start
    friend bool operator==(const Reglage&, const Reglage&) = default;
};
// Off when the file is missing, unreadable or says anything else.
Reglage lireReglage();
// Writes the setting whole; a message when it could not.
Avis ecrireReglage(const Reglage& r);

// A name as a safe part of a file name: ASCII letters (accents taken off),
// digits, '-', '_' and '.', every other character as '_', never beginning
// with '.', at most 60 characters, "inconnu" when nothing is left.
std::string nomSur(std::string_view utf8);
// "resultats/<compte>@<poste>.csv", both names made safe.
std::string fichierResultats(std::string_view compte, std::string_view poste);

// Appends r's line to the file of its account and station, with one
// append of the system (O_APPEND; on Windows a handle that may only append),
// then flushed to the disk: what it costs is what the line costs, whatever
// the file's size, and a kill at any moment leaves the line whole or absent
// (a power cut may leave part of it, which the reader passes over). The
// file is opened without blocking and without following a link, and must
// be a plain file: a pupil's link, tube or folder under the name is refused
// with a message. A lock on a file beside it keeps two programs of one
// account and station (two windows) from mixing their lines. Empty when
// done, otherwise the message for the teacher. Never waits more than a few
// seconds.
Texte ajouterResultat(const Resultat& r);

// The steps of ajouterResultat's write, in order.
enum class Etape {
    Verrouillage,
    Ouverture,
    Ecriture,
    Synchronisation,
    Fermeture,
};
inline constexpr int kNombreEtapes = 5;

struct FichierLu {
    std::string nom;  // in the folder "resultats"
    std::size_t resultats = 0;
    std::int64_t lignesIllisibles = 0;
    bool lu = false;
    // The account that owns the file on the disk, the one that wrote it
    // (UTF-8; empty when the system does not say).
    std::string proprietaire;
};
struct Dossier {
    std::vector<Resultat> resultats;  // every file's, file by file in name order
    // For each record, its file in fichiers.
    std::vector<std::size_t> origines;
    std::vector<FichierLu> fichiers;
    std::int64_t lignesIllisibles = 0;
    Avis avis;  // files that could not be read, and files with unreadable lines
};
// Reads every results file of the folder (nothing when there is none).
Dossier lireDossier();

// Whether the line says another account than the one that wrote its file
// (false when the owner is not known). On Windows account names are the
// same whatever their case.
bool compteDifferent(const Resultat& r, const FichierLu& f);

// Removes every results file (and the lock and temporary files beside
// them); the folder itself stays, with its rights. The messages name what
// could not be removed.
Avis effacerResultats();

// Erases the records lus.resultats[i] for each i of lignes (what the
// teacher's view shows) from their files as they are now: a file left with
// nothing is removed, a file that keeps lines (lines added since, other
// pupils' lines, unreadable lines) is rewritten in place under its lock, so
// that it keeps its owner and rights and its pupil can still append to it.
// A file this account may not rewrite is left whole and named in the
// messages.
struct Effacement {
    std::size_t effaces = 0;  // records erased
    Avis avis;
};
Effacement effacerLignes(const Dossier& lus, const std::vector<std::size_t>& lignes);

// The steps of a file's rewriting in place by effacerLignes, in order.
enum class EtapeEffacement { Verrouillage, Ecriture, Troncature, Synchronisation };
inline constexpr int kNombreEtapesEffacement = 4;

// Empty when a file can be made in the folder "resultats" (made when
// missing), otherwise why not, for the teacher.
Texte verifierInscriptible();

// What the reasons of a failure say, in French: errno's values, and these.
inline constexpr int kPasUnFichier = -2;  // a tube, folder or device
// On Windows, a code of the system that errno has no value for, this much
// above it (codes up to kCodeWindowsMax).
inline constexpr int kErreurWindows = 1 << 24;
inline constexpr int kCodeWindowsMax = 0xFFFF;
// Every reason in French, those that are not the folder's own in the words
// the data files' messages use (systeme::texteErreur); never a bare number
// for a reason the system names.
Texte raisonSysteme(int erreur);

namespace essai {
// Called after each step of every append, with the step just done; a test
// ends the process there (as a kill would) or throws.
void observerEtapes(std::function<void(Etape)> observateur);
// The same for the rewriting of a file in place by effacerLignes.
void observerEffacement(std::function<void(EtapeEffacement)> observateur);
}  // namespace essai

}  // namespace dov::resultats
