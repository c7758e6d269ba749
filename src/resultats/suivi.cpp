/*
 * Follows the running test and adds one line to the results when it ends. commencer opens the
 * record and numbers the questions, the calls made during the test note what happened under those
 * numbers, and terminer or abandonner hands all of it to ecrire. Outside a recorded test these
 * calls do nothing, so callers need not ask whether results are kept. A failed write does not stop
 * the test; it waits for echecASignaler.
 */
#include "resultats/suivi.h"

#include <cstdio>

#include "questionnaire/etat.h"
#include "resultats/csv.h"
#include "resultats/dossier.h"
#include "resultats/identite.h"
#include "resultats/resultat.h"

namespace dov::resultats {

Suivi& suivi() {
    static Suivi s;
    return s;
}

// Drops what was gathered before, even when the new test is not recorded, so a running test must
// be ended first for its line to be written.
void Suivi::commencer(bool enregistrer, const Texte& questionnaire, const Texte& eleve) {
    enCours_ = false;
    numeros_.clear();
    manquees_.clear();
    posees_.clear();
    desManquees_ = false;
    ordres_.clear();
    montrees_.clear();
    if (!enregistrer) return;
    enCours_ = true;
    questionnaire_ = questionnaire.enUtf8();
    eleve_ = eleve.enUtf8();
    dateHeure_ = maintenant();
    debut_ = secondes();
    nbQuestions_ = nbQuestions;
    std::int64_t n = 0;
    // A question's number is its place in the list, from 1, so this must run while the list is in
    // file order. The answers' pointer is the key the later calls look up.
    for (const Questions* q = &premiereQuestion; q && n < nbQuestions && q->reponses; q = q->suivante)
        numeros_.emplace(q->reponses, ++n);
}

void Suivi::validation(bool juste) {
    // Only a wrong first try counts as missed, so this must be called before nbEssais goes up for
    // the try.
    if (!enCours_ || juste || nbEssais != 0 || !courante) return;
    const auto it = numeros_.find(courante->reponses);
    if (it == numeros_.end()) return;
    manquees_.emplace(it->second, extraitQuestion(courante->question));
}

void Suivi::questionsPosees(const std::vector<std::int64_t>& numeros, bool desManquees) {
    if (!enCours_) return;
    posees_ = numeros;
    desManquees_ = desManquees;
    // Replaces the count taken by commencer, so this call must come after it.
    nbQuestions_ = static_cast<std::int64_t>(numeros.size());
}

void Suivi::ordreMontre(const Questions& q, const std::vector<std::int64_t>& ecrites) {
    if (!enCours_) return;
    const auto it = numeros_.find(q.reponses);
    if (it == numeros_.end()) return;
    // A question shown again keeps its first order, as verifierResultat refuses two for one
    // question.
    for (const auto& [numero, ordre] : ordres_)
        if (numero == it->second) return;
    ordres_.emplace_back(it->second, ecrites);
}

void Suivi::reponseMontree(const Questions& q) {
    if (!enCours_) return;
    if (const auto it = numeros_.find(q.reponses); it != numeros_.end()) montrees_.insert(it->second);
}

void Suivi::terminer() {
    if (enCours_) ecrire(true);
}

void Suivi::abandonner() {
    if (enCours_) ecrire(false);
}

void Suivi::ecrire(bool termine) {
    // Set first, so that a later terminer or abandonner cannot write the test twice.
    enCours_ = false;
    const Identite moi = identite();
    Resultat r;
    r.dateHeure = dateHeure_;
    r.compte = enUtf8Valide(moi.compte);
    r.poste = enUtf8Valide(moi.poste);
    r.eleve = eleve_;
    r.questionnaire = questionnaire_;
    // Brings a count into the range verifierResultat accepts: -3 gives 0.
    auto borne = [](std::int64_t n) { return n < 0 ? 0 : n > kNombreMax ? kNombreMax : n; };
    r.nbQuestions = borne(nbQuestions_);
    r.justes = borne(nbJustes);
    r.erreurs = borne(nbErreurs);
    r.termine = termine;
    r.duree = borne(secondes() - debut_);
    // The settings' columns: the pupil's test as it went, each question by
    // its number in the file.
    r.desManquees = desManquees_;
    // With no selection posees_ is empty and does not match a count of, say, 20; the column stays
    // empty and the test is questions 1 to 20.
    if (static_cast<std::int64_t>(posees_.size()) == r.nbQuestions) r.posees = posees_;
    const std::set<std::int64_t> posees(r.posees.begin(), r.posees.end());
    auto duTest = [&](std::int64_t n) { return r.posees.empty() ? n <= r.nbQuestions : posees.count(n) != 0; };
    for (const auto& [numero, texte] : manquees_) {
        // Number and text are skipped together, which keeps both lists the same length.
        if (!duTest(numero)) continue;
        r.manquees.push_back(numero);
        r.textesManques.push_back(texte);
    }
    for (const auto& [numero, ordre] : ordres_)
        if (duTest(numero)) r.ordres.push_back({numero, ordre});
    for (std::int64_t numero : montrees_)
        if (duTest(numero)) r.montrees.push_back(numero);
    numeros_.clear();
    manquees_.clear();
    posees_.clear();
    ordres_.clear();
    montrees_.clear();
    const Texte echec = ajouterResultat(r);
    if (echec.empty()) return;
    // The pupil's test goes on as if nothing happened; the teacher is told.
    if (echecs_++ == 0) {
        // Only the first reason is kept and printed; later failures are counted.
        echec_ = echec;
        std::fprintf(stderr, "dov3 : %s\n", echec.enUtf8().c_str());
    }
}

Texte Suivi::echecASignaler() {
    if (echecs_ == 0) return {};
    Texte m = echec_;
    // With three failures the message gives the first reason, then "2 autres tests".
    if (echecs_ > 1)
        m += " Depuis, "_t + enDecimal(echecs_ - 1) +
             (echecs_ > 2 ? " autres tests n'ont pas été enregistrés non plus."_t
                          : " autre test n'a pas été enregistré non plus."_t);
    echec_ = Texte();
    echecs_ = 0;
    return m;
}

void Suivi::fermer() {
    // Must come before the reset, which would lose the running test.
    abandonner();
    *this = Suivi();
}

}  // namespace dov::resultats
