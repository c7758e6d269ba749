#include "questionnaire/fichiers.h"

#include <charconv>
#include <cstring>
#include <limits>

#include "questionnaire/catalogue.h"
#include "questionnaire/etat.h"
#include "questionnaire/interruption.h"
#include "questionnaire/octets.h"
#include "questionnaire/questions.h"

namespace dov {

std::string octetsCompte(std::int32_t n) {
    FluxEcriture f;
    f.ecrireNombre(n);
    f.ecrireNul();
    return std::move(f.surDisque());
}

namespace {

// How many answer fields follow an entry whose count is nbReponses.
int champsReponses(std::int32_t nbReponses) {
    return nbReponses > 4 ? 5 : nbReponses > 3 ? 4 : nbReponses > 2 ? 3 : 2;
}

// A text as the file holds it, then its 0x00.
void ecrireChamp(std::string& s, const Texte& t) {
    // A 0x00 ends a field: one inside a text would cut the file's entries.
    const std::string& o = t.octets();
    if (std::memchr(o.data(), 0, o.size())) {
        std::string sansNul;
        sansNul.reserve(o.size());
        for (char c : o)
            if (c != '\0') sansNul += c;
        octets::traduireEcriture(sansNul, s);
    } else {
        octets::traduireEcriture(o, s);
    }
    s += '\0';
}

void ecrireChamp(std::string& s, const TexteFiche& t) {
    std::string_view surDisque;
    if (!t.commeSurDisque(surDisque)) return ecrireChamp(s, t.texte());
    // Read from a file: no 0x00 can be in it.
    octets::reecrire(surDisque, s);
    s += '\0';
}

void ecrireNombre(std::string& s, std::int32_t n) {
    char t[16];
    const auto r = std::to_chars(t, t + sizeof t, n);
    s.append(t, static_cast<std::size_t>(r.ptr - t));
    s += '\0';
}

// One entry: the head fields of q, then the answer fields, each from the
// text that reponse() hands out in order (nullptr: an empty field).
template <class Fiche, class Reponse>
void ecrireEntree(std::string& s, const Fiche& q, Reponse&& reponse) {
    ecrireChamp(s, q.question);
    ecrireNombre(s, q.nbReponses);
    ecrireNombre(s, q.codeJuste);
    ecrireChamp(s, q.image);
    ecrireChamp(s, q.aide);
    for (int i = 0, n = champsReponses(q.nbReponses); i < n; ++i) {
        if (const auto* t = reponse()) ecrireChamp(s, *t);
        else s += '\0';
    }
}

void ecrireEntree(std::string& s, const Questions& q) {
    const Reponses* r = q.reponses;
    ecrireEntree(s, q, [&r]() -> const TexteFiche* {
        const TexteFiche* t = r ? &r->texte : nullptr;
        if (r) r = r->suivante;
        return t;
    });
}

// When q still holds the entry that the loaded file had, as the loader read
// it (every text a view of that file, one after the other with its 0x00,
// numbers as a save writes them in between, as many answer fields as
// nbReponses asks for): those bytes. Written again (CRs dropped, each LF as
// CR CR CR LF) they are the bytes of q's entry, in one piece.
bool entreeIntacte(const Questions& q, std::string_view& entree) {
    const std::string_view lus = liste::octetsCharges();
    const char* const fin = lus.data() + lus.size();
    std::string_view t;
    if (!q.question.commeSurDisque(t)) return false;
    const char* p = t.data() + t.size();
    char nombres[32];
    char* n = nombres;
    *n++ = '\0';
    n = std::to_chars(n, nombres + 12, q.nbReponses).ptr;
    *n++ = '\0';
    n = std::to_chars(n, nombres + 24, q.codeJuste).ptr;
    *n++ = '\0';
    const std::size_t longueur = static_cast<std::size_t>(n - nombres);
    if (static_cast<std::size_t>(fin - p) < longueur || std::memcmp(p, nombres, longueur) != 0) return false;
    p += longueur;
    // The next text starts at p, and is ended by a 0x00.
    auto suivant = [&](const TexteFiche& champ) {
        std::string_view v;
        if (!champ.commeSurDisque(v) || v.data() != p) return false;
        p = v.data() + v.size();
        if (p == fin || *p != '\0') return false;
        ++p;
        return true;
    };
    if (!suivant(q.image) || !suivant(q.aide)) return false;
    const Reponses* r = q.reponses;
    for (int i = 0, k = champsReponses(q.nbReponses); i < k; ++i, r = r->suivante)
        if (!r || !suivant(r->texte)) return false;
    entree = std::string_view(t.data(), static_cast<std::size_t>(p - t.data()));
    return true;
}

// What the file of the list will hold, about: the bytes of each text and
// room for its line breaks.
std::size_t tailleProbable() {
    std::size_t n = 0;
    const Questions* q = &premiereQuestion;
    for (std::int32_t i = 0; i < nbQuestions && q && q->reponses; ++i, q = q->suivante) {
        std::string_view lu;
        auto taille = [&](const TexteFiche& t) { return t.commeSurDisque(lu) ? lu.size() : t.octets().size(); };
        n += taille(q->question) + taille(q->image) + taille(q->aide) + 32;
        const Reponses* r = q->reponses;
        for (int j = 0, k = champsReponses(q->nbReponses); j < k && r; ++j, r = r->suivante) n += taille(r->texte) + 1;
    }
    return n + n / 16;
}

bool estBlanc(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The count file's number: 0 when it cannot be opened, holds no number or a
// negative one.
std::int32_t lireCompte(const Texte& nomNB) {
    FluxLecture compte(nomNB);
    const std::int32_t n = compte.ouvert() ? lireNombre(compte) : 0;
    return n < 0 ? 0 : n;
}

}  // namespace

void ecrireQuestions(std::string& tampon, const std::function<void(std::string_view)>& deverser, std::size_t bloc) {
    tampon.clear();
    // Entries that the records hold as the loaded file had them, one after
    // the other in it (the whole file, when nothing changed since the load),
    // are written from its bytes in one piece, up to a block at a time.
    const char* debut = nullptr;
    const char* fin = nullptr;
    auto ecrireSuite = [&] {
        if (debut) octets::reecrire(std::string_view(debut, static_cast<std::size_t>(fin - debut)), tampon);
        debut = fin = nullptr;
    };
    // The save's own cursor: courante stays where it is.
    const Questions* q = &premiereQuestion;
    for (std::int32_t i = 0; i < nbQuestions; ++i) {
        if (!q || !q->reponses) break;
        std::string_view entree;
        if (entreeIntacte(*q, entree)) {
            if (entree.data() != fin) ecrireSuite();
            if (!debut) debut = entree.data();
            fin = entree.data() + entree.size();
            if (static_cast<std::size_t>(fin - debut) >= bloc) ecrireSuite();
        } else {
            ecrireSuite();
            ecrireEntree(tampon, *q);
        }
        q = q->suivante;
        if (deverser && tampon.size() >= bloc) {
            ecrireSuite();
            deverser(tampon);
            tampon.clear();
        }
    }
    ecrireSuite();
    if (deverser && !tampon.empty()) {
        deverser(tampon);
        tampon.clear();
    }
}

std::string octetsQuestions() {
    std::string s;
    s.reserve(tailleProbable());
    ecrireQuestions(s, nullptr);
    return s;
}

LecteurEntrees::LecteurEntrees(const char* debut, const char* fin) : p_(debut), vu_(debut), fin_(fin) {}

// Looks at the next piece of the content: records its 0x00 bytes, and ends
// the content at a 0x1A. False when everything has been looked at.
bool LecteurEntrees::avancer() {
    if (vu_ >= fin_) return false;
    // The 0x00 bytes found and not yet passed stay, at the front.
    while (prochainNul_ < nombreNuls_ && nuls_[prochainNul_] < p_) ++prochainNul_;
    const std::size_t gardes = nombreNuls_ - prochainNul_;
    std::memmove(nuls_, nuls_ + prochainNul_, gardes * sizeof *nuls_);
    nombreNuls_ = gardes;
    prochainNul_ = 0;
    const char* const stop = static_cast<std::size_t>(fin_ - vu_) > kMorceau ? vu_ + kMorceau : fin_;
    const char* q = octets::noterNuls(vu_, stop, nuls_, nombreNuls_);
    // The rest of the piece (and a block holding a 0x1A) byte by byte.
    for (; q < stop; ++q) {
        if (*q == '\x1A') {
            fin_ = q;
            break;
        }
        if (*q == '\0') nuls_[nombreNuls_++] = q;
    }
    vu_ = q;
    return true;
}

bool LecteurEntrees::octetLa() {
    while (p_ >= vu_)
        if (!avancer()) return false;
    return p_ < fin_;
}

void LecteurEntrees::sauterCR() {
    while (octetLa() && *p_ == '\r') ++p_;
}

bool LecteurEntrees::resteLentement() {
    // CRs are not read: a content that holds nothing else has ended.
    sauterCR();
    return octetLa();
}

std::string_view LecteurEntrees::champ(bool* termine) {
    const char* nul = nullptr;
    for (;;) {
        while (prochainNul_ < nombreNuls_ && nuls_[prochainNul_] < p_) ++prochainNul_;
        if (prochainNul_ < nombreNuls_) {
            nul = nuls_[prochainNul_++];
            break;
        }
        if (!avancer()) break;
    }
    const char* const debut = p_ < fin_ ? p_ : fin_;
    const char* const bout = nul && nul < fin_ ? nul : fin_;
    if (termine) *termine = bout < fin_;
    p_ = bout < fin_ ? bout + 1 : fin_;
    return std::string_view(debut, static_cast<std::size_t>(bout - debut));
}

std::int32_t LecteurEntrees::nombre() {
    while (octetLa() && estBlanc(*p_)) ++p_;
    bool negatif = false;
    if (octetLa() && (*p_ == '+' || *p_ == '-')) negatif = *p_++ == '-';
    constexpr std::int64_t kPlafond = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t v = 0;
    for (;;) {
        sauterCR();
        if (!octetLa() || *p_ < '0' || *p_ > '9') break;
        v = v * 10 + (*p_++ - '0');
        if (v > kPlafond) v = kPlafond;
    }
    // The byte after the number: the field's 0x00.
    if (octetLa()) ++p_;
    if (negatif) return static_cast<std::int32_t>(-v);
    return v > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                        : static_cast<std::int32_t>(v);
}

namespace {
// A number written as a save writes it: 1 to 9 digits, nothing else.
bool chiffres(const char* p, const char* fin, std::int32_t& v) {
    if (fin - p < 1 || fin - p > 9) return false;
    std::int32_t n = 0;
    for (; p < fin; ++p) {
        if (*p < '0' || *p > '9') return false;
        n = n * 10 + (*p - '0');
    }
    v = n;
    return true;
}
}  // namespace

bool LecteurEntrees::lireVite(EntreeLue& e) {
    std::size_t i = prochainNul_;
    while (i < nombreNuls_ && nuls_[i] < p_) [[unlikely]] ++i;
    // An entry has at most 10 fields: they are looked for ahead of it.
    if (nombreNuls_ - i < 10 && vu_ < fin_) {
        prochainNul_ = i;
        avancer();
        i = 0;
    }
    const std::size_t trouves = nombreNuls_ - i;
    if (trouves < 7) return false;
    const char* const* n = nuls_ + i;
    if (!chiffres(n[0] + 1, n[1], e.nbReponses) || !chiffres(n[1] + 1, n[2], e.codeJuste)) return false;
    e.nombreReponses = champsReponses(e.nbReponses);
    const std::size_t champs = 5 + static_cast<std::size_t>(e.nombreReponses);
    if (trouves < champs) return false;
    auto entre = [](const char* debut, const char* bout) {
        return std::string_view(debut, static_cast<std::size_t>(bout - debut));
    };
    e.question = entre(p_, n[0]);
    e.image = entre(n[2] + 1, n[3]);
    e.aide = entre(n[3] + 1, n[4]);
    for (int k = 0; k < e.nombreReponses; ++k) e.reponses[k] = entre(n[4 + k] + 1, n[5 + k]);
    e.entiere = true;
    p_ = n[champs - 1] + 1;
    prochainNul_ = i + champs;
    return true;
}

void LecteurEntrees::lire(EntreeLue& e) {
    // Most entries: digits for numbers, every 0x00 already found.
    if (lireVite(e)) return;
    e.question = champ();
    e.nbReponses = nombre();
    e.codeJuste = nombre();
    e.image = champ();
    e.aide = champ();
    e.nombreReponses = champsReponses(e.nbReponses);
    for (int i = 0; i < e.nombreReponses; ++i) e.reponses[i] = champ(&e.entiere);
}

void chargerQuestionnaire(const Texte& nomNB, const Texte& nomQ) {
    // The former records, nodes and bytes make room for the new ones.
    std::string tampon = liste::viderPourCharger();
    try {
        const std::int32_t nombre = lireCompte(nomNB);
        std::int32_t lues = 0;
        std::size_t debut = 0, taille = 0;
        // The question file's bytes as they are on disk: the texts of the
        // records refer to them, and the list keeps them until it is emptied.
        if (lireSurDisque(nomQ, tampon, &debut, &taille)) {
            liste::installer(std::move(tampon), debut, taille);
            const std::string_view lus = liste::octetsCharges();
            LecteurEntrees lecteur(lus.data(), lus.data() + lus.size());
            EntreeLue e;
            // Each entry fills the record that creerDerniere() would have
            // linked blank after the previous one, made whole at once; each
            // answer node hangs in the chain as soon as it is made.
            auto remplir = [&e](Questions& q) {
                q.nbReponses = e.nbReponses;
                q.codeJuste = e.codeJuste;
                q.question = TexteFiche::lu(e.question);
                q.image = TexteFiche::lu(e.image);
                q.aide = TexteFiche::lu(e.aide);
                Reponses** lien = &q.reponses;
                for (int i = 0; i < e.nombreReponses; ++i) {
                    franchirEtape();
                    *lien = new Reponses{TexteFiche::lu(e.reponses[i]), nullptr};
                    lien = &(*lien)->suivante;
                }
            };
            // An entry past the end of the question file makes no record.
            for (; lues < nombre && lecteur.reste(); ++lues) {
                lecteur.lire(e);
                if (lues == 0) {
                    remplir(premiereQuestion);
                    continue;
                }
                Questions* q = new Questions;
                derniere->suivante = q;
                derniere = q;
                remplir(*q);
            }
            if (lues > 0) creerDerniere();
        }
        nbQuestions = lues;
        courante = derniere;
        liste::rendreSurplus();
    } catch (...) {
        // A load cut short (no memory left) releases what it made: the list
        // is left empty and whole, never half a questionnaire that a save
        // could write over the whole one.
        viderListe();
        throw;
    }
}

std::vector<FicheQuestion> lireFiches(const Texte& nomNB, const Texte& nomQ) {
    std::vector<FicheQuestion> fiches;
    const std::int32_t nombre = lireCompte(nomNB);
    std::string octets;
    std::size_t debut = 0, taille = 0;
    if (!lireSurDisque(nomQ, octets, &debut, &taille)) return fiches;
    LecteurEntrees lecteur(octets.data() + debut, octets.data() + debut + taille);
    EntreeLue e;
    for (std::int32_t lues = 0; lues < nombre && lecteur.reste(); ++lues) {
        lecteur.lire(e);
        FicheQuestion& q = fiches.emplace_back();
        q.nbReponses = e.nbReponses;
        q.codeJuste = e.codeJuste;
        q.question = texteLu(e.question);
        q.image = texteLu(e.image);
        q.aide = texteLu(e.aide);
        for (int i = 0; i < e.nombreReponses; ++i) q.reponses.push_back(texteLu(e.reponses[i]));
    }
    return fiches;
}

std::string octetsQuestions(const std::vector<FicheQuestion>& fiches) {
    std::string s;
    for (const FicheQuestion& q : fiches) {
        std::size_t i = 0;
        ecrireEntree(s, q, [&]() -> const Texte* { return i < q.reponses.size() ? &q.reponses[i++] : nullptr; });
    }
    return s;
}

std::int32_t passerEntrees(const char* debut, const char* fin, std::int32_t nombre, const char** apres) {
    LecteurEntrees lecteur(debut, fin);
    const char* p = debut;
    std::int32_t passees = 0;
    EntreeLue e;
    while (passees < nombre && lecteur.reste()) {
        lecteur.lire(e);
        if (!e.entiere) break;
        p = lecteur.position();
        ++passees;
    }
    *apres = p;
    return passees;
}

std::int32_t passerEntrees(FluxLecture& f, std::int32_t nombre) {
    const std::string& c = f.contenu();
    const char* apres = nullptr;
    const std::int32_t passees = passerEntrees(c.data() + f.position(), c.data() + c.size(), nombre, &apres);
    f.revenirA(static_cast<std::size_t>(apres - c.data()));
    return passees;
}

Avis enregistrerQuestionnaire() {
    if (nomNB.empty()) return {};
    EcritureGroupee g;
    g.ajouter("NbItem", octetsNbItem());
    g.ajouter("Item", octetsItem());
    g.ajouter(nomNB, octetsCompte(nbQuestions));
    g.ajouter(nomQ, octetsQuestions());
    return g.valider();
}

}  // namespace dov
