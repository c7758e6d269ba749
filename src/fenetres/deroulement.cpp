#include "fenetres/deroulement.h"

#include <unordered_map>

#include "fenetres/DOV03.h"
#include "questionnaire/melange.h"

namespace fenetres::deroulement {

using namespace dov;

namespace {

struct Etat {
    ReglagesQuestionnaire reglages;
    Tirage tirage;
    std::int32_t questionsDuTest = 0;
    // Each question by its answers, which travel with it through every
    // reordering: its number in the file.
    std::unordered_map<const Reponses*, std::int32_t> numeros;
    OrdreReponses ordre = OrdreReponses::identite(0);
    const Questions* montree = nullptr;
    EssaisQuestion essais;
};

Etat& etat() {
    static Etat e;
    return e;
}

}  // namespace

void fixerReglages(const ReglagesQuestionnaire& r) { etat().reglages = r; }
const ReglagesQuestionnaire& reglages() { return etat().reglages; }
Tirage& tirage() { return etat().tirage; }

std::int32_t ordonnerPourLeTest() {
    Etat& e = etat();
    e.numeros.clear();
    e.montree = nullptr;
    std::int32_t i = 1;
    for (const Questions* q = &premiereQuestion; q && q != derniere && i <= nbQuestions; q = q->suivante)
        e.numeros.emplace(q->reponses, i++);
    const std::int32_t n = nbQuestions;
    const std::int32_t k = e.reglages.questionsParTest;
    if (k <= 0 || k >= n) {
        melangerQuestions();
        e.questionsDuTest = n;
        return n;
    }
    // The drawn questions come first, in the order drawn; the others follow,
    // never asked, so that the list still holds the whole questionnaire.
    const std::vector<std::int32_t> tirees = tirerQuestions(n, k, e.tirage);
    std::vector<std::int32_t> ordre(1, 0);
    std::vector<bool> prise(static_cast<std::size_t>(n) + 1, false);
    for (std::int32_t p : tirees) {
        ordre.push_back(p);
        prise[static_cast<std::size_t>(p)] = true;
    }
    for (std::int32_t p = 1; p <= n; ++p)
        if (!prise[static_cast<std::size_t>(p)]) ordre.push_back(p);
    reordonnerQuestions(ordre);
    e.questionsDuTest = k;
    return k;
}

std::int32_t questionsDuTest() { return etat().questionsDuTest; }

std::int32_t numeroDansLeFichier(const Questions& q) {
    const auto it = etat().numeros.find(q.reponses);
    return it == etat().numeros.end() ? 0 : it->second;
}

void montrerReponses(TForm1& f, const Questions& q) {
    Etat& e = etat();
    const std::int32_t n = std::min<std::int32_t>(q.nbReponses, 5);
    if (e.montree != &q) {
        e.montree = &q;
        e.essais = EssaisQuestion{};
        const bool fixe = e.reglages.ordreFixe.count(numeroDansLeFichier(q)) != 0;
        e.ordre = e.reglages.melangerReponses && !fixe ? OrdreReponses::tire(n, e.tirage) : OrdreReponses::identite(n);
    }
    for (std::int32_t p = 1; p <= n; ++p) {
        const Reponses* r = reponse(q, e.ordre.ecrite[static_cast<std::size_t>(p - 1)]);
        if (!r) break;
        f.memoReponse(p)->setText(r->texte);
        f.memoReponse(p)->Show();
        f.caseReponse(p)->Show();
    }
}

const OrdreReponses& ordreCourant() { return etat().ordre; }

std::int32_t codeCoche(TForm1& f) {
    bool coches[5];
    for (int i = 1; i <= 5; ++i) coches[i - 1] = f.caseReponse(i)->Checked();
    return etat().ordre.codeEcrit(coches);
}

bool apresFaux(TForm1& f, const Questions& q) {
    Etat& e = etat();
    if (!e.essais.apresFaux(e.reglages.montrerApres)) return false;
    const std::array<bool, 5> justes = e.ordre.casesJustes(q.codeJuste);
    for (int p = 1; p <= 5; ++p) f.caseReponse(p)->setChecked(justes[static_cast<std::size_t>(p - 1)]);
    return true;
}

bool reponseMontree() { return etat().essais.reponseMontree; }

}  // namespace fenetres::deroulement
