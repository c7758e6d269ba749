/*
 * Turns a test's record into the fields of a CSV line and back, and walks the bytes of a whole
 * results file. Writing goes through versChamps and ligneCsv; reading goes through parcourir,
 * which cuts the text into pieces and hands the fields to depuisChamps. That one ends with
 * verifierResultat, so what is read obeys the same rules as what may be written. lireResultats and
 * retirerResultats share the walk and differ only in what they do with a piece. The order of the
 * columns ties colonnes, versChamps and the indexes in depuisChamps together: change one and the
 * other two must follow.
 */
#include "resultats/resultat.h"

#include <algorithm>

#include "resultats/csv.h"

namespace dov::resultats {

namespace {

bool chiffre(char c) { return c >= '0' && c <= '9'; }

// One to nine digits, nothing else.
std::optional<std::int64_t> nombre(std::string_view s) {
    // The limit of nine digits makes the largest value 999999999, which is kNombreMax, so the sum
    // below cannot overflow. A sign is refused, so no negative number comes out; leading zeros are
    // taken, "007" giving 7.
    if (s.empty() || s.size() > 9) return std::nullopt;
    std::int64_t v = 0;
    for (char c : s) {
        if (!chiffre(c)) return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

// "2024-05-06T14:03:22" (a blank in place of the T is taken too, as a
// spreadsheet may save it).
bool dateHeureValide(std::string_view d, bool blancPermis) {
    if (d.size() != 19) return false;
    for (std::size_t i : {4u, 7u})
        if (d[i] != '-') return false;
    for (std::size_t i : {13u, 16u})
        if (d[i] != ':') return false;
    if (d[10] != 'T' && !(blancPermis && d[10] == ' ')) return false;
    for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u, 11u, 12u, 14u, 15u, 17u, 18u})
        if (!chiffre(d[i])) return false;
    // Digits are already checked here, so the two-digit values need a lower bound only for month
    // and day, where 00 is wrong. Seconds go up to 60, for a leap second.
    auto deux = [&](std::size_t i) { return (d[i] - '0') * 10 + (d[i + 1] - '0'); };
    return deux(5) >= 1 && deux(5) <= 12 && deux(8) >= 1 && deux(8) <= 31 && deux(11) <= 23 && deux(14) <= 59 &&
           deux(17) <= 60;
}

// A text is valid when making it valid changes nothing.
bool utf8(const std::string& s) { return enUtf8Valide(s) == s; }

std::string enDecimal(std::int64_t n) { return std::to_string(n); }

// Numbers apart by blanks: "3 1 2".
std::string enListe(const std::vector<std::int64_t>& v) {
    std::string s;
    for (std::int64_t n : v) {
        if (!s.empty()) s += ' ';
        s += enDecimal(n);
    }
    return s;
}

// Numbers apart by blanks (or commas, as a hand may write them); nothing
// when something else is there.
std::optional<std::vector<std::int64_t>> liste(std::string_view s) {
    std::vector<std::int64_t> v;
    while (!s.empty()) {
        const std::size_t debut = s.find_first_not_of(" ,");
        if (debut == std::string_view::npos) break;
        s.remove_prefix(debut);
        // The last number has no separator after it: find_first_of then gives npos, which min
        // brings back to the end of the text. For "3 1 2" the passes take "3", then "1", then "2".
        // A text of separators alone gives an empty list, not a failure.
        const std::size_t fin = std::min(s.find_first_of(" ,"), s.size());
        const auto m = nombre(s.substr(0, fin));
        if (!m) return std::nullopt;
        v.push_back(*m);
        s.remove_prefix(fin);
    }
    return v;
}

// The lines of a field (LF, or CR LF).
std::vector<std::string_view> lignesDe(std::string_view s) {
    // Gives one line even for an empty text, and a last empty line after a final LF: "a\r\nb"
    // gives "a" and "b", "a\n" gives "a" and "". The views point into s, which must outlive them.
    std::vector<std::string_view> v;
    for (;;) {
        const std::size_t lf = s.find('\n');
        std::string_view t = s.substr(0, lf);
        if (!t.empty() && t.back() == '\r') t.remove_suffix(1);
        v.push_back(t);
        if (lf == std::string_view::npos) break;
        s.remove_prefix(lf + 1);
    }
    return v;
}

// "12 : 3 1 2", one line per question shown.
std::string enOrdres(const std::vector<Resultat::OrdreMontre>& ordres) {
    std::string s;
    for (const Resultat::OrdreMontre& o : ordres) {
        // Two questions give "12 : 3 1 2" and, after an LF, "4 : 2 1", all in one field; ordresDe
        // reads this form back.
        if (!s.empty()) s += '\n';
        s += enDecimal(o.question) + " : " + enListe(o.reponses);
    }
    return s;
}

std::optional<std::vector<Resultat::OrdreMontre>> ordresDe(std::string_view s) {
    std::vector<Resultat::OrdreMontre> v;
    // Handled apart because lignesDe would give one empty line, which has no colon and would make
    // the whole record unreadable.
    if (s.empty()) return v;
    for (std::string_view ligne : lignesDe(s)) {
        const std::size_t deuxPoints = ligne.find(':');
        if (deuxPoints == std::string_view::npos) return std::nullopt;
        std::string_view q = ligne.substr(0, deuxPoints);
        const std::size_t d = q.find_first_not_of(' ');
        if (d == std::string_view::npos) return std::nullopt;
        // Takes the blanks off both ends, as nombre accepts digits only: in "12 : 3 1 2" the part
        // before the colon is "12 ", cut to "12".
        q = q.substr(d, q.find_last_not_of(' ') - d + 1);
        const auto question = nombre(q);
        const auto reponses = liste(ligne.substr(deuxPoints + 1));
        // A single bad line refuses the whole field, and with it the record. A question with no
        // answers after its colon is bad too.
        if (!question || !reponses || reponses->empty()) return std::nullopt;
        v.push_back({*question, *reponses});
    }
    return v;
}

}  // namespace

const std::vector<std::string>& colonnes() {
    static const std::vector<std::string> c = {
        "Date et heure",
        "Compte",
        "Poste",
        "Élève",
        "Questionnaire",
        "Nombre de questions",
        "Nombre de réponses justes",
        "Nombre d'erreurs",
        "Fin",
        "Durée (s)",
        "Questions manquées (numéros)",
        "Questions manquées (débuts des textes)",
        "Questions posées (numéros)",
        "Ordre des réponses (question : réponses écrites)",
        "Bonne réponse montrée (numéros)",
        "Test des questions manquées",
    };
    return c;
}

const std::vector<std::string>& colonnesDeBase() {
    // Cut from the full list, so the two headers cannot come to differ in their first twelve
    // names.
    static const std::vector<std::string> c(colonnes().begin(), colonnes().begin() + kColonnesDeBase);
    return c;
}

std::string verifierResultat(const Resultat& r) {
    if (!dateHeureValide(r.dateHeure, false)) return "date et heure mal formées";
    for (const std::string* t : {&r.compte, &r.poste, &r.eleve, &r.questionnaire})
        if (!utf8(*t)) return "un texte n'est pas de l'UTF-8";
    for (std::int64_t n : {r.nbQuestions, r.justes, r.erreurs, r.duree})
        if (n < 0 || n > kNombreMax) return "un nombre hors des bornes";
    if (r.manquees.size() != r.textesManques.size()) return "autant de textes que de questions manquées";
    // The questions of the test: those asked when some only were, otherwise
    // 1 to the count.
    std::vector<std::int64_t> posees = r.posees;
    // Sorted in a copy, because r.posees keeps the order asked. Sorting brings the bounds to both
    // ends, puts duplicates side by side, and is what binary_search needs further down.
    std::sort(posees.begin(), posees.end());
    if (!r.posees.empty()) {
        if (static_cast<std::int64_t>(r.posees.size()) != r.nbQuestions)
            return "autant de questions posées que de questions";
        if (posees.front() < 1 || posees.back() > kNombreMax) return "numéros posés hors des bornes";
        if (std::adjacent_find(posees.begin(), posees.end()) != posees.end()) return "une question posée deux fois";
    }
    // Whether a number belongs to the test. With 20 questions and no posees, 1 to 20 do; with
    // posees {7, 3}, only 3 and 7 do, though nbQuestions is 2.
    auto duTest = [&](std::int64_t n) {
        if (n < 1) return false;
        if (r.posees.empty()) return n <= r.nbQuestions;
        return std::binary_search(posees.begin(), posees.end(), n);
    };
    for (const std::vector<std::int64_t>* v : {&r.manquees, &r.montrees}) {
        // Starting from 0 and asking for more than the number before refuses both disorder and
        // repeats: {2, 5} passes, {5, 2} and {2, 2} do not.
        std::int64_t avant = 0;
        for (std::int64_t m : *v) {
            if (m <= avant || !duTest(m)) return "numéros manqués hors de l'ordre ou des bornes";
            avant = m;
        }
    }
    std::vector<std::int64_t> vues;
    for (const Resultat::OrdreMontre& o : r.ordres) {
        if (!duTest(o.question)) return "un ordre de réponses pour une question hors du test";
        vues.push_back(o.question);
        const std::int64_t n = static_cast<std::int64_t>(o.reponses.size());
        if (n < 1 || n > kReponsesMax) return "un ordre de réponses de taille impossible";
        // An order must hold 1 to n once each. {3, 1, 2} sorts to 1, 2, 3 and passes; {1, 3} has 3
        // where 2 is expected and fails.
        std::vector<std::int64_t> triees = o.reponses;
        std::sort(triees.begin(), triees.end());
        for (std::int64_t i = 0; i < n; ++i)
            if (triees[static_cast<std::size_t>(i)] != i + 1) return "un ordre de réponses qui n'en est pas un";
    }
    std::sort(vues.begin(), vues.end());
    if (std::adjacent_find(vues.begin(), vues.end()) != vues.end()) return "deux ordres pour une question";
    for (const std::string& t : r.textesManques) {
        if (!utf8(t)) return "un texte n'est pas de l'UTF-8";
        // The texts are joined by line breaks in one field, so a break inside one would read back
        // as one text too many.
        if (t.find_first_of("\r\n") != std::string::npos) return "un texte de question avec un saut de ligne";
    }
    return {};
}

std::vector<std::string> versChamps(const Resultat& r) {
    std::string numeros;
    for (std::int64_t m : r.manquees) {
        if (!numeros.empty()) numeros += ' ';
        numeros += enDecimal(m);
    }
    // One line per question: a beginning of text holds no line break.
    std::string textes;
    // The break goes by position, not by whether textes is empty as for the numbers above: an
    // empty first text must still take its line, or the texts would no longer match their numbers.
    for (std::size_t i = 0; i < r.textesManques.size(); ++i) {
        if (i) textes += '\n';
        textes += r.textesManques[i];
    }
    std::vector<std::string> c = {r.dateHeure,
                                  r.compte,
                                  r.poste,
                                  r.eleve,
                                  r.questionnaire,
                                  enDecimal(r.nbQuestions),
                                  enDecimal(r.justes),
                                  enDecimal(r.erreurs),
                                  std::string(r.termine ? kTermine : kAbandonne),
                                  enDecimal(r.duree),
                                  numeros,
                                  textes,
                                  enListe(r.posees),
                                  enOrdres(r.ordres),
                                  enListe(r.montrees),
                                  r.desManquees ? std::string(kDesManquees) : std::string()};
    // A test with no setting keeps the line it always had.
    while (c.size() > kColonnesDeBase && c.back().empty()) c.pop_back();
    // Only empty fields at the end were dropped. A test with shuffled answers alone keeps the
    // empty column 13 before its orders in column 14, and so has 14 fields.
    return c;
}

std::optional<Resultat> depuisChamps(const std::vector<std::string>& champs) {
    // The settings' columns may be missing at the end of a line (and are, on
    // every line written before they existed).
    if (champs.size() < kColonnesDeBase || champs.size() > kNombreColonnes) return std::nullopt;
    std::vector<std::string> c = champs;
    // Adds empty fields up to sixteen, so every index below exists and a missing setting reads as
    // one not set.
    c.resize(kNombreColonnes);
    Resultat r;
    if (!dateHeureValide(c[0], true)) return std::nullopt;
    r.dateHeure = c[0];
    // Back to the T form, the only one verifierResultat accepts; a line saved with a blank then
    // compares equal to the record first written.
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
    // Only the two exact words are taken; anything else makes the line unreadable rather than
    // being read as an abandoned test.
    if (c[8] == kTermine)
        r.termine = true;
    else if (c[8] != kAbandonne)
        return std::nullopt;
    const auto manquees = liste(c[10]);
    if (!manquees) return std::nullopt;
    r.manquees = *manquees;
    // As many lines as numbers; a CR before an LF is a line break too.
    if (!r.manquees.empty()) {
        // The number of texts is not compared here: three numbers with two lines are refused by
        // verifierResultat at the end.
        for (std::string_view t : lignesDe(c[11])) r.textesManques.emplace_back(t);
    } else if (!c[11].empty()) {
        return std::nullopt;
    }
    const auto posees = liste(c[12]), montrees = liste(c[14]);
    const auto ordres = ordresDe(c[13]);
    if (!posees || !montrees || !ordres) return std::nullopt;
    r.posees = *posees;
    r.ordres = *ordres;
    r.montrees = *montrees;
    if (c[15] == kDesManquees)
        r.desManquees = true;
    else if (!c[15].empty())
        return std::nullopt;
    // Catches what no single field shows, such as a missed question outside the test or one asked
    // twice.
    if (!verifierResultat(r).empty()) return std::nullopt;
    return r;
}

std::string ligneResultat(const Resultat& r) { return ligneCsv(versChamps(r)); }

std::string octetsEntete() { return std::string(kBom) + ligneCsv(colonnes()); }

std::string octetsResultats(const std::vector<Resultat>& resultats) {
    std::string s = octetsEntete();
    for (const Resultat& r : resultats) s += ligneResultat(r);
    return s;
}

namespace {

// Walks the file's text (made valid UTF-8, its first mark taken off) piece by
// piece: each record read, each unreadable line, each blank or header line,
// in order, each with where it begins and ends in that text.
enum class Morceau { Resultat, Illisible, Autre };
// The pieces follow one another without a gap, so putting them all together gives the text again;
// retirerResultats relies on this. The record pointer is null except for Morceau::Resultat, and is
// good only during the call, which may move from it.
template <class F>
void parcourir(std::string_view t, F&& morceau) {
    // A quote left open makes the reader look ahead for its end, then start
    // again on the next line; what that costs in all is bounded here.
    std::size_t budget = 8 * t.size() + (std::size_t{1} << 20);
    std::size_t p = 0;
    while (p < t.size()) {
        if (t[p] == '\r' || t[p] == '\n') {
            const std::size_t fin = finDeLigne(t, p);
            morceau(Morceau::Autre, p, fin, nullptr);
            p = fin;
            continue;
        }
        // Files put together one after the other: each one's mark.
        if (t.substr(p, kBom.size()) == kBom) {
            morceau(Morceau::Autre, p, p + kBom.size(), nullptr);
            p += kBom.size();
            continue;
        }
        // Compared with what is left before adding, so that the limit stays within the text.
        const std::size_t limite = budget >= t.size() - p ? t.size() : p + budget;
        const Enregistrement e = lireEnregistrement(t, p, limite);
        // Counts at least 1, so the budget goes down at each attempt even when the reader did not
        // advance.
        const std::size_t lu = e.fin > p ? e.fin - p : 1;
        budget = budget > lu ? budget - lu : 0;
        if (!e.malForme) {
            // Headers are passed over wherever they stand, in either width, since files put one
            // after the other bring their own.
            if (e.champs == colonnes() || e.champs == colonnesDeBase()) {
                morceau(Morceau::Autre, p, e.fin, nullptr);
                p = e.fin;
                continue;
            }
            if (auto r = depuisChamps(e.champs)) {
                morceau(Morceau::Resultat, p, e.fin, &*r);
                p = e.fin;
                continue;
            }
        }
        // Goes on after this line only, not at e.fin: a quote left open may have carried the
        // reader over sound lines, which get their own attempt this way.
        std::size_t fin = finDeLigne(t, p);
        morceau(Morceau::Illisible, p, fin, nullptr);
        p = fin;
        if (budget == 0) {
            // Every line left is counted unread.
            while (p < t.size()) {
                fin = finDeLigne(t, p);
                morceau(t[p] != '\r' && t[p] != '\n' ? Morceau::Illisible : Morceau::Autre, p, fin, nullptr);
                p = fin;
            }
        }
    }
}

std::string texteDuFichier(std::string_view octets) {
    if (octets.substr(0, kBom.size()) == kBom) octets.remove_prefix(kBom.size());
    // Both callers keep this string for the whole walk, as the positions given by parcourir are
    // positions in it and not in the file's bytes.
    return enUtf8Valide(octets);
}

}  // namespace

Lecture lireResultats(std::string_view octets) {
    Lecture l;
    const std::string texte = texteDuFichier(octets);
    parcourir(texte, [&](Morceau m, std::size_t, std::size_t, Resultat* r) {
        // Moving is allowed, as the record is local to the walk and is not used after the call.
        if (m == Morceau::Resultat) l.resultats.push_back(std::move(*r));
        if (m == Morceau::Illisible) ++l.lignesIllisibles;
    });
    return l;
}

Retrait retirerResultats(std::string_view octets, const std::function<bool(const Resultat&)>& retirer) {
    Retrait x;
    const std::string texte = texteDuFichier(octets);
    std::string reste(kBom);
    parcourir(texte, [&](Morceau m, std::size_t debut, std::size_t fin, Resultat* r) {
        // The picked record leaves with its line break, since its piece runs to the end of the
        // line. Of a header and three records with one picked, the header and two records stay,
        // with retires 1 and gardes 2.
        if (m == Morceau::Resultat && retirer(*r)) {
            ++x.retires;
            return;
        }
        if (m == Morceau::Resultat) ++x.gardes;
        if (m == Morceau::Illisible) ++x.illisibles;
        // Copied from the text, not written again from the record, so that a kept line does not
        // change its quoting or its columns.
        reste.append(texte, debut, fin - debut);
    });
    x.octets = std::move(reste);
    return x;
}

std::string extraitQuestion(const Texte& question) {
    // Over every character of the text (Ω, π... included), counted as
    // characters.
    const std::string u = question.enUtf8();
    std::string s;
    std::size_t n = 0;
    bool blanc = false;
    for (std::size_t i = 0; i < u.size();) {
        const unsigned char c = static_cast<unsigned char>(u[i]);
        // The first byte tells the length of the character: Ω begins with 0xCE and takes 2 bytes,
        // € with 0xE2 and takes 3. This holds only on valid UTF-8.
        const std::size_t l = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        if (c < 0x20 || c == 0x7F || c == ' ') {
            // A blank is only noted here and written when a character follows. Those at the start
            // are dropped because n is still 0, and a run counts once: "a", two tabs, "b" gives "a
            // b".
            blanc = n > 0;
            ++i;
            continue;
        }
        // A blank never ends the beginning kept.
        if (n + (blanc ? 1 : 0) >= kLongueurExtrait) break;
        // The blank and the character after it must both fit: with 39 characters kept and a blank
        // waiting, the loop has already stopped at 39.
        if (blanc) {
            s += ' ';
            ++n;
        }
        blanc = false;
        s.append(u, i, l);
        ++n;
        i += l;
    }
    return s;
}

}  // namespace dov::resultats
