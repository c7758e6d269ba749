// The program's entry: start-up, then the message loop until the main window
// closes.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "fenetres/DOV03.h"
#include "fenetres/Echanges.h"
#include "fenetres/changer_code.h"
#include "fenetres/demarrage.h"
#include "fenetres/ligne_de_commande.h"
#include "fenetres/suiviResultats.h"
#include "vcl/demarrage_windows.h"
#include "vcl/francais.h"

int main(int argc, char** argv) {
    vcl::preparerProcessus(argc, argv);
#ifdef SIGXFSZ
    // A file-size limit makes a save fail (and say so) instead of killing
    // the program.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    // Qt's messages go to the log from the start, the terminal commands'
    // included: never English on a user's screen.
    vcl::francais::installerJournal();
    using Commande = fenetres::LigneDeCommande::Commande;
    const fenetres::LigneDeCommande ligne = fenetres::lireLigneDeCommande(argc, argv);
    if (ligne.commande == Commande::Erreur) return fenetres::direErreurLigneDeCommande(ligne);
    if (ligne.commande == Commande::ChangerCode) return fenetres::changerCodeSurTerminal(ligne.pourLaMachine);
    if (ligne.commande != Commande::Fenetre) {
        // The terminal commands see their own words only.
        if (const auto code = fenetres::lancerCommandeTerminal(argv[0], ligne)) return *code;
    }
    if (!ligne.plateformeQt && !vcl::ecranDisponible()) {
        std::fprintf(stderr, "dov3 : aucun écran n'est disponible (ni DISPLAY ni WAYLAND_DISPLAY) ; "
                             "lancez le programme depuis une session graphique.\n");
        return 1;
    }
    vcl::TApplication application(argc, argv);
    application.Initialize();
    try {
        fenetres::creerFenetres();
    } catch (const std::exception& e) {
        vcl::boiteErreur(dov::Texte::depuisUtf8(e.what()));
        return 1;
    }
    // Used only to measure the start-up: quit as soon as the window is shown.
    if (ligne.quitterApresAffichage || std::getenv("DOV_QUITTER_APRES_AFFICHAGE")) {
        application.ProcessMessages();
        fenetres::detruireFenetres();
        return 0;
    }
    const int code = application.Run();
    fenetres::detruireFenetres();
    return code;
}
