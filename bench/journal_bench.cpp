// The cost of the journal and the lock: "Enregistrer sur Disque" of one
// questionnaire of 499 questions with the rebuild of "Tout" (one operation:
// the folder's lock, the catalogue read again and compared, the six files
// staged and flushed, their former versions kept aside, the journal written
// and flushed, the renames, the folder flushed), against a raw durable write
// of the same six files' bytes (each written to a temporary file, flushed,
// renamed over its target, the folder flushed; the files written first and
// flushed after, as the operation does). Both run in the same folder,
// alternating, and the figure is the ratio of their medians.
//
//   cmake -S . -B build-perf -DCMAKE_BUILD_TYPE=Release -DDOV_BENCH=ON -DDOV_TESTS=OFF -G Ninja
//   cmake --build build-perf --target bench_journal && build-perf/bench/bench_journal [TOURS] [DOSSIER]
//
// The folder is a fresh one in the system's temporary directory unless
// DOSSIER is given (the disk under test); it is removed at the end.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "catalogue_banc.h"
#include "questionnaire/catalogue.h"
#include "questionnaire/etat.h"
#include "questionnaire/fichiers.h"
#include "questionnaire/menu_memoire.h"

namespace fs = std::filesystem;
using namespace dov;

namespace {

using Horloge = std::chrono::steady_clock;

std::string lireBrut(const std::string& nom) {
    std::string s;
    std::FILE* f = std::fopen(nom.c_str(), "rb");
    if (!f) return s;
    char b[1 << 16];
    for (std::size_t n; (n = std::fread(b, 1, sizeof b, f)) > 0;) s.append(b, n);
    std::fclose(f);
    return s;
}

// The plain work on the same bytes, with the same durability, done the way
// the operation does it: every file written, then each flushed, then the
// renames, then the folder flushed.
void ecritureBrute(const std::vector<std::pair<std::string, std::string>>& fichiers) {
    std::vector<int> fds;
    for (const auto& [nom, octets] : fichiers) {
        const std::string t = "brut-" + nom + ".tmp";
        const int fd = ::open(t.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, octets.data(), octets.size()) != static_cast<ssize_t>(octets.size())) std::abort();
        fds.push_back(fd);
    }
    for (int fd : fds) {
        if (::fsync(fd) != 0) std::abort();
        ::close(fd);
    }
    for (const auto& f : fichiers) {
        const std::string t = "brut-" + f.first + ".tmp";
        if (::rename(t.c_str(), ("brut-" + f.first).c_str()) != 0) std::abort();
    }
    const int d = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d < 0 || ::fsync(d) != 0) std::abort();
    ::close(d);
}

double mediane(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int tours = argc > 1 ? std::max(3, std::atoi(argv[1])) : 40;
    const fs::path ancien = fs::current_path();
    const fs::path base = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path();
    const fs::path dossier = base / ("dov-banc-journal-" + std::to_string(std::random_device{}()));
    fs::create_directories(dossier);
    fs::current_path(dossier);

    // "Tout" and one questionnaire of 499 questions, saved once, then
    // chosen and loaded as a teacher does.
    reinitialiserEtat();
    MenuEnMemoire menu;
    menuTest = &menu;
    itemsTest[0] = menu.tout();
    EntreeTest* e = menu.creerEntree("\xC9lectricit\xE9");
    menu.ajouterEntree(e);
    itemsTest[1] = e;
    nbQuestionnaires = 2;
    questionnaireCourant = 2;
    composerNoms(2);
    banc::remplirListe(banc::kQuestionsParQuestionnaire, 2);
    if (!enregistrerQuestionnaire().empty()) std::abort();
    reinitialiserEtat();
    MenuEnMemoire relu;
    menuTest = &relu;
    itemsTest[0] = relu.tout();
    lireCatalogue();
    questionnaireCourant = 2;
    composerNoms(2);
    chargerQuestionnaire(nomNB, nomQ);

    std::vector<std::pair<std::string, std::string>> fichiers;
    std::size_t octets = 0;
    for (const char* nom : {"NbItem", "Item", "dovNB2", "dovQ2", "dovNB1", "dovQ1"}) {
        fichiers.emplace_back(nom, lireBrut(nom));
        octets += fichiers.back().second.size();
    }
    std::printf("Dossier %s ; %d tours ; les six fichiers font %zu octets (dovQ2 : %zu)\n", dossier.string().c_str(), tours,
                octets, fichiers[3].second.size());

    // The same bytes made from the list, as the save makes them, then
    // written raw: what the save costs beyond the journal and the lock.
    auto fabriquerPuisEcrire = [&] {
        std::vector<std::pair<std::string, std::string>> f = fichiers;
        f[3].second = octetsQuestions();
        f[2].second = octetsCompte(nbQuestions);
        f[5].second.clear();
        recopierTraduit(f[3].second, f[5].second);
        ecritureBrute(f);
    };

    std::vector<double> journal, brut, fabrique;
    for (int i = 0; i < tours + 2; ++i) {
        const auto t0 = Horloge::now();
        bool fait = false;
        enregistrerQuestionnaire(&fait);
        if (!fait) std::abort();
        const auto t1 = Horloge::now();
        ecritureBrute(fichiers);
        const auto t2 = Horloge::now();
        fabriquerPuisEcrire();
        const auto t3 = Horloge::now();
        // The first two turns warm the caches.
        if (i < 2) continue;
        journal.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        brut.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        fabrique.push_back(std::chrono::duration<double, std::milli>(t3 - t2).count());
    }
    const double mj = mediane(journal), mb = mediane(brut), mf = mediane(fabrique);
    std::printf("\n%-62s %10s %8s\n", "figure", "médiane (ms)", "rapport");
    std::printf("%-62s %10.3f\n", "enregistrement de 499 questions avec « Tout » (journal, verrou)", mj);
    std::printf("%-62s %10.3f %7.2fx\n", "écriture brute durable des mêmes octets", mb, mj / mb);
    std::printf("%-62s %10.3f %7.2fx\n", "les mêmes octets faits depuis la liste, puis écriture brute", mf, mj / mf);

    viderListe();
    reinitialiserEtat();
    menuTest = nullptr;
    fs::current_path(ancien);
    std::error_code ec;
    if (!std::getenv("DOV_BANC_GARDER")) fs::remove_all(dossier, ec);
    return 0;
}
