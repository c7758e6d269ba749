/*
 * Ties the main window to the recording of results. The shared suivi() object receives a test's
 * start, its validations, then its end, abandonment or closing, so resultatsDebutTest has to come
 * before the others. The teacher's window and the --resultats command work on the same recording
 * from outside a test.
 */
#include "fenetres/suiviResultats.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "fenetres/DOV03.h"
#include "fenetres/ResultatsEleves.h"
#include "questionnaire/etat.h"
#include "resultats/dossier.h"
#include "resultats/suivi.h"
#include "vcl/reglages.h"
#include "vcl/dialogues.h"

namespace fenetres {

using namespace dov;
using dov::resultats::suivi;

namespace {

// A name, not a text: what a spreadsheet cell shows at a glance.
constexpr std::size_t kLongueurNomMax = 80;

// questionnaireCourant counts from 1 and the array from 0, so questionnaire 1 is itemsTest[0]; a
// number out of range or an empty slot gives an empty title.
Texte titreCourant() {
    const int k = questionnaireCourant;
    if (k < 1 || k > kMaxQuestionnaires || k > nbQuestionnaires) return Texte();
    const EntreeTest* e = itemsTest[static_cast<std::size_t>(k - 1)];
    return e ? e->titre() : Texte();
}

// For "  Lea " the first non-blank is at 2 and the last at 4, so 3 bytes are kept from 2. The
// early return for blank text guarantees that the second search finds something.
Texte sansBlancsAutour(const Texte& t) {
    const std::string& s = t.octets();
    const std::size_t debut = s.find_first_not_of(" \t");
    if (debut == std::string::npos) return Texte();
    return Texte(s.substr(debut, s.find_last_not_of(" \t") - debut + 1));
}

// Asked at each test start, so that the next pupil at the station changes
// it; the last name given is offered. No name when the pupil cancels.
Texte demanderNomEleve() {
    const std::optional<Texte> donne =
        saisirTexte("Nom de l'élève"_t, "Nom et prénom de l'élève :"_t, suivi().dernierNom());
    if (!donne) return Texte();
    // Cutting comes before trimming, so a blank left at the end by the cut goes too. A name made
    // of blanks becomes empty and is not retained, which leaves the previous one to be offered
    // next time.
    const Texte nom = sansBlancsAutour(Texte(donne->octets().substr(0, kLongueurNomMax)));
    if (!nom.empty()) suivi().retenirNom(nom);
    return nom;
}

}  // namespace

void ajouterMenuResultats(TForm1& f) {
    auto entree = [&f](const char* nom, const Texte& caption, TNotifyEvent clic) {
        TMenuItem* e = new TMenuItem(&f);
        e->setName(nom);
        e->setCaption(caption);
        e->OnClick = std::move(clic);
        f.Edition1->Add(e);
    };
    entree("N_Resultats1", "-", nullptr);
    entree("Resultatsdeseleves1", "Résultats des élèves…"_t, [&f](TObject*) { ouvrirResultats(f); });
}

// The lock is tested here as well as through the menu, so no other caller can open the window
// while editing is locked. An existing window is looked up by name before one is made, and
// actualiser runs in both cases so that a reused window shows current results.
void ouvrirResultats(TForm1& f) {
    if (!editionDeverrouillee) return;
    auto* fenetre = dynamic_cast<TFormResultats*>(f.FindComponent("FormResultats"));
    if (!fenetre) fenetre = new TFormResultats(&f);
    fenetre->actualiser();
    // A pupil's test that could not be recorded, told once.
    if (const Texte echec = suivi().echecASignaler(); !echec.empty()) {
        fenetre->ajouterAvis(echec);
        boiteInformation(echec);
    }
    fenetre->ShowModal();
}

// The name is asked only when tests are recorded and the setting wants it. commencer is called
// even with recording off, so the tracker learns of each test and the later calls need no test of
// the setting.
void resultatsDebutTest() {
    const resultats::Reglage r = resultats::lireReglage();
    const Texte eleve = r.enregistrer && r.demanderNom ? demanderNomEleve() : Texte();
    suivi().commencer(r.enregistrer, titreCourant(), eleve);
}

void resultatsValidation(bool juste) { suivi().validation(juste); }

void resultatsFinTest() { suivi().terminer(); }

void resultatsAbandonTest() { suivi().abandonner(); }

void resultatsFermeture() { suivi().fermer(); }

// Gives nothing when the option is absent, so the caller can tell an ordinary start from a command
// that has run; otherwise the value is the exit status.
std::optional<int> commandeResultats(int argc, char** argv) {
    int i = 1;
    while (i < argc && std::strcmp(argv[i], "--resultats") != 0) ++i;
    if (i >= argc) return std::nullopt;
    const char* valeur = i + 1 < argc ? argv[i + 1] : nullptr;
    const bool oui = valeur && std::strcmp(valeur, "oui") == 0;
    // oui is false for "non", for a missing value and for any other word, so "non" needs its own
    // test before it can mean switching off.
    if (!oui && !(valeur && std::strcmp(valeur, "non") == 0)) {
        std::fprintf(stderr, "usage : dov3 --resultats oui|non (dans le dossier du catalogue)\n");
        return 2;
    }
    if (const auto refus = reglages::codeExigeSurTerminal("rien n'a changé")) return *refus;
    // Read first, then changed in one field, so that the choice about asking the pupil's name
    // survives the write.
    resultats::Reglage r = resultats::lireReglage();
    r.enregistrer = oui;
    if (const Avis echec = resultats::ecrireReglage(r); !echec.empty()) {
        for (const Texte& m : echec) std::fprintf(stderr, "dov3 : %s\n", m.enUtf8().c_str());
        return 1;
    }
    // With an error code, a current directory that cannot be read yields an empty path instead of
    // an exception after the setting is already stored.
    std::error_code ec;
    const std::string ici = std::filesystem::current_path(ec).string();
    std::printf(oui ? "Les résultats des tests sont enregistrés dans le dossier %s (sous-dossier resultats).\n"
                    : "Les résultats des tests ne sont plus enregistrés dans le dossier %s.\n",
                ici.c_str());
    // The setting is written by now, so a folder that cannot take the results brings a warning
    // only and the status stays 0.
    if (oui)
        if (const Texte e = resultats::verifierInscriptible(); !e.empty())
            std::fprintf(stderr, "dov3 : %s\n", e.enUtf8().c_str());
    return 0;
}

}  // namespace fenetres
