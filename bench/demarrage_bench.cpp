// Start-up and memory of the whole program, timed as whole processes: the
// DOV program shown on a catalogue of 49 entries (48 x 499 questions on disk
// and a V.bmp) against a bare Qt program showing one empty maximised window;
// then the peak resident size with the combined questionnaire loaded (about
// 24,000 questions) beside the same bare program. Every child runs with
// QT_QPA_PLATFORM=offscreen; the runs alternate so that both sides share the
// machine's noise; the median is reported.
//
//   bench_demarrage [tours]      (21 runs of each by default)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue_banc.h"

// Times three programs as child processes, in turns, in a temporary folder holding a generated
// catalogue. Each child goes through lancer, which gives it an adjusted environment, captures its
// standard output in a file and returns wall time, peak memory and that text. main files these
// results in one vector per figure, and only the medians, with two minimums, reach the printed
// table. The working directory is shared state: the catalogue, the picture and the captured output
// are all written relative to it, so main enters the folder before anything else is produced. A
// child that cannot start or fails ends the whole run.
extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Mesure {
    double ms = 0;       // wall time of the whole process
    long maxrssKo = 0;   // peak resident size, KiB
    std::string sortie;  // what it printed
};

// Builds the null-terminated array that posix_spawn expects: inherited variables first, minus
// those being overridden, then the additions. The pointers refer to the strings in stock, so stock
// must outlive the result and stay unmodified.
std::vector<char*> environnement(const std::vector<std::string>& ajouts, std::vector<std::string>& stock) {
    stock.clear();
    for (char** e = environ; *e; ++e) {
        const std::string v(*e);
        bool remplace = false;
        for (const std::string& a : ajouts)
            if (v.compare(0, a.find('=') + 1, a, 0, a.find('=') + 1) == 0) remplace = true;
        if (!remplace) stock.push_back(v);
    }
    for (const std::string& a : ajouts) stock.push_back(a);
    std::vector<char*> env;
    // Pointers are taken only once stock is complete, since a later push_back could move the
    // strings and leave them dangling.
    for (std::string& s : stock) env.push_back(s.data());
    env.push_back(nullptr);
    return env;
}

Mesure lancer(const std::string& programme, const std::vector<std::string>& ajouts) {
    std::vector<std::string> stock;
    std::vector<char*> env = environnement(ajouts, stock);
    const std::string sortie = "sortie.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's descriptor 1 goes to a file in the current folder, truncated at each launch, so
    // no text from an earlier run remains.
    posix_spawn_file_actions_addopen(&actions, 1, sortie.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string nom = programme;
    char* args[] = {nom.data(), nullptr};
    timespec t0{}, t1{};
    clock_gettime(CLOCK_MONOTONIC, &t0);
    pid_t pid = 0;
    if (posix_spawn(&pid, programme.c_str(), &actions, nullptr, args, env.data()) != 0) {
        std::fprintf(stderr, "impossible de lancer %s\n", programme.c_str());
        std::exit(1);
    }
    int statut = 0;
    rusage ru{};
    // Waits for this child and collects its own resource usage in the same call. The clock is read
    // straight after, so reading the output file back is not counted.
    wait4(pid, &statut, 0, &ru);
    clock_gettime(CLOCK_MONOTONIC, &t1);
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(statut) || WEXITSTATUS(statut) != 0) {
        std::fprintf(stderr, "%s a échoué (statut %d)\n", programme.c_str(), statut);
        std::exit(1);
    }
    Mesure m;
    m.ms = (t1.tv_sec - t0.tv_sec) * 1e3 + (t1.tv_nsec - t0.tv_nsec) / 1e6;
    m.maxrssKo = ru.ru_maxrss;
    std::ifstream f(sortie);
    std::stringstream s;
    s << f.rdbuf();
    m.sortie = s.str();
    return m;
}

// Takes a copy, so sorting leaves the caller's order intact. An even count averages the two middle
// values: 1, 3, 5, 9 gives 4. The vector must not be empty.
double mediane(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A white 350 x 200 picture, 24 bits, for a machine without demo/V.bmp.
std::string bmpBlanc() {
    // Bitmap rows are padded to a multiple of 4 bytes: 350 x 3 = 1050 becomes 1052, so the whole
    // file takes 54 + 1052 x 200 = 210454 bytes.
    const int w = 350, h = 200, ligne = (w * 3 + 3) / 4 * 4;
    const int taille = 54 + ligne * h;
    std::string s(static_cast<std::size_t>(taille), '\xFF');
    // Writes the n low bytes of v, lowest first, as the format requires whatever the machine's own
    // byte order.
    auto mot = [&](int pos, int v, int n) {
        for (int i = 0; i < n; ++i) s[static_cast<std::size_t>(pos + i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    s[0] = 'B';
    s[1] = 'M';
    mot(2, taille, 4);
    mot(6, 0, 4);
    mot(10, 54, 4);
    mot(14, 40, 4);
    mot(18, w, 4);
    mot(22, h, 4);
    mot(26, 1, 2);
    mot(28, 24, 2);
    mot(30, 0, 4);
    mot(34, ligne * h, 4);
    // The string was filled with 0xFF for white pixels, so the header fields not set above must be
    // cleared explicitly.
    for (int p = 38; p < 54; ++p) s[static_cast<std::size_t>(p)] = 0;
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    // Text that is not a number gives 0 from atoi and is raised to 1, which keeps the medians'
    // vectors from being empty.
    const int tours = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    const fs::path ancien = fs::current_path();
    const fs::path dossier = fs::temp_directory_path() / ("dov-banc-demarrage-" + std::to_string(std::random_device{}()));
    fs::create_directories(dossier / "reglages");
    fs::current_path(dossier);
    std::printf("Préparation d'un catalogue de %d entrées dans %s...\n", 1 + banc::kQuestionnaires,
                dossier.string().c_str());
    banc::preparerCatalogue(true);
    std::error_code ec;
    fs::copy_file(DOV_SOURCE_DIR "/demo/V.bmp", "V.bmp", ec);
    if (ec) {
        std::ofstream("V.bmp", std::ios::binary) << bmpBlanc();
    }

    // The settings of these runs stay in the folder.
    const std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen", "DOV_QUITTER_APRES_AFFICHAGE=1",
                                          "XDG_CONFIG_HOME=" + (dossier / "reglages").string()};
    const std::string dov3 = DOV_PROGRAMME, nu = DOV_QT_NU, tout = DOV_TOUT_CHARGE;

    // Warm-up: libraries and files in the page cache.
    for (int i = 0; i < 3; ++i) {
        lancer(dov3, env);
        lancer(nu, env);
    }
    std::vector<double> tDov, tNu, tTout, clic;
    std::vector<double> rDov, rNu, rTout;
    for (int i = 0; i < tours; ++i) {
        const Mesure a = lancer(dov3, env);
        const Mesure b = lancer(nu, env);
        const Mesure c = lancer(tout, env);
        tDov.push_back(a.ms);
        tNu.push_back(b.ms);
        tTout.push_back(c.ms);
        rDov.push_back(static_cast<double>(a.maxrssKo));
        rNu.push_back(static_cast<double>(b.maxrssKo));
        rTout.push_back(static_cast<double>(c.maxrssKo));
        int n = 0;
        double ms = 0;
        // The catalogue holds 48 x 499 = 23952 questions, so a count under 20000 means that the
        // combined questionnaire was not loaded and the timing would be meaningless.
        if (std::sscanf(c.sortie.c_str(), "%d %lf", &n, &ms) != 2 || n < 20000) {
            std::fprintf(stderr, "le programme n'a pas chargé \"Tout\" (%s)\n", c.sortie.c_str());
            return 1;
        }
        clic.push_back(ms);
    }

    std::printf("\n%d lancements de chacun, médianes (%ld cœurs)\n", tours, sysconf(_SC_NPROCESSORS_ONLN));
    std::printf("%-34s %12s %12s %8s\n", "figure", "mesure", "base", "rapport");
    // The last column is the figure divided by its baseline: 150 against 100 prints 1.50x, and
    // lower is better.
    auto ligne = [](const char* figure, double v, double base, const char* unite) {
        std::printf("%-34s %9.1f %-2s %9.1f %-2s %7.2fx\n", figure, v, unite, base, unite, v / base);
    };
    ligne("démarrage/49 entrées (ms)", mediane(tDov), mediane(tNu), "ms");
    ligne("démarrage+Tout (ms)", mediane(tTout), mediane(tNu), "ms");
    std::printf("%-34s %9.1f ms %12s %8s\n", "clic Tout: chargement+mélange", mediane(clic), "-", "-");
    // Peak sizes are in KiB, hence the division by 1024.
    ligne("mémoire/démarrage (Mo)", mediane(rDov) / 1024, mediane(rNu) / 1024, "Mo");
    ligne("mémoire/Tout chargé (Mo)", mediane(rTout) / 1024, mediane(rNu) / 1024, "Mo");
    std::printf("(minimums : démarrage %.1f ms, Qt nu %.1f ms)\n", *std::min_element(tDov.begin(), tDov.end()),
                *std::min_element(tNu.begin(), tNu.end()));

    // Leaves the folder before it is removed. The error code overload keeps a failed removal from
    // throwing after the results are printed.
    fs::current_path(ancien);
    if (!std::getenv("DOV_BANC_GARDER")) fs::remove_all(dossier, ec);
    return 0;
}
