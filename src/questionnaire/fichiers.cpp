#include "questionnaire/fichiers.h"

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
    std::string_view lu;
    if (t.commeLu(lu)) {
        // Read from a file: no 0x00 can be in it.
        octets::ecrireLu(lu, s);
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
        auto taille = [&](const TexteFiche& t) { return t.commeLu(lu) ? lu.size() : t.octets().size(); };
        n += taille(q->question) + taille(q->image) + taille(q->aide) + 32;
        const Reponses* r = q->reponses;
        for (int j = 0, k = champsReponses(q->nbReponses); j < k && r; ++j, r = r->suivante) n += taille(r->texte) + 1;
    }
    return n + n / 16;
}

bool estBlanc(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// A text field at p: up to its 0x00, which is passed, or to the end.
std::string_view lireChamp(const char*& p, const char* fin, bool* termine = nullptr) {
    const char* nul = octets::prochain(p, fin, '\0');
    const std::string_view champ(p, static_cast<std::size_t>(nul - p));
    if (termine) *termine = nul < fin;
    p = nul < fin ? nul + 1 : fin;
    return champ;
}

// lireNombre on the bytes at p: blanks, a sign, digits saturated to 32 bits,
// then one byte passed whatever it is.
std::int32_t lireNombreA(const char*& p, const char* fin) {
    while (p < fin && estBlanc(*p)) ++p;
    bool negatif = false;
    if (p < fin && (*p == '+' || *p == '-')) negatif = *p++ == '-';
    constexpr std::int64_t kPlafond = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t v = 0;
    for (; p < fin && *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + (*p - '0');
        if (v > kPlafond) v = kPlafond;
    }
    if (p < fin) ++p;
    if (negatif) return static_cast<std::int32_t>(-v);
    return v > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                        : static_cast<std::int32_t>(v);
}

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

const char* lireEntree(const char* p, const char* fin, EntreeLue& e) {
    e.question = lireChamp(p, fin);
    e.nbReponses = lireNombreA(p, fin);
    e.codeJuste = lireNombreA(p, fin);
    e.image = lireChamp(p, fin);
    e.aide = lireChamp(p, fin);
    e.nombreReponses = champsReponses(e.nbReponses);
    for (int i = 0; i < e.nombreReponses; ++i) e.reponses[i] = lireChamp(p, fin, &e.entiere);
    return p;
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
    if (nombre > 0) {
        FluxLecture f(nomQ, std::move(tampon));
        if (f.ouvert()) {
            // The texts of the records refer to these bytes, which the list
            // keeps until it is emptied.
            std::string& lus = liste::octetsCharges();
            lus = f.prendreContenu();
            const char* p = lus.data();
            const char* const fin = p + lus.size();
            EntreeLue e;
            // An entry past the end of the question file makes no record.
            for (; lues < nombre && p < fin; ++lues) {
                p = lireEntree(p, fin, e);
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
    }
    nbQuestions = lues;
    courante = derniere;
    liste::rendreSurplus();
}

std::int32_t passerEntrees(FluxLecture& f, std::int32_t nombre) {
    const std::string& c = f.contenu();
    const char* const debut = c.data();
    const char* const fin = debut + c.size();
    const char* p = debut + f.position();
    std::int32_t passees = 0;
    EntreeLue e;
    while (passees < nombre && p < fin) {
        const char* const apres = lireEntree(p, fin, e);
        if (!e.entiere) break;
        p = apres;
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
