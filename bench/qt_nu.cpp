// The bare Qt program that the start-up and the memory are measured against:
// one empty maximised main window, shown, then the program quits, as the DOV
// program does when DOV_QUITTER_APRES_AFFICHAGE is set. With DOV_BANC_CRETE
// set it prints its peak resident size (KiB) before it quits.
#include <QApplication>
#include <QMainWindow>
#include <cstdio>
#include <cstdlib>

#include "crete.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QMainWindow fenetre;
    fenetre.showMaximized();
    QApplication::processEvents();
    if (std::getenv("DOV_BANC_CRETE")) std::printf("%ld\n", banc::creteKo());
    return 0;
}
