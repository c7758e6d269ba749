#pragma once
// Reference readers of the exchange formats, written from the formats' own
// descriptions and README's rules for what becomes a DOV question, with
// nothing of the program's readers: plain C++ on bytes, no Qt. The fuzz
// targets and the replay test compare the program's import of each input
// with theirs (invariants_echange.h).
//
// What is compared is a question's text, its answers and its key, each text
// brought to a common form (comparable): the catalogue's code page is
// Windows-1252, so a character it cannot hold is '?', and blanks and line
// breaks are one blank.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace dov::fuzz::reference {

// A text the reference does not judge (HTML it would have to render): any
// text of the program's matches it.
inline const std::string kNonJuge = "\x1B";

struct Question {
    std::string texte;
    std::vector<std::string> reponses;
    std::int32_t code = 0;
    // The group (category) the question goes to, as a comparable text;
    // empty for the file's own.
    std::string groupe;
    bool codeConnu = true;
    // Whether the platform shows the answers in a new order (Moodle XML
    // only; false elsewhere).
    bool melange = false;
};

// ---------------------------------------------------------------------------
// Characters

// The code points of Windows-1252's bytes 0x80 to 0x9F (0 where the code
// page defines none).
inline constexpr char32_t kHaut1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

inline bool dans1252(char32_t c) {
    if ((c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF)) return true;
    for (char32_t h : kHaut1252)
        if (h != 0 && h == c) return true;
    return false;
}

// Unicode's White_Space property.
inline bool blancUnicode(char32_t c) {
    return c == 0x20 || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}


inline void ajouterUtf8(std::string& s, char32_t c) {
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// One well-formed UTF-8 sequence at s[i] (RFC 3629: no overlong form, no
// surrogate, nothing past U+10FFFF): its length, 0 when there is none.
inline std::size_t sequenceUtf8(std::string_view s, std::size_t i, char32_t& c) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    std::size_t n;
    char32_t min;
    if (b < 0x80) {
        c = b;
        return 1;
    }
    if (b >= 0xC2 && b <= 0xDF) { n = 2; c = b & 0x1F; min = 0x80; }
    else if (b >= 0xE0 && b <= 0xEF) { n = 3; c = b & 0x0F; min = 0x800; }
    else if (b >= 0xF0 && b <= 0xF4) { n = 4; c = b & 0x07; min = 0x10000; }
    else return 0;
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const unsigned char t = static_cast<unsigned char>(s[i + k]);
        if ((t & 0xC0) != 0x80) return 0;
        c = (c << 6) | (t & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return 0;
    return n;
}

inline bool utf8Valide(std::string_view s) {
    char32_t c;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = sequenceUtf8(s, i, c);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

inline char32_t depuis1252(unsigned char b) {
    if (b >= 0x80 && b < 0xA0) return kHaut1252[b - 0x80] ? kHaut1252[b - 0x80] : b;
    return b;
}

// Bytes of Windows-1252 as UTF-8.
inline std::string de1252(std::string_view s) {
    std::string r;
    for (unsigned char b : s) ajouterUtf8(r, depuis1252(b));
    return r;
}

// Every byte that begins no well-formed sequence taken as Windows-1252.
inline std::string utf8Repare(std::string_view s) {
    std::string r;
    char32_t c;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = sequenceUtf8(s, i, c);
        if (n == 0) {
            ajouterUtf8(r, depuis1252(static_cast<unsigned char>(s[i])));
            ++i;
        } else {
            r.append(s.substr(i, n));
            i += n;
        }
    }
    return r;
}

inline std::vector<char32_t> points(std::string_view utf8) {
    std::vector<char32_t> r;
    char32_t c;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t n = sequenceUtf8(utf8, i, c);
        if (n == 0) {
            r.push_back(0xFFFD);
            ++i;
        } else {
            r.push_back(c);
            i += n;
        }
    }
    return r;
}

// A text nobody sees anything in: blanks, control characters and
// zero-width no-break spaces (byte-order marks) alone.
inline bool vide(std::string_view utf8) {
    for (char32_t c : points(utf8))
        if (!blancUnicode(c) && c >= 0x20 && c != 0xFEFF) return false;
    return true;
}

// The comparable form of a UTF-8 text: control characters, blanks and
// line breaks as one blank, none at the ends; a character Windows-1252
// cannot hold as '?'.
inline std::string comparable(std::string_view utf8) {
    std::string r;
    bool blanc = false;
    for (char32_t c : points(utf8)) {
        const bool b = c < 0x20 || c == 0x7F || c == 0x20 || c == 0xA0 || c == 0xFEFF;
        if (b) {
            blanc = !r.empty();
            continue;
        }
        if (blanc) r += ' ';
        blanc = false;
        if (dans1252(c)) ajouterUtf8(r, c);
        else r += '?';
    }
    return r;
}

// The comparable form of a title: its words parted by any blank.
inline std::string titre(std::string_view utf8) {
    std::string r;
    bool blanc = false;
    for (char32_t c : points(utf8)) {
        if (blancUnicode(c) || c < 0x20 || c == 0xFEFF) {
            blanc = !r.empty();
            continue;
        }
        if (blanc) r += ' ';
        blanc = false;
        if (dans1252(c) || c == 0x7F) ajouterUtf8(r, c);
        else r += '?';
    }
    return r;
}

// What becomes a DOV question of the answers read (README, "Import"): the
// empty ones left out; 2 to 5 left, else no question; the key of 0s and
// 1s, the first answer last.
inline bool enQuestion(const std::string& texte, const std::vector<std::string>& reponses,
                       const std::vector<bool>& justes, const std::string& groupe, std::vector<Question>& sortie) {
    Question q;
    q.texte = comparable(texte);
    q.groupe = groupe;
    std::int32_t poids = 1;
    for (std::size_t i = 0; i < reponses.size(); ++i) {
        if (vide(reponses[i])) continue;
        q.reponses.push_back(comparable(reponses[i]));
        if (justes[i]) q.code += poids;
        poids *= 10;
        if (q.reponses.size() > 5) return false;
    }
    if (q.reponses.size() < 2) return false;
    sortie.push_back(std::move(q));
    return true;
}

// ---------------------------------------------------------------------------
// Aiken, as the platforms describe it: a question on a line of its own, its
// answers each on a line that begins with a capital letter, "." or ")" and a
// blank, then "ANSWER:" and the letter of the right one. Lines end at any CR
// or LF, lose their blanks, tabs, NULs and vertical tabs at both ends, and
// are skipped when shorter than two bytes. A line of no other kind begins a
// question, and a question not ended by its answer line is dropped.

inline std::string rognerPhp(std::string_view s) {
    auto blanc = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\0' || c == '\x0B'; };
    while (!s.empty() && blanc(s.front())) s.remove_prefix(1);
    while (!s.empty() && blanc(s.back())) s.remove_suffix(1);
    return std::string(s);
}

inline std::vector<Question> aiken(std::string_view octets, int* refusees = nullptr) {
    if (octets.substr(0, 3) == "\xEF\xBB\xBF") octets.remove_prefix(3);
    const bool utf8 = utf8Valide(octets);
    auto texte = [utf8](const std::string& s) { return utf8 ? s : de1252(s); };
    std::vector<Question> r;
    int refus = 0;
    bool ouverte = false;
    std::string question;
    std::vector<std::string> reponses;
    std::size_t debut = 0;
    for (std::size_t i = 0; i <= octets.size(); ++i) {
        if (i < octets.size() && octets[i] != '\r' && octets[i] != '\n') continue;
        const std::string l = rognerPhp(octets.substr(debut, i - debut));
        debut = i + 1;
        if (l.size() < 2) continue;
        if (l.size() >= 3 && l[0] >= 'A' && l[0] <= 'Z' && (l[1] == '.' || l[1] == ')') && (l[2] == ' ' || l[2] == '\t')) {
            if (ouverte) reponses.push_back(texte(rognerPhp(std::string_view(l).substr(2))));
            continue;
        }
        if (l.compare(0, 7, "ANSWER:") == 0) {
            if (!ouverte) continue;
            const std::string lettre = rognerPhp(std::string_view(l).substr(7));
            const int juste = lettre.empty() ? -1 : static_cast<unsigned char>(lettre[0]) - 'A';
            if (juste >= 0 && juste < static_cast<int>(reponses.size())) {
                std::vector<bool> justes(reponses.size(), false);
                justes[static_cast<std::size_t>(juste)] = true;
                if (!enQuestion(texte(question), reponses, justes, std::string(), r)) ++refus;
            } else {
                ++refus;
            }
            ouverte = false;
            continue;
        }
        if (ouverte) ++refus;
        ouverte = true;
        question = l;
        reponses.clear();
    }
    if (ouverte) ++refus;
    if (refusees) *refusees = refus;
    return r;
}

// ---------------------------------------------------------------------------
// The spreadsheet of questions, as README describes it: CSV with ";" between
// fields, records ending at CR LF, LF or CR outside quotes, a field in
// double quotes doubling its own, an apostrophe in front of a field taken
// off; UTF-8, a byte that begins no sequence taken as Windows-1252. A
// record that goes wrong (a quote left open, anything but ";" or the end
// after a closing quote) is refused up to the end of its line. Columns:
// question, answers 1 to 5, the numbers (1-5) or letters (A-E) of the right
// ones, picture, help, questionnaire. The first row is the header when its
// first field reads "Question"; a row of empty fields is nothing.

struct Ligne {
    std::vector<std::string> champs;
    bool malFormee = false;
};

inline std::vector<Ligne> lignesCsv(const std::string& t) {
    std::vector<Ligne> r;
    std::size_t p = 0;
    const std::size_t n = t.size();
    auto finDeLigne = [&](std::size_t q) {
        while (q < n && t[q] != '\r' && t[q] != '\n') ++q;
        if (q < n && t[q] == '\r') {
            ++q;
            if (q < n && t[q] == '\n') ++q;
        } else if (q < n) {
            ++q;
        }
        return q;
    };
    while (p < n) {
        Ligne l;
        bool fini = false;
        while (!fini) {
            std::string champ;
            if (p < n && t[p] == '"') {
                ++p;
                bool ferme = false;
                while (p < n) {
                    if (t[p] == '"') {
                        if (p + 1 < n && t[p + 1] == '"') {
                            champ += '"';
                            p += 2;
                            continue;
                        }
                        ++p;
                        ferme = true;
                        break;
                    }
                    champ += t[p++];
                }
                if (!ferme) {
                    l.malFormee = true;
                    p = n;
                    break;
                }
            } else {
                while (p < n && t[p] != ';' && t[p] != '\r' && t[p] != '\n') champ += t[p++];
            }
            if (!champ.empty() && champ[0] == '\'') champ.erase(0, 1);
            l.champs.push_back(champ);
            if (p < n && t[p] == ';') {
                ++p;
                continue;
            }
            if (p >= n) break;
            if (t[p] == '\r') {
                ++p;
                if (p < n && t[p] == '\n') ++p;
                break;
            }
            if (t[p] == '\n') {
                ++p;
                break;
            }
            // Something after a closing quote: the rest of the line goes.
            l.malFormee = true;
            p = finDeLigne(p);
            fini = true;
        }
        r.push_back(std::move(l));
    }
    return r;
}

inline std::vector<Question> tableur(std::string_view octets, const std::string& titreFichier, int* refusees = nullptr) {
    if (octets.substr(0, 3) == "\xEF\xBB\xBF") octets.remove_prefix(3);
    const std::vector<Ligne> lignes = lignesCsv(utf8Repare(octets));
    std::vector<Question> r;
    int refus = 0;
    for (std::size_t k = 0; k < lignes.size(); ++k) {
        const Ligne& l = lignes[k];
        if (l.malFormee) {
            ++refus;
            continue;
        }
        std::vector<std::string> c = l.champs;
        c.resize(std::max<std::size_t>(c.size(), 10));
        bool toutVide = true;
        for (const std::string& f : c) toutVide = toutVide && titre(f).empty();
        if (toutVide) continue;
        if (k == 0) {
            std::string t = titre(c[0]);
            for (char& ch : t) ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
            if (t == "QUESTION") continue;
        }
        if (l.champs.size() == 1 && c[0].find(',') != std::string::npos) {
            ++refus;
            continue;
        }
        if (titre(c[0]).empty()) {
            ++refus;
            continue;
        }
        // The right answers.
        std::vector<int> justes;
        bool lisible = true;
        {
            std::string s;
            for (char ch : c[6]) s += static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
            std::vector<std::string> mots;
            std::string mot;
            for (std::size_t i = 0; i <= s.size(); ++i) {
                const char ch = i < s.size() ? s[i] : ' ';
                if (ch == ' ' || ch == ',' || ch == '+' || ch == '/' || ch == ';' || ch == '-' || ch == '.') {
                    if (!mot.empty()) mots.push_back(mot);
                    mot.clear();
                } else {
                    mot += ch;
                }
            }
            for (const std::string& m : mots) {
                if (m == "ET") continue;
                if (m.size() == 1 && m[0] >= '1' && m[0] <= '5') justes.push_back(m[0] - '0');
                else if (m.size() == 1 && m[0] >= 'A' && m[0] <= 'E') justes.push_back(m[0] - 'A' + 1);
                else lisible = false;
            }
        }
        if (!lisible || justes.empty()) {
            ++refus;
            continue;
        }
        std::vector<std::string> reponses(c.begin() + 1, c.begin() + 6);
        while (!reponses.empty() && titre(reponses.back()).empty()) reponses.pop_back();
        std::vector<bool> marques(reponses.size(), false);
        bool bon = true;
        for (int j : justes) {
            if (static_cast<std::size_t>(j) > reponses.size() || titre(reponses[static_cast<std::size_t>(j) - 1]).empty()) {
                bon = false;
                break;
            }
            marques[static_cast<std::size_t>(j) - 1] = true;
        }
        if (!bon) {
            ++refus;
            continue;
        }
        std::string groupe = titre(c[9]);
        if (groupe == titre(titreFichier)) groupe.clear();
        if (!enQuestion(c[0], reponses, marques, groupe, r)) ++refus;
    }
    if (refusees) *refusees = refus;
    return r;
}


// ---------------------------------------------------------------------------
// GIFT, as its documentation describes it: questions parted by blank lines,
// "//" comment lines, "$CATEGORY:" lines, an optional "::name::", the
// answers in braces; "\" before ~ = # { } : \ makes them plain characters,
// "\n" a line break. The kind is found as the platform finds it: empty
// braces an essay, "#" first a numerical question, T/F/TRUE/FALSE a
// true/false one, a "~" a multiple choice, "=" answers with "->" a matching
// one, else a short answer. An answer runs from its "=" or "~" to the next;
// "%n%" gives its grade, "#" starts its feedback, "####" the general
// feedback. Lines end at CR, LF or CR LF; control characters are blanks.

struct Car {
    char32_t c;
    bool echappe;
};
using Chaine = std::vector<Car>;

// A blank where a text's ends are cut; a blank between the marks of the
// format (before "[html]" or a grade, after T or F): ASCII's alone.
inline bool blancGift(const Car& c) { return !c.echappe && blancUnicode(c.c); }
inline bool blancMotif(const Car& c) {
    return !c.echappe && (c.c == ' ' || (c.c >= 0x09 && c.c <= 0x0D));
}

inline Chaine rognerC(const Chaine& s) {
    std::size_t d = 0, f = s.size();
    while (d < f && blancGift(s[d])) ++d;
    while (f > d && blancGift(s[f - 1])) --f;
    return Chaine(s.begin() + static_cast<std::ptrdiff_t>(d), s.begin() + static_cast<std::ptrdiff_t>(f));
}

inline std::string enUtf8C(const Chaine& s) {
    std::string r;
    for (const Car& c : s) ajouterUtf8(r, c.c);
    return r;
}

inline bool commencePar(const Chaine& s, std::size_t i, std::string_view motif, bool casse = true) {
    if (i + motif.size() > s.size()) return false;
    for (std::size_t k = 0; k < motif.size(); ++k) {
        const Car& c = s[i + k];
        if (c.echappe) return false;
        char32_t a = c.c, b = static_cast<unsigned char>(motif[k]);
        if (!casse) {
            if (a >= 'a' && a <= 'z') a -= 32;
            if (b >= 'a' && b <= 'z') b -= 32;
        }
        if (a != b) return false;
    }
    return true;
}

inline std::size_t chercher(const Chaine& s, char32_t c, std::size_t depuis = 0) {
    for (std::size_t i = depuis; i < s.size(); ++i)
        if (!s[i].echappe && s[i].c == c) return i;
    return std::string::npos;
}

// A category path's questionnaire: its last name ("//" a "/" of it); none
// for the platform's own levels.
inline std::string categorie(const std::vector<char32_t>& chemin) {
    std::vector<std::vector<char32_t>> noms(1);
    for (std::size_t i = 0; i < chemin.size(); ++i) {
        if (chemin[i] == '/') {
            if (i + 1 < chemin.size() && chemin[i + 1] == '/') {
                noms.back().push_back('/');
                ++i;
            } else {
                noms.emplace_back();
            }
            continue;
        }
        noms.back().push_back(chemin[i]);
    }
    auto versTexte = [](const std::vector<char32_t>& v) {
        std::string r;
        for (char32_t c : v) ajouterUtf8(r, c);
        return r;
    };
    while (!noms.empty() && titre(versTexte(noms.back())).empty()) noms.pop_back();
    if (noms.empty()) return {};
    const std::string dernier = titre(versTexte(noms.back()));
    if (dernier == "top" || (!dernier.empty() && dernier[0] == '$')) return {};
    return dernier == "f" ? std::string() : dernier;
}

// The text of a part in its format (its characters; the comparison brings
// it to its comparable form): HTML with a tag or an entity is not judged.
inline std::string texteGift(Chaine s, const std::string& sinon) {
    std::string format = sinon;
    std::size_t debut = 0;
    while (debut < s.size() && blancMotif(s[debut])) ++debut;
    for (const char* f : {"html", "moodle", "plain", "markdown"}) {
        const std::string marque = std::string("[") + f + "]";
        if (commencePar(s, debut, marque)) {
            format = f;
            s.erase(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(debut + marque.size()));
            break;
        }
    }
    s = rognerC(s);
    const bool html = format == "html" || format == "moodle";
    std::string r;
    for (const Car& c : s) {
        if (!c.echappe && html && (c.c == '<' || c.c == '&')) return kNonJuge;
        ajouterUtf8(r, c.c);
    }
    return r;
}

inline std::vector<Question> gift(std::string_view octets, int* refusees = nullptr) {
    if (octets.substr(0, 3) == "\xEF\xBB\xBF") octets.remove_prefix(3);
    std::vector<char32_t> t = points(utf8Valide(octets) ? std::string(octets) : de1252(octets));
    // Line ends as LF, control characters as blanks.
    std::vector<char32_t> u;
    for (std::size_t i = 0; i < t.size(); ++i) {
        char32_t c = t[i];
        if (c == '\r') {
            if (i + 1 < t.size() && t[i + 1] == '\n') ++i;
            c = '\n';
        } else if (c < 0x20 && c != '\n' && c != '\t') {
            c = ' ';
        }
        u.push_back(c);
    }
    std::vector<Question> r;
    int refus = 0;
    std::string groupe;
    std::vector<std::vector<char32_t>> bloc;
    auto rogne = [](const std::vector<char32_t>& l) {
        std::size_t d = 0, f = l.size();
        while (d < f && blancUnicode(l[d])) ++d;
        while (f > d && blancUnicode(l[f - 1])) --f;
        return std::vector<char32_t>(l.begin() + static_cast<std::ptrdiff_t>(d), l.begin() + static_cast<std::ptrdiff_t>(f));
    };
    auto lireBloc = [&]() {
        bool plein = false;
        for (const auto& l : bloc) plein = plein || !rogne(l).empty();
        if (!plein) {
            bloc.clear();
            return;
        }
        // The block's text, its escapes read.
        Chaine s;
        for (std::size_t k = 0; k < bloc.size(); ++k) {
            if (k) s.push_back({'\n', false});
            const auto& l = bloc[k];
            for (std::size_t i = 0; i < l.size(); ++i) {
                char32_t c = l[i];
                if (c >= 0xE000 && c < 0xE080) c = '?';
                if (c == '\\' && i + 1 < l.size()) {
                    const char32_t d = l[i + 1];
                    if (d == '~' || d == '=' || d == '#' || d == '{' || d == '}' || d == ':' || d == '\\') {
                        s.push_back({d, true});
                        ++i;
                        continue;
                    }
                    if (d == 'n') {
                        s.push_back({'\n', true});
                        ++i;
                        continue;
                    }
                }
                s.push_back({c, false});
            }
        }
        bloc.clear();
        // A raw line break is a blank; an escaped one a line break.
        for (Car& c : s)
            if (c.c == '\n' && !c.echappe) c.c = ' ';
        const std::size_t ouvre = chercher(s, '{');
        Chaine avant = rognerC(Chaine(s.begin(), ouvre == std::string::npos ? s.end() : s.begin() + static_cast<std::ptrdiff_t>(ouvre)));
        if (commencePar(avant, 0, "::")) {
            for (std::size_t i = 2; i + 1 < avant.size(); ++i)
                if (commencePar(avant, i, "::")) {
                    avant.erase(avant.begin(), avant.begin() + static_cast<std::ptrdiff_t>(i + 2));
                    break;
                }
        }
        std::string format = "moodle";
        {
            Chaine a = avant;
            std::size_t i = 0;
            while (i < a.size() && blancMotif(a[i])) ++i;
            for (const char* f : {"html", "moodle", "plain", "markdown"})
                if (commencePar(a, i, std::string("[") + f + "]")) {
                    format = f;
                    break;
                }
        }
        if (ouvre == std::string::npos) {
            ++refus;
            return;
        }
        const std::size_t ferme = chercher(s, '}', ouvre + 1);
        if (ferme == std::string::npos) {
            ++refus;
            return;
        }
        Chaine reponses(s.begin() + static_cast<std::ptrdiff_t>(ouvre + 1), s.begin() + static_cast<std::ptrdiff_t>(ferme));
        const Chaine apres = rognerC(Chaine(s.begin() + static_cast<std::ptrdiff_t>(ferme + 1), s.end()));
        std::string question = texteGift(avant, "moodle");
        if (!apres.empty()) question = kNonJuge;
        for (std::size_t i = 0; i + 3 < reponses.size(); ++i)
            if (commencePar(reponses, i, "####")) {
                reponses.resize(i);
                break;
            }
        const Chaine rr = rognerC(reponses);
        if (rr.empty() || (!rr[0].echappe && rr[0].c == '#')) {
            ++refus;
            return;
        }
        // True or false.
        {
            std::size_t i = 0;
            std::size_t lu = 0;
            for (const char* mot : {"TRUE", "FALSE", "T", "F"})
                if (commencePar(rr, 0, mot, false)) {
                    lu = std::string_view(mot).size();
                    break;
                }
            if (lu > 0) {
                i = lu;
                while (i < rr.size() && blancMotif(rr[i])) ++i;
                if (i == rr.size() || (!rr[i].echappe && rr[i].c == '#')) {
                    const bool vrai = rr[0].c == 'T' || rr[0].c == 't';
                    if (!enQuestion(question, {"Vrai", "Faux"}, {vrai, !vrai}, groupe, r)) ++refus;
                    if (question == kNonJuge && !r.empty()) r.back().texte = kNonJuge;
                    return;
                }
            }
        }
        std::vector<std::string> textes;
        std::vector<bool> justes;
        bool tilde = false, fleche = false;
        for (std::size_t i = 0; i < rr.size();) {
            if (rr[i].echappe || (rr[i].c != '=' && rr[i].c != '~')) {
                ++i;
                continue;
            }
            const bool egal = rr[i].c == '=';
            std::size_t j = i + 1;
            while (j < rr.size() && (rr[j].echappe || (rr[j].c != '=' && rr[j].c != '~'))) ++j;
            Chaine a(rr.begin() + static_cast<std::ptrdiff_t>(i + 1), rr.begin() + static_cast<std::ptrdiff_t>(j));
            i = j;
            tilde = tilde || !egal;
            double note = egal ? 100 : 0;
            // "%n%" first: the grade.
            std::size_t k = 0;
            while (k < a.size() && blancMotif(a[k])) ++k;
            if (k < a.size() && !a[k].echappe && a[k].c == '%') {
                std::size_t m = k + 1;
                std::string nombre;
                if (m < a.size() && !a[m].echappe && a[m].c == '-') nombre += '-', ++m;
                const std::size_t chiffres = m;
                while (m < a.size() && !a[m].echappe && a[m].c >= '0' && a[m].c <= '9') nombre += static_cast<char>(a[m++].c);
                if (m > chiffres) {
                    if (m < a.size() && !a[m].echappe && (a[m].c == '.' || a[m].c == ',')) {
                        nombre += '.';
                        ++m;
                        while (m < a.size() && !a[m].echappe && a[m].c >= '0' && a[m].c <= '9')
                            nombre += static_cast<char>(a[m++].c);
                    }
                    if (m < a.size() && !a[m].echappe && a[m].c == '%') {
                        note = std::strtod(nombre.c_str(), nullptr);
                        a.erase(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(m + 1));
                    }
                }
            }
            const std::size_t diese = chercher(a, '#');
            if (diese != std::string::npos) a.resize(diese);
            for (std::size_t x = 0; x + 1 < a.size(); ++x)
                if (egal && commencePar(a, x, "->")) fleche = true;
            // The answer's own text, in its format.
            std::string texte = texteGift(a, format);
            textes.push_back(texte);
            justes.push_back(note > 0);
        }
        if (!tilde) {
            ++refus;
            (void)fleche;
            return;
        }
        // What is not judged is still counted for the empty ones: a text
        // with a tag is not empty unless it shows nothing, which the
        // comparison leaves to the program.
        bool inconnu = question == kNonJuge;
        for (const std::string& x : textes) inconnu = inconnu || x == kNonJuge;
        if (inconnu) {
            // Only the question's existence and its key are uncertain: the
            // whole question is not judged.
            Question q;
            q.texte = kNonJuge;
            q.groupe = groupe;
            q.codeConnu = false;
            r.push_back(q);
            return;
        }
        if (!enQuestion(question, textes, justes, groupe, r)) ++refus;
    };
    std::size_t debut = 0;
    for (std::size_t i = 0; i <= u.size(); ++i) {
        if (i < u.size() && u[i] != '\n') continue;
        const std::vector<char32_t> ligne(u.begin() + static_cast<std::ptrdiff_t>(debut), u.begin() + static_cast<std::ptrdiff_t>(i));
        debut = i + 1;
        const std::vector<char32_t> nue = rogne(ligne);
        if (nue.size() >= 2 && nue[0] == '/' && nue[1] == '/') continue;
        if (nue.empty()) {
            lireBloc();
            continue;
        }
        static const std::u32string kCategorie = U"$CATEGORY:";
        if (bloc.empty() && nue.size() >= kCategorie.size() && std::equal(kCategorie.begin(), kCategorie.end(), nue.begin())) {
            groupe = categorie(rogne(std::vector<char32_t>(nue.begin() + static_cast<std::ptrdiff_t>(kCategorie.size()), nue.end())));
            continue;
        }
        bloc.push_back(ligne);
    }
    lireBloc();
    if (refusees) *refusees = refus;
    return r;
}

// ---------------------------------------------------------------------------
// Moodle XML, as its format description gives it: a <quiz> of <question>
// elements, each with its type; a "category" one names the questionnaire of
// the questions after it (<category><text>); a multiple-choice one
// ("multichoice", "multichoiceset") or a true/false one has a
// <questiontext><text> and <answer fraction="..."><text> children, graded
// above 0 when right. Text ends lose blanks, tabs, line breaks, NULs and
// vertical tabs. The reference reads plain XML 1.0 in UTF-8 (the five
// entities, character references, CDATA, comments, processing
// instructions): a file with a DOCTYPE, another encoding, a namespace
// prefix or anything else it does not know is not judged.

struct Element {
    std::string nom;
    std::vector<std::pair<std::string, std::string>> attributs;
    std::string texte;  // its own character data
    std::vector<Element> enfants;
    const Element* enfant(std::string_view n) const {
        for (const Element& e : enfants)
            if (e.nom == n) return &e;
        return nullptr;
    }
    std::string attribut(std::string_view n) const {
        for (const auto& [k, v] : attributs)
            if (k == n) return v;
        return {};
    }
    std::string texteDe(std::string_view n) const {
        const Element* e = enfant(n);
        const Element* t = e ? e->enfant("text") : nullptr;
        return t ? t->texte : std::string();
    }
};

class LecteurXml {
public:
    explicit LecteurXml(std::string_view s) : s_(s) {}
    // The root element; false when the reference does not judge the file.
    bool lire(Element& racine) {
        if (s_.substr(0, 3) == "\xEF\xBB\xBF") p_ = 3;
        if (!utf8Valide(s_.substr(p_))) return false;
        for (char32_t c : points(s_.substr(p_)))
            if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xFFFE || c == 0xFFFF) return false;
        if (s_.compare(p_, 5, "<?xml") == 0 && p_ + 5 < s_.size() && blanc(s_[p_ + 5])) {
            const std::size_t fin = s_.find("?>", p_);
            if (fin == std::string_view::npos) return false;
            std::string decl(s_.substr(p_, fin - p_));
            for (char& c : decl) c = c == '\'' ? '"' : c;
            while (!decl.empty() && blanc(decl.back())) decl.pop_back();
            // The declarations the reference knows, and no other; only the
            // encoding's name goes in any case.
            const std::size_t e = decl.find(" encoding=\"");
            if (e != std::string::npos)
                for (std::size_t i = e + 11; i < decl.size() && decl[i] != '"'; ++i)
                    decl[i] = static_cast<char>(decl[i] >= 'a' && decl[i] <= 'z' ? decl[i] - 32 : decl[i]);
            bool connue = false;
            for (const char* d : {"<?xml version=\"1.0\"", "<?xml version=\"1.0\" encoding=\"UTF-8\"",
                                  "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"",
                                  "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"",
                                  "<?xml version=\"1.0\" standalone=\"yes\"", "<?xml version=\"1.0\" standalone=\"no\""})
                connue = connue || decl == d;
            if (!connue) return false;
            p_ = fin + 2;
        }
        if (!divers()) return false;
        if (p_ >= s_.size() || s_[p_] != '<') return false;
        if (!element(racine, 0)) return false;
        if (!divers()) return false;
        return p_ == s_.size();
    }

private:
    static bool blanc(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    static bool debutNom(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
    static bool suiteNom(char c) { return debutNom(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }
    bool nom(std::string& n) {
        if (p_ >= s_.size() || !debutNom(s_[p_])) return false;
        const std::size_t d = p_;
        while (p_ < s_.size() && suiteNom(s_[p_])) ++p_;
        n = std::string(s_.substr(d, p_ - d));
        // "xml..." names are the language's own.
        std::string bas = n.substr(0, 3);
        for (char& c : bas) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        return bas != "xml";
    }
    void blancs() {
        while (p_ < s_.size() && blanc(s_[p_])) ++p_;
    }
    // Comments, processing instructions and blanks outside the root.
    bool divers() {
        for (;;) {
            blancs();
            if (s_.compare(p_, 4, "<!--") == 0) {
                if (!commentaire()) return false;
            } else if (s_.compare(p_, 2, "<?") == 0) {
                if (!instruction()) return false;
            } else {
                return true;
            }
        }
    }
    bool commentaire() {
        const std::size_t fin = s_.find("--", p_ + 4);
        if (fin == std::string_view::npos || s_.compare(fin, 3, "-->") != 0) return false;
        p_ = fin + 3;
        return true;
    }
    bool instruction() {
        p_ += 2;
        std::string n;
        if (!nom(n)) return false;
        const std::size_t fin = s_.find("?>", p_);
        if (fin == std::string_view::npos) return false;
        if (fin > p_ && !blanc(s_[p_])) return false;
        p_ = fin + 2;
        return true;
    }
    // A reference at s_[p_] ('&') added to t; false when not one of XML's.
    bool reference(std::string& t) {
        const std::size_t fin = s_.find(';', p_);
        if (fin == std::string_view::npos) return false;
        const std::string_view r = s_.substr(p_ + 1, fin - p_ - 1);
        p_ = fin + 1;
        if (r == "lt") t += '<';
        else if (r == "gt") t += '>';
        else if (r == "amp") t += '&';
        else if (r == "quot") t += '"';
        else if (r == "apos") t += '\'';
        else if (r.size() >= 2 && r[0] == '#') {
            unsigned long v = 0;
            const bool hexa = r[1] == 'x';
            const std::string_view chiffres = r.substr(hexa ? 2 : 1);
            if (chiffres.empty() || chiffres.size() > 8) return false;
            for (char c : chiffres) {
                int d;
                if (c >= '0' && c <= '9') d = c - '0';
                else if (hexa && c >= 'a' && c <= 'f') d = c - 'a' + 10;
                else if (hexa && c >= 'A' && c <= 'F') d = c - 'A' + 10;
                else return false;
                v = v * (hexa ? 16 : 10) + static_cast<unsigned long>(d);
            }
            const bool permis = v == 0x9 || v == 0xA || v == 0xD || (v >= 0x20 && v <= 0xD7FF) ||
                                (v >= 0xE000 && v <= 0xFFFD) || (v >= 0x10000 && v <= 0x10FFFF);
            if (!permis) return false;
            ajouterUtf8(t, static_cast<char32_t>(v));
        } else {
            return false;
        }
        return true;
    }
    bool element(Element& e, int profondeur) {
        if (profondeur >= 60) return false;
        ++p_;
        if (!nom(e.nom)) return false;
        for (;;) {
            const std::size_t avant = p_;
            blancs();
            if (p_ >= s_.size()) return false;
            if (s_[p_] == '/' || s_[p_] == '>') break;
            if (p_ == avant) return false;
            std::string cle, valeur;
            if (!nom(cle)) return false;
            blancs();
            if (p_ >= s_.size() || s_[p_] != '=') return false;
            ++p_;
            blancs();
            if (p_ >= s_.size() || (s_[p_] != '"' && s_[p_] != '\'')) return false;
            const char q = s_[p_++];
            while (p_ < s_.size() && s_[p_] != q) {
                if (s_[p_] == '<') return false;
                if (s_[p_] == '&') {
                    if (!reference(valeur)) return false;
                    continue;
                }
                // Blanks of an attribute's value are spaces.
                valeur += blanc(s_[p_]) ? ' ' : s_[p_];
                ++p_;
            }
            if (p_ >= s_.size()) return false;
            ++p_;
            for (const auto& a : e.attributs)
                if (a.first == cle) return false;
            e.attributs.emplace_back(cle, valeur);
        }
        if (s_[p_] == '/') {
            if (s_.compare(p_, 2, "/>") != 0) return false;
            p_ += 2;
            return true;
        }
        ++p_;
        for (;;) {
            if (p_ >= s_.size()) return false;
            if (s_.compare(p_, 2, "</") == 0) {
                p_ += 2;
                std::string n;
                if (!nom(n) || n != e.nom) return false;
                blancs();
                if (p_ >= s_.size() || s_[p_] != '>') return false;
                ++p_;
                return true;
            }
            if (s_.compare(p_, 4, "<!--") == 0) {
                if (!commentaire()) return false;
                continue;
            }
            if (s_.compare(p_, 9, "<![CDATA[") == 0) {
                const std::size_t fin = s_.find("]]>", p_ + 9);
                if (fin == std::string_view::npos) return false;
                ajouterTexte(e.texte, s_.substr(p_ + 9, fin - p_ - 9));
                p_ = fin + 3;
                continue;
            }
            if (s_.compare(p_, 2, "<?") == 0) {
                if (!instruction()) return false;
                continue;
            }
            if (s_[p_] == '<') {
                e.enfants.emplace_back();
                if (!element(e.enfants.back(), profondeur + 1)) return false;
                continue;
            }
            if (s_[p_] == '&') {
                if (!reference(e.texte)) return false;
                continue;
            }
            if (s_.compare(p_, 3, "]]>") == 0) return false;
            const std::size_t d = p_;
            while (p_ < s_.size() && s_[p_] != '<' && s_[p_] != '&' && s_.compare(p_, 3, "]]>") != 0) ++p_;
            ajouterTexte(e.texte, s_.substr(d, p_ - d));
        }
    }
    // Character data, its line ends as LF.
    static void ajouterTexte(std::string& t, std::string_view s) {
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '\r') {
                t += '\n';
                if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
            } else {
                t += s[i];
            }
        }
    }
    std::string_view s_;
    std::size_t p_ = 0;
};

// A text in its format, for the comparison: one with a tag or an entity of
// HTML is not judged.
inline std::string texteXml(const std::string& t, const std::string& format) {
    const std::string r = rognerPhp(t);
    if (format != "plain_text" && format != "markdown" && r.find_first_of("<&") != std::string::npos) return kNonJuge;
    return r;
}

// A grade as the file writes it: a decimal number; false for anything else
// (the reference does not judge the file).
inline bool note(std::string s, double& v) {
    s = rognerPhp(s);
    if (s.empty()) {
        v = 0;
        return true;
    }
    std::size_t i = 0;
    if (s[i] == '-' || s[i] == '+') ++i;
    const std::size_t chiffres = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    }
    if (i == chiffres || i != s.size() || s.size() > 20) return false;
    v = std::strtod(s.c_str(), nullptr);
    return true;
}

// What the platform makes of <shuffleanswers>: the text trimmed as PHP's
// trim() does, then "", "0" and "false" are no and anything else yes; with
// no such element, a multichoice question is not shuffled and a
// multichoiceset one is. True/false questions have no such setting.
inline bool melangeMoodle(const Element& q, const std::string& type) {
    if (type == "truefalse") return false;
    const Element* m = q.enfant("shuffleanswers");
    if (!m) return type == "multichoiceset";
    const std::string_view blancs(" \t\n\r\0\x0B", 6);
    const std::size_t debut = m->texte.find_first_not_of(blancs);
    if (debut == std::string::npos) return false;
    const std::string v = m->texte.substr(debut, m->texte.find_last_not_of(blancs) + 1 - debut);
    return v != "0" && v != "false";
}

inline std::vector<Question> moodleXml(std::string_view octets, int* refusees, bool* lisible) {
    std::vector<Question> r;
    int refus = 0;
    Element racine;
    if (!LecteurXml(octets).lire(racine) || racine.nom != "quiz") {
        *lisible = false;
        return r;
    }
    *lisible = true;
    std::string groupe;
    for (const Element& q : racine.enfants) {
        if (q.nom != "question") continue;
        const std::string type = q.attribut("type");
        if (type == "category") {
            groupe = categorie(points(q.texteDe("category")));
            continue;
        }
        if (type != "multichoice" && type != "multichoiceset" && type != "truefalse") {
            ++refus;
            continue;
        }
        const Element* qt = q.enfant("questiontext");
        const std::string format = qt ? qt->attribut("format") : std::string();
        const std::string texte = texteXml(q.texteDe("questiontext"), format);
        std::vector<std::string> textes;
        std::vector<double> notes;
        for (const Element& a : q.enfants) {
            if (a.nom != "answer") continue;
            const Element* t = a.enfant("text");
            const std::string f = a.attribut("format");
            textes.push_back(texteXml(t ? t->texte : std::string(), f.empty() ? format : f));
            double v = 0;
            if (!note(a.attribut("fraction"), v)) {
                *lisible = false;
                return {};
            }
            notes.push_back(v);
        }
        if (type == "truefalse") {
            // Vrai first, graded by the answers named true and false.
            bool connu = true;
            double vrai = 0, faux = 0;
            for (std::size_t i = 0; i < textes.size(); ++i) {
                if (textes[i] == kNonJuge) connu = false;
                std::string bas = titre(textes[i]);
                for (char& c : bas) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
                if (bas == "true" || bas == "vrai") vrai = notes[i];
                if (bas == "false" || bas == "faux") faux = notes[i];
            }
            enQuestion(std::string(), {"Vrai", "Faux"}, {vrai > 0, faux > 0}, groupe, r);
            r.back().texte = texte == kNonJuge ? kNonJuge : comparable(texte);
            r.back().codeConnu = connu;
            continue;
        }
        bool inconnu = false;
        for (const std::string& x : textes) inconnu = inconnu || x == kNonJuge;
        if (inconnu) {
            Question x;
            x.texte = kNonJuge;
            x.groupe = groupe;
            x.codeConnu = false;
            r.push_back(x);
            continue;
        }
        std::vector<bool> justes;
        for (double v : notes) justes.push_back(v > 0);
        if (!enQuestion(std::string(), textes, justes, groupe, r)) {
            ++refus;
            continue;
        }
        r.back().texte = texte == kNonJuge ? kNonJuge : comparable(texte);
        r.back().melange = melangeMoodle(q, type);
    }
    *refusees = refus;
    return r;
}

}  // namespace dov::fuzz::reference
