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
//   bench_tout_charge --revue     after the click, a review of every
//       question ("Editer les questions", then "Suivant" to the end) and
//       the modification editor through every question ("SuivantEd"); the
//       peak resident size is taken after both
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "crete.h"
#include "fenetres/DOV03.h"
#include "fenetres/DOVfeuille03.h"
#include "fenetres/demarrage.h"
#include "mesure.h"
#include "questionnaire/questions.h"
#include "vcl/essai.h"
#include "vcl/formes.h"

int main(int argc, char** argv) {
    const bool clic = !(argc > 1 && std::strcmp(argv[1], "--sans-clic") == 0);
    const bool revue = argc > 1 && std::strcmp(argv[1], "--revue") == 0;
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
    if (revue) {
        // (DOV_BANC_REVUE=n walks the first n questions only.)
        const std::int32_t n = std::getenv("DOV_BANC_REVUE") ? std::atoi(std::getenv("DOV_BANC_REVUE")) : dov::nbQuestions;
        fenetres::Form1->EditerlesQuestions1Click(nullptr);
        // Each click with its events handled, as a teacher's clicks are.
        for (std::int32_t i = 1; i < n; ++i) {
            fenetres::Form1->Button1Click(nullptr);
            application.ProcessMessages();
        }
        application.ProcessMessages();
        if (std::getenv("DOV_BANC_ETAPES")) {
            std::fprintf(stderr, "revue : %ld Ko\n", banc::creteKo());
            std::ifstream st("/proc/self/status");
            for (std::string l; std::getline(st, l);)
                if (l.rfind("Rss", 0) == 0) std::fprintf(stderr, "%s\n", l.c_str());
        }
        fenetres::Form1->Editeur1Click(nullptr);
        for (std::int32_t i = 1; i < n; ++i) {
            fenetres::Form2->Button1Click(nullptr);
            application.ProcessMessages();
        }
        application.ProcessMessages();
    }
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
