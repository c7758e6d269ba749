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

void ecrireEntree(FluxEcriture& f, const Questions& q) {
    f.ecrireChamp(q.question);
    f.ecrireNombre(q.nbReponses);
    f.ecrireNul();
    f.ecrireNombre(q.codeJuste);
    f.ecrireNul();
    f.ecrireChamp(q.image);
    f.ecrireChamp(q.aide);
    const int nombre = champsReponses(q.nbReponses);
    const Reponses* r = q.reponses;
    for (int i = 0; i < nombre; ++i) {
        f.ecrireChamp(r ? r->texte : Texte());
        if (r) r = r->suivante;
    }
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
        std::int32_t nombre = 0;
        {
            FluxLecture compte(nomNB);
            if (compte.ouvert()) nombre = lireNombre(compte);
        }
        if (nombre < 0) nombre = 0;
        FluxLecture f(nomQ);
        std::int32_t lues = 0;
        // An entry past the end of the question file makes no record.
        while (lues < nombre && f.ouvert() && !f.fin()) {
            Questions& q = *derniere;
            lireTexte(f, q.question);
            q.nbReponses = lireNombre(f);
            q.codeJuste = lireNombre(f);
            lireTexte(f, q.image);
            lireTexte(f, q.aide);
            const int n = champsReponses(q.nbReponses);
            // Each node hangs in the list as soon as it is made, so that a
            // load cut short finds it to release.
            Reponses** lien = &q.reponses;
            for (int i = 0; i < n; ++i) {
                franchirEtape();
                *lien = reemploi.noeud();
                lireTexte(f, (*lien)->texte);
                lien = &(*lien)->suivante;
            }
            reemploi.creerDerniere();
            ++lues;
        }
        nbQuestions = lues;
        courante = derniere;
    } catch (...) {
        // A load cut short (no memory left) releases what it made: the list
        // is left empty and whole, never half a questionnaire that a save
        // could write over the whole one.
        viderListe();
        throw;
    }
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
