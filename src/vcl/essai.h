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
    enum class Genre { Information, Erreur, Question };
    Genre genre;
    dov::Texte titre;
    dov::Texte message;
    // A question's buttons, in order, and the one that was pressed.
    std::vector<dov::Texte> boutons = {};
    int reponse = -1;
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
// The waits asked after wrong access codes (milliseconds), since the last
// vider(): in test mode nothing sleeps.
std::vector<int>& pauses();
// What was announced to screen readers (labels marked as news), in order.
std::vector<dov::Texte>& annonces();
void vider();
// vider(), and forgets the answers still queued.
void reinitialiser();
// ecranDisponible() answers false while this is on.
void simulerSansEcran(bool sans);

// The next file dialog chooses this path (nullopt: the user cancels).
void repondreFichier(std::optional<dov::Texte> chemin);
// The next modal form ends with this result.
void repondreModale(int resultat);
// The next question box is answered with the button of this index (0 is the
// first). A question with nothing queued takes its default button, as Enter
// would.
void repondreQuestion(int bouton);
// The next choice dialog ends with these choices, one per group (nullopt:
// the user cancels). Nothing queued: the choices shown at first, as OK would.
void repondreChoix(std::optional<std::vector<int>> choix);
// The next text prompt ends with this text (nullopt: the user cancels).
// Nothing queued: the text proposed, as OK would.
void repondreSaisie(std::optional<dov::Texte> texte);
// The next line read from the terminal without echo (nothing queued: the
// terminal is gone).
void repondreTerminal(dov::Texte ligne);

}  // namespace vcl::essai
