#pragma once
// The program's one setting: the access code that unlocks editing. It is kept
// in the user's settings as a salted PBKDF2 hash, never in the clear; its
// default is the code schools have always used.
#include "questionnaire/texte.h"

namespace vcl::reglages {

// True when the code typed is the access code (same length, same bytes,
// case and blanks count). Compares in constant time.
bool verifierCodeAcces(const dov::Texte& saisi);
// Stores a new access code (a fresh salt, a new hash).
void changerCodeAcces(const dov::Texte& nouveau);
// Forgets the stored code, so the default holds again.
void oublierCodeAcces();
// Tests and benchmarks keep their settings in this file instead of the
// user's.
void utiliserFichier(const dov::Texte& chemin);

// Reads a line from the terminal without echoing it (for --changer-code).
// Returns false when there is no terminal or input ended. In test mode the
// line comes from the seam (essai::repondreTerminal).
bool lireSansEcho(const char* invite, dov::Texte& lu);

// What the command-line commands that need the access code get from the
// terminal: the code is asked without echo, at most three times.
enum class CodeTerminal { Juste, Faux, PasDeTerminal };
CodeTerminal demanderCodeSurTerminal(const char* invite = "Code d'accès : ");

}  // namespace vcl::reglages
