#pragma once
// Faults of the disk for the tests. On POSIX they are set up inside a child
// process: a read-only working directory (as an unprivileged user: root
// writes into one anyway), a full disk (a small memory file system mounted
// over the working directory, in a mount namespace of the child alone), a
// file-size limit. On Windows the fault is the one that Windows has and
// POSIX has not: a file held open without sharing by another program.
// A set-up that this machine refuses answers "SAUTER:" and why.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#ifdef _WIN32
#include "support/processus.h"
#else
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "support/support.h"

namespace dov::essais {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// The faults.

enum class Panne { LectureSeule, DisquePlein, TailleLimitee, TenuAilleurs };

struct CasPanne {
    const char* nom;
    Panne panne;
    long parametre;              // bytes left free on the disk, or the file-size limit
    const char* fichier = "";    // the file another program holds
};

// Why this machine cannot have the fault at all; nullptr when it can.
inline const char* panneImpossibleIci(const CasPanne& c) {
#ifdef _WIN32
    if (c.panne != Panne::TenuAilleurs)
        return "set up with fork, a mount namespace, setuid or setrlimit: POSIX only; Windows has the held-file cases";
#else
    if (c.panne == Panne::TenuAilleurs)
        return "POSIX has no sharing modes: a file held open by another program stops no write, rename or delete";
#endif
    return nullptr;
}

// Every regular file of the working directory, by name.
inline std::map<std::string, std::string> fichiersDuDossier() {
    std::map<std::string, std::string> m;
    for (const auto& e : fs::directory_iterator(fs::current_path()))
        if (e.is_regular_file()) m[e.path().filename().string()] = lireOctets(e.path());
    return m;
}

// What differs between two such pictures of a folder, one file a line
// ("" when nothing does): whole contents would drown the message.
inline std::string differences(const std::map<std::string, std::string>& avant,
                               const std::map<std::string, std::string>& apres) {
    std::string r;
    for (const auto& [nom, octets] : avant) {
        const auto it = apres.find(nom);
        if (it == apres.end()) r += "disparu : " + nom + "\n";
        else if (it->second != octets)
            r += "changé : " + nom + " (" + std::to_string(octets.size()) + " -> " + std::to_string(it->second.size()) +
                 " octets)\n";
    }
    for (const auto& [nom, octets] : apres)
        if (!avant.count(nom)) r += "apparu : " + nom + " (" + std::to_string(octets.size()) + " octets)\n";
    return r;
}

#ifndef _WIN32

// Runs f in a child process and returns what it returned, or how it died.
// A child still running after 60 s is stopped by its alarm: a hang fails.
inline std::string dansUnFils(const std::function<std::string()>& f) {
    int tube[2];
    if (::pipe(tube) != 0) return "pipe impossible";
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return "fork impossible";
    if (pid == 0) {
        ::close(tube[0]);
        ::alarm(60);
        const std::string r = f();
        std::size_t fait = 0;
        while (fait < r.size()) {
            const ssize_t n = ::write(tube[1], r.data() + fait, r.size() - fait);
            if (n <= 0) ::_exit(3);
            fait += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(tube[1]);
    std::string r;
    char b[4096];
    for (ssize_t n; (n = ::read(tube[0], b, sizeof b)) > 0;) r.append(b, static_cast<std::size_t>(n));
    ::close(tube[0]);
    int statut = 0;
    ::waitpid(pid, &statut, 0);
    if (WIFSIGNALED(statut)) return r + "\nle fils est mort du signal " + std::to_string(WTERMSIG(statut));
    if (!WIFEXITED(statut) || WEXITSTATUS(statut) != 0) return r + "\nle fils a fini en erreur";
    return r;
}

// The working directory, contents included, moved onto a memory file system
// of its own (in a mount namespace of this process alone) of tailleDisque
// ("2m"), then filled so that `libre` bytes are left.
inline std::string remplirDisque(long libre, const std::string& tailleDisque) {
    const fs::path ici = fs::current_path();
    const auto contenu = fichiersDuDossier();
    if (::unshare(CLONE_NEWNS) != 0) return std::string("SAUTER:unshare : ") + std::strerror(errno);
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("SAUTER:mount privé : ") + std::strerror(errno);
    if (::mount("dov-plein", ici.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, ("size=" + tailleDisque + ",mode=0755").c_str()) != 0)
        return std::string("SAUTER:tmpfs : ") + std::strerror(errno);
    if (::chdir(ici.c_str()) != 0) return "chdir sur le tmpfs impossible";
    for (const auto& [nom, octets] : contenu) ecrireOctets(nom, octets);
    for (const auto& [nom, octets] : contenu)
        if (lireOctets(nom) != octets) return "copie sur le tmpfs incomplète : " + nom;
    const int fd = ::open("remplissage", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return "remplissage impossible";
    const std::string page(4096, 'z');
    off_t taille = 0;
    for (ssize_t n; (n = ::write(fd, page.data(), page.size())) > 0;) taille += n;
    if (errno != ENOSPC) return std::string("le remplissage finit sur ") + std::strerror(errno);
    taille = taille / 4096 * 4096 - libre;
    if (taille < 0 || ::ftruncate(fd, taille) != 0) return "le disque ne se remplit pas comme prévu";
    ::close(fd);
    return {};
}

inline std::string installerPanne(const CasPanne& c, const std::string& tailleDisque = "2m") {
    switch (c.panne) {
        case Panne::LectureSeule:
            if (::chmod(".", 0555) != 0) return "chmod impossible";
            // Root writes into a read-only directory: the command runs as an
            // unprivileged user.
            if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
                return "SAUTER:impossible de quitter root";
            if (::access(".", W_OK) == 0) return "SAUTER:cet utilisateur écrit dans un dossier en lecture seule";
            return {};
        case Panne::DisquePlein:
            return remplirDisque(c.parametre, tailleDisque);
        case Panne::TailleLimitee: {
            ::signal(SIGXFSZ, SIG_IGN);
            const struct rlimit limite{static_cast<rlim_t>(c.parametre), static_cast<rlim_t>(c.parametre)};
            if (::setrlimit(RLIMIT_FSIZE, &limite) != 0) return "setrlimit impossible";
            return {};
        }
        case Panne::TenuAilleurs:
            break;
    }
    return "panne inconnue";
}
#endif

// Runs f under the fault and returns what it returned ("SAUTER:" and why
// when the fault cannot be set up here). On POSIX f runs in a child process
// that sets the fault up first; on Windows in this process, while another
// program holds the file. f calls finir() once the command is done, before
// it reads the files back: a held file cannot be read either.
using SousPanne = std::function<std::string(const std::function<void()>& finir)>;

inline std::string sousLaPanne(const CasPanne& c, const SousPanne& f,
                               [[maybe_unused]] const std::string& tailleDisque = "2m") {
    if (const char* pourquoi = panneImpossibleIci(c)) return std::string("SAUTER:") + pourquoi;
#ifdef _WIN32
    auto tenu = std::make_unique<FichierTenuAilleurs>(c.fichier);
    if (!tenu->erreur().empty()) return tenu->erreur();
    return f([&] { tenu.reset(); });
#else
    return dansUnFils([&]() -> std::string {
        const std::string p = installerPanne(c, tailleDisque);
        if (!p.empty()) return p;
        return f([] {});
    });
#endif
}

// The commands a fault is tried on, and what is expected of each case.
enum class Commande { Enregistrer, Supprimer, Monter };

struct Cas {
    CasPanne panne;
    Commande commande;
    bool echec;  // the fault stops the command (or part of it)
};

inline void PrintTo(const Cas& c, std::ostream* os) {
    *os << c.panne.nom << " / commande " << static_cast<int>(c.commande);
}

inline constexpr CasPanne kLectureSeule{"lecture_seule", Panne::LectureSeule, 0};
inline constexpr CasPanne kDisquePlein{"disque_plein", Panne::DisquePlein, 0};
inline constexpr CasPanne kDeuxPages{"disque_presque_plein", Panne::DisquePlein, 3 * 4096};
inline constexpr CasPanne kTailleMini{"taille_limitee_a_50", Panne::TailleLimitee, 50};
inline constexpr CasPanne kTaille2000{"taille_limitee_a_2000", Panne::TailleLimitee, 2000};

// Every fault on every command. Three free pages leave room for the catalogue
// and the journal of its operation, not for a question file nor for the
// combined questionnaire, so a move (which writes the catalogue only) goes
// through; so does it under a 2000-byte limit.
inline std::vector<Cas> casDePanne() {
    std::vector<Cas> v;
    for (const CasPanne& p : {kLectureSeule, kDisquePlein, kDeuxPages, kTailleMini, kTaille2000})
        for (Commande c : {Commande::Enregistrer, Commande::Supprimer, Commande::Monter})
            v.push_back({p, c,
                         !(c == Commande::Monter && (std::string_view(p.nom) == kDeuxPages.nom ||
                                                     std::string_view(p.nom) == kTaille2000.nom))});
    return v;
}

// A file that another program holds during each command: a catalogue file,
// the current questionnaire's question file (the last of its save, and the
// first that a move renames), its upper neighbour's (the third rename of a
// move, which two renames before it then undo).
inline std::vector<Cas> casTenusAilleurs() {
    const CasPanne item{"item_tenu", Panne::TenuAilleurs, 0, "Item"};
    const CasPanne courant{"dovQ4_tenu", Panne::TenuAilleurs, 0, "dovQ4"};
    const CasPanne voisin{"dovQ3_tenu", Panne::TenuAilleurs, 0, "dovQ3"};
    return {{item, Commande::Enregistrer, true}, {item, Commande::Supprimer, true}, {item, Commande::Monter, true},
            {courant, Commande::Enregistrer, true}, {courant, Commande::Monter, true}, {voisin, Commande::Monter, true}};
}

inline std::string nomDuCas(const ::testing::TestParamInfo<Cas>& i) {
    const char* const commandes[] = {"enregistrer", "supprimer", "monter"};
    return std::string(i.param.panne.nom) + "_" + commandes[static_cast<int>(i.param.commande)];
}

}  // namespace dov::essais
