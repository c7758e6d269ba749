#include "fenetres/deroulement.h"

#include <algorithm>
#include <map>
#include <functional>
#include <vector>

#include "fenetres/DOV03.h"
#include "fenetres/construction.h"
#include "questionnaire/etat.h"
#include "questionnaire/melange.h"
#include "resultats/suivi.h"

namespace fenetres::deroulement {

using namespace dov;

namespace {

struct Etat {
    ReglagesQuestionnaire reglages;
    Tirage tirage;
    std::int32_t questionsDuTest = 0;
    // Each question by its answers, which travel with it through every
    // reordering: its number in the file. Sorted by the answers' place, one
    // block for the whole list ("Tout" has 24 000 questions), the first
    // record first where two share it (records without answers).
    std::vector<std::pair<const Reponses*, std::int32_t>> numeros;
    OrdreReponses ordre = OrdreReponses::identite(0);
    const Questions* montree = nullptr;
    EssaisQuestion essais;
    // Missed at the first try in the test under way or just ended: the
    // number in the file, and the record while the list holds it.
    std::map<std::int32_t, const Questions*> manquees;
    // The next test asks these alone (numbers in the file), and the one
    // under way does.
    std::vector<std::int32_t> aRefaire;
    bool desManquees = false;
    // The review of the questions missed: which one shows.
    std::vector<const Questions*> revue;
    std::size_t placeRevue = 0;
    // What the end of a test and the review add to the main window, made
    // at their first use.
    TButton* revoir = nullptr;
    TButton* refaire = nullptr;
    TButton* suivante = nullptr;
    TMemo* aide = nullptr;
    TLabel* montreeAnnonce = nullptr;
};

Etat& etat() {
    static Etat e;
    return e;
}

}  // namespace

void fixerReglages(const ReglagesQuestionnaire& r) { etat().reglages = r; }
const ReglagesQuestionnaire& reglages() { return etat().reglages; }
Tirage& tirage() { return etat().tirage; }
void semer(std::uint64_t graine) { etat().tirage = Tirage(graine); }

std::int32_t ordonnerPourLeTest() {
    Etat& e = etat();
    e.numeros.clear();
    e.montree = nullptr;
    e.manquees.clear();
    e.desManquees = false;
    std::int32_t i = 1;
    e.numeros.reserve(static_cast<std::size_t>(std::max(nbQuestions, 0)));
    for (const Questions* q = &premiereQuestion; q && q != derniere && i <= nbQuestions; q = q->suivante)
        e.numeros.emplace_back(q->reponses, i++);
    std::sort(e.numeros.begin(), e.numeros.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? std::less<const Reponses*>()(a.first, b.first) : a.second < b.second;
    });
    const std::int32_t n = nbQuestions;
    if (!e.aRefaire.empty()) {
        // The questions missed before, in a new order, then the others,
        // never asked.
        std::vector<std::int32_t> refaites;
        std::vector<bool> prise(static_cast<std::size_t>(n) + 1, false);
        for (std::int32_t p : e.aRefaire)
            if (p >= 1 && p <= n && !prise[static_cast<std::size_t>(p)]) {
                refaites.push_back(p);
                prise[static_cast<std::size_t>(p)] = true;
            }
        e.aRefaire.clear();
        if (!refaites.empty()) {
            for (std::size_t j = refaites.size(); j > 1; --j)
                std::swap(refaites[j - 1], refaites[static_cast<std::size_t>(e.tirage.entier(j))]);
            std::vector<std::int32_t> ordre(1, 0);
            ordre.insert(ordre.end(), refaites.begin(), refaites.end());
            for (std::int32_t p = 1; p <= n; ++p)
                if (!prise[static_cast<std::size_t>(p)]) ordre.push_back(p);
            reordonnerQuestions(ordre);
            e.desManquees = true;
            e.questionsDuTest = static_cast<std::int32_t>(refaites.size());
            resultats::suivi().questionsPosees(std::vector<std::int64_t>(refaites.begin(), refaites.end()), true);
            return e.questionsDuTest;
        }
    }
    const std::int32_t k = e.reglages.questionsParTest;
    if (k <= 0 || k >= n) {
        melangerQuestions();
        e.questionsDuTest = 0;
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
    // The results say which questions this pupil had.
    resultats::suivi().questionsPosees(std::vector<std::int64_t>(tirees.begin(), tirees.end()), false);
    return k;
}

std::int32_t questionsDuTest() { return etat().questionsDuTest; }

bool auDelaDuTirage(std::int32_t numero) { return etat().questionsDuTest > 0 && numero > etat().questionsDuTest; }

std::int32_t numeroDansLeFichier(const Questions& q) {
    const auto& numeros = etat().numeros;
    const auto it = std::lower_bound(numeros.begin(), numeros.end(), q.reponses, [](const auto& a, const Reponses* r) {
        return std::less<const Reponses*>()(a.first, r);
    });
    return it == numeros.end() || it->first != q.reponses ? 0 : it->second;
}

void montrerReponses(TForm1& f, const Questions& q) {
    Etat& e = etat();
    const std::int32_t n = std::min<std::int32_t>(q.nbReponses, 5);
    if (e.montree != &q) {
        e.montree = &q;
        e.essais = EssaisQuestion{};
        if (e.montreeAnnonce) e.montreeAnnonce->Hide();
        const bool fixe = !e.reglages.ordreFixe.empty() && e.reglages.ordreFixe.count(empreinteQuestion(q)) != 0;
        e.ordre = e.reglages.melangerReponses && !fixe ? OrdreReponses::tire(n, e.tirage) : OrdreReponses::identite(n);
        // The results say in which order this pupil saw the answers.
        if (e.reglages.melangerReponses && n > 0)
            resultats::suivi().ordreMontre(
                q, std::vector<std::int64_t>(e.ordre.ecrite.begin(), e.ordre.ecrite.begin() + n));
    }
    for (std::int32_t p = 1; p <= n; ++p) {
        const Reponses* r = reponse(q, e.ordre.ecrite[static_cast<std::size_t>(p - 1)]);
        if (!r) break;
        f.memoReponse(p)->setText(r->texte.valeur());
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

namespace {

using construction::placer;

TButton* bouton(TForm1& f, TButton*& b, const char* nom, int haut, const Texte& caption, void (*clic)(TForm1&)) {
    if (!b) {
        b = placer<TButton>(&f, nom, 24, haut, 250, 25);
        b->setCaption(caption);
        b->OnClick = [&f, clic](TObject*) { clic(f); };
    }
    return b;
}

TLabel* annonceReponseMontree(TForm1& f) {
    Etat& e = etat();
    if (!e.montreeAnnonce) {
        e.montreeAnnonce = construction::etiquette(&f, "LabelReponseMontree", 24, 440, 330, 20,
                                                   "La bonne réponse est cochée."_t);
        e.montreeAnnonce->setFont(construction::police(clRed, 13, true));
        // Said by a screen reader when it shows, as the verdict is.
        e.montreeAnnonce->setAlerte(true);
        e.montreeAnnonce->Hide();
    }
    return e.montreeAnnonce;
}

}  // namespace

bool apresFaux(TForm1& f, const Questions& q) {
    Etat& e = etat();
    if (!e.essais.apresFaux(e.reglages.montrerApres)) return false;
    const std::array<bool, 5> justes = e.ordre.casesJustes(q.codeJuste);
    for (int p = 1; p <= 5; ++p) f.caseReponse(p)->setChecked(justes[static_cast<std::size_t>(p - 1)]);
    annonceReponseMontree(f)->Show();
    resultats::suivi().reponseMontree(q);
    return true;
}

bool reponseMontree() { return etat().essais.reponseMontree; }

void validation(const Questions& q, bool juste, std::int32_t essaisAvant) {
    if (juste || essaisAvant != 0) return;
    if (const std::int32_t n = numeroDansLeFichier(q); n > 0) etat().manquees.emplace(n, &q);
}

std::vector<std::int32_t> manquees() {
    std::vector<std::int32_t> v;
    for (const auto& [n, q] : etat().manquees) v.push_back(n);
    return v;
}

bool testDesManquees() { return etat().desManquees; }

void finDuTest(TForm1& f) {
    Etat& e = etat();
    if (e.montreeAnnonce) e.montreeAnnonce->Hide();
    e.montree = nullptr;
    if (!e.reglages.revoirManquees || e.manquees.empty()) return;
    bouton(f, e.revoir, "ButtonRevoirManquees", 24, "Revoir les questions manquées"_t, revoirManquees)->Show();
    bouton(f, e.refaire, "ButtonRefaireManquees", 56, "Refaire les questions manquées"_t, refaireManquees)->Show();
}

void oublier() {
    // Field by field (the generator stays as it was seeded).
    Etat& e = etat();
    e.reglages = ReglagesQuestionnaire{};
    e.questionsDuTest = 0;
    std::vector<std::pair<const Reponses*, std::int32_t>>().swap(e.numeros);
    e.ordre = OrdreReponses::identite(0);
    e.montree = nullptr;
    e.essais = EssaisQuestion{};
    e.manquees.clear();
    e.aRefaire.clear();
    e.desManquees = false;
    e.revue.clear();
    e.placeRevue = 0;
    e.revoir = e.refaire = e.suivante = nullptr;
    e.aide = nullptr;
    e.montreeAnnonce = nullptr;
}

void cacherFin(TForm1& f) {
    Etat& e = etat();
    for (TControl* c : std::initializer_list<TControl*>{e.revoir, e.refaire, e.suivante, e.aide, e.montreeAnnonce})
        if (c) c->Hide();
    e.revue.clear();
    (void)f;
}

namespace {

void montrerRevue(TForm1& f) {
    Etat& e = etat();
    for (TMemo* m : {f.Memo1, f.Memo2, f.Memo3, f.Memo4, f.Memo5, f.Memo6}) m->Hide();
    for (int i = 1; i <= 5; ++i) {
        f.caseReponse(i)->Hide();
        f.caseReponse(i)->setChecked(false);
    }
    if (e.placeRevue >= e.revue.size()) {
        // The review is over; the test of the questions missed is still
        // offered.
        for (TControl* c : std::initializer_list<TControl*>{e.suivante, e.aide})
            if (c) c->Hide();
        e.revue.clear();
        if (e.revoir) e.revoir->Show();
        f.Image1->LoadFromFile("V.bmp");
        return;
    }
    const Questions& q = *e.revue[e.placeRevue];
    f.Memo1->setText(q.question.valeur());
    f.Memo1->Show();
    // As written, the right answers ticked.
    construction::montrerReponses(f, q);
    for (int i = 1; i <= 5; ++i) f.caseReponse(i)->setChecked(reponseJuste(q.codeJuste, i));
    if (!e.aide) {
        e.aide = placer<TMemo>(&f, "MemoAideRevue", 620, 56, 320, 260);
        e.aide->setReadOnly(true);
        e.aide->setWordWrap(true);
        e.aide->setNomAccessible("Texte d'aide");
    }
    e.aide->setText(q.aide.valeur());
    e.aide->Show();
    bouton(f, e.suivante, "ButtonManqueeSuivante", 376, "Question suivante", questionManqueeSuivante)->Show();
    f.Image1->LoadFromFile(q.image);
}

}  // namespace

void revoirManquees(TForm1& f) {
    Etat& e = etat();
    e.revue.clear();
    for (const auto& [n, q] : e.manquees) e.revue.push_back(q);
    e.placeRevue = 0;
    if (e.revoir) e.revoir->Hide();
    montrerRevue(f);
}

void questionManqueeSuivante(TForm1& f) {
    Etat& e = etat();
    ++e.placeRevue;
    montrerRevue(f);
}

void refaireManquees(TForm1& f) {
    Etat& e = etat();
    std::vector<std::int32_t> v = manquees();
    cacherFin(f);
    if (v.empty()) return;
    e.aRefaire = std::move(v);
    f.lancerTest();
}

}  // namespace fenetres::deroulement
