/*
 * Runs the terminal dialogue that replaces the access code, as a chain of checks that each return
 * before anything is stored: the machine-wide code, the code in effect, the two entries, their
 * equality, then emptiness. One flag, pourLaMachine, picks both the setting written and the
 * location quoted in the closing messages. Refusals go to stderr and success to stdout.
 */
#include "fenetres/changer_code.h"

#include <cstdio>

#include "vcl/reglages.h"

namespace fenetres {

namespace reglages = vcl::reglages;

int changerCodeSurTerminal(bool pourLaMachine) {
    const dov::Texte ou = pourLaMachine ? reglages::emplacementReglagesMachine() : reglages::emplacementReglages();
    const std::string emplacement = ou.enUtf8();
    // A code the administrator set for the machine holds over the user's: a
    // user's change would only seem to work.
    if (!pourLaMachine && reglages::codeFixePourLaMachine()) {
        std::fprintf(stderr,
                     "dov3 : le code d'accès est fixé pour toute la machine par son administrateur (%s) ; "
                     "il ne se change pas ici.\n",
                     reglages::emplacementReglagesMachine().enUtf8().c_str());
        return 1;
    }
    // Only someone who knows the code in effect may change it.
    if (const auto refus = reglages::codeExigeSurTerminal("le code d'accès n'a pas changé", "Code d'accès actuel : "))
        return *refus;
    // Past this point the current code has been accepted; a refusal has already returned with the
    // exit status that codeExigeSurTerminal chose.
    dov::Texte premier;
    dov::Texte second;
    if (!reglages::lireSansEcho("Nouveau code d'accès : ", premier) ||
        !reglages::lireSansEcho("Le même code, encore une fois : ", second)) {
        std::fprintf(stderr, "dov3 : il faut un terminal pour changer le code d'accès.\n");
        return 2;
    }
    // Two empty entries are equal and pass here, to be stopped by the next test; "abc" followed by
    // nothing stops here as a mismatch.
    if (premier != second) {
        std::fprintf(stderr, "dov3 : les deux codes diffèrent ; le code d'accès n'a pas changé.\n");
        return 1;
    }
    if (premier.empty()) {
        std::fprintf(stderr, "dov3 : un code vide n'est pas accepté ; le code d'accès n'a pas changé.\n");
        return 1;
    }
    const bool ecrit =
        pourLaMachine ? reglages::changerCodeAccesPourLaMachine(premier) : reglages::changerCodeAcces(premier);
    if (!ecrit) {
        std::fprintf(stderr, "dov3 : %s n'a pas pu être écrit ; le code d'accès n'a pas changé.\n",
                     emplacement.c_str());
        return 1;
    }
    std::printf("Le code d'accès est changé (%s).\n", emplacement.c_str());
    return 0;
}

}  // namespace fenetres
