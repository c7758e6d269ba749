#pragma once
// Reading aloud, for pupils who read with difficulty: the texts go to the
// system's speech engine (Qt's text-to-speech where the build has it, with
// speech-dispatcher on Linux), one after the other. Off until a pupil or a
// teacher turns it on; the choice and the rate are kept in the user's
// settings (section [lecture]). The engine sits behind an interface, so that
// tests put theirs in its place and a build without a speech module still
// builds (no voice is then available).
#include <memory>
#include <string>
#include <vector>

#include "questionnaire/texte.h"

namespace vcl::voix {

// What speaks.
class Moteur {
public:
    virtual ~Moteur() = default;
    // A voice can speak.
    virtual bool disponible() = 0;
    // Reads the texts in order, what was being read stopped first; rate from
    // -1 (slowest) to 1, 0 the voice's own.
    virtual void lire(const std::vector<dov::Texte>& textes, double debit) = 0;
    virtual void arreter() = 0;
    // How many readings it has finished speaking (the real engine's test).
    virtual int lecturesFinies() const { return 0; }
};

// The system's engine, made when first needed (nullptr when the build has
// none).
std::unique_ptr<Moteur> moteurDuSysteme();
// Puts this engine in place of the system's (tests); nullptr: back to the
// system's.
void utiliserMoteur(std::unique_ptr<Moteur> m);

bool active();
void setActive(bool a);
// The rate's steps, slowest first, and their names as they are said.
inline constexpr double kDebits[] = {-0.5, -0.25, 0.0, 0.25, 0.5};
double debit();
void setDebit(double d);
// The name of a rate ("normale", "lente"...).
dov::Texte nomDuDebit(double d);

enum class Resultat { Lu, Eteinte, PasDeVoix };
// Reads the texts when reading aloud is on and a voice is there.
Resultat lire(const std::vector<dov::Texte>& textes);
// Reads them whether reading aloud is on or not (what the keys that turn it
// on and change its rate say).
Resultat direToujours(const std::vector<dov::Texte>& textes);
void arreter();

// Takes the user's choice (at start-up); tests keep it in this file.
void charger();
void utiliserFichier(const dov::Texte& chemin);
// Off, normal rate, the system's engine, nothing read or saved (tests).
void reinitialiser();

}  // namespace vcl::voix
