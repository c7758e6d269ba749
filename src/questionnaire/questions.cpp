#include "questionnaire/questions.h"

#include <algorithm>
#include <unordered_set>

#include "questionnaire/etat.h"

namespace dov {

Questions premiereQuestion{0, 0, Texte(), nullptr, Texte("V.bmp"), Texte(" "), nullptr};
Questions* derniere = &premiereQuestion;
Questions* courante = &premiereQuestion;
std::int32_t nbQuestions = 0;

namespace {
// A question holds at most five answers.
constexpr std::size_t kReponsesMax = 5;
}  // namespace

void rendreVierge(Questions& q) {
    q.nbReponses = 0;
    q.codeJuste = 0;
    q.question = Texte();
    q.reponses = nullptr;
    q.image = Texte("V.bmp");
    q.aide = Texte(" ");
    q.suivante = nullptr;
}

void libererChaine(Reponses* r, std::int32_t nombre) {
    // The nodes the count promises, then any that a question shortened by a
    // modification still holds after them.
    for (std::int32_t i = 0; i < nombre && r; ++i) {
        Reponses* suivante = r->suivante;
        delete r;
        r = suivante;
    }
    while (r) {
        Reponses* suivante = r->suivante;
        delete r;
        r = suivante;
    }
}

namespace {
void libererQuestion(Questions* q) {
    libererChaine(q->reponses, q->nbReponses);
    delete q;
}
}  // namespace

void viderListe() {
    Questions* q = premiereQuestion.suivante;
    while (q) {
        Questions* suivante = q->suivante;
        libererQuestion(q);
        q = suivante;
    }
    libererChaine(premiereQuestion.reponses, premiereQuestion.nbReponses);
    rendreVierge(premiereQuestion);
    nbQuestions = 0;
    derniere = &premiereQuestion;
    courante = &premiereQuestion;
}

void creerDerniere() {
    Questions* q = new Questions;
    rendreVierge(*q);
    derniere->suivante = q;
    derniere = q;
}

Reponses* creerChaine(const std::vector<Texte>& textes) {
    Reponses* tete = nullptr;
    Reponses** lien = &tete;
    for (const Texte& t : textes) {
        *lien = new Reponses{t, nullptr};
        lien = &(*lien)->suivante;
    }
    return tete;
}

Reponses* reponse(const Questions& q, int i) {
    Reponses* r = q.reponses;
    for (int k = 1; k < i && r; ++k) r = r->suivante;
    return i >= 1 ? r : nullptr;
}

int longueurChaine(const Reponses* r) {
    int n = 0;
    for (; r; r = r->suivante) ++n;
    return n;
}

void ajouterQuestion(std::int32_t codeJuste, const Texte& question, const Texte& image,
                     const Texte& aide, const std::vector<Texte>& reponses) {
    // A real record always has at least two answer nodes, and at most five.
    std::vector<Texte> textes(reponses.begin(),
                              reponses.begin() + static_cast<std::ptrdiff_t>(std::min(reponses.size(), kReponsesMax)));
    while (textes.size() < 2) textes.emplace_back();
    Questions& q = *derniere;
    q.nbReponses = static_cast<std::int32_t>(std::min(reponses.size(), kReponsesMax));
    q.codeJuste = codeJuste;
    q.question = question;
    q.image = image;
    q.aide = aide;
    q.reponses = creerChaine(textes);
    creerDerniere();
    ++nbQuestions;
    listeModifiee = true;
}

void retirerQuestion(Questions* precedente) {
    if (!precedente) return;
    Questions* q = precedente->suivante;
    // The blank trailing record is never removed.
    if (!q || q == derniere) return;
    precedente->suivante = q->suivante;
    libererQuestion(q);
    --nbQuestions;
    listeModifiee = true;
}

bool reponseJuste(std::int32_t codeJuste, int i) {
    switch (i) {
        case 1: return codeJuste % 10 != 0;
        case 2: return codeJuste % 100 >= 10;
        case 3: return codeJuste % 1000 >= 100;
        case 4: return codeJuste % 10000 >= 1000;
        case 5: return codeJuste >= 10000;
        default: return false;
    }
}

std::int32_t codeDesCases(const bool coches[5]) {
    static constexpr std::int32_t kPoids[5] = {1, 10, 100, 1000, 10000};
    std::int32_t code = 0;
    for (int i = 0; i < 5; ++i)
        if (coches[i]) code += kPoids[i];
    return code;
}

namespace {
std::string estVierge(const Questions& q) {
    if (q.nbReponses != 0) return "nbReponses n'est pas 0";
    if (q.codeJuste != 0) return "codeJuste n'est pas 0";
    if (!q.question.empty()) return "la question n'est pas vide";
    if (q.reponses) return "il a des réponses";
    if (!(q.image == "V.bmp")) return "l'image n'est pas V.bmp";
    if (!(q.aide == " ")) return "l'aide n'est pas \" \"";
    if (q.suivante) return "il a un successeur";
    return {};
}
}  // namespace

std::string verifierListe() {
    if (nbQuestions < 0) return "nbQuestions est négatif (" + std::to_string(nbQuestions) + ")";
    std::unordered_set<const Questions*> fiches;
    std::unordered_set<const Reponses*> noeuds;
    const Questions* q = &premiereQuestion;
    // Bounded walk: nbQuestions real records, then the blank trailing record.
    for (std::int32_t i = 1; i <= nbQuestions; ++i) {
        const std::string ici = "fiche " + std::to_string(i) + " : ";
        if (!q) return ici + "la chaîne finit avant nbQuestions fiches";
        if (q == &copiePremiere) return ici + "copiePremiere est dans la liste";
        if (!fiches.insert(q).second) return ici + "la chaîne boucle";
        if (q == derniere) return ici + "derniere est atteinte avant nbQuestions fiches";
        int n = 0;
        for (const Reponses* r = q->reponses; r; r = r->suivante) {
            if (!noeuds.insert(r).second) return ici + "un nœud de réponse est partagé ou la chaîne de réponses boucle";
            ++n;
        }
        if (n < 2) return ici + "moins de deux réponses";
        if (q->nbReponses >= 2 && q->nbReponses <= 5 && n < q->nbReponses)
            return ici + "moins de nœuds que nbReponses";
        q = q->suivante;
    }
    if (!q) return "la chaîne finit sans fiche vierge";
    if (q != derniere) return "la fiche après les nbQuestions fiches n'est pas derniere";
    if (fiches.count(q)) return "la chaîne boucle";
    if (q == &copiePremiere) return "copiePremiere est dans la liste";
    const std::string v = estVierge(*q);
    if (!v.empty()) return "la fiche vierge finale : " + v;
    return {};
}

}  // namespace dov
