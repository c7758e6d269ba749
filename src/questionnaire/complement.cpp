/*
 * Keeps texts whole in UTF-8 beside question files and titles whose own encoding writes some
 * characters otherwise. A Contenu is turned into a file of lines and back, and damaged input is
 * refused. Whole texts are collected from the list in memory or from fiches, and put back after a
 * load, so the questions must be loaded first. Size and hash tie a complement to the bytes of one
 * question file, and a text returns only where its folded form equals the text already there. For
 * "Tout", preparerTout() comes first, then Tout::ajouter() source by source, in order.
 */
#include "questionnaire/complement.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <utility>

#include "questionnaire/etat.h"
#include "questionnaire/journal.h"
#include "questionnaire/questions.h"

namespace dov::complement {

namespace {

// The reader compares these bytes exactly and wants a line feed right after them, so changing them
// makes every file already written unreadable. The two escapes are the UTF-8 form of é.
constexpr std::string_view kEntete = "DOV compl\xC3\xA9ment 1";
// The order is that of Champ's values: ecrire() indexes this table with the field and lire() turns
// a position back into a Champ. "reponse1" must stay at index 2, because the answers are reached
// as 2 + i below.
constexpr std::string_view kChamps[] = {"question", "aide", "reponse1", "reponse2", "reponse3", "reponse4", "reponse5"};
// At most every field of the most questions a file may hold.
constexpr std::size_t kTextesMax = std::size_t{7} * kQuestionsMax;

// Puts a text on one line: a raw line feed then only ever ends a line, and a tab becomes the four
// characters \x09. Bytes from 0x80 up pass unchanged, so UTF-8 stays readable in the file.
void echapper(std::string_view t, std::string& s) {
    for (const char c : t) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '\\') {
            s += "\\\\";
        } else if (c == '\n') {
            s += "\\n";
        } else if (u < 0x20 || u == 0x7F) {
            char h[8];
            std::snprintf(h, sizeof h, "\\x%02X", u);
            s += h;
        } else {
            s += c;
        }
    }
}

int chiffreHexa(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reverses echapper() and refuses any escape other than \\, \n and \xHH. On false, t may hold the
// part decoded so far, so callers must not use it.
bool desechapper(std::string_view e, std::string& t) {
    t.clear();
    t.reserve(e.size());
    for (std::size_t i = 0; i < e.size(); ++i) {
        const char c = e[i];
        if (c != '\\') {
            t += c;
            continue;
        }
        // Steps onto the character after the backslash; a backslash that ends the line has none
        // and is refused.
        if (++i == e.size()) return false;
        if (e[i] == '\\') t += '\\';
        else if (e[i] == 'n') t += '\n';
        else if (e[i] == 'x' && i + 2 < e.size()) {
            const int a = chiffreHexa(e[i + 1]), b = chiffreHexa(e[i + 2]);
            if (a < 0 || b < 0) return false;
            // Two digits make one byte: "\x09" gives 0 * 16 + 9 = 9, a tab. A printable character
            // written this way, such as \x41, is refused by the next test, since echapper() writes
            // those as they are.
            const int v = a * 16 + b;
            // A text of a question file holds neither 0x00 (the end of its
            // field) nor CR (dropped as it is read).
            if (v == 0 || v == '\r' || (v >= 0x20 && v != 0x7F)) return false;
            t += static_cast<char>(v);
            i += 2;
        } else {
            return false;
        }
    }
    return true;
}

template <class N>
bool nombre(std::string_view s, N& v) {
    // Only plain decimal passes: "0" and "12" do, "", "007", "+5" and "-1" do not. Twenty digits
    // is the length of the largest 64-bit number; from_chars then reports a value too large for N.
    if (s.empty() || s.size() > 20 || (s.size() > 1 && s[0] == '0')) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool toutUtf8(std::string_view o) {
    for (std::size_t i = 0; i < o.size();) {
        if (static_cast<unsigned char>(o[i]) < 0x80) {
            ++i;
            continue;
        }
        char32_t c;
        const std::size_t n = lireUtf8(o, i, c);
        // A length of 0 from lireUtf8() marks a bad sequence; without this return the loop would
        // stay at the same i for ever.
        if (n == 0) return false;
        i += n;
    }
    return true;
}

// The next word of a line (up to a blank), taken off it.
std::string_view mot(std::string_view& ligne) {
    // Without a blank, b is npos: the word is the whole line and the rest becomes empty. Two
    // blanks in a row give an empty word, so fields must be parted by exactly one.
    const std::size_t b = ligne.find(' ');
    const std::string_view m = ligne.substr(0, b);
    ligne = b == std::string_view::npos ? std::string_view() : ligne.substr(b + 1);
    return m;
}

// Whole texts go through here before they are stored because desechapper() refuses \x0D: one CR
// left in would make the entire complement unreadable.
std::string sansCR(std::string_view u) {
    std::string r;
    r.reserve(u.size());
    for (char c : u)
        if (c != '\r') r += c;
    return r;
}

}  // namespace

std::string nom(int k) { return "dovC" + std::to_string(k); }

// "dovQ12" gives "dovC12". One to six digits without a leading zero are accepted; any other name
// gives an empty string, which the callers take to mean that there is no complement.
std::string nomPour(const Texte& nomQ) {
    const std::string& q = nomQ.octets();
    if (q.size() < 5 || q.size() > 10 || q.compare(0, 4, "dovQ") != 0 || q[4] == '0') return {};
    for (std::size_t i = 4; i < q.size(); ++i)
        if (q[i] < '0' || q[i] > '9') return {};
    return "dovC" + q.substr(4);
}

std::string ecrire(const Contenu& c) {
    std::string s;
    s.append(kEntete);
    s += '\n';
    for (const std::string& r : c.reglages) {
        s += "reglage ";
        echapper(r, s);
        s += '\n';
    }
    // Texts force this line even when aFichier is false, because lire() refuses a text that comes
    // before it.
    if (c.aFichier || !c.textes.empty()) {
        char l[64];
        // The hash is padded to 16 digits since lire() accepts no other length. The longest line
        // is 46 characters, which fits the buffer.
        std::snprintf(l, sizeof l, "fichier %llu %016llx\n", static_cast<unsigned long long>(c.taille),
                      static_cast<unsigned long long>(c.empreinte));
        s += l;
    }
    for (const TexteComplet& t : c.textes) {
        s += "texte ";
        s += std::to_string(t.question);
        s += ' ';
        s.append(kChamps[static_cast<std::size_t>(t.champ)]);
        s += ' ';
        echapper(t.utf8, s);
        s += '\n';
    }
    s += "fin\n";
    return s;
}

// Either fills c completely and returns true, or empties it, puts the reason in pourquoi and
// returns false; a caller is not left with half a complement.
bool lire(std::string_view o, Contenu& c, Texte& pourquoi) {
    c = Contenu{};
    auto refus = [&](const char* quoi) {
        pourquoi = Texte::depuisUtf8(quoi);
        c = Contenu{};
        return false;
    };
    // Checked once for the whole file: later cuts fall on blanks and line feeds, which are single
    // bytes in UTF-8, so no piece can split a character.
    if (!toutUtf8(o)) return refus("il n'est pas en UTF-8");
    if (o.size() < kEntete.size() + 1 || o.substr(0, kEntete.size()) != kEntete || o[kEntete.size()] != '\n')
        return refus("ce n'est pas un fichier complément de DOV");
    std::size_t p = kEntete.size() + 1;
    bool fini = false;
    std::string texte;
    while (p < o.size()) {
        const std::size_t f = o.find('\n', p);
        // Every line written ends with a line feed, so a last line without one means the file was
        // cut short.
        if (f == std::string_view::npos) return refus("il est coupé");
        std::string_view ligne = o.substr(p, f - p);
        p = f + 1;
        if (fini) return refus("il continue après sa fin");
        // echapper() leaves no such byte in a line, so one found here was not written by it. A
        // file whose lines were turned into CR LF is refused at this point too.
        for (char ch : ligne)
            if (static_cast<unsigned char>(ch) < 0x20) return refus("une ligne a un caractère de contrôle");
        if (ligne == "fin") {
            fini = true;
            continue;
        }
        const std::string_view cle = mot(ligne);
        // The exact line "fin" was handled above; what reaches here has something after the word,
        // even a single blank.
        if (cle == "fin") {
            return refus("sa dernière ligne est abîmée");
        } else if (cle == "reglage") {
            if (c.aFichier) return refus("un réglage suit les textes");
            if (!desechapper(ligne, texte)) return refus("un réglage est abîmé");
            c.reglages.push_back(texte);
        } else if (cle == "fichier") {
            if (c.aFichier) return refus("il nomme deux fichiers de questions");
            const std::string_view taille = mot(ligne), empreinte = ligne;
            if (!nombre(taille, c.taille) || empreinte.size() != 16) return refus("l'empreinte du fichier de questions est abîmée");
            std::uint64_t v = 0;
            for (char ch : empreinte) {
                const int d = chiffreHexa(ch);
                if (d < 0) return refus("l'empreinte du fichier de questions est abîmée");
                // Each digit brings 4 bits, so the 16 digits checked above fill the 64 bits
                // exactly and none is shifted out.
                v = (v << 4) | static_cast<std::uint64_t>(d);
            }
            c.empreinte = v;
            c.aFichier = true;
        } else if (cle == "texte") {
            if (!c.aFichier) return refus("un texte vient avant l'empreinte de son fichier");
            TexteComplet t;
            const std::string_view n = mot(ligne), champ = mot(ligne);
            if (!nombre(n, t.question) || t.question < 1 || t.question > kQuestionsMax)
                return refus("un numéro de question est abîmé");
            const auto* trouve = std::find(std::begin(kChamps), std::end(kChamps), champ);
            if (trouve == std::end(kChamps)) return refus("un nom de champ est abîmé");
            t.champ = static_cast<Champ>(trouve - std::begin(kChamps));
            if (!c.textes.empty()) {
                const TexteComplet& d = c.textes.back();
                // Question and field together must strictly rise, which also refuses the same
                // field given twice. appliquer() walks the list once, forwards, and
                // Tout::ajouter() stops at the first question too high; both rely on this order.
                if (d.question > t.question || (d.question == t.question && d.champ >= t.champ))
                    return refus("ses textes ne sont pas dans l'ordre");
            }
            if (c.textes.size() == kTextesMax) return refus("il a plus de textes qu'un questionnaire");
            if (!desechapper(ligne, t.utf8)) return refus("un texte est abîmé");
            c.textes.push_back(std::move(t));
        }
        // Any other keyword: a later version's, skipped.
    }
    if (!fini) return refus("il est coupé");
    return true;
}

Empreinte empreinteDe(std::string_view questions) { return Empreinte{questions.size(), systeme::empreinte(questions)}; }

// A complement that holds settings alone has no file line and so matches no question file,
// whatever its size and hash fields contain.
bool correspond(const Contenu& c, const Empreinte& e) {
    return c.aFichier && c.taille == e.taille && c.empreinte == e.empreinte;
}

namespace {

// Keeps the number of answer fields between 2 and 5: a count of 0 gives 2, 3 gives 3 and 9 gives
// 5.
int champsReponses(std::int32_t nbReponses) { return nbReponses > 4 ? 5 : nbReponses > 3 ? 4 : nbReponses > 2 ? 3 : 2; }

// The texts of q that its entry in the question file holds.
template <class F>
void champsDe(const Questions& q, F&& f) {
    f(Champ::Question, q.question);
    f(Champ::Aide, q.aide);
    int i = 0;
    // Stops at the shorter of the two, the fields of the entry or the answers actually linked.
    // Answer i, from 0, is the Champ of value 2 + i.
    for (const Reponses* r = q.reponses; r && i < champsReponses(q.nbReponses); r = r->suivante, ++i)
        f(static_cast<Champ>(2 + i), r->texte);
}

// The records of the list, in order, with their numbers from 1.
template <class F>
void recordsDeLaListe(F&& f) {
    const Questions* q = &premiereQuestion;
    // A record without answers ends the walk even if nbQuestions is higher, so the numbers given
    // to f run from 1 without gaps.
    for (std::int32_t i = 0; i < nbQuestions && q && q->reponses; ++i, q = q->suivante) f(i + 1, *q);
}

}  // namespace

// complet() gives null for a text that has no whole form, so ordinary texts are left out. The walk
// itself produces the rising order that lire() demands.
std::vector<TexteComplet> textesDeLaListe() {
    std::vector<TexteComplet> r;
    recordsDeLaListe([&](std::int32_t n, const Questions& q) {
        champsDe(q, [&](Champ c, const TexteFiche& t) {
            if (const std::string* u = t.complet()) r.push_back(TexteComplet{n, c, sansCR(*u)});
        });
    });
    return r;
}

bool listeAUnComplet() {
    bool oui = false;
    recordsDeLaListe([&](std::int32_t, const Questions& q) {
        if (!oui) champsDe(q, [&](Champ, const TexteFiche& t) { oui = oui || t.complet(); });
    });
    return oui;
}

// Does for a vector what textesDeLaListe() does for the linked list; the fiche at index 0 is
// question 1.
std::vector<TexteComplet> textesDesFiches(const std::vector<FicheQuestion>& fiches) {
    std::vector<TexteComplet> r;
    for (std::size_t i = 0; i < fiches.size(); ++i) {
        const FicheQuestion& f = fiches[i];
        const auto n = static_cast<std::int32_t>(i + 1);
        auto un = [&](Champ c, const Texte& t) {
            if (const std::string* u = t.complet()) r.push_back(TexteComplet{n, c, sansCR(*u)});
        };
        un(Champ::Question, f.question);
        un(Champ::Aide, f.aide);
        // The answer fields the file holds for this entry.
        const int champs = champsReponses(f.nbReponses);
        for (int j = 0; j < champs && j < static_cast<int>(f.reponses.size()); ++j)
            un(static_cast<Champ>(2 + j), f.reponses[static_cast<std::size_t>(j)]);
    }
    return r;
}

namespace {

TexteFiche* champDe(Questions& q, Champ c) {
    switch (c) {
        case Champ::Question: return &q.question;
        case Champ::Aide: return &q.aide;
        default: break;
    }
    // reponse() counts answers from 1 while their Champ values start at 2, hence the 1 taken off.
    // Null means that the record has no such answer, and callers must test for it.
    Reponses* r = reponse(q, static_cast<int>(c) - 1);
    return r ? &r->texte : nullptr;
}

struct Messages {
    std::vector<std::string> deja;
};
Messages& messages() {
    static Messages m;
    return m;
}

// Once per complement and question file in a run.
bool premiereFois(const std::string& nomC, std::uint64_t complement, const Empreinte& questions) {
    // The key joins the name with the hashes of both files, so a change in either one lets the
    // message appear again. A name from nomPour() has at most 10 characters, which makes at most
    // 65 in all.
    char cle[96];
    std::snprintf(cle, sizeof cle, "%s %016llx %llu %016llx", nomC.c_str(), static_cast<unsigned long long>(complement),
                  static_cast<unsigned long long>(questions.taille), static_cast<unsigned long long>(questions.empreinte));
    auto& d = messages().deja;
    if (std::find(d.begin(), d.end(), cle) != d.end()) return false;
    d.emplace_back(cle);
    return true;
}

}  // namespace

// The list must already hold the questions read from these same bytes, and nombre is how many of
// them count. The result is empty when the texts were placed, when there is nothing to place, when
// dire is false or when the same message was already given.
Avis appliquer(const Texte& nomQ, std::string_view questions, std::int32_t nombre, bool dire) {
    const std::string nomC = nomPour(nomQ);
    if (nomC.empty()) return {};
    // Reused from call to call and never destroyed. The view o may point into it, so o must not be
    // kept past the next call.
    static std::string& tampon = *new std::string;
    std::string_view o;
    const systeme::Lecture r = journal::lireDonnee(nomC, kComplementMax, tampon, o);
    if (r == systeme::Lecture::Absent) return {};
    const Empreinte e = empreinteDe(questions);
    const Texte nC(nomC);
    const Texte suite = " : les questions montrent les textes de "_t + nomQ +
                        ", où les caractères que Windows-1252 ne connaît pas (comme Ω ou π) sont écrits autrement (« Ohm », « pi »)."_t;
    auto avis = [&](const Texte& m) -> Avis {
        // With dire false the key is not recorded, so a silent call does not use up the message
        // for a later one. A file that could not be read has no bytes to hash and counts as 0.
        if (!dire || !premiereFois(nomC, r == systeme::Lecture::Bonne ? systeme::empreinte(o) : 0, e)) return {};
        return {m};
    };
    if (r != systeme::Lecture::Bonne) {
        Texte m = messageEchecLecture(nC, static_cast<int>(r), kComplementMax);
        // The closing full stop goes because suite carries the sentence on with a colon.
        if (!m.empty() && m.octets().back() == '.') m.octets().pop_back();
        return avis(m + suite);
    }
    Contenu c;
    Texte pourquoi;
    if (!lire(o, c, pourquoi)) return avis("Le fichier "_t + nC + " est abîmé ("_t + pourquoi + ")"_t + suite);
    // A complement with settings alone has nothing to place, so it causes no message even when the
    // question file has changed.
    if (c.textes.empty()) return {};
    if (!correspond(c, e))
        return avis("Le fichier "_t + nomQ + " a été changé par un autre programme (l'ancien programme Windows, peut-être) depuis son dernier enregistrement ici : les textes gardés entiers dans "_t +
                    nC + " ne sont plus les siens"_t + suite +
                    " « Enregistrer sur Disque » refera "_t + nC + "."_t);

    // Every text goes to its place or none does: each must be the whole
    // form of the text that place holds.
    std::vector<std::pair<TexteFiche*, Texte>> poses;
    // Changes are gathered here and written only after the last check; assigning inside the loop
    // would leave the list half changed when a later text fails.
    poses.reserve(c.textes.size());
    Questions* q = &premiereQuestion;
    std::int32_t numero = 1;
    for (const TexteComplet& t : c.textes) {
        // q and numero advance together and do not go back, so the whole list is crossed once for
        // all the texts.
        while (q && q->reponses && numero < t.question) {
            q = q->suivante;
            ++numero;
        }
        TexteFiche* champ = q && q->reponses && numero == t.question && numero <= nombre ? champDe(*q, t.champ) : nullptr;
        const Texte enMemoire = texteLu(t.utf8);
        const std::string* ici = champ ? &std::as_const(*champ).octets() : nullptr;
        // The whole text, once folded, must equal what the place holds now: if Ω is written "Ohm",
        // a stored "5 Ω" fits only a place that reads "5 Ohm". A place that does not exist fails
        // in the same way.
        if (!ici || repliUtf8(enMemoire.octets()) != *ici) {
            poses.clear();
            return avis("Le fichier "_t + nC + " ne correspond pas aux questions de "_t + nomQ + suite);
        }
        poses.emplace_back(champ, Texte::avecComplet(*ici, enMemoire.octets()));
    }
    for (auto& [champ, texte] : poses) *champ = std::move(texte);
    return {};
}

// Applies the same all-or-nothing rule to a vector of fiches, but gives no message: on any failure
// the fiches stay as they were, with their folded texts.
void appliquerAuxFiches(const Texte& nomQ, std::string_view questions, std::vector<FicheQuestion>& fiches) {
    const std::string nomC = nomPour(nomQ);
    if (nomC.empty() || fiches.empty()) return;
    std::string tampon;
    std::string_view o;
    if (journal::lireDonnee(nomC, kComplementMax, tampon, o) != systeme::Lecture::Bonne) return;
    Contenu c;
    Texte pourquoi;
    if (!lire(o, c, pourquoi) || c.textes.empty() || !correspond(c, empreinteDe(questions))) return;
    std::vector<std::pair<Texte*, Texte>> poses;
    for (const TexteComplet& t : c.textes) {
        if (t.question < 1 || static_cast<std::size_t>(t.question) > fiches.size()) return;
        FicheQuestion& f = fiches[static_cast<std::size_t>(t.question - 1)];
        Texte* champ = nullptr;
        if (t.champ == Champ::Question) champ = &f.question;
        else if (t.champ == Champ::Aide) champ = &f.aide;
        else if (const std::size_t i = static_cast<std::size_t>(t.champ) - 2; i < f.reponses.size()) champ = &f.reponses[i];
        const Texte enMemoire = texteLu(t.utf8);
        if (!champ || repliUtf8(enMemoire.octets()) != champ->octets()) return;
        poses.emplace_back(champ, Texte::avecComplet(champ->octets(), enMemoire.octets()));
    }
    for (auto& [champ, texte] : poses) *champ = std::move(texte);
}

void oublierMessages() { messages().deja.clear(); }

// Returns an empty string when no title has a whole form; the header is written only with the
// first one found. Index 0 holds entry 2, as entry 1 is "Tout", hence the i + 2.
std::string ecrireTitres(const std::vector<Texte>& titres) {
    std::string s;
    for (std::size_t i = 0; i < titres.size(); ++i) {
        const std::string* u = titres[i].complet();
        if (!u) continue;
        if (s.empty()) {
            s.append(kEntete);
            s += '\n';
        }
        s += "titre " + std::to_string(i + 2) + " ";
        echapper(sansCR(*u), s);
        s += '\n';
    }
    if (!s.empty()) s += "fin\n";
    return s;
}

void appliquerTitres(std::string_view o, std::vector<Texte>& titres) {
    // The length is tested before the last five bytes are taken, otherwise the subtraction would
    // wrap on a short file.
    if (!toutUtf8(o) || o.substr(0, kEntete.size()) != kEntete || o.size() < kEntete.size() + 5 ||
        o.substr(o.size() - 5) != "\nfin\n")
        return;
    std::vector<std::pair<std::size_t, Texte>> poses;
    std::string texte;
    // The loop stops where "fin" begins, four bytes before the end. The line feed in front of it
    // is still ahead of p, so find() always succeeds.
    for (std::size_t p = kEntete.size() + 1; p < o.size() - 4;) {
        const std::size_t f = o.find('\n', p);
        std::string_view ligne = o.substr(p, f - p);
        p = f + 1;
        if (mot(ligne) != "titre") continue;
        std::size_t k = 0;
        // The order of the tests matters: mot() takes the number off the line before desechapper()
        // reads the rest, and k < 2 is ruled out before k - 2 is computed. One bad line drops all
        // the titles.
        if (!nombre(mot(ligne), k) || k < 2 || k - 2 >= titres.size() || !desechapper(ligne, texte)) return;
        // No line break in a title.
        if (texte.find('\n') != std::string::npos) return;
        const std::string& ici = titres[k - 2].octets();
        // A title that no longer matches is passed over alone, unlike question texts, where one
        // mismatch rejects them all.
        if (repliUtf8(texte) == ici) poses.emplace_back(k - 2, Texte::avecComplet(ici, texte));
    }
    for (auto& [i, t] : poses) titres[i] = std::move(t);
}

// ---------------------------------------------------------------------------
// "Tout"

Contenu contenuDe(const std::string& nomC) {
    // An absent, unreadable or damaged file gives empty contents in each case, so the caller
    // cannot tell them apart.
    if (!systeme::existe(nomC)) return {};
    std::string tampon;
    std::string_view o;
    Contenu c;
    Texte pourquoi;
    if (systeme::lire(nomC, kComplementMax, tampon, o) != systeme::Lecture::Bonne || !lire(o, c, pourquoi)) return {};
    return c;
}

// Tells whether "Tout" needs a complement before any text is gathered. A mark of 1 only says that
// a source may have whole texts; ajouter() can still find none.
bool Tout::actif() const {
    return !contenu.reglages.empty() || std::find(sourcesAvec.begin(), sourcesAvec.end(), 1) != sourcesAvec.end();
}

Tout preparerTout(const std::vector<SourceTout>& sources) {
    Tout t;
    // The settings are taken over from the present "dovC1" because the rebuilt file replaces it;
    // without this they would be lost.
    t.contenu.reglages = contenuDe(nom(1)).reglages;
    t.sourcesAvec.assign(sources.size(), 0);
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const SourceTout& s = sources[i];
        if (s.laListe) t.sourcesAvec[i] = listeAUnComplet() ? 1 : 0;
        else if (!s.operation) t.sourcesAvec[i] = systeme::existe(nom(s.numero)) ? 1 : 0;
    }
    // Makes ecrire() put in the file line even without texts. The size and hash are not set here
    // or in ajouter(); they have to be those of the new "dovQ1" before the complement is written.
    t.contenu.aFichier = true;
    return t;
}

// i is the source's position in the vector given to preparerTout(), avant the number of questions
// already in "Tout" and lues the number this source adds. Sources must come in order, or the
// combined texts would no longer rise.
void Tout::ajouter(std::size_t i, const SourceTout& s, std::string_view questions, std::int32_t avant, std::int32_t lues) {
    if (i >= sourcesAvec.size() || !sourcesAvec[i] || lues <= 0) return;
    std::vector<TexteComplet> textes;
    // A null view, as distinct from an empty one, means that the entry was made from the list, so
    // its texts come from there as well.
    if (s.laListe && questions.data() == nullptr) {
        textes = textesDeLaListe();
    } else {
        const std::string nomC = nom(s.numero);
        const std::string chemin = s.operation ? s.operation->nomPrepare(nomC) : nomC;
        if (chemin.empty()) return;
        std::string tampon;
        std::string_view o;
        Contenu c;
        Texte pourquoi;
        // The match is made against the bytes passed in, so they must be the entry's question file
        // exactly as stored. Otherwise its whole texts are left out and "Tout" keeps the folded
        // ones.
        if (systeme::lire(chemin, kComplementMax, tampon, o) != systeme::Lecture::Bonne || !lire(o, c, pourquoi) ||
            !correspond(c, empreinteDe(questions)))
            return;
        textes = std::move(c.textes);
    }
    for (TexteComplet& t : textes) {
        // The texts rise by question, so the first one past lues ends the work.
        if (t.question > lues) break;
        // With 40 questions already in "Tout", this entry's question 3 becomes 43.
        t.question += avant;
        contenu.textes.push_back(std::move(t));
    }
}

}  // namespace dov::complement
