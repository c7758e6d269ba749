#pragma once
// The catalogue: "NbItem" holds the number of entries, "Item" their titles;
// entry k keeps its questions in dovNB<k> and dovQ<k>; entry 1 is "Tout", the
// combined questionnaire rebuilt from all the others.
#include <cstdint>

#include "questionnaire/flux.h"

namespace dov {

// A Test menu entry as the catalogue sees it.
class EntreeTest {
public:
    virtual Texte titre() const = 0;
    virtual void changerTitre(const Texte& t) = 0;

protected:
    ~EntreeTest() = default;
};

// The Test menu as the catalogue sees it; the main window provides it.
class MenuTest {
public:
    // A new entry owned by the main window whose click runs Tout1Click.
    virtual EntreeTest* creerEntree(const Texte& titre) = 0;
    // Appends at the end of the menu.
    virtual void ajouterEntree(EntreeTest* e) = 0;
    // Takes the entry at this position (1 = "Tout") out of the menu; it is
    // not destroyed.
    virtual void retirerEntree(int position) = 0;
    virtual int nombreEntrees() const = 0;
    // The entry at this position, 1-based, in menu order.
    virtual EntreeTest* entreeMenu(int position) const = 0;

protected:
    ~MenuTest() = default;
};

extern MenuTest* menuTest;

// A title holds at most this many characters.
inline constexpr std::size_t kLongueurTitreMax = 255;

// nomNB = "dovNB" + k, nomQ = "dovQ" + k.
void composerNoms(int k);
Texte nomCompte(int k);
Texte nomQuestions(int k);

// Reads "NbItem" and "Item" and appends entries 2 to nbQuestionnaires to the
// Test menu (slot i-1 of itemsTest). A missing "NbItem" is a first start.
// At most 49 entries are listed; a negative or missing count leaves 1.
void lireCatalogue();

// The bytes of "NbItem" and "Item" for the catalogue as the Test menu shows
// it now (titles in menu order).
std::string octetsNbItem();
std::string octetsItem();
// Writes "NbItem" and "Item" whole.
Avis enregistrerCatalogue();

// Rebuilds "dovQ1" and "dovNB1" from entries 2 to nbQuestionnaires. An entry
// whose count file or question file cannot be opened is skipped, so
// "dovNB1" always counts the questions copied into "dovQ1". nomNB, nomQ and
// questionnaireCourant are left as they were.
Avis reconstruireTout();
// The count stored in entry i's count file (0 when it cannot be read).
std::int32_t lireNombreQuestions(int i);

}  // namespace dov
