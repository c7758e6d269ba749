// One load in a process that has loaded nothing before: what a pupil's first
// click costs, page faults and a cold allocator included. Run by banc, in
// turns with its baseline:
//
//   bench_chargement_neuf lecture NB Q      read() of both files, nothing more
//   bench_chargement_neuf chargement NB Q   chargerQuestionnaire(NB, Q)
//
// Prints the time of that one operation in ms, and the number of questions.
#include <cstdio>
#include <cstring>

#include "mesure.h"
#include "questionnaire/fichiers.h"
#include "questionnaire/questions.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage : %s lecture|chargement NB Q\n", argv[0]);
        return 2;
    }
    if (std::strcmp(argv[1], "lecture") == 0) {
        banc::Tampon compte, questions;
        const double debut = banc::maintenant();
        const std::size_t n1 = banc::lireSimplement(argv[2], compte);
        const std::size_t n2 = banc::lireSimplement(argv[3], questions);
        const double fin = banc::maintenant();
        std::printf("%.4f %zu\n", fin - debut, n1 + n2);
        return 0;
    }
    const double debut = banc::maintenant();
    dov::chargerQuestionnaire(argv[2], argv[3]);
    const double fin = banc::maintenant();
    std::printf("%.4f %d\n", fin - debut, static_cast<int>(dov::nbQuestions));
    // The list is left to the end of the process, as the program leaves it.
    return 0;
}
