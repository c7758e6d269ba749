// The program's entry: start-up, then the message loop until the main window
// closes.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "fenetres/DOV03.h"
#include "fenetres/Echanges.h"
#include "fenetres/demarrage.h"
#include "vcl/reglages.h"

namespace {

// "dov3 --changer-code": asks the new access code twice on the terminal,
// without echo, and changes nothing else.
int changerCode() {
    dov::Texte premier;
    dov::Texte second;
    if (!vcl::reglages::lireSansEcho("Nouveau code d'accès : ", premier) ||
        !vcl::reglages::lireSansEcho("Le même code, encore une fois : ", second)) {
        std::fprintf(stderr, "dov3 : il faut un terminal pour changer le code d'accès.\n");
        return 2;
    }
    if (premier != second) {
        std::fprintf(stderr, "dov3 : les deux codes diffèrent ; le code d'accès n'a pas changé.\n");
        return 1;
    }
    if (premier.empty()) {
        std::fprintf(stderr, "dov3 : un code vide n'est pas accepté ; le code d'accès n'a pas changé.\n");
        return 1;
    }
    vcl::reglages::changerCodeAcces(premier);
    std::printf("Le code d'accès est changé.\n");
    return 0;
}

bool option(int argc, char** argv, const char* nom) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], nom) == 0) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef SIGXFSZ
    // A file-size limit makes a save fail (and say so) instead of killing
    // the program.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    if (option(argc, argv, "--changer-code")) return changerCode();
    if (const auto code = fenetres::commandeEchanges(argc, argv)) return *code;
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
