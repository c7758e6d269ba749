#include "resultats/resultat.h"

#include "resultats/csv.h"

namespace dov::resultats {

namespace {

bool chiffre(char c) { return c >= '0' && c <= '9'; }

// One to nine digits, nothing else.
std::optional<std::int64_t> nombre(std::string_view s) {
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
    auto deux = [&](std::size_t i) { return (d[i] - '0') * 10 + (d[i + 1] - '0'); };
    return deux(5) >= 1 && deux(5) <= 12 && deux(8) >= 1 && deux(8) <= 31 && deux(11) <= 23 && deux(14) <= 59 &&
           deux(17) <= 60;
}

bool utf8(const std::string& s) { return enUtf8Valide(s) == s; }

std::string enDecimal(std::int64_t n) { return std::to_string(n); }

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
    };
    return c;
}

std::string verifierResultat(const Resultat& r) {
    if (!dateHeureValide(r.dateHeure, false)) return "date et heure mal formées";
    for (const std::string* t : {&r.compte, &r.poste, &r.eleve, &r.questionnaire})
        if (!utf8(*t)) return "un texte n'est pas de l'UTF-8";
    for (std::int64_t n : {r.nbQuestions, r.justes, r.erreurs, r.duree})
        if (n < 0 || n > kNombreMax) return "un nombre hors des bornes";
    if (r.manquees.size() != r.textesManques.size()) return "autant de textes que de questions manquées";
    std::int64_t avant = 0;
    for (std::int64_t m : r.manquees) {
        if (m <= avant || m > r.nbQuestions) return "numéros manqués hors de l'ordre ou des bornes";
        avant = m;
    }
    for (const std::string& t : r.textesManques) {
        if (!utf8(t)) return "un texte n'est pas de l'UTF-8";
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
    for (std::size_t i = 0; i < r.textesManques.size(); ++i) {
        if (i) textes += '\n';
        textes += r.textesManques[i];
    }
    return {r.dateHeure,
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
            textes};
}

std::optional<Resultat> depuisChamps(const std::vector<std::string>& c) {
    if (c.size() != kNombreColonnes) return std::nullopt;
    Resultat r;
    if (!dateHeureValide(c[0], true)) return std::nullopt;
    r.dateHeure = c[0];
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
    if (c[8] == kTermine)
        r.termine = true;
    else if (c[8] != kAbandonne)
        return std::nullopt;
    // Numbers apart by blanks (or commas, as a hand may write them).
    std::string_view numeros = c[10];
    while (!numeros.empty()) {
        const std::size_t debut = numeros.find_first_not_of(" ,");
        if (debut == std::string_view::npos) break;
        numeros.remove_prefix(debut);
        const std::size_t fin = std::min(numeros.find_first_of(" ,"), numeros.size());
        const auto m = nombre(numeros.substr(0, fin));
        if (!m) return std::nullopt;
        r.manquees.push_back(*m);
        numeros.remove_prefix(fin);
    }
    // As many lines as numbers; a CR before an LF is a line break too.
    if (!r.manquees.empty()) {
        std::string_view textes = c[11];
        for (;;) {
            const std::size_t lf = textes.find('\n');
            std::string_view t = textes.substr(0, lf);
            if (!t.empty() && t.back() == '\r') t.remove_suffix(1);
            r.textesManques.emplace_back(t);
            if (lf == std::string_view::npos) break;
            textes.remove_prefix(lf + 1);
        }
    } else if (!c[11].empty()) {
        return std::nullopt;
    }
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

Lecture lireResultats(std::string_view octets) {
    Lecture l;
    if (octets.substr(0, kBom.size()) == kBom) octets.remove_prefix(kBom.size());
    const std::string texte = enUtf8Valide(octets);
    const std::string_view t = texte;
    // A quote left open makes the reader look ahead for its end, then start
    // again on the next line; what that costs in all is bounded here.
    std::size_t budget = 8 * t.size() + (std::size_t{1} << 20);
    std::size_t p = 0;
    while (p < t.size()) {
        if (t[p] == '\r' || t[p] == '\n') {
            p = finDeLigne(t, p);
            continue;
        }
        // Files put together one after the other: each one's mark.
        if (t.substr(p, kBom.size()) == kBom) {
            p += kBom.size();
            continue;
        }
        const std::size_t limite = budget >= t.size() - p ? t.size() : p + budget;
        const Enregistrement e = lireEnregistrement(t, p, limite);
        const std::size_t lu = e.fin > p ? e.fin - p : 1;
        budget = budget > lu ? budget - lu : 0;
        if (!e.malForme) {
            if (e.champs == colonnes()) {
                p = e.fin;
                continue;
            }
            if (auto r = depuisChamps(e.champs)) {
                l.resultats.push_back(std::move(*r));
                p = e.fin;
                continue;
            }
        }
        ++l.lignesIllisibles;
        p = finDeLigne(t, p);
        if (budget == 0) {
            // Every line left is counted unread.
            while (p < t.size()) {
                if (t[p] != '\r' && t[p] != '\n') ++l.lignesIllisibles;
                p = finDeLigne(t, p);
            }
        }
    }
    return l;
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
        const std::size_t l = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        if (c < 0x20 || c == 0x7F || c == ' ') {
            blanc = n > 0;
            ++i;
            continue;
        }
        // A blank never ends the beginning kept.
        if (n + (blanc ? 1 : 0) >= kLongueurExtrait) break;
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
