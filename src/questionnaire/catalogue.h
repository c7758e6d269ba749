#pragma once
// The catalogue: "NbItem" holds the number of entries, "Item" their titles;
// entry k keeps its questions in dovNB<k> and dovQ<k>; entry 1 is "Tout", the
// combined questionnaire rebuilt from all the others.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "questionnaire/flux.h"

namespace dov {

namespace journal {
class Operation;
}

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
// "Item" holds a few titles of 255 characters.
inline constexpr std::size_t kItemMax = std::size_t{16} << 20;
// A catalogue of more than 49 entries keeps those the menu cannot show (they
// come into it as entries before them are deleted), up to this many.
inline constexpr int kEntreesGardees = 10000;

// nomNB = "dovNB" + k, nomQ = "dovQ" + k.
void composerNoms(int k);
Texte nomCompte(int k);
Texte nomQuestions(int k);

// The catalogue as the files hold it.
struct CatalogueDisque {
    std::int32_t nombre = 1;    // entries, "Tout" included; may pass 49
    std::vector<Texte> titres;  // entries 2 to nombre
    friend bool operator==(const CatalogueDisque&, const CatalogueDisque&) = default;
};
// Reads "NbItem" and "Item" as they stand now (a missing "NbItem" is a
// catalogue of "Tout" alone). Titles are cut at 255 characters; beyond 49,
// entries are kept only as far as "Item" holds titles.
CatalogueDisque lireCatalogueDisque(Avis* avis = nullptr);

// Reads "NbItem" and "Item" and appends entries 2 to nbQuestionnaires to the
// Test menu (slot i-1 of itemsTest), after finishing or dropping what an
// interrupted operation left. A missing "NbItem" is a first start; one that
// is there but cannot be read, or an "Item" that cannot be read, leaves the
// menu with "Tout" alone and the message says so (every write then reads
// the catalogue again first, and is refused while it cannot). At most
// 49 entries are listed; the others stay, and the message says so; a
// negative or missing count leaves 1.
Avis lireCatalogue();

// The bytes of "NbItem" and "Item" for the catalogue as the Test menu shows
// it now (titles in menu order), followed by the entries it cannot show.
std::string octetsNbItem();
std::string octetsItem();
std::string octetsNbItem(const CatalogueDisque& c);
std::string octetsItem(const CatalogueDisque& c);
// The step of `op` that writes "Item" for catalogue c, and that of "ItemC",
// which keeps whole the titles with characters Windows-1252 lacks (its
// removal when none has any and it is there).
void ecrireTitres(journal::Operation& op, const CatalogueDisque& c);
// Writes "NbItem" and "Item" whole, under the folder's lock, refused as a
// save is when the catalogue on disk cannot be read or another station
// changed it.
Avis enregistrerCatalogue();

// Rebuilds "dovQ1" and "dovNB1" from entries 2 to nbQuestionnaires: exactly
// the questions each entry loads, and their number. An entry whose files
// are missing adds nothing; one whose files cannot be read adds nothing
// either, and the message says so. nomNB, nomQ and questionnaireCourant are
// left as they were.
Avis reconstruireTout();
// The count stored in entry i's count file (0 when it cannot be read).
std::int32_t lireNombreQuestions(int i);

// "Tout" built from these entries, in this order: exactly the questions
// each entry loads (an entry cut at the end of its file made whole), read
// from each question file as it is on disk and written again, the two
// translations at once. The bytes go to `deverser` piece after piece (a few
// hundred kilobytes each), never whole in memory; the number of questions is
// returned. An entry whose files cannot be read adds nothing and `avis` says
// so. An entry being written reads the files that `operation` stages for it,
// its count given; the entry being saved from the list (laListe) is made
// from the list, as ecrireQuestionsPourTout() makes it.
struct SourceTout {
    Texte titre;
    int numero = 0;
    const journal::Operation* operation = nullptr;
    std::int32_t compte = -1;
    bool laListe = false;
};
namespace complement {
struct Tout;
}
// With `complement`, "Tout"'s complement is gathered as it is built.
std::int32_t construireTout(const std::vector<SourceTout>& sources, Avis& avis,
                            const std::function<void(std::string_view)>& deverser,
                            complement::Tout* complement = nullptr);
// The steps of `op` that rebuild "Tout" from these sources: "dovQ1",
// "dovNB1", and "dovC1" when an entry has a complement (its removal when
// none has and it is there). `avis` and `nombre` are filled as the operation
// runs; `complement` (from complement::preparerTout) must outlive it.
void etapesTout(journal::Operation& op, const std::vector<SourceTout>& sources, Avis& avis, std::int32_t& nombre,
                complement::Tout& complement);
// The sources of "Tout" for the catalogue as the menu shows it.
std::vector<SourceTout> sourcesDuMenu();

// --- Two stations on one folder ---------------------------------------------

// Choosing a Test menu entry: the catalogue is read again first; when
// another station moved, deleted or added entries, the menu is made to show
// the catalogue as it is (this station's entries not yet saved come after
// it). Returns the chosen entry's number now, 0 when it no longer exists
// (the message says so), -1 when Sender is not a catalogue entry.
int retrouverEntree(const EntreeTest* choisie, Avis& avis);

namespace poste {
// Whether the catalogue has been read by this station (lireCatalogue).
bool catalogueLu();
// The catalogue this station last read or wrote.
const CatalogueDisque& catalogueConnu();
// The catalogue as the menu shows it, with the entries beyond the menu.
CatalogueDisque catalogueDuMenu();
// Under the write lock, before an operation: the catalogue is read again.
// Unchanged: 0. Another station only appended entries: they join the menu,
// this station's entries not yet saved are numbered after them, and the
// shift is returned. Any other change: the menu is made to show the
// catalogue as it is, the current questionnaire follows its title, -1 is
// returned and the message says that nothing is done. A catalogue that
// cannot be read: -2, and the message names the file.
int preparerEcriture(const Texte& pasFait, Avis& avis);
// After a successful operation: the disk holds this.
void catalogueEcrit(const CatalogueDisque& c);
// The message when the catalogue changed under the entry being loaded;
// empty when entry k still bears the title this station knows.
Texte verifierEntree(const Texte& nomNB);
// Back to a station that has read nothing.
void oublier();
}  // namespace poste

}  // namespace dov
