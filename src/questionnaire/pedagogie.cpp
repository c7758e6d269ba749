/*
 * Converts a questionnaire's settings to and from lines of "key value" text, and draws questions
 * and answer orders at random. Settings are stored among the complement's lines: reading joins
 * those lines and parses them, while saving takes the write lock, reloads the complement, replaces
 * only the settings lines and commits through a journal operation. Draws all go through one Tirage
 * generator passed by the caller. An answer order maps screen positions to written answers, so
 * that ticked boxes can be turned back into a code in the written numbering.
 */
#include "questionnaire/pedagogie.h"

#include "questionnaire/complement.h"
#include "questionnaire/fichiers.h"
#include "questionnaire/journal.h"
#include "questionnaire/questions.h"
#include "questionnaire/systeme.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace dov {

namespace {

// These words are the stored format: the writer and the reader share them, and a line whose key is
// renamed here would be reported as ignored.
constexpr std::string_view kMelanger = "melanger_reponses";
constexpr std::string_view kParTest = "questions_par_test";
constexpr std::string_view kMontrer = "montrer_reponse_apres";
constexpr std::string_view kRevoir = "revoir_manquees";
constexpr std::string_view kOrdreFixe = "ordre_fixe";
// More than any questionnaire can hold: a larger number is a damaged file.
constexpr std::int32_t kMaxQuestions = 100000;

// Returns a view into the caller's text. A CR is trimmed at the end only, which lets lines ending
// in CR LF be read.
std::string_view sansBlancs(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Digits only, so signs are refused. Nine digits at most, 999999999, fit in 32 bits without
// overflow.
bool entier(std::string_view s, std::int32_t& v) {
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Any other word leaves v untouched, so the setting keeps its earlier value.
bool ouiNon(std::string_view s, bool& v) {
    if (s == "oui") v = true;
    else if (s == "non") v = false;
    else return false;
    return true;
}

// A line quoted in a message: printable ASCII only, and short.
std::string cite(std::string_view s) {
    std::string c;
    for (unsigned char ch : s.substr(0, 60)) c += (ch >= 0x20 && ch < 0x7F) ? static_cast<char>(ch) : '?';
    if (s.size() > 60) c += "…";
    return c;
}

}  // namespace

// Settings that are off, zero or empty get no line; with none set the text is empty, which lets
// ecrireReglagesDe delete the file.
std::string ecrireReglages(const ReglagesQuestionnaire& r) {
    std::string s;
    auto ligne = [&s](std::string_view cle, const std::string& valeur) {
        s.append(cle);
        s += ' ';
        s += valeur;
        s += '\n';
    };
    if (r.melangerReponses) ligne(kMelanger, "oui");
    if (r.questionsParTest > 0) ligne(kParTest, std::to_string(r.questionsParTest));
    if (r.montrerApres > 0) ligne(kMontrer, std::to_string(r.montrerApres));
    if (r.revoirManquees) ligne(kRevoir, "oui");
    if (!r.ordreFixe.empty()) {
        std::string v;
        for (std::uint64_t q : r.ordreFixe) {
            // 16 hexadecimal digits and the final zero. The zero padding matters: lireReglages
            // refuses a word of any other length.
            char h[17];
            std::snprintf(h, sizeof h, "%016llx", static_cast<unsigned long long>(q));
            if (!v.empty()) v += ' ';
            v += h;
        }
        ligne(kOrdreFixe, v);
    }
    return s;
}

// A line that is not understood adds a notice to avis and changes nothing; the other lines still
// apply. When a key is repeated, the last understood line wins.
ReglagesQuestionnaire lireReglages(std::string_view texte, std::vector<std::string>& avis) {
    ReglagesQuestionnaire r;
    std::size_t numero = 0;
    while (!texte.empty()) {
        const std::size_t fin = texte.find('\n');
        const std::string_view brute = texte.substr(0, fin);
        // The last line may lack its LF. Without this test fin + 1 would wrap to 0 and the same
        // text would be read for ever.
        texte = fin == std::string_view::npos ? std::string_view() : texte.substr(fin + 1);
        ++numero;
        const std::string_view ligne = sansBlancs(brute);
        if (ligne.empty() || ligne.front() == '#') continue;
        // "clé valeur"; "clé = valeur" is read too, as a hand edit may give it.
        const std::size_t coupure = ligne.find_first_of(" \t=");
        const std::string_view cle = sansBlancs(ligne.substr(0, coupure));
        // For "questions_par_test = 20" the cut falls on the first space, leaving "= 20"; the next
        // line removes the sign and gives "20".
        std::string_view valeur = coupure == std::string_view::npos ? std::string_view() : sansBlancs(ligne.substr(coupure));
        if (!valeur.empty() && valeur.front() == '=') valeur = sansBlancs(valeur.substr(1));
        bool compris = !valeur.empty();
        if (compris && cle == kMelanger) {
            compris = ouiNon(valeur, r.melangerReponses);
        } else if (compris && cle == kRevoir) {
            compris = ouiNon(valeur, r.revoirManquees);
        } else if (compris && cle == kParTest) {
            std::int32_t n = 0;
            compris = entier(valeur, n) && n >= 1 && n <= kMaxQuestions;
            if (compris) r.questionsParTest = n;
        } else if (compris && cle == kMontrer) {
            std::int32_t n = 0;
            compris = entier(valeur, n) && n >= 1 && n <= 9;
            if (compris) r.montrerApres = n;
        } else if (compris && cle == kOrdreFixe) {
            // Filled apart and moved into r only once every word is accepted: one bad word drops
            // the whole line, not part of it.
            std::set<std::uint64_t> fixes;
            std::string_view reste = valeur;
            while (compris && !reste.empty()) {
                const std::size_t blanc = reste.find(' ');
                const std::string_view mot = reste.substr(0, blanc);
                reste = blanc == std::string_view::npos ? std::string_view() : sansBlancs(reste.substr(blanc + 1));
                std::uint64_t q = 0;
                compris = mot.size() == 16 && fixes.size() < static_cast<std::size_t>(kMaxQuestions);
                for (char c : mot) {
                    // Lowercase digits only, as the writer produces them. A word ending in "ff"
                    // after 14 zeros gives 255.
                    const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
                    if (d < 0) compris = false;
                    q = (q << 4) | static_cast<std::uint64_t>(d < 0 ? 0 : d);
                }
                if (compris) fixes.insert(q);
            }
            if (compris) r.ordreFixe = std::move(fixes);
        } else {
            compris = false;
        }
        if (!compris)
            avis.push_back("ligne " + std::to_string(numero) + " des réglages ignorée : « " + cite(ligne) + " »");
    }
    return r;
}

// Takes the question, then a zero byte and the text of each answer, in written order. The zero
// keeps "ab", "c" distinct from "a", "bc". The overload below must feed the same sequence for the
// two forms of a question to agree.
std::uint64_t empreinteQuestion(const Questions& q) {
    systeme::Empreinte e;
    e.ajouter(q.question.octets());
    const Reponses* r = q.reponses;
    for (std::int32_t i = 0; i < q.nbReponses && r; ++i, r = r->suivante) {
        // The explicit length is needed: built from the literal alone, the view would stop at the
        // zero and be empty.
        e.ajouter(std::string_view("\0", 1));
        e.ajouter(r->texte.octets());
    }
    return e.valeur();
}

std::uint64_t empreinteQuestion(const FicheQuestion& q) {
    systeme::Empreinte e;
    e.ajouter(q.question.octets());
    for (std::size_t i = 0; i < q.reponses.size() && static_cast<std::int32_t>(i) < q.nbReponses; ++i) {
        e.ajouter(std::string_view("\0", 1));
        e.ajouter(q.reponses[i].octets());
    }
    return e.valeur();
}

namespace {

std::string lignes(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& l : v) {
        s += l;
        s += '\n';
    }
    return s;
}

}  // namespace

// Line numbers in the notices count the settings lines only, not those of the whole complement.
ReglagesQuestionnaire lireReglagesDe(int k, std::vector<std::string>& avis) {
    return lireReglages(lignes(complement::contenuDe(complement::nom(k)).reglages), avis);
}

// An empty Avis means success. The guard is held until the function returns, so it covers the
// reading, the change and the commit.
Avis ecrireReglagesDe(int k, const ReglagesQuestionnaire& r) {
    const Texte pasFait = "les réglages ne sont pas enregistrés"_t;
    journal::GardeEcriture garde;
    if (Avis e = garde.prendre(pasFait); !e.empty()) return e;
    const std::string nom = complement::nom(k);
    // Under the lock, the complement as it is now: its texts stay with it.
    complement::Contenu c = complement::contenuDe(nom);
    c.reglages.clear();
    const std::string texte = ecrireReglages(r);
    // Relies on ecrireReglages ending every line with LF: otherwise f would be npos and p would
    // wrap back to 0.
    for (std::size_t p = 0; p < texte.size();) {
        const std::size_t f = texte.find('\n', p);
        c.reglages.push_back(texte.substr(p, f - p));
        p = f + 1;
    }
    journal::Operation op(pasFait);
    if (c.vide()) {
        // With no content left, the file is removed rather than written empty; if there is none,
        // nothing needs doing.
        if (!systeme::existe(nom)) return {};
        op.supprimer(nom);
    } else {
        op.ecrire(nom, complement::ecrire(c));
    }
    return op.valider();
}

Tirage::Tirage() {
    // seed_seq keeps the low 32 bits of each value, the fast-moving part of the clocks. Clocks and
    // process number still vary the seed where random_device repeats itself.
    std::seed_seq graines{
        static_cast<std::uint64_t>(std::random_device{}()),
        static_cast<std::uint64_t>(std::random_device{}()),
        static_cast<std::uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count()),
        static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()),
#ifdef _WIN32
        static_cast<std::uint64_t>(_getpid()),
#else
        static_cast<std::uint64_t>(getpid()),
#endif
    };
    gen_.seed(graines);
}

// Uniform from 0 to n - 1. n must be at least 1, since 0 - 1 wraps to the largest 64-bit value.
std::uint64_t Tirage::entier(std::uint64_t n) { return std::uniform_int_distribution<std::uint64_t>(0, n - 1)(gen_); }

// Returns k distinct positions counted from 1; a k of 0 or less, or above n, means all of them.
// With n = 5 and k = 2, drawing 3 then 0 swaps 1 with 4, leaves 2 in place, and returns 4, 2.
std::vector<std::int32_t> tirerQuestions(std::int32_t n, std::int32_t k, Tirage& t) {
    if (n <= 0) return {};
    if (k <= 0 || k > n) k = n;
    // A partial Fisher-Yates shuffle: each k-subset, in each order, equally
    // likely.
    std::vector<std::int32_t> positions(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) positions[static_cast<std::size_t>(i)] = i + 1;
    for (std::int32_t i = 0; i < k; ++i) {
        // Slot i itself can be drawn; leaving it out would make the orders unequally likely.
        const std::size_t j = static_cast<std::size_t>(i) + t.entier(static_cast<std::uint64_t>(n - i));
        std::swap(positions[static_cast<std::size_t>(i)], positions[j]);
    }
    positions.resize(static_cast<std::size_t>(k));
    return positions;
}

OrdreReponses OrdreReponses::identite(std::int32_t nombre) {
    OrdreReponses o;
    o.nombre = std::clamp(nombre, 0, 5);
    return o;
}

// Shuffles the first nombre entries only, from the last down; those beyond stay in place, as
// estIdentite, which checks all five, expects.
OrdreReponses OrdreReponses::tire(std::int32_t nombre, Tirage& t) {
    OrdreReponses o = identite(nombre);
    for (std::int32_t i = o.nombre - 1; i > 0; --i) {
        const std::size_t j = static_cast<std::size_t>(t.entier(static_cast<std::uint64_t>(i) + 1));
        std::swap(o.ecrite[static_cast<std::size_t>(i)], o.ecrite[j]);
    }
    return o;
}

bool OrdreReponses::estIdentite() const {
    for (std::int32_t p = 0; p < 5; ++p)
        if (ecrite[static_cast<std::size_t>(p)] != p + 1) return false;
    return true;
}

// The inverse of ecrite: with 3, 1, 2, 4, 5, written answer 3 is at position 1. A number not found
// is returned unchanged.
std::int32_t OrdreReponses::position(std::int32_t i) const {
    for (std::int32_t p = 0; p < 5; ++p)
        if (ecrite[static_cast<std::size_t>(p)] == i) return p + 1;
    return i;
}

std::int32_t OrdreReponses::codeEcrit(const bool cochesAffichees[5]) const {
    // The key counts 1 for written answer 1, 10 for answer 2, and so on; a
    // box on screen stands for the written answer it shows.
    static constexpr std::int32_t kPoids[5] = {1, 10, 100, 1000, 10000};
    // With the order 3, 1, 2, 4, 5, ticking the first two boxes adds 100 and 1, giving 101.
    std::int32_t code = 0;
    for (std::int32_t p = 0; p < 5; ++p)
        if (cochesAffichees[p]) code += kPoids[ecrite[static_cast<std::size_t>(p)] - 1];
    return code;
}

// Indexed by screen position, unlike the code, which follows the written numbering. Boxes past
// nombre stay false.
std::array<bool, 5> OrdreReponses::casesJustes(std::int32_t codeJuste) const {
    std::array<bool, 5> cases{};
    for (std::int32_t p = 0; p < nombre; ++p)
        cases[static_cast<std::size_t>(p)] = reponseJuste(codeJuste, ecrite[static_cast<std::size_t>(p)]);
    return cases;
}

}  // namespace dov
