// The program with the combined questionnaire loaded: the windows are made
// as at start-up in the working directory, "Tout" is clicked in the Test
// menu (its questions are loaded and shuffled and the first one is shown),
// then the program ends. Run by banc. Prints, on one line: the number of
// questions, the time of the click in ms, the peak resident size in KiB, and
// the time of a plain read() of the same two files, done after the peak is
// taken (the click's baseline).
//
//   bench_tout_charge             as above
//   bench_tout_charge --sans-clic the peak resident size after start-up alone
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "crete.h"
#include "fenetres/DOV03.h"
#include "fenetres/demarrage.h"
#include "mesure.h"
#include "questionnaire/questions.h"
#include "vcl/essai.h"
#include "vcl/formes.h"

int main(int argc, char** argv) {
    const bool clic = !(argc > 1 && std::strcmp(argv[1], "--sans-clic") == 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    vcl::TApplication application(argc, argv);
    // No box may wait for a click that nobody gives.
    vcl::essai::activer();
    fenetres::creerFenetres();
    application.ProcessMessages();
    if (!clic) {
        std::printf("%ld\n", banc::creteKo());
        fenetres::detruireFenetres();
        return 0;
    }
    const double debut = banc::maintenant();
    fenetres::Form1->Tout1->Click();
    application.ProcessMessages();
    const double fin = banc::maintenant();
    const long crete = banc::creteKo();
    const std::string erreur = dov::verifierListe();
    const int n = static_cast<int>(dov::nbQuestions);

    banc::Tampon compte, questions;
    const double a = banc::maintenant();
    banc::lireSimplement("dovNB1", compte);
    banc::lireSimplement("dovQ1", questions);
    const double b = banc::maintenant();

    std::printf("%d %.3f %ld %.3f\n", n, fin - debut, crete, b - a);
    fenetres::detruireFenetres();
    if (!erreur.empty()) {
        std::fprintf(stderr, "liste : %s\n", erreur.c_str());
        return 1;
    }
    return 0;
}
