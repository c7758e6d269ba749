#include "questionnaire/fichiers.h"

#include "questionnaire/catalogue.h"
#include "questionnaire/etat.h"
#include "questionnaire/interruption.h"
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

// One entry: the head fields of q, then the answer fields, each from the
// text that reponse() hands out in order (nullptr: an empty field).
template <class Fiche, class Reponse>
void ecrireEntree(FluxEcriture& f, const Fiche& q, Reponse&& reponse) {
    f.ecrireChamp(q.question);
    f.ecrireNombre(q.nbReponses);
    f.ecrireNul();
    f.ecrireNombre(q.codeJuste);
    f.ecrireNul();
    f.ecrireChamp(q.image);
    f.ecrireChamp(q.aide);
    for (int i = 0, n = champsReponses(q.nbReponses); i < n; ++i) {
        const Texte* t = reponse();
        f.ecrireChamp(t ? *t : Texte());
    }
}

void ecrireEntree(FluxEcriture& f, const Questions& q) {
    const Reponses* r = q.reponses;
    ecrireEntree(f, q, [&r]() -> const Texte* {
        const Texte* t = r ? &r->texte : nullptr;
        if (r) r = r->suivante;
        return t;
    });
}

// One entry read the loader's way: the head fields into q, then each answer
// field into the text that reponse() hands out.
template <class Fiche, class Reponse>
void lireEntree(FluxLecture& f, Fiche& q, Reponse&& reponse) {
    lireTexte(f, q.question);
    q.nbReponses = lireNombre(f);
    q.codeJuste = lireNombre(f);
    lireTexte(f, q.image);
    lireTexte(f, q.aide);
    for (int i = 0, n = champsReponses(q.nbReponses); i < n; ++i) lireTexte(f, reponse());
}

// The count file's number, then at most that many entries of the question
// file, each read by entree(f); an entry past the end of the question file
// is not read. Returns how many were.
template <class Entree>
std::int32_t lireEntrees(const Texte& nomNB, const Texte& nomQ, Entree&& entree) {
    std::int32_t nombre = 0;
    {
        FluxLecture compte(nomNB);
        if (compte.ouvert()) nombre = lireNombre(compte);
    }
    if (nombre < 0) nombre = 0;
    FluxLecture f(nomQ);
    std::int32_t lues = 0;
    while (lues < nombre && f.ouvert() && !f.fin()) {
        entree(f);
        ++lues;
    }
    return lues;
}

}  // namespace

std::string octetsQuestions() {
    FluxEcriture f;
    std::size_t estimation = 0;
    const Questions* q = &premiereQuestion;
    for (std::int32_t i = 0; i < nbQuestions && q && q->reponses; ++i, q = q->suivante) {
        estimation += q->question.size() + q->image.size() + q->aide.size() + 64;
        for (const Reponses* r = q->reponses; r; r = r->suivante) estimation += r->texte.size() + 1;
    }
    f.surDisque().reserve(estimation + estimation / 16);
    // The save's own cursor: courante stays where it is.
    q = &premiereQuestion;
    for (std::int32_t i = 0; i < nbQuestions; ++i) {
        if (!q || !q->reponses) break;
        ecrireEntree(f, *q);
        q = q->suivante;
    }
    return std::move(f.surDisque());
}

namespace {

// The records of the list that a load replaces, taken up again for the new
// questions: their texts keep their buffers, so loading over a list that
// held questions makes almost no allocation. What is not taken up is
// released at the end, so the list holds afterwards just what it would hold
// had it been emptied first.
class Reemploi {
public:
    Reemploi() {
        fiches_ = premiereQuestion.suivante;
        premiereQuestion.suivante = nullptr;
        rendre(premiereQuestion.reponses);
        premiereQuestion.reponses = nullptr;
    }
    ~Reemploi() {
        while (fiches_) {
            Questions* suivante = fiches_->suivante;
            libererChaine(fiches_->reponses, 0);
            delete fiches_;
            fiches_ = suivante;
        }
        libererChaine(noeuds_, 0);
    }
    Reemploi(const Reemploi&) = delete;
    Reemploi& operator=(const Reemploi&) = delete;

    // creerDerniere() with a former record when there is one left.
    void creerDerniere() {
        if (!fiches_) {
            dov::creerDerniere();
            return;
        }
        Questions* q = fiches_;
        fiches_ = q->suivante;
        rendre(q->reponses);
        rendreVierge(*q);
        derniere->suivante = q;
        derniere = q;
    }
    // A blank answer node, a former one when there is one left; its text is
    // overwritten by the loader.
    Reponses* noeud() {
        if (!noeuds_) return new Reponses;
        Reponses* r = noeuds_;
        noeuds_ = r->suivante;
        r->suivante = nullptr;
        return r;
    }

private:
    // Keeps every node of a chain; the record's own nodes come out first.
    void rendre(Reponses* r) {
        while (r) {
            Reponses* suivante = r->suivante;
            r->suivante = noeuds_;
            noeuds_ = r;
            r = suivante;
        }
    }
    Questions* fiches_ = nullptr;
    Reponses* noeuds_ = nullptr;
};

}  // namespace

void chargerQuestionnaire(const Texte& nomNB, const Texte& nomQ) {
    Reemploi reemploi;
    viderListe();
    try {
        nbQuestions = lireEntrees(nomNB, nomQ, [&](FluxLecture& f) {
            Questions& q = *derniere;
            // Each node hangs in the list as soon as it is made, so that a
            // load cut short finds it to release.
            Reponses** lien = &q.reponses;
            lireEntree(f, q, [&]() -> Texte& {
                franchirEtape();
                *lien = reemploi.noeud();
                Texte& t = (*lien)->texte;
                lien = &(*lien)->suivante;
                return t;
            });
            reemploi.creerDerniere();
        });
        courante = derniere;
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
    lireEntrees(nomNB, nomQ, [&](FluxLecture& f) {
        FicheQuestion& q = fiches.emplace_back();
        lireEntree(f, q, [&]() -> Texte& { return q.reponses.emplace_back(); });
    });
    return fiches;
}

std::string octetsQuestions(const std::vector<FicheQuestion>& fiches) {
    FluxEcriture f;
    for (const FicheQuestion& q : fiches) {
        std::size_t i = 0;
        ecrireEntree(f, q, [&]() -> const Texte* { return i < q.reponses.size() ? &q.reponses[i++] : nullptr; });
    }
    return std::move(f.surDisque());
}

std::int32_t passerEntrees(FluxLecture& f, std::int32_t nombre) {
    std::int32_t passees = 0;
    while (passees < nombre && !f.fin()) {
        const std::size_t debut = f.position();
        f.lireChamp();
        const std::int32_t nbReponses = lireNombre(f);
        lireNombre(f);
        f.lireChamp();
        f.lireChamp();
        bool entiere = false;
        for (int i = 0, n = champsReponses(nbReponses); i < n; ++i) f.lireChamp(&entiere);
        if (!entiere) {
            f.revenirA(debut);
            break;
        }
        ++passees;
    }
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
