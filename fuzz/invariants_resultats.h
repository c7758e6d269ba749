#pragma once
// What the fuzz target of the results reader checks, shared with the test
// that replays its inputs (tests/resultats/rejeu_test.cpp). The input is the
// bytes of a results file. Returns "" when every invariant holds, otherwise
// a description of the first one broken. No engine and no framework here.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "resultats/csv.h"
#include "resultats/resultat.h"

namespace dov::fuzz {

// A sound line whose fields hold no quote: whatever comes before it, a
// reader that starts again on each line after a fault finds it.
inline resultats::Resultat resultatTemoin() {
    return {.dateHeure = "2024-05-06T14:03:22",
            .compte = "temoin",
            .poste = "poste",
            .eleve = "",
            .questionnaire = "Fractions",
            .nbQuestions = 3,
            .justes = 2,
            .erreurs = 1,
            .termine = true,
            .duree = 60,
            .manquees = {2},
            .textesManques = {"Simplifier 6/8"}};
}


// ---- A reader of results files written from the format alone (README:
// UTF-8 with a byte-order mark, bytes that are not UTF-8 taken as
// Windows-1252; records of 12 to 16 fields between ';' ended by CR LF, LF
// or a lone CR, the missing ones empty; a field in double quotes holds anything, each '"' doubled; one
// apostrophe in front of a field is taken off; the header and blank lines
// are no records; a line that makes no record is counted and the next line
// read; either header, of 12 or of 16 names). It shares no code with the
// program's reader.
namespace reference {

inline void utf8(std::string& s, char32_t c) {
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The length of the well-formed UTF-8 sequence at i (no overlong form, no
// surrogate, nothing past U+10FFFF), or 0.
inline std::size_t sequence(std::string_view o, std::size_t i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(o[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) return 1;
    std::size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (n == 0 || i + n > o.size()) return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((b(i + k) & 0xC0) != 0x80) return 0;
    const unsigned char d = b(i + 1);
    if (c == 0xE0 && d < 0xA0) return 0;  // overlong
    if (c == 0xED && d > 0x9F) return 0;  // surrogates
    if (c == 0xF0 && d < 0x90) return 0;  // overlong
    if (c == 0xF4 && d > 0x8F) return 0;  // past U+10FFFF
    return n;
}

inline std::string texte(std::string_view o) {
    // Windows-1252's 0x80..0x9F; the five it leaves out as Windows maps them.
    static const char32_t haut[32] = {0x20AC, 0x81,   0x201A, 0x192,  0x201E, 0x2026, 0x2020, 0x2021,
                                      0x2C6,  0x2030, 0x160,  0x2039, 0x152,  0x8D,   0x17D,  0x8F,
                                      0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x2DC,  0x2122, 0x161,  0x203A, 0x153,  0x9D,   0x17E,  0x178};
    if (o.substr(0, 3) == "\xEF\xBB\xBF") o.remove_prefix(3);
    std::string s;
    for (std::size_t i = 0; i < o.size();) {
        if (const std::size_t n = sequence(o, i)) {
            s.append(o.substr(i, n));
            i += n;
            continue;
        }
        const unsigned char b = static_cast<unsigned char>(o[i++]);
        utf8(s, b >= 0x80 && b < 0xA0 ? haut[b - 0x80] : b);
    }
    return s;
}

inline bool finDeLigneEn(std::string_view t, std::size_t i) { return i < t.size() && (t[i] == '\r' || t[i] == '\n'); }
inline std::size_t apresSaut(std::string_view t, std::size_t i) {
    if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') return i + 2;
    return i + 1;
}
// Past the line break of the physical line that holds i.
inline std::size_t ligneSuivante(std::string_view t, std::size_t i) {
    while (i < t.size() && !finDeLigneEn(t, i)) ++i;
    return i < t.size() ? apresSaut(t, i) : i;
}

// The record at i: its fields and where the next thing begins, or nothing
// when it is malformed.
inline std::optional<std::vector<std::string>> enregistrement(std::string_view t, std::size_t i,
                                                              std::size_t& suite) {
    std::vector<std::string> champs;
    for (;;) {
        std::string c;
        if (i < t.size() && t[i] == '"') {
            ++i;
            for (;;) {
                if (i >= t.size()) return std::nullopt;  // quote left open
                if (t[i] == '"') {
                    if (i + 1 < t.size() && t[i + 1] == '"') {
                        c += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                c += t[i++];
            }
        } else {
            while (i < t.size() && t[i] != ';' && !finDeLigneEn(t, i)) c += t[i++];
        }
        if (!c.empty() && c[0] == '\'') c.erase(0, 1);
        champs.push_back(c);
        if (i < t.size() && t[i] == ';') {
            ++i;
            continue;
        }
        if (i >= t.size()) {
            suite = i;
            return champs;
        }
        if (finDeLigneEn(t, i)) {
            suite = apresSaut(t, i);
            return champs;
        }
        return std::nullopt;  // something after a closing quote
    }
}

inline bool chiffres(const std::string& s, std::size_t debut, std::size_t n) {
    if (debut + n > s.size()) return false;
    for (std::size_t k = debut; k < debut + n; ++k)
        if (s[k] < '0' || s[k] > '9') return false;
    return true;
}
inline std::optional<std::int64_t> nombre(const std::string& s) {
    if (s.empty() || s.size() > 9 || !chiffres(s, 0, s.size())) return std::nullopt;
    return std::stoll(s);
}

// Numbers apart by blanks or commas, in the order written.
inline std::optional<std::vector<std::int64_t>> numeros(const std::string& s) {
    std::vector<std::int64_t> v;
    std::string mot;
    for (std::size_t k = 0; k <= s.size(); ++k) {
        if (k < s.size() && s[k] != ' ' && s[k] != ',') {
            mot += s[k];
            continue;
        }
        if (mot.empty()) continue;
        const auto m = nombre(mot);
        if (!m) return std::nullopt;
        v.push_back(*m);
        mot.clear();
    }
    return v;
}

inline std::optional<resultats::Resultat> resultat(std::vector<std::string> c) {
    if (c.size() < 12 || c.size() > 16) return std::nullopt;
    c.resize(16);
    resultats::Resultat r;
    const std::string& d = c[0];
    if (d.size() != 19 || d[4] != '-' || d[7] != '-' || (d[10] != 'T' && d[10] != ' ') || d[13] != ':' ||
        d[16] != ':')
        return std::nullopt;
    for (std::size_t k : {0, 5, 8, 11, 14, 17})
        if (!chiffres(d, k, k == 0 ? 4 : 2)) return std::nullopt;
    const int mois = std::stoi(d.substr(5, 2)), jour = std::stoi(d.substr(8, 2)), heure = std::stoi(d.substr(11, 2)),
              minute = std::stoi(d.substr(14, 2)), seconde = std::stoi(d.substr(17, 2));
    if (mois < 1 || mois > 12 || jour < 1 || jour > 31 || heure > 23 || minute > 59 || seconde > 60)
        return std::nullopt;
    r.dateHeure = d;
    r.dateHeure[10] = 'T';
    r.compte = c[1];
    r.poste = c[2];
    r.eleve = c[3];
    r.questionnaire = c[4];
    const auto nb = nombre(c[5]), justes = nombre(c[6]), erreurs = nombre(c[7]), duree = nombre(c[9]);
    if (!nb || !justes || !erreurs || !duree) return std::nullopt;
    r.nbQuestions = *nb;
    r.justes = *justes;
    r.erreurs = *erreurs;
    r.duree = *duree;
    if (c[8] == "terminé")
        r.termine = true;
    else if (c[8] != "abandonné")
        return std::nullopt;
    // The questions asked, when some only were: as many as the count, each
    // once, none zero.
    const auto lues = numeros(c[12]);
    if (!lues) return std::nullopt;
    r.posees = *lues;
    if (!r.posees.empty() && static_cast<std::int64_t>(r.posees.size()) != r.nbQuestions) return std::nullopt;
    const std::set<std::int64_t> posees(r.posees.begin(), r.posees.end());
    if (posees.size() != r.posees.size() || posees.count(0) != 0) return std::nullopt;
    const auto duTest = [&](std::int64_t n) {
        if (r.posees.empty()) return n >= 1 && n <= r.nbQuestions;
        return posees.count(n) != 0;
    };
    // Question numbers, increasing, among the test's.
    const auto croissants = [&](const std::vector<std::int64_t>& v) {
        for (std::size_t k = 0; k < v.size(); ++k)
            if (!duTest(v[k]) || (k > 0 && v[k] <= v[k - 1])) return false;
        return true;
    };
    const auto manquees = numeros(c[10]);
    if (!manquees || !croissants(*manquees)) return std::nullopt;
    r.manquees = *manquees;
    const auto montrees = numeros(c[14]);
    if (!montrees || !croissants(*montrees)) return std::nullopt;
    r.montrees = *montrees;
    // "question : answers", one a line (LF, or CR LF): a question of the
    // test, once, its answers a permutation of 1 to n, n at most 5.
    if (!c[13].empty()) {
        std::set<std::int64_t> vues;
        std::string ligne;
        for (std::size_t k = 0; k <= c[13].size(); ++k) {
            if (k < c[13].size() && c[13][k] != '\n') {
                ligne += c[13][k];
                continue;
            }
            if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
            const std::size_t dp = ligne.find(':');
            if (dp == std::string::npos) return std::nullopt;
            std::string q = ligne.substr(0, dp);
            while (!q.empty() && q.front() == ' ') q.erase(0, 1);
            while (!q.empty() && q.back() == ' ') q.pop_back();
            const auto question = nombre(q);
            const auto reponses = numeros(ligne.substr(dp + 1));
            if (!question || !reponses || reponses->empty() || reponses->size() > 5 || !duTest(*question))
                return std::nullopt;
            if (!vues.insert(*question).second) return std::nullopt;
            for (std::int64_t i = 1; i <= static_cast<std::int64_t>(reponses->size()); ++i)
                if (std::count(reponses->begin(), reponses->end(), i) != 1) return std::nullopt;
            r.ordres.push_back({*question, *reponses});
            ligne.clear();
        }
    }
    if (c[15] == "oui")
        r.desManquees = true;
    else if (!c[15].empty())
        return std::nullopt;
    // As many texts as numbers, one a line (LF, or CR LF), no other break.
    if (r.manquees.empty()) {
        if (!c[11].empty()) return std::nullopt;
    } else {
        std::string t;
        for (std::size_t k = 0; k <= c[11].size(); ++k) {
            if (k < c[11].size() && c[11][k] != '\n') {
                t += c[11][k];
                continue;
            }
            if (!t.empty() && t.back() == '\r') t.pop_back();
            if (t.find('\r') != std::string::npos) return std::nullopt;
            r.textesManques.push_back(t);
            t.clear();
        }
        if (r.textesManques.size() != r.manquees.size()) return std::nullopt;
    }
    return r;
}

struct Lu {
    std::vector<resultats::Resultat> resultats;
    std::int64_t illisibles = 0;
    // What the reading looked at, at most: past 1 MB the program's reader
    // may stop looking ahead for open quotes, which the format leaves free.
    std::size_t travail = 0;
};

inline Lu lire(std::string_view octets) {
    Lu l;
    const std::string t = texte(octets);
    static const std::vector<std::string> entete = resultats::colonnes();
    static const std::vector<std::string> ancienne(entete.begin(), entete.begin() + 12);
    std::size_t i = 0;
    while (i < t.size()) {
        if (finDeLigneEn(t, i)) {
            i = apresSaut(t, i);
            continue;
        }
        if (std::string_view(t).substr(i, 3) == "\xEF\xBB\xBF") {
            i += 3;
            continue;
        }
        l.travail += t.size() - i;
        std::size_t suite = i;
        const auto champs = enregistrement(t, i, suite);
        if (champs && (*champs == entete || *champs == ancienne)) {
            i = suite;
            continue;
        }
        if (champs)
            if (auto r = resultat(*champs)) {
                l.resultats.push_back(std::move(*r));
                i = suite;
                continue;
            }
        ++l.illisibles;
        i = ligneSuivante(t, i);
    }
    return l;
}

}  // namespace reference

inline std::string verifierResultats(std::string_view entree) {
    using namespace resultats;
    const Lecture l = lireResultats(entree);
    // What the format says the file holds.
    if (reference::texte(entree) != enUtf8Valide(entree.substr(0, 3) == "\xEF\xBB\xBF" ? entree.substr(3) : entree))
        return "le texte du fichier diffère de celui de la référence";
    const reference::Lu ref = reference::lire(entree);
    if (ref.travail <= (std::size_t{1} << 20)) {
        if (l.resultats != ref.resultats) return "les résultats lus diffèrent de ceux de la référence";
        if (l.lignesIllisibles != ref.illisibles) return "les lignes illisibles diffèrent de celles de la référence";
    }
    // Every record read is one that the files can hold, and no more records
    // or unreadable lines come out than the input has lines.
    const std::size_t lignes = 1 + static_cast<std::size_t>(std::count(entree.begin(), entree.end(), '\n')) +
                               static_cast<std::size_t>(std::count(entree.begin(), entree.end(), '\r'));
    if (l.lignesIllisibles < 0 || static_cast<std::size_t>(l.lignesIllisibles) > lignes)
        return "plus de lignes illisibles que de lignes";
    if (l.resultats.size() + static_cast<std::size_t>(l.lignesIllisibles) > lignes)
        return "plus de résultats et de lignes illisibles que de lignes";
    for (const Resultat& r : l.resultats) {
        const std::string e = verifierResultat(r);
        if (!e.empty()) return "un résultat lu est mal formé : " + e;
        // Each one alone, as its own line, reads back as itself.
        const Lecture seul = lireResultats(ligneResultat(r));
        if (seul.lignesIllisibles != 0 || seul.resultats.size() != 1 || !(seul.resultats[0] == r))
            return "la ligne d'un résultat lu ne se relit pas en ce résultat";
    }
    // The records written again read back as the same records, without a
    // fault, and write again as the same bytes.
    const std::string ecrit = octetsResultats(l.resultats);
    const Lecture relue = lireResultats(ecrit);
    if (relue.lignesIllisibles != 0) return "le fichier réécrit a des lignes illisibles";
    if (relue.resultats != l.resultats) return "le fichier réécrit ne se relit pas en les mêmes résultats";
    if (octetsResultats(relue.resultats) != ecrit) return "la seconde écriture diffère de la première";
    // Damage never hides a sound line after it: the line that the next
    // append adds is read whatever the file held.
    const resultats::Resultat temoin = resultatTemoin();
    const Lecture suivie = lireResultats(std::string(entree) + "\r\n" + ligneResultat(temoin));
    if (suivie.resultats.empty() || !(suivie.resultats.back() == temoin))
        return "une ligne saine après ces octets n'est pas lue";
    // The input as a field of a line reads back as itself (made UTF-8).
    const std::string champ = enUtf8Valide(entree);
    const std::string ligne = ligneCsv({champ, "fin"});
    const Enregistrement e = lireEnregistrement(ligne, 0, ligne.size());
    if (e.malForme || e.fin != ligne.size() || e.champs != std::vector<std::string>{champ, "fin"})
        return "un champ écrit ne se relit pas";
    if (enUtf8Valide(champ) != champ) return "enUtf8Valide ne rend pas de l'UTF-8 valide";
    // The writer against the reference reader, with the input beside a
    // lone CR, a comma and a formula start.
    const std::vector<std::string> champs = {champ, champ + "\r" + champ, "a,b", "=" + champ, "fin"};
    const std::string ecrite = ligneCsv(champs);
    std::size_t suite = 0;
    const auto relus = reference::enregistrement(ecrite, 0, suite);
    if (!relus || *relus != champs || suite != ecrite.size()) return "une ligne écrite ne se relit pas par la référence";
    for (const std::string& c : {champs[0], champs[1], champs[2]})
        if (const std::string ec = champCsv(c);
            c.find_first_of(",;\"\r\n") != std::string::npos && (ec.size() < 2 || ec.front() != '"'))
            return "un champ avec « , », « ; », un guillemet ou un saut de ligne n'est pas entre guillemets";
    return {};
}

}  // namespace dov::fuzz
