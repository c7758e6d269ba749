// Speed of the questionnaire files: load, save, rebuild of "Tout" and the
// shuffle, each beside a baseline measured in the same run on the same bytes.
//
//   cmake -S . -B build-perf -DCMAKE_BUILD_TYPE=Release -DDOV_BENCH=ON -DDOV_TESTS=OFF -G Ninja
//   cmake --build build-perf --target banc      (this one and bench_demarrage)
//   build-perf/bench/bench_questionnaire     (this one alone)
//
// The files are written in a fresh folder of the system's temporary
// directory, which is removed at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "catalogue_banc.h"
#include "questionnaire/catalogue.h"
#include "questionnaire/etat.h"
#include "questionnaire/fichiers.h"
#include "questionnaire/flux.h"
#include "questionnaire/melange.h"
#include "questionnaire/questions.h"

namespace fs = std::filesystem;
using namespace dov;

namespace {

using banc::kQuestionnaires;
using banc::kQuestionsParQuestionnaire;
using banc::preparerCatalogue;
using banc::remplirListe;

// The whole file as it is on disk, read in large blocks, untranslated.
std::string lireBrut(const std::string& nom) {
    std::string s;
    std::FILE* f = std::fopen(nom.c_str(), "rb");
    if (!f) return s;
    // This has to come before the first read. Without a stdio buffer, fread can fill the string
    // directly instead of copying through an intermediate block.
    std::setvbuf(f, nullptr, _IONBF, 0);
    std::error_code ec;
    s.resize(static_cast<std::size_t>(fs::file_size(nom, ec)));
    // The second resize cuts the string to the bytes really read, so a short read leaves no tail
    // of zeros.
    s.resize(std::fread(s.data(), 1, s.size(), f));
    std::fclose(f);
    return s;
}

// --- Load ---------------------------------------------------------------

void chargement(benchmark::State& etat, const char* nb, const char* q) {
    // The list is not emptied between iterations, so from the second one on each load goes over
    // the questions of the load before. chargementDepuisVide times the other case.
    for (auto _ : etat) {
        chargerQuestionnaire(nb, q);
        benchmark::DoNotOptimize(nbQuestions);
    }
    etat.counters["questions"] = nbQuestions;
    // Only the question file counts towards the throughput, not the small count file.
    // chargementReference uses the same sum, so the two rates can be compared.
    etat.SetBytesProcessed(static_cast<std::int64_t>(etat.iterations()) * static_cast<std::int64_t>(fs::file_size(q)));
    viderListe();
}

// The first load of a run: the list is empty, so every record and every
// text is a new allocation (a load over a list that held questions takes its
// records up again).
void chargementDepuisVide(benchmark::State& etat, const char* nb, const char* q) {
    for (auto _ : etat) {
        // Emptying the list happens with the clock stopped: the figure holds the cost of
        // allocating the questions, not that of freeing the previous ones.
        etat.PauseTiming();
        viderListe();
        etat.ResumeTiming();
        chargerQuestionnaire(nb, q);
        benchmark::DoNotOptimize(nbQuestions);
    }
    etat.counters["questions"] = nbQuestions;
    viderListe();
}

// Baseline of both chargement and chargementDepuisVide: the same two files go through FluxLecture,
// but no question is built from them. DoNotOptimize keeps the compiler from dropping contents that
// nothing else uses.
void chargementReference(benchmark::State& etat, const char* nb, const char* q) {
    for (auto _ : etat) {
        FluxLecture c{Texte(nb)};
        FluxLecture f{Texte(q)};
        benchmark::DoNotOptimize(c.contenu().data());
        benchmark::DoNotOptimize(f.contenu().data());
    }
    etat.SetBytesProcessed(static_cast<std::int64_t>(etat.iterations()) * static_cast<std::int64_t>(fs::file_size(q)));
}

// --- Save ---------------------------------------------------------------

void enregistrement(benchmark::State& etat, const char* nb, const char* q) {
    // Loaded once, before the clock starts. The loop then times turning the list into bytes as
    // well as writing them.
    chargerQuestionnaire(nb, q);
    for (auto _ : etat) {
        EcritureGroupee g;
        // The output names differ from the dov files, so the inputs of the other benchmarks stay
        // as they were. A non-empty result of valider is an error, and a run marked so is left out
        // of the final table.
        g.ajouter("bancNB", octetsCompte(nbQuestions));
        g.ajouter("bancQ", octetsQuestions());
        if (!g.valider().empty()) etat.SkipWithError("écriture");
    }
    viderListe();
}

// Baseline of enregistrement: the bytes are read before the loop and go through the same
// EcritureGroupee, so the gap between the two is the work of octetsCompte and octetsQuestions.
void enregistrementReference(benchmark::State& etat, const char* nb, const char* q) {
    const std::string compte = lireBrut(nb), questions = lireBrut(q);
    for (auto _ : etat) {
        EcritureGroupee g;
        g.ajouter("bancNB", compte);
        g.ajouter("bancQ", questions);
        if (!g.valider().empty()) etat.SkipWithError("écriture");
    }
}

// --- Rebuild of "Tout" ---------------------------------------------------

void reconstruction(benchmark::State& etat) {
    for (auto _ : etat)
        if (!reconstruireTout().empty()) etat.SkipWithError("reconstruction");
}

// Baseline of the rebuild: the question files are joined as raw bytes and the counts added up,
// with no look at the questions themselves. The loop starts at 2 because number 1 is "Tout", the
// result.
void reconstructionReference(benchmark::State& etat) {
    for (auto _ : etat) {
        std::string tout;
        long long somme = 0;
        for (int i = 2; i <= nbQuestionnaires; ++i) {
            tout += lireBrut(nomQuestions(i).octets());
            // atoll stops at the first byte that is not a digit, and a file that could not be
            // opened adds 0. Counts of 499 and 499 give 998.
            somme += std::atoll(lireBrut(nomCompte(i).octets()).c_str());
        }
        EcritureGroupee g;
        g.ajouter("bancQ1", std::move(tout));
        // Adding the character '\0' puts a real zero byte at the end: 998 is written as four
        // bytes. A "\0" literal would add nothing.
        g.ajouter("bancNB1", std::to_string(somme) + '\0');
        if (!g.valider().empty()) etat.SkipWithError("écriture");
    }
}

// --- Shuffle and test start ------------------------------------------------

void melange(benchmark::State& etat, int n) {
    // The list is filled once, so each iteration shuffles the order left by the one before. No
    // file is read in the loop, and the table shows no baseline for this figure.
    remplirListe(n, 7);
    for (auto _ : etat) melangerQuestions();
    etat.counters["questions"] = nbQuestions;
    viderListe();
}

// Load and shuffle are timed together, as one figure.
void debutDeTest(benchmark::State& etat, const char* nb, const char* q) {
    for (auto _ : etat) {
        chargerQuestionnaire(nb, q);
        melangerQuestions();
    }
    etat.counters["questions"] = nbQuestions;
    viderListe();
}

// UseRealTime makes the library add this suffix to the reported name, while the table looks names
// up as registered: "melange/499/real_time" becomes "melange/499". The size test also keeps the
// subtraction from wrapping on a shorter name.
std::string sansSuffixe(std::string nom) {
    const std::string suffixe = "/real_time";
    if (nom.size() > suffixe.size() && nom.compare(nom.size() - suffixe.size(), suffixe.size(), suffixe) == 0)
        nom.resize(nom.size() - suffixe.size());
    return nom;
}

// Keeps every run's time for the final table.
class Rapporteur : public benchmark::ConsoleReporter {
public:
    // Failed runs and aggregates such as means are passed over. When a benchmark is repeated, the
    // last repetition replaces the earlier ones. The times are in milliseconds because enregistrer
    // sets that unit on each benchmark.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                temps[sansSuffixe(r.benchmark_name())] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> temps;  // in milliseconds
};

}  // namespace

int main(int argc, char** argv) {
    const fs::path ancien = fs::current_path();
    // The random number keeps two runs started side by side out of each other's folder.
    const fs::path dossier = fs::temp_directory_path() / ("dov-banc-" + std::to_string(std::random_device{}()));
    fs::create_directories(dossier);
    // The benchmarks name their files without a path, so the move must come before
    // preparerCatalogue and hold until the last benchmark has run.
    fs::current_path(dossier);
    std::printf("Préparation de %d questionnaires de %d questions dans %s...\n", kQuestionnaires,
                kQuestionsParQuestionnaire, dossier.string().c_str());
    preparerCatalogue();
    std::printf("dovQ2 : %ju octets, dovQ1 : %ju octets\n", static_cast<std::uintmax_t>(fs::file_size("dovQ2")),
                static_cast<std::uintmax_t>(fs::file_size("dovQ1")));

    struct Paire {
        std::string figure, reference;
    };
    // These names must match the registered ones to the letter: a figure that is not found loses
    // its line, a baseline that is not found prints as a dash. An empty reference means there is
    // no baseline.
    const std::vector<Paire> paires = {
        {"chargement/499", "chargement/499/reference"},
        {"chargement/Tout", "chargement/Tout/reference"},
        {"chargement/Tout/depuis_vide", "chargement/Tout/reference"},
        {"enregistrement/499", "enregistrement/499/reference"},
        {"enregistrement/Tout", "enregistrement/Tout/reference"},
        {"reconstruction/Tout", "reconstruction/Tout/reference"},
        {"melange/499", ""},
        {"melange/24000", ""},
        {"debut_de_test/499", ""},
        {"debut_de_test/Tout", ""},
    };
    // Real time is used because waiting for the disk does not show in processor time.
    auto enregistrer = [](const std::string& nom, auto f) {
        return benchmark::RegisterBenchmark(nom.c_str(), f)->Unit(benchmark::kMillisecond)->UseRealTime();
    };
    enregistrer("chargement/499", [](benchmark::State& s) { chargement(s, "dovNB2", "dovQ2"); });
    enregistrer("chargement/499/reference", [](benchmark::State& s) { chargementReference(s, "dovNB2", "dovQ2"); });
    enregistrer("chargement/Tout", [](benchmark::State& s) { chargement(s, "dovNB1", "dovQ1"); });
    enregistrer("chargement/Tout/reference", [](benchmark::State& s) { chargementReference(s, "dovNB1", "dovQ1"); });
    enregistrer("chargement/Tout/depuis_vide",
                [](benchmark::State& s) { chargementDepuisVide(s, "dovNB1", "dovQ1"); });
    enregistrer("enregistrement/499", [](benchmark::State& s) { enregistrement(s, "dovNB2", "dovQ2"); });
    enregistrer("enregistrement/499/reference",
                [](benchmark::State& s) { enregistrementReference(s, "dovNB2", "dovQ2"); });
    enregistrer("enregistrement/Tout", [](benchmark::State& s) { enregistrement(s, "dovNB1", "dovQ1"); });
    enregistrer("enregistrement/Tout/reference",
                [](benchmark::State& s) { enregistrementReference(s, "dovNB1", "dovQ1"); });
    enregistrer("reconstruction/Tout", reconstruction);
    enregistrer("reconstruction/Tout/reference", reconstructionReference);
    enregistrer("melange/499", [](benchmark::State& s) { melange(s, 499); });
    enregistrer("melange/24000", [](benchmark::State& s) { melange(s, 24000); });
    enregistrer("debut_de_test/499", [](benchmark::State& s) { debutDeTest(s, "dovNB2", "dovQ2"); });
    enregistrer("debut_de_test/Tout", [](benchmark::State& s) { debutDeTest(s, "dovNB1", "dovQ1"); });

    benchmark::Initialize(&argc, argv);
    Rapporteur rapporteur;
    benchmark::RunSpecifiedBenchmarks(&rapporteur);
    benchmark::Shutdown();

    std::printf("\n%-28s %12s %12s %8s\n", "figure", "temps (ms)", "base (ms)", "rapport");
    for (const Paire& p : paires) {
        const auto f = rapporteur.temps.find(p.figure);
        // A filter on the command line can leave a benchmark out, and a failed one has no time
        // either.
        if (f == rapporteur.temps.end()) continue;
        // end() stands for both cases without a ratio: no baseline by design, or one that was not
        // measured. Otherwise 6 ms against 2 ms prints 3.00x, so above 1 is slower than the
        // baseline.
        const auto r = p.reference.empty() ? rapporteur.temps.end() : rapporteur.temps.find(p.reference);
        if (r == rapporteur.temps.end())
            std::printf("%-28s %12.3f %12s %8s\n", p.figure.c_str(), f->second, "-", "-");
        else
            std::printf("%-28s %12.3f %12.3f %7.2fx\n", p.figure.c_str(), f->second, r->second,
                        f->second / r->second);
    }

    viderListe();
    // Leave the folder before removing it, since some systems refuse to delete the current
    // directory.
    fs::current_path(ancien);
    std::error_code ec;
    // Setting DOV_BANC_GARDER to any value keeps the files for a look afterwards. With ec, a
    // removal that fails does not throw.
    if (!std::getenv("DOV_BANC_GARDER")) fs::remove_all(dossier, ec);
    return 0;
}
