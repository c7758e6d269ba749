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

// Appends r's line to the file of its account and station. The file is
// rewritten whole through a temporary file that is flushed to the disk and
// renamed over it, so a kill or a power cut at any moment leaves the file
// with the line or without it, never with part of it; a lock on a file
// beside it keeps two programs of one account and station (two windows)
// from losing each other's lines. Empty when done, otherwise the message
// for the teacher. Never waits more than a few seconds.
Texte ajouterResultat(const Resultat& r);

// The steps of ajouterResultat's write, in order.
enum class Etape {
    Verrouillage,
    Lecture,
    Creation,
    EcritureMoitie,
    Ecriture,
    Synchronisation,
    Fermeture,
    Remplacement,
    SynchronisationDossier,
};
inline constexpr int kNombreEtapes = 9;

struct FichierLu {
    std::string nom;  // in the folder "resultats"
    std::size_t resultats = 0;
    std::int64_t lignesIllisibles = 0;
    bool lu = false;
};
struct Dossier {
    std::vector<Resultat> resultats;  // every file's, file by file in name order
    std::vector<FichierLu> fichiers;
    std::int64_t lignesIllisibles = 0;
    Avis avis;  // files that could not be read, and files with unreadable lines
};
// Reads every results file of the folder (nothing when there is none).
Dossier lireDossier();

// Removes every results file (and the lock and temporary files beside
// them); the folder itself stays, with its rights. The messages name what
// could not be removed.
Avis effacerResultats();

// Empty when a file can be made in the folder "resultats" (made when
// missing), otherwise why not, for the teacher.
Texte verifierInscriptible();

// What the reasons of a failure say, in French.
Texte raisonSysteme(int erreur);

namespace essai {
// Called after each step of every append, with the step just done; a test
// ends the process there (as a kill would) or throws.
void observerEtapes(std::function<void(Etape)> observateur);
}  // namespace essai

}  // namespace dov::resultats
