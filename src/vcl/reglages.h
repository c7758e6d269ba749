#pragma once
// The program's one setting: the access code that unlocks editing. It is kept
// in the user's settings as a salted PBKDF2 hash, never in the clear; its
// default is the code schools have always used.
#include <optional>
#include <string>
#include <string_view>

#include "questionnaire/texte.h"

namespace vcl::reglages {

// PBKDF2 with HMAC-SHA256 (RFC 8018): the key of `longueur` bytes derived
// from the password and the salt in `iterations` rounds. The access code's
// hash is this, over the code's Windows-1252 bytes.
std::string pbkdf2Sha256(std::string_view motDePasse, std::string_view sel, int iterations, int longueur);

// The code can be set for the whole machine by its administrator, in a
// setting that users can read and not write (on Linux the file
// "/etc/xdg/Lycee Tarvinel/DOV.conf", on Windows the registry key
// HKEY_LOCAL_MACHINE\Software\Lycee Tarvinel\DOV). When it holds a code,
// that code is the access code and the user's own setting is not read.

// True when the code typed is the access code (same length, same bytes,
// case and blanks count). Compares in constant time.
bool verifierCodeAcces(const dov::Texte& saisi);
// The machine's setting holds a code: the user's own one does not count.
bool codeFixePourLaMachine();
// Stores a new access code (a fresh salt, a new hash) in the user's
// settings, a file that only its owner can read and write; false when it
// could not be written.
bool changerCodeAcces(const dov::Texte& nouveau);
// The same in the machine's setting (an administrator's right), which every
// account can read and only the administrator write; false when it could
// not be written.
bool changerCodeAccesPourLaMachine(const dov::Texte& nouveau);
// Where each setting is kept (a file, or a registry key on Windows).
dov::Texte emplacementReglages();
dov::Texte emplacementReglagesMachine();
// Forgets the code stored in the user's settings, so the default (or the
// machine's code) holds again.
void oublierCodeAcces();
// Tests and benchmarks keep their settings in this file instead of the
// user's, and read no machine setting unless utiliserFichierMachine() names
// one.
void utiliserFichier(const dov::Texte& chemin);
void utiliserFichierMachine(const dov::Texte& chemin);

// After the n-th wrong code in a row typed in the window, the check waits
// before it answers: 0.5 s after the first, then 1 s, 2 s, and 3 s
// at most; a right code (n = 0) never waits. In test mode the wait is only
// recorded (essai::pauses()).
int delaiApresCodesFaux(int n);  // in milliseconds
void attendreApresCodesFaux(int n);

// Reads a line from the terminal without echoing it (for --changer-code).
// Returns false when there is no terminal or input ended. In test mode the
// line comes from the seam (essai::repondreTerminal).
bool lireSansEcho(const char* invite, dov::Texte& lu);

// What the command-line commands that need the access code get from the
// terminal: the code is asked without echo, at most three times.
enum class CodeTerminal { Juste, Faux, PasDeTerminal };
CodeTerminal demanderCodeSurTerminal(const char* invite = "Code d'accès : ");
// The same for a command that needs the code: nullopt when the code was
// right; otherwise the exit status (1 wrong code, 2 no terminal), after
// saying on the error output why nothing is done ("rien n'est fait").
std::optional<int> codeExigeSurTerminal(const char* rienFait, const char* invite = "Code d'accès : ");

}  // namespace vcl::reglages
