#include "questionnaire/melange.h"

#include <cmath>
#include <cstdlib>
#include <ctime>

#include "questionnaire/etat.h"
#include "questionnaire/questions.h"

namespace dov {

Hasard Hasard::bibliothequeC() {
    Hasard h;
    // DOV_SECONDE_DU_MELANGE: the end-to-end run of the real program
    // (scripts/essai-windows.sh) fixes the second the shuffle seeds with,
    // so that it knows the order the questions come in.
    // (Read once per shuffle, not at every position.)
    const char* fixee = std::getenv("DOV_SECONDE_DU_MELANGE");
    const bool estFixee = fixee && *fixee;
    const std::int64_t seconde = estFixee ? static_cast<std::int64_t>(std::strtoll(fixee, nullptr, 10)) : 0;
    h.secondes = [estFixee, seconde] {
        return estFixee ? seconde : static_cast<std::int64_t>(std::time(nullptr));
    };
    h.semer = [](unsigned graine) { std::srand(graine); };
    h.tirer = [] { return std::rand(); };
    return h;
}

std::vector<std::int32_t> tirerOrdre(std::int32_t n, const Hasard& hasard) {
    if (n <= 0) return std::vector<std::int32_t>(1, 0);
    std::vector<std::int32_t> ordre(static_cast<std::size_t>(n) + 1, 0);
    // Each position k seeds the generator with the time and draws until a free
    // slot comes up. Within one second every position replays the same
    // sequence, whose earlier values are exactly the slots already taken; so
    // carrying on with the sequence gives the same slot, and the generator is
    // seeded again only when the second changes.
    bool seme = false;
    std::int64_t seconde = 0;
    // A generator whose values never reach a free slot would draw forever:
    // past this many draws (far beyond what any sane generator needs), a
    // taken slot gives way to the next free one after it.
    const double hn = std::log(static_cast<double>(n)) + 1.0;
    const std::uint64_t budget = static_cast<std::uint64_t>(20.0 * n * (hn + 1.0)) + 100000;
    std::uint64_t tirages = 0;
    for (std::int32_t k = 1; k < n; ++k) {
        const std::int64_t t = hasard.secondes();
        if (!seme || t != seconde) {
            hasard.semer(static_cast<unsigned>(t));
            seme = true;
            seconde = t;
        }
        for (;;) {
            const int v = hasard.tirer();
            std::int32_t s = static_cast<std::int32_t>(static_cast<unsigned>(v) % static_cast<unsigned>(n)) + 1;
            if (v < 0) s = static_cast<std::int32_t>(((v % n) + n) % n) + 1;
            if (ordre[static_cast<std::size_t>(s)] == 0) {
                ordre[static_cast<std::size_t>(s)] = k;
                break;
            }
            if (++tirages > budget) {
                while (ordre[static_cast<std::size_t>(s)] != 0) s = s % n + 1;
                ordre[static_cast<std::size_t>(s)] = k;
                break;
            }
        }
    }
    // The last position takes the slot left free.
    for (std::int32_t j = 1; j <= n; ++j) {
        if (ordre[static_cast<std::size_t>(j)] == 0) {
            ordre[static_cast<std::size_t>(j)] = n;
            break;
        }
    }
    return ordre;
}

namespace {

// The list holds its n records, then the blank trailing one.
bool listeEntiere(std::int32_t n) {
    const Questions* q = &premiereQuestion;
    for (std::int32_t i = 0; i < n; ++i) {
        if (!q || q == derniere) return false;
        q = q->suivante;
    }
    return q == derniere;
}

}  // namespace

void melangerQuestions(const Hasard& hasard) {
    // Only a list that holds its n records is reordered.
    if (nbQuestions <= 0 || !listeEntiere(nbQuestions)) return;
    reordonnerQuestions(tirerOrdre(nbQuestions, hasard));
}

void reordonnerQuestions(const std::vector<std::int32_t>& ordre) {
    const std::int32_t n = nbQuestions;
    if (n <= 0 || ordre.size() != static_cast<std::size_t>(n) + 1) return;
    {
        std::vector<bool> vu(ordre.size(), false);
        for (std::size_t j = 1; j < ordre.size(); ++j) {
            const std::int32_t v = ordre[j];
            if (v < 1 || v > n || vu[static_cast<std::size_t>(v)]) return;
            vu[static_cast<std::size_t>(v)] = true;
        }
    }
    if (!listeEntiere(n)) return;
    const std::size_t premier = static_cast<std::size_t>(ordre[1]);

    // copiePremiere stands for the former first question. The records'
    // contents move from one to the other rather than being copied: a text
    // that still refers to the loaded file keeps doing so, and nothing is
    // allocated.
    copiePremiere = std::move(premiereQuestion);
    std::vector<Questions*> fiches(static_cast<std::size_t>(n) + 1, nullptr);
    Questions temporaire;
    Questions* q = &copiePremiere;
    for (std::size_t i = 1; i <= static_cast<std::size_t>(n); ++i) {
        fiches[i] = q;
        q = q->suivante;
    }
    temporaire = std::move(*fiches[premier]);
    // The record whose question goes first takes the former first question,
    // so that this one travels in a record the list owns.
    if (premier != 1) {
        *fiches[premier] = std::move(copiePremiere);
        fiches[1] = fiches[premier];
    }
    Questions* dernier = &temporaire;
    for (std::size_t j = 2; j <= static_cast<std::size_t>(n); ++j) {
        Questions* suivante = fiches[static_cast<std::size_t>(ordre[j])];
        dernier->suivante = suivante;
        dernier = suivante;
    }
    dernier->suivante = derniere;
    premiereQuestion = std::move(temporaire);
}

void melangerQuestions() { melangerQuestions(Hasard::bibliothequeC()); }

}  // namespace dov
