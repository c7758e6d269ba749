/*
 * Keeps the state of test mode in one place: the answers a test has queued and the record of what
 * the dialogs showed. A test turns the mode on, queues answers through the repondre functions,
 * runs the code under test and reads the records. The dialogs take their answers from the front of
 * the queue for their kind, so answers of one kind must be queued in the order the dialogs will
 * appear.
 */
#include "vcl/essai.h"
#include "vcl/passerelle.h"

#include <deque>

namespace vcl::essai {

namespace {
// Vectors hold records, deques hold pending answers. Where the element is an optional, a nullopt
// in the queue is a cancellation, not a missing answer.
struct Etat {
    bool actif = false;
    bool sansEcran = false;
    std::vector<Boite> boites;
    std::vector<dov::Texte> formes;
    std::vector<DialogueFichier> dialogues;
    std::vector<int> pauses;
    std::vector<dov::Texte> annonces;
    std::deque<std::optional<dov::Texte>> fichiers;
    std::deque<int> modales;
    std::deque<int> questions;
    std::deque<dov::Texte> terminal;
    std::deque<std::optional<std::vector<int>>> choix;
    std::deque<std::optional<dov::Texte>> saisies;
};
Etat& etat() {
    // Built on the first call, so it is ready whatever the order in which other static objects
    // start.
    static Etat e;
    return e;
}
}  // namespace

// Only the flag changes here and in desactiver(): records and queued answers stay.
void activer() { etat().actif = true; }
void desactiver() { etat().actif = false; }
bool actif() { return etat().actif; }

// These accessors give the live vectors, to which the dialogs append; copy one to keep its content
// past vider().
std::vector<Boite>& boites() { return etat().boites; }
std::vector<dov::Texte>& formesModales() { return etat().formes; }
std::vector<DialogueFichier>& dialoguesFichier() { return etat().dialogues; }
std::vector<int>& pauses() { return etat().pauses; }
std::vector<dov::Texte>& annonces() { return etat().annonces; }

void vider() {
    etat().boites.clear();
    etat().formes.clear();
    etat().dialogues.clear();
    etat().pauses.clear();
    etat().annonces.clear();
}

// The test-mode flag and the simulated lack of a screen are left as they are.
void reinitialiser() {
    vider();
    etat().fichiers.clear();
    etat().modales.clear();
    etat().questions.clear();
    etat().terminal.clear();
    etat().choix.clear();
    etat().saisies.clear();
}

void simulerSansEcran(bool sans) { etat().sansEcran = sans; }
bool sansEcranSimule() { return etat().sansEcran; }

void repondreFichier(std::optional<dov::Texte> chemin) { etat().fichiers.push_back(std::move(chemin)); }
void repondreModale(int resultat) { etat().modales.push_back(resultat); }
void repondreQuestion(int bouton) { etat().questions.push_back(bouton); }
void repondreChoix(std::optional<std::vector<int>> choix) { etat().choix.push_back(std::move(choix)); }
void repondreSaisie(std::optional<dov::Texte> texte) { etat().saisies.push_back(std::move(texte)); }

namespace {
// GCC 12 takes the move of an optional vector out of the queue for a read of
// uninitialised memory (a known false warning of its optimiser).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// The first answer queued, taken out of the queue; nullopt when none is.
template <class T>
std::optional<T> retirer(std::deque<T>& file) {
    if (file.empty()) return std::nullopt;
    // With in_place the outer optional always holds the element: a queued nullopt comes back as a
    // present answer that is itself empty, distinct from an empty queue.
    std::optional<T> r(std::in_place, std::move(file.front()));
    file.pop_front();
    return r;
}
}  // namespace

std::optional<std::optional<std::vector<int>>> prochainChoix() { return retirer(etat().choix); }
std::optional<std::optional<dov::Texte>> prochaineSaisie() { return retirer(etat().saisies); }

void repondreTerminal(dov::Texte ligne) { etat().terminal.push_back(std::move(ligne)); }

std::optional<dov::Texte> prochaineLigneTerminal() { return retirer(etat().terminal); }

std::optional<dov::Texte> prochainFichier() {
    auto r = retirer(etat().fichiers);
    // The two levels merge here: a queued cancellation and an empty queue both give nullopt.
    return r ? std::move(*r) : std::nullopt;
}

bool repondreDialogueFichier(const dov::Texte& filtre, const dov::Texte& dossier, dov::Texte& nom) {
    // Recorded before the answer is known, so a cancelled dialog is listed too.
    dialoguesFichier().push_back({filtre, dossier});
    const auto reponse = prochainFichier();
    if (!reponse) return false;
    nom = *reponse;
    return true;
}

int prochaineModale(int sinon) { return retirer(etat().modales).value_or(sinon); }
// The queued index is not checked here; boiteQuestion replaces one outside its buttons with
// siFermee.
int prochaineQuestion(int sinon) { return retirer(etat().questions).value_or(sinon); }

}  // namespace vcl::essai
