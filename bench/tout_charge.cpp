// The program with the combined questionnaire loaded: the windows are made
// as at start-up in the working directory, "Tout" is clicked in the Test
// menu (its questions are loaded and shuffled and the first one is shown),
// then the program ends. Run by bench_demarrage for the peak resident size;
// prints the number of questions and the time of the click in milliseconds.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "fenetres/DOV03.h"
#include "fenetres/demarrage.h"
#include "questionnaire/questions.h"
#include "vcl/essai.h"
#include "vcl/formes.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    vcl::TApplication application(argc, argv);
    // No box may wait for a click that nobody gives.
    vcl::essai::activer();
    fenetres::creerFenetres();
    application.ProcessMessages();
    const auto debut = std::chrono::steady_clock::now();
    fenetres::Form1->Tout1->Click();
    application.ProcessMessages();
    const auto fin = std::chrono::steady_clock::now();
    const std::string erreur = dov::verifierListe();
    std::printf("%d %.3f\n", static_cast<int>(dov::nbQuestions),
                std::chrono::duration<double, std::milli>(fin - debut).count());
    fenetres::detruireFenetres();
    if (!erreur.empty()) {
        std::fprintf(stderr, "liste : %s\n", erreur.c_str());
        return 1;
    }
    return 0;
}
