#pragma once
// What the benchmarks share: the clock, medians, a figure timed in turns with
// its baseline, the plain reading of a file that loads are compared with,
// child processes, and an X server of our own (Xvfb) for the runs on a real
// display. POSIX only, like the benchmarks.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace banc {

inline double maintenant() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

inline double mediane(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// ---------------------------------------------------------------------------
// The baseline of every load: the file read whole into a buffer with read(),
// as any program that wants a file's bytes in memory does, nothing more.
// The buffer starts on a 64-byte boundary: on this machine's processor
// (AMD Zen 3) the kernel's copy into a buffer that starts in the first half
// of a cache line, which is where the C library puts a large allocation, is
// five times slower, and a baseline that slow would flatter every figure.

class Tampon {
public:
    char* donnees() { return p_; }
    std::size_t capacite() const { return capacite_; }
    // Room for n bytes; what it held is lost when it grows.
    void assurer(std::size_t n) {
        if (n <= capacite_) return;
        brut_.reset(new char[n + 64]);
        p_ = brut_.get() + (64 - reinterpret_cast<std::uintptr_t>(brut_.get()) % 64) % 64;
        capacite_ = n;
    }

private:
    std::unique_ptr<char[]> brut_;
    char* p_ = nullptr;
    std::size_t capacite_ = 0;
};

inline std::size_t lireSimplement(const char* nom, Tampon& tampon) {
    const int fd = ::open(nom, O_RDONLY);
    if (fd < 0) return 0;
    struct stat st{};
    ::fstat(fd, &st);
    tampon.assurer(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t lu = 0;
    for (ssize_t n; (n = ::read(fd, tampon.donnees() + lu, tampon.capacite() - lu)) > 0;)
        lu += static_cast<std::size_t>(n);
    ::close(fd);
    return lu;
}

// The whole file, for the bytes that the save and rebuild baselines write.
inline std::string contenu(const std::string& nom) {
    std::ifstream f(nom, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// ---------------------------------------------------------------------------
// A figure and its baseline, timed in turns.

// One piece of work: `preparer` (not timed) then `faire` (timed).
struct Travail {
    std::function<void()> preparer;
    std::function<void()> faire;
};

struct Resultat {
    std::vector<double> figure, base, rapports;  // ms per run, figure/base per round
    double mFigure() const { return mediane(figure); }
    double mBase() const { return mediane(base); }
    double rapport() const { return mediane(rapports); }
};

// Runs the work `fois` times and returns the mean time of one run in ms.
inline double chronometrer(const Travail& t, int fois) {
    double total = 0;
    for (int i = 0; i < fois; ++i) {
        if (t.preparer) t.preparer();
        const double a = maintenant();
        t.faire();
        total += maintenant() - a;
    }
    return total / fois;
}

// `tours` rounds of one value of each side, the order swapped from one round
// to the next so that both sides share the machine's drifts. The ratio is
// taken round by round, then its median.
inline Resultat alternerValeurs(int tours, const std::function<double()>& figure,
                                const std::function<double()>& base) {
    Resultat r;
    for (int i = 0; i < tours; ++i) {
        double f, b;
        if (i % 2 == 0) {
            f = figure();
            b = base();
        } else {
            b = base();
            f = figure();
        }
        r.figure.push_back(f);
        r.base.push_back(b);
        r.rapports.push_back(f / b);
    }
    return r;
}

// The same for work done in this process; a sample repeats the work until
// it lasts about a millisecond, the same number of times on both sides.
inline Resultat alterner(int tours, const Travail& figure, const Travail& base) {
    // Warm-up (caches, allocator), and how many runs make a sample.
    chronometrer(figure, 1);
    chronometrer(base, 1);
    const double une = std::min(chronometrer(figure, 1), chronometrer(base, 1));
    const int fois = une >= 1.0 ? 1 : std::min(200, static_cast<int>(1.0 / std::max(une, 1e-3)) + 1);
    return alternerValeurs(tours, [&] { return chronometrer(figure, fois); }, [&] { return chronometrer(base, fois); });
}

// ---------------------------------------------------------------------------
// Child processes.

struct Processus {
    double ms = 0;       // wall time, spawn to exit
    std::string sortie;  // what it printed on its standard output
};

// Runs a program with these arguments, the environment of this process plus
// (or replaced by) `ajouts`; its output goes through a file of the working
// directory. Exits the benchmark when the child fails.
inline Processus lancer(const std::vector<std::string>& arguments, const std::vector<std::string>& ajouts) {
    std::vector<std::string> stock;
    for (char** e = environ; *e; ++e) {
        const std::string v(*e);
        bool remplace = false;
        for (const std::string& a : ajouts)
            if (v.compare(0, a.find('=') + 1, a, 0, a.find('=') + 1) == 0) remplace = true;
        if (!remplace) stock.push_back(v);
    }
    for (const std::string& a : ajouts) stock.push_back(a);
    std::vector<char*> env;
    for (std::string& s : stock) env.push_back(s.data());
    env.push_back(nullptr);
    std::vector<std::string> args = arguments;
    std::vector<char*> argv;
    for (std::string& s : args) argv.push_back(s.data());
    argv.push_back(nullptr);

    const char* const sortie = "sortie-enfant.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, sortie, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const double debut = maintenant();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data()) != 0) {
        std::fprintf(stderr, "impossible de lancer %s\n", argv[0]);
        std::exit(1);
    }
    int statut = 0;
    waitpid(pid, &statut, 0);
    Processus p;
    p.ms = maintenant() - debut;
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(statut) || WEXITSTATUS(statut) != 0) {
        std::fprintf(stderr, "%s a échoué (statut %d)\n", argv[0], statut);
        std::exit(1);
    }
    p.sortie = contenu(sortie);
    return p;
}

// Xvfb on a display number that it picks itself; stopped with the object.
class ServeurX {
public:
    ServeurX() {
        int tube[2];
        if (::pipe(tube) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, tube[0]);
        posix_spawn_file_actions_adddup2(&actions, tube[1], 3);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::string a[] = {"Xvfb", "-displayfd", "3", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"};
        char* argv[] = {a[0].data(), a[1].data(), a[2].data(), a[3].data(), a[4].data(),
                        a[5].data(), a[6].data(), a[7].data(), nullptr};
        const bool lance = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv, environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(tube[1]);
        if (!lance) {
            pid_ = 0;
            ::close(tube[0]);
            return;
        }
        // Xvfb writes its display number once it accepts clients.
        char tampon[16] = {};
        std::size_t lu = 0;
        for (ssize_t n; lu < sizeof tampon - 1 && (n = ::read(tube[0], tampon + lu, sizeof tampon - 1 - lu)) > 0;) {
            lu += static_cast<std::size_t>(n);
            if (std::memchr(tampon, '\n', lu)) break;
        }
        ::close(tube[0]);
        if (lu == 0) return;
        ecran_ = ":" + std::string(tampon, std::strcspn(tampon, "\n"));
    }
    ~ServeurX() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int statut = 0;
            ::waitpid(pid_, &statut, 0);
        }
    }
    ServeurX(const ServeurX&) = delete;
    ServeurX& operator=(const ServeurX&) = delete;
    // ":N", or empty when Xvfb could not start.
    const std::string& ecran() const { return ecran_; }

private:
    pid_t pid_ = 0;
    std::string ecran_;
};

}  // namespace banc
