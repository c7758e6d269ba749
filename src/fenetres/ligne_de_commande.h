#pragma once
// The program's command line, read once at start: which command runs (the
// window, or one of the terminal commands), and whether the line is well
// formed. Qt's own options (-platform, -style…) pass through to Qt; any
// other word the program does not know prints the usage in French and ends
// with the exit code 2.
#include <optional>
#include <string>
#include <vector>

namespace fenetres {

struct LigneDeCommande {
    enum class Commande {
        Fenetre,      // no command: the main window
        ChangerCode,  // --changer-code [--pour-la-machine]
        Exporter,     // --exporter FORMAT NUMERO|tout FICHIER
        Importer,     // --importer FICHIER
        Imprimer,     // --imprimer NUMERO FICHIER.pdf [--versions N]
        Resultats,    // --resultats oui|non
        Erreur,       // a line the program does not understand
    };
    Commande commande = Commande::Fenetre;
    // --changer-code --pour-la-machine.
    bool pourLaMachine = false;
    // --quitter-apres-affichage, with the window only.
    bool quitterApresAffichage = false;
    // --versions N with --imprimer: the paper versions A, B… to print (1
    // to 26); 1 when not given.
    int versions = 1;
    // Qt's -platform was given: the window goes where it says, whether or
    // not a display is set.
    bool plateformeQt = false;
    // The command's own values, in order (the format, number and file of
    // --exporter, "oui" or "non" of --resultats…).
    std::vector<std::string> valeurs;
    // For Erreur: what is wrong, in French ("option inconnue : --exportr").
    std::string erreur;
};

// Reads the words after the program's name (UTF-8).
LigneDeCommande lireLigneDeCommande(const std::vector<std::string>& mots);
LigneDeCommande lireLigneDeCommande(int argc, char** argv);

// The usage, in French, one line per command.
std::string usageLigneDeCommande();

// For an Erreur: "dov3 : " and what is wrong, then the usage, on the error
// output; returns the exit code 2.
int direErreurLigneDeCommande(const LigneDeCommande& l);

// Runs a terminal command other than --changer-code (--exporter,
// --importer, --imprimer, --resultats) on its own words alone, Qt's
// options left out; its exit code. nullopt for the window.
std::optional<int> lancerCommandeTerminal(const char* programme, const LigneDeCommande& l);

}  // namespace fenetres
