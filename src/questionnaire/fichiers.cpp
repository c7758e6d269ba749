#include "questionnaire/fichiers.h"

#include <algorithm>
#include <new>

#include "questionnaire/catalogue.h"
#include "questionnaire/etat.h"
#include "questionnaire/interruption.h"
#include "questionnaire/journal.h"
#include "questionnaire/questions.h"
#include "questionnaire/systeme.h"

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
    while (lues < nombre && lues < kQuestionsMax && f.ouvert() && !f.fin()) {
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

namespace {

Texte messageTropDeQuestions(const Texte& nomQ) {
    return "Le fichier "_t + nomQ + " compte plus de "_t + enDecimal(kQuestionsMax) +
           " questions : ce n'est pas un questionnaire, il n'est pas chargé."_t;
}

Texte messageChampTropLong(const Texte& nomQ) {
    return "Le fichier "_t + nomQ + " a un texte de plus de "_t + enDecimal(static_cast<long long>(kChampMax >> 20)) +
           " Mo : il n'est pas chargé."_t;
}

// What this station loaded, as hashes of the files' readable content.
struct Empreinte {
    bool connue = false;
    Texte nomNB;
    std::uint64_t compte = 0, questions = 0;
};

Empreinte& empreinteChargee() {
    static Empreinte e;
    return e;
}

Empreinte empreinteSurDisque(int k) {
    Empreinte e;
    e.connue = true;
    e.nomNB = nomCompte(k);
    std::string o;
    const systeme::Lecture c = journal::lireDonnee(nomCompte(k).octets(), kCompteMax, o);
    e.compte = c == systeme::Lecture::Bonne ? systeme::empreinte(o) : 0;
    const systeme::Lecture q = journal::lireDonnee(nomQuestions(k).octets(), kFichierMax, o);
    e.questions = q == systeme::Lecture::Bonne ? systeme::empreinte(o) : 0;
    // A file that cannot be read now (held by another program) tells
    // nothing either way: the write that follows says what stops it.
    auto lisible = [](systeme::Lecture r) { return r == systeme::Lecture::Bonne || r == systeme::Lecture::Absent; };
    e.connue = lisible(c) && lisible(q);
    return e;
}

// "Tout" is rebuilt by every save: what was loaded of it is never kept.
bool estTout(const Texte& nomNB) { return nomNB == nomCompte(1); }

}  // namespace

namespace empreinte {

bool inchangee(int k) {
    Empreinte& e = empreinteChargee();
    if (!e.connue || e.nomNB != nomCompte(k)) return true;
    const Empreinte disque = empreinteSurDisque(k);
    if (!disque.connue || (disque.compte == e.compte && disque.questions == e.questions)) return true;
    e = disque;
    return false;
}

void noter(const Texte& nomNB, std::uint64_t compte, std::uint64_t questions) {
    Empreinte& e = empreinteChargee();
    e.connue = !estTout(nomNB);
    e.nomNB = nomNB;
    e.compte = compte;
    e.questions = questions;
}

}  // namespace empreinte

void suivreEmpreinte(int ancien, int nouveau) {
    Empreinte& e = empreinteChargee();
    if (e.connue && e.nomNB == nomCompte(ancien)) e.nomNB = nomCompte(nouveau);
    else if (e.connue && e.nomNB == nomCompte(nouveau)) e.nomNB = nomCompte(ancien);
}

namespace {
struct LimitesMontrees {
    std::vector<std::pair<Texte, unsigned>> deja;
};
LimitesMontrees& limitesMontrees() {
    static LimitesMontrees l;
    return l;
}
}  // namespace

void oublierEmpreinte() {
    empreinteChargee() = Empreinte{};
    limitesMontrees().deja.clear();
}

Avis chargerQuestionnaire(const Texte& nomNB, const Texte& nomQ) {
    Reemploi reemploi;
    viderListe();
    Avis avis;
    Texte refus;
    std::int32_t lues = 0;
    empreinteChargee().connue = false;
    try {
        journal::GardeLecture garde;
        refus = poste::verifierEntree(nomNB);
        std::int32_t nombre = 0;
        const bool suivre = refus.empty() && !estTout(nomNB);
        FluxLecture compte = refus.empty() ? FluxLecture(nomNB, kCompteMax, suivre) : FluxLecture::depuisOctets("");
        if (compte.ouvert()) nombre = lireNombre(compte);
        else if (!compte.erreur().empty()) avis.push_back(compte.erreur());
        if (nombre < 0) nombre = 0;
        FluxLecture f = refus.empty() ? FluxLecture(nomQ, kFichierMax, suivre) : FluxLecture::depuisOctets("");
        if (!f.erreur().empty()) avis.push_back(f.erreur());
        // An entry past the end of the question file makes no record.
        while (refus.empty() && lues < nombre && f.ouvert() && !f.fin()) {
            if (lues == kQuestionsMax) {
                refus = messageTropDeQuestions(nomQ);
                break;
            }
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
            ++lues;
            if (f.champTropLong()) refus = messageChampTropLong(nomQ);
        }
        if (refus.empty() && !estTout(nomNB)) {
            Empreinte& e = empreinteChargee();
            e.connue = true;
            e.nomNB = nomNB;
            e.compte = compte.empreinte();
            e.questions = f.empreinte();
        }
    } catch (const std::bad_alloc&) {
        refus = "La mémoire manque pour charger le fichier "_t + nomQ + " : le questionnaire n'est pas chargé."_t;
    } catch (...) {
        // A load cut short releases what it made: the list is left empty and
        // whole, never half a questionnaire that a save could write over the
        // whole one.
        viderListe();
        empreinteChargee().connue = false;
        throw;
    }
    if (!refus.empty()) {
        viderListe();
        lues = 0;
        empreinteChargee().connue = false;
        avis.push_back(refus);
    }
    nbQuestions = lues;
    courante = derniere;
    return avis;
}

std::int32_t passerCommeLeChargeur(FluxLecture& f, std::int32_t nombre, std::string& correctif, Texte& erreur,
                                   const Texte& nomQ) {
    correctif.clear();
    std::int32_t lues = 0;
    while (lues < nombre && !f.fin()) {
        if (lues == kQuestionsMax) {
            erreur = messageTropDeQuestions(nomQ);
            return -1;
        }
        // The fields the end of the file leaves without their 0x00, each read
        // by the loader as what is left (then as empty).
        std::size_t ouverts = 0;
        bool tropLong = false;
        auto texte = [&] {
            bool termine = false;
            tropLong = champTropLong(f.lireChamp(&termine)) || tropLong;
            if (!termine) ++ouverts;
        };
        auto nombreLu = [&] {
            bool termine = false;
            const std::int32_t v = lireNombre(f, &termine);
            if (!termine) ++ouverts;
            return v;
        };
        texte();
        const std::int32_t nbReponses = nombreLu();
        nombreLu();
        texte();
        texte();
        for (int i = 0, n = champsReponses(nbReponses); i < n; ++i) texte();
        if (tropLong) {
            erreur = messageChampTropLong(nomQ);
            return -1;
        }
        correctif.assign(ouverts, '\0');
        ++lues;
    }
    return lues;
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

namespace {

// The earlier Windows program reads a field into 2000 bytes (each LF held as
// CR CR LF), shuffles at most 499 questions, holds a title in 256 bytes.
constexpr std::size_t kChampAncien = 1999;
constexpr std::int32_t kQuestionsAnciennes = 499;

std::size_t longueurRelue(const Texte& t) {
    const std::string& o = t.octets();
    // Each byte is held in at most three: only a long text needs counting.
    if (o.size() * 3 <= kChampAncien) return o.size() * 3;
    const auto cr = static_cast<std::size_t>(std::count(o.begin(), o.end(), '\r'));
    const auto lf = static_cast<std::size_t>(std::count(o.begin(), o.end(), '\n'));
    return o.size() - cr + 2 * lf;
}

// Once per questionnaire and set of limits: which ones this save passes.
Texte messageLimites(const Texte& titre) {
    std::size_t champ = 0;
    const Questions* q = &premiereQuestion;
    for (std::int32_t i = 0; i < nbQuestions && q && q->reponses; ++i, q = q->suivante) {
        champ = std::max({champ, longueurRelue(q->question), longueurRelue(q->image), longueurRelue(q->aide)});
        const Reponses* r = q->reponses;
        for (int j = 0, n = champsReponses(q->nbReponses); j < n && r; ++j, r = r->suivante)
            champ = std::max(champ, longueurRelue(r->texte));
    }
    const unsigned limites = (nbQuestions > kQuestionsAnciennes ? 1u : 0u) | (champ > kChampAncien ? 2u : 0u) |
                             (titre.size() > kLongueurTitreMax ? 4u : 0u);
    auto& deja = limitesMontrees().deja;
    auto vu = std::find_if(deja.begin(), deja.end(), [&](const auto& p) { return p.first == titre; });
    const unsigned avant = vu == deja.end() ? 0u : vu->second;
    if (vu == deja.end()) deja.emplace_back(titre, limites);
    else vu->second = limites;
    if (limites == 0 || limites == avant) return {};
    std::vector<Texte> quoi;
    if (limites & 1u)
        quoi.push_back(enDecimal(nbQuestions) + " questions (il en mélange 499 au plus)"_t);
    if (limites & 2u)
        quoi.push_back("un texte de "_t + enDecimal(static_cast<long long>(champ)) + " octets (il en lit 1999 au plus)"_t);
    if (limites & 4u)
        quoi.push_back("un titre de "_t + enDecimal(static_cast<long long>(titre.size())) +
                       " caractères (il en lit 255 au plus)"_t);
    Texte liste;
    for (std::size_t i = 0; i < quoi.size(); ++i) liste += (i == 0 ? Texte() : Texte(" ; ")) + quoi[i];
    return "« "_t + titre + " » est enregistré en entier, mais dépasse ce que l'ancien programme Windows sait lire : "_t +
           liste + ". Avec lui, ce questionnaire ne serait lu qu'en partie."_t;
}

}  // namespace

std::string nomDansSupprimes(const Texte& titre, const std::string& suffixe) {
    // A name any system accepts: no separator, no character Windows refuses,
    // not too long; the title in UTF-8, the way file managers show names.
    std::string t;
    for (char c : titre.enUtf8()) {
        const unsigned char u = static_cast<unsigned char>(c);
        t += (u < 0x20 || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos) ? '_' : c;
    }
    while (!t.empty() && (t.back() == ' ' || t.back() == '.')) t.pop_back();
    while (!t.empty() && (t.front() == ' ' || t.front() == '.')) t.erase(t.begin());
    if (t.size() > 120) {
        t.resize(120);
        // Never half of a UTF-8 character.
        while (!t.empty() && (static_cast<unsigned char>(t.back()) & 0xC0) == 0x80) t.pop_back();
        if (!t.empty() && static_cast<unsigned char>(t.back()) >= 0xC0) t.pop_back();
    }
    if (t.empty()) t = "sans titre";
    const std::string base = std::string(journal::kSupprimes) + "/" + t + " (" + systeme::dateLisible() + ") ";
    std::string nom = base + suffixe;
    for (int i = 2; systeme::existe(nom); ++i) nom = base + suffixe + " (" + std::to_string(i) + ")";
    return nom;
}

Avis enregistrerQuestionnaire(bool* fait) {
    if (fait) *fait = false;
    if (nomNB.empty()) return {};
    const Texte pasFait = "rien n'est enregistré"_t;
    journal::GardeEcriture garde;
    if (Avis a = garde.prendre(pasFait); !a.empty()) return a;
    Avis avis;
    const int k0 = questionnaireCourant;
    const Texte titre0 = k0 >= 1 && k0 <= kMaxQuestionnaires && itemsTest[static_cast<std::size_t>(k0 - 1)]
                             ? itemsTest[static_cast<std::size_t>(k0 - 1)]->titre()
                             : Texte();
    const int preparation = poste::preparerEcriture(pasFait, avis);
    if (preparation == -2) return avis;
    if (preparation < 0) {
        // The list stays as it is, and somewhere it can be saved.
        if (questionnaireCourant == 0 && k0 >= 2 && menuTest && nbQuestionnaires < kMaxQuestionnaires) {
            EntreeTest* e = menuTest->creerEntree(titre0);
            ++nbQuestionnaires;
            itemsTest[static_cast<std::size_t>(nbQuestionnaires - 1)] = e;
            menuTest->ajouterEntree(e);
            questionnaireCourant = nbQuestionnaires;
            composerNoms(questionnaireCourant);
            avis.push_back("Vos questions sont toujours là, sous « "_t + titre0 +
                           " », ajouté en fin de menu Test : « Enregistrer sur Disque » les enregistrera comme un nouveau questionnaire."_t);
        } else if (questionnaireCourant != 0) {
            avis.push_back("Vos questions sont toujours là, sous « "_t + titre0 +
                           " » : « Enregistrer sur Disque » une nouvelle fois les enregistrera."_t);
        }
        return avis;
    }
    const int k = questionnaireCourant;
    const Texte titre = k >= 1 ? itemsTest[static_cast<std::size_t>(k - 1)]->titre() : Texte();
    if (k >= 2 && !empreinte::inchangee(k))
        return {"Un autre poste a enregistré « "_t + titre +
                " » depuis que vous l'avez ouvert : rien n'est enregistré, pour ne pas effacer son travail. Vos questions sont toujours là ; « Enregistrer sur Disque » une nouvelle fois remplacera les siennes."_t};

    std::string compte = octetsCompte(nbQuestions);
    std::string questions = octetsQuestions();
    const CatalogueDisque ecrit = poste::catalogueDuMenu();
    journal::Operation op(pasFait);
    op.ecrire("NbItem", octetsNbItem(ecrit));
    op.ecrire("Item", octetsItem(ecrit));
    if (k >= 2) {
        // A new entry's number may still hold the files of one the earlier
        // program deleted: they are kept, not overwritten unseen.
        const bool nouvelle = poste::catalogueLu() && k > std::min<int>(poste::catalogueConnu().nombre, kMaxQuestionnaires);
        if (nouvelle) {
            for (const auto& [nom, suffixe] : {std::pair{nomCompte(k), "dovNB"}, std::pair{nomQuestions(k), "dovQ"}})
                if (systeme::existe(nom.octets()))
                    op.copier(nomDansSupprimes("sans titre, trouvé sous "_t + nom, suffixe), nom.octets());
        }
    }
    std::vector<SourceTout> sources = sourcesDuMenu();
    for (SourceTout& s : sources)
        if (s.numero == k) {
            s.compte = &compte;
            s.questions = &questions;
        }
    Avis avisTout;
    ToutConstruit tout = construireTout(sources, avisTout);
    const std::uint64_t empreinteCompte = systeme::empreinte(compte), empreinteQuestions = systeme::empreinte(questions);
    if (k >= 2) {
        op.ecrire(nomNB.octets(), std::move(compte), empreinteCompte);
        op.ecrire(nomQ.octets(), std::move(questions), empreinteQuestions);
    }
    op.ecrire("dovQ1", std::move(tout.questions));
    op.ecrire("dovNB1", octetsCompte(tout.nombre));
    if (Avis e = op.valider(); !e.empty()) return e;
    poste::catalogueEcrit(ecrit);
    if (k >= 2) empreinte::noter(nomNB, empreinteCompte, empreinteQuestions);
    if (fait) *fait = true;
    if (k >= 2)
        if (Texte l = messageLimites(titre); !l.empty()) avis.push_back(l);
    for (Texte& m : avisTout) avis.push_back(std::move(m));
    return avis;
}

}  // namespace dov
