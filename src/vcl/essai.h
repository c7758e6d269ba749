#pragma once
// The seam through which tests answer every modal interaction and read what
// it said. In test mode nothing modal blocks: information and error boxes are
// recorded and answered "OK", the file dialog takes the next queued answer
// (cancel when none is queued), and a modal form takes the next queued
// result (mrOk when none is queued).
#include <optional>
#include <vector>

#include "questionnaire/texte.h"

namespace vcl::essai {

struct Boite {
    enum class Genre { Information, Erreur };
    Genre genre;
    dov::Texte titre;
    dov::Texte message;
};

void activer();
void desactiver();
bool actif();

// Everything the boxes said since the last vider().
std::vector<Boite>& boites();
// The modal forms shown (by caption) and the file dialogs run (by filter and
// start folder), since the last vider().
std::vector<dov::Texte>& formesModales();
struct DialogueFichier {
    dov::Texte filtre;
    dov::Texte dossier;
};
std::vector<DialogueFichier>& dialoguesFichier();
void vider();
// vider(), and forgets the answers still queued.
void reinitialiser();
// ecranDisponible() answers false while this is on.
void simulerSansEcran(bool sans);

// The next file dialog chooses this path (nullopt: the user cancels).
void repondreFichier(std::optional<dov::Texte> chemin);
// The next modal form ends with this result.
void repondreModale(int resultat);

}  // namespace vcl::essai
