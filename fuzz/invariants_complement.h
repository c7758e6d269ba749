#pragma once
// The complement reader (questionnaire/complement.h): the input is the
// complement file "dovC2" of a fixed questionnaire. Whatever it holds, the
// load keeps the list invariants and the question file's own bytes in every
// field; a text is given its whole form only where a reference reader,
// written from the format alone, says the whole file is sound, belongs to
// this question file and puts each text on a field that holds its
// stand-ins; otherwise none is, and the teacher gets one French message
// (the same bytes as "ItemC" give no title any other bytes either). A
// sound complement reads back as itself once written again, and a save of
// what was loaded, reloaded, gives the same whole texts.
#include <map>
#include <optional>
#include <utility>

#include "invariants.h"
#include "questionnaire/complement.h"

namespace dov::fuzz {

namespace reference {

// The format, from its description alone.
struct Complement {
    std::uint64_t taille = 0, empreinte = 0;
    // (question, field number 0 to 6) -> text (UTF-8, LF line breaks).
    std::vector<std::pair<std::pair<std::int64_t, int>, std::string>> textes;
};

inline bool utf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        std::size_t n = 0;
        std::uint32_t c = 0, min = 0;
        if (b < 0x80) n = 1, c = b;
        else if (b >= 0xC2 && b <= 0xDF) n = 2, c = b & 0x1F, min = 0x80;
        else if (b >= 0xE0 && b <= 0xEF) n = 3, c = b & 0x0F, min = 0x800;
        else if (b >= 0xF0 && b <= 0xF4) n = 4, c = b & 0x07, min = 0x10000;
        else return false;
        if (i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k) {
            const unsigned char s2 = static_cast<unsigned char>(s[i + k]);
            if (s2 < 0x80 || s2 > 0xBF) return false;
            c = c << 6 | (s2 & 0x3F);
        }
        if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        i += n;
    }
    return true;
}

inline bool decimal(std::string_view s, std::uint64_t max, std::uint64_t& v) {
    if (s.empty() || (s[0] == '0' && s.size() > 1)) return false;
    v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        const std::uint64_t d = static_cast<std::uint64_t>(c - '0');
        if (v > (max - d) / 10) return false;
        v = v * 10 + d;
    }
    return true;
}

inline bool sansEchappement(std::string_view e, std::string& t) {
    t.clear();
    for (std::size_t i = 0; i < e.size(); ++i) {
        if (e[i] != '\\') {
            t += e[i];
            continue;
        }
        if (i + 1 >= e.size()) return false;
        const char c = e[++i];
        if (c == '\\') {
            t += '\\';
        } else if (c == 'n') {
            t += '\n';
        } else if (c == 'x') {
            if (i + 2 >= e.size()) return false;
            const std::string h(e.substr(i + 1, 2));
            if (!std::isxdigit(static_cast<unsigned char>(h[0])) || !std::isxdigit(static_cast<unsigned char>(h[1])))
                return false;
            const int v = std::stoi(h, nullptr, 16);
            if (v == 0 || v == 13 || (v >= 32 && v != 127)) return false;
            t += static_cast<char>(v);
            i += 2;
        } else {
            return false;
        }
    }
    return true;
}

// The complement these bytes are, or nullopt when they are not one.
inline std::optional<Complement> complement(std::string_view o) {
    static const char* const kChamps[] = {"question", "aide", "reponse1", "reponse2", "reponse3", "reponse4", "reponse5"};
    if (!utf8(o)) return std::nullopt;
    std::vector<std::string_view> lignes;
    std::size_t debut = 0;
    for (std::size_t i = 0; i < o.size(); ++i)
        if (o[i] == '\n') {
            lignes.push_back(o.substr(debut, i - debut));
            debut = i + 1;
        }
    // Every line ends with LF; the first is the header, the last "fin".
    if (debut != o.size() || lignes.size() < 2 || lignes.front() != "DOV compl\xC3\xA9ment 1" || lignes.back() != "fin")
        return std::nullopt;
    Complement c;
    bool fichier = false;
    std::string texte;
    for (std::size_t l = 1; l + 1 < lignes.size(); ++l) {
        const std::string_view ligne = lignes[l];
        for (char ch : ligne)
            if (static_cast<unsigned char>(ch) < 0x20) return std::nullopt;
        std::vector<std::string_view> mots;
        std::size_t p = 0;
        for (int k = 0; k < 3; ++k) {
            const std::size_t b = ligne.find(' ', p);
            if (b == std::string_view::npos) {
                mots.push_back(ligne.substr(p));
                p = ligne.size() + 1;
                break;
            }
            mots.push_back(ligne.substr(p, b - p));
            p = b + 1;
        }
        const std::string_view reste = p <= ligne.size() ? ligne.substr(p) : std::string_view();
        const std::string_view cle = mots[0];
        if (cle == "fin") return std::nullopt;  // not the last line, or more after it
        if (cle == "reglage") {
            const std::string_view v = ligne.size() > 8 ? ligne.substr(8) : std::string_view();
            if (fichier || !sansEchappement(v, texte)) return std::nullopt;
        } else if (cle == "fichier") {
            const std::string_view apres = ligne.size() > 8 ? ligne.substr(8) : std::string_view();
            const std::size_t b = apres.find(' ');
            if (fichier || b == std::string_view::npos) return std::nullopt;
            const std::string_view hexa = apres.substr(b + 1);
            if (!decimal(apres.substr(0, b), UINT64_MAX, c.taille) || hexa.size() != 16) return std::nullopt;
            c.empreinte = 0;
            for (char h : hexa) {
                if (!std::isxdigit(static_cast<unsigned char>(h))) return std::nullopt;
                c.empreinte = c.empreinte << 4 | static_cast<std::uint64_t>(std::stoi(std::string(1, h), nullptr, 16));
            }
            fichier = true;
        } else if (cle == "texte") {
            std::uint64_t n = 0;
            if (!fichier || mots.size() < 3 || !decimal(mots[1], 100000, n) || n == 0) return std::nullopt;
            int champ = -1;
            for (int k = 0; k < 7; ++k)
                if (mots[2] == kChamps[k]) champ = k;
            if (champ < 0 || !sansEchappement(reste, texte)) return std::nullopt;
            const std::pair<std::int64_t, int> place{static_cast<std::int64_t>(n), champ};
            if (!c.textes.empty() && c.textes.back().first >= place) return std::nullopt;
            c.textes.emplace_back(place, texte);
        }
    }
    // "fichier" alone, with no text, is sound too: there is nothing to apply.
    return c;
}

}  // namespace reference

// The questionnaire whose complement the input is: texts holding stand-ins,
// a "?", a line break, an empty text; five answers on the last question.
inline const std::string& questionsDuComplement() {
    static const std::string q = [] {
        viderListe();
        ajouterQuestion(1, "R = 10 Ohm ; U <= 50 V", "V.bmp", "racine de 2 ~= 1,41", {"pi", "?", "x"});
        ajouterQuestion(10, "Deltat\r\nsur deux lignes", "V.bmp", "", {"", "lambda -> infini"});
        ajouterQuestion(11111, "aucun symbole", "V.bmp", " ", {"a", "b", "c", "d", "?"});
        std::string s = octetsQuestions();
        viderListe();
        return s;
    }();
    return q;
}

// A sound complement of that questionnaire (for the seeds).
inline std::string complementDesQuestions(const std::vector<complement::TexteComplet>& textes) {
    complement::Contenu c;
    c.aFichier = true;
    c.taille = questionsDuComplement().size();
    c.empreinte = systeme::empreinte(questionsDuComplement());
    c.textes = textes;
    return complement::ecrire(c);
}

inline std::string verifierComplement(std::string_view entree) {
    return proprement([&]() -> std::string {
        const std::string& q = questionsDuComplement();
        if (!ecrireFichier("dovNB2", octetsCompte(3)) || !ecrireFichier("dovQ2", q) || !ecrireFichier("dovC2", entree))
            return "les fichiers n'ont pas pu être écrits";
        complement::oublierMessages();
        editionDeverrouillee = true;
        const Avis avis = chargerQuestionnaire("dovNB2", "dovQ2");
        std::string e = verifierApresChargement("chargement");
        if (!e.empty()) return e;
        if (nbQuestions != 3) return "chargement : " + std::to_string(nbQuestions) + " fiches au lieu de 3";

        // What the reference says should be applied.
        std::map<std::pair<std::int64_t, int>, std::string> attendus;
        bool applique = false;
        const std::optional<reference::Complement> r = reference::complement(entree);
        const bool bonneEmpreinte =
            r && r->taille == q.size() && r->empreinte == systeme::empreinte(q);
        const std::vector<FicheQuestion> fiches = lireFiches("dovNB2", "dovQ2");
        if (fiches.size() != 3) return "lireFiches : " + std::to_string(fiches.size()) + " fiches";
        if (bonneEmpreinte && !r->textes.empty()) {
            applique = true;
            for (const auto& [place, utf8] : r->textes) {
                const auto [n, champ] = place;
                const Texte* ici = nullptr;
                if (n >= 1 && n <= 3) {
                    const FicheQuestion& f = fiches[static_cast<std::size_t>(n - 1)];
                    const std::size_t reponses = static_cast<std::size_t>(f.nbReponses > 4 ? 5 : f.nbReponses > 3 ? 4 : f.nbReponses > 2 ? 3 : 2);
                    if (champ == 0) ici = &f.question;
                    else if (champ == 1) ici = &f.aide;
                    else if (static_cast<std::size_t>(champ - 2) < std::min(reponses, f.reponses.size())) ici = &f.reponses[static_cast<std::size_t>(champ - 2)];
                }
                // In memory a line break is CR CR LF, as the question file's.
                std::string enMemoire;
                for (char c : utf8) enMemoire += c == '\n' ? std::string("\r\r\n") : std::string(1, c);
                if (!ici || Texte::depuisUtf8(enMemoire).octets() != ici->octets()) {
                    applique = false;
                    break;
                }
                attendus[place] = enMemoire;
            }
        }
        if (!applique) attendus.clear();

        // Every field: the question file's bytes, and its whole form where
        // and only where the reference puts one.
        const Questions* p = &premiereQuestion;
        for (std::int64_t n = 1; n <= 3; ++n, p = p->suivante) {
            const FicheQuestion& f = fiches[static_cast<std::size_t>(n - 1)];
            std::vector<std::pair<int, const TexteFiche*>> champs{{0, &p->question}, {1, &p->aide}};
            int k = 2;
            for (const Reponses* a = p->reponses; a; a = a->suivante, ++k) champs.emplace_back(k, &a->texte);
            for (const auto& [champ, t] : champs) {
                const std::string ou = "question " + std::to_string(n) + " champ " + std::to_string(champ);
                const Texte& dufichier = champ == 0 ? f.question : champ == 1 ? f.aide : f.reponses[static_cast<std::size_t>(champ - 2)];
                if (t->octets() != dufichier.octets()) return ou + " : les octets ne sont plus ceux du fichier";
                const auto it = attendus.find({n, champ});
                const std::string* complet = t->complet();
                if (it == attendus.end()) {
                    if (complet) return ou + " : un texte entier que la référence n'y met pas";
                } else {
                    if (!complet) return ou + " : le texte entier manque";
                    if (*complet != it->second) return ou + " : un autre texte entier";
                    if (Texte::depuisUtf8(*complet).octets() != t->octets()) return ou + " : ses octets ne sont pas ses remplacements";
                }
            }
        }
        // The teacher is told exactly when something there was not used.
        const bool rien = r && (r->textes.empty() || applique);
        if (rien != avis.empty()) return rien ? "un message pour un complément sain" : "aucun message pour un complément écarté";
        for (const Texte& m : avis)
            if (m.octets().rfind("Le fichier ", 0) != 0 && m.octets().rfind("La m", 0) != 0)
                return "un message qui ne dit pas quel fichier : " + m.enUtf8();

        // The reader agrees with the reference, and a sound complement is
        // written back as itself.
        complement::Contenu c;
        Texte pourquoi;
        const bool lu = complement::lire(entree, c, pourquoi);
        if (lu != r.has_value()) return lu ? "le lecteur accepte ce que la référence refuse" : "le lecteur refuse : " + pourquoi.enUtf8();
        if (lu) {
            complement::Contenu relu;
            if (!complement::lire(complement::ecrire(c), relu, pourquoi) || !(relu == c)) return "réécrit, le complément ne se relit pas";
            if (c.textes.size() != r->textes.size()) return "le lecteur et la référence n'ont pas les mêmes textes";
        }

        // Written again as a save writes it, then loaded: the same whole
        // texts.
        if (applique) {
            const std::vector<complement::TexteComplet> avant = complement::textesDeLaListe();
            const std::string octets = octetsQuestions();
            complement::Contenu nouveau;
            nouveau.aFichier = true;
            nouveau.taille = octets.size();
            nouveau.empreinte = systeme::empreinte(octets);
            nouveau.textes = avant;
            if (!ecrireFichier("dovQ2", octets) || !ecrireFichier("dovC2", complement::ecrire(nouveau)))
                return "les fichiers n'ont pas pu être écrits";
            complement::oublierMessages();
            if (!chargerQuestionnaire("dovNB2", "dovQ2").empty()) return "rechargé, un message";
            if (!(complement::textesDeLaListe() == avant)) return "écrits puis rechargés, les textes entiers changent";
        }
        viderListe();

        // The same bytes as the titles' complement, "ItemC": each title keeps
        // the bytes "Item" holds, and a whole form only one whose stand-ins
        // they are, on one line.
        if (!ecrireFichier("NbItem", octetsCompte(4)) ||
            !ecrireFichier("Item", std::string_view("Tout\0R en Ohm\0pi\0?\0", 19)) || !ecrireFichier("ItemC", entree))
            return "le catalogue n'a pas pu être écrit";
        const CatalogueDisque titres = lireCatalogueDisque();
        const char* const dansItem[] = {"R en Ohm", "pi", "?"};
        if (titres.titres.size() != 3) return "titres : " + std::to_string(titres.titres.size()) + " au lieu de 3";
        for (std::size_t i = 0; i < 3; ++i) {
            const Texte& t = titres.titres[i];
            if (t.octets() != dansItem[i]) return "titre " + std::to_string(i + 2) + " : ses octets ne sont plus ceux d'Item";
            if (const std::string* complet = t.complet()) {
                if (Texte::depuisUtf8(*complet).octets() != t.octets())
                    return "titre " + std::to_string(i + 2) + " : ses octets ne sont pas ses remplacements";
                if (complet->find_first_of("\r\n") != std::string::npos)
                    return "titre " + std::to_string(i + 2) + " : un saut de ligne";
            }
        }
        return {};
    });
}

}  // namespace dov::fuzz
