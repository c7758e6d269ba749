// The bare Qt program that the start-up is measured against: one empty
// maximised main window, shown, then the program quits, as the DOV program
// does when DOV_QUITTER_APRES_AFFICHAGE is set.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QMainWindow fenetre;
    fenetre.showMaximized();
    QApplication::processEvents();
    return 0;
}
