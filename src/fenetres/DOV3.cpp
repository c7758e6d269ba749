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
#include "fenetres/suiviResultats.h"
#include "vcl/demarrage_windows.h"

namespace {

bool option(int argc, char** argv, const char* nom) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], nom) == 0) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    vcl::preparerProcessus(argc, argv);
#ifdef SIGXFSZ
    // A file-size limit makes a save fail (and say so) instead of killing
    // the program.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    if (option(argc, argv, "--changer-code"))
        return fenetres::changerCodeSurTerminal(option(argc, argv, "--pour-la-machine"));
    if (const auto code = fenetres::commandeEchanges(argc, argv)) return *code;
    if (const auto code = fenetres::commandeResultats(argc, argv)) return *code;
    if (!vcl::ecranDisponible()) {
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
    if (option(argc, argv, "--quitter-apres-affichage") || std::getenv("DOV_QUITTER_APRES_AFFICHAGE")) {
        application.ProcessMessages();
        fenetres::detruireFenetres();
        return 0;
    }
    const int code = application.Run();
    fenetres::detruireFenetres();
    return code;
}
