#include "questionnaire/fichiers.h"

#include <bit>
#include <charconv>
#include <cstring>
#include <limits>

#include "questionnaire/catalogue.h"
#include "questionnaire/etat.h"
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

// A field as the file holds it, then its 0x00.
void ecrireChamp(std::string& s, const TexteFiche& t) {
    std::string_view surDisque;
    if (t.commeSurDisque(surDisque)) {
        // Read from a file: no 0x00 can be in it.
        octets::reecrire(surDisque, s);
    } else {
        // A 0x00 ends a field: one inside a text would cut the file's
        // entries.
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
    }
    s += '\0';
}

void ecrireNombre(std::string& s, std::int32_t n) {
    char t[16];
    const auto r = std::to_chars(t, t + sizeof t, n);
    s.append(t, static_cast<std::size_t>(r.ptr - t));
    s += '\0';
}

void ecrireEntree(std::string& s, const Questions& q) {
    ecrireChamp(s, q.question);
    ecrireNombre(s, q.nbReponses);
    ecrireNombre(s, q.codeJuste);
    ecrireChamp(s, q.image);
    ecrireChamp(s, q.aide);
    const int nombre = champsReponses(q.nbReponses);
    const Reponses* r = q.reponses;
    static const TexteFiche vide;
    for (int i = 0; i < nombre; ++i) {
        ecrireChamp(s, r ? r->texte : vide);
        if (r) r = r->suivante;
    }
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

}  // namespace

void ecrireQuestions(std::string& tampon, const std::function<void(std::string_view)>& deverser, std::size_t bloc) {
    tampon.clear();
    // The save's own cursor: courante stays where it is.
    const Questions* q = &premiereQuestion;
    for (std::int32_t i = 0; i < nbQuestions; ++i) {
        if (!q || !q->reponses) break;
        ecrireEntree(tampon, *q);
        q = q->suivante;
        if (deverser && tampon.size() >= bloc) {
            deverser(tampon);
            tampon.clear();
        }
    }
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
    const char* const stop = static_cast<std::size_t>(fin_ - vu_) > kMorceau ? vu_ + kMorceau : fin_;
    const char* q = vu_;
    nombreNuls_ = 0;
    prochainNul_ = 0;
    // Each 0x00 of a 64-byte block is recorded without a branch per byte:
    // four places are written whatever the block holds, and only as many
    // as it has count.
    auto noter = [this](const char* bloc, std::uint64_t m) {
        const char** o = nuls_ + nombreNuls_;
        const int n = std::popcount(m);
        for (int k = 0; k < 4; ++k) {
            o[k] = bloc + std::countr_zero(m);
            m &= m - 1;
        }
        for (int k = 4; k < n; ++k) {
            o[k] = bloc + std::countr_zero(m);
            m &= m - 1;
        }
        nombreNuls_ += static_cast<std::size_t>(n);
    };
#ifdef DOV_SSE2
    const __m128i zero = _mm_setzero_si128();
    const __m128i sub = _mm_set1_epi8('\x1A');
    for (; stop - q >= 64; q += 64) {
        __m128i v[4];
        for (int k = 0; k < 4; ++k) v[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 16 * k));
        std::uint64_t m = 0;
        for (int k = 0; k < 4; ++k)
            m |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v[k], zero)))} << (16 * k);
        const __m128i s = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v[0], sub), _mm_cmpeq_epi8(v[1], sub)),
                                       _mm_or_si128(_mm_cmpeq_epi8(v[2], sub), _mm_cmpeq_epi8(v[3], sub)));
        if (_mm_movemask_epi8(s) != 0) break;
        noter(q, m);
    }
#endif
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

bool LecteurEntrees::reste() {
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

void LecteurEntrees::lire(EntreeLue& e) {
    e.question = champ();
    e.nbReponses = nombre();
    e.codeJuste = nombre();
    e.image = champ();
    e.aide = champ();
    e.nombreReponses = champsReponses(e.nbReponses);
    for (int i = 0; i < e.nombreReponses; ++i) e.reponses[i] = champ(&e.entiere);
}

Texte texteLu(std::string_view o) {
    std::string s;
    s.reserve(o.size());
    octets::versMemoire(o, s);
    return Texte(std::move(s));
}

void chargerQuestionnaire(const Texte& nomNB, const Texte& nomQ) {
    // The former records, nodes and bytes make room for the new ones.
    std::string tampon = liste::viderPourCharger();
    std::int32_t nombre = 0;
    {
        FluxLecture compte(nomNB);
        if (compte.ouvert()) nombre = lireNombre(compte);
    }
    std::int32_t lues = 0;
    std::size_t debut = 0, taille = 0;
    // The question file's bytes as they are on disk: the texts of the
    // records refer to them, and the list keeps them until it is emptied.
    if (nombre > 0 && lireSurDisque(nomQ, tampon, &debut, &taille)) {
        liste::installer(std::move(tampon), debut, taille);
        const std::string_view lus = liste::octetsCharges();
        LecteurEntrees lecteur(lus.data(), lus.data() + lus.size());
        EntreeLue e;
        // An entry past the end of the question file makes no record.
        for (; lues < nombre && lecteur.reste(); ++lues) {
            lecteur.lire(e);
            Questions& q = *derniere;
            q.question = TexteFiche::lu(e.question);
            q.nbReponses = e.nbReponses;
            q.codeJuste = e.codeJuste;
            q.image = TexteFiche::lu(e.image);
            q.aide = TexteFiche::lu(e.aide);
            Reponses** lien = &q.reponses;
            for (int i = 0; i < e.nombreReponses; ++i) {
                *lien = new Reponses{TexteFiche::lu(e.reponses[i]), nullptr};
                lien = &(*lien)->suivante;
            }
            creerDerniere();
        }
    }
    nbQuestions = lues;
    courante = derniere;
    liste::rendreSurplus();
}

std::int32_t passerEntrees(FluxLecture& f, std::int32_t nombre) {
    const std::string& c = f.contenu();
    const char* const debut = c.data();
    LecteurEntrees lecteur(debut + f.position(), debut + c.size());
    const char* p = lecteur.position();
    std::int32_t passees = 0;
    EntreeLue e;
    while (passees < nombre && lecteur.reste()) {
        lecteur.lire(e);
        if (!e.entiere) break;
        p = lecteur.position();
        ++passees;
    }
    f.revenirA(static_cast<std::size_t>(p - debut));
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
