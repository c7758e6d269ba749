#include "questionnaire/catalogue.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "questionnaire/etat.h"
#include "questionnaire/fichiers.h"
#include "questionnaire/journal.h"

namespace dov {

MenuTest* menuTest = nullptr;

Texte nomCompte(int k) { return Texte("dovNB") + enDecimal(k); }
Texte nomQuestions(int k) { return Texte("dovQ") + enDecimal(k); }

void composerNoms(int k) {
    nomNB = nomCompte(k);
    nomQ = nomQuestions(k);
}

namespace {

struct Memoire {
    bool lu = false;
    CatalogueDisque connu;
};

Memoire& memoire() {
    static Memoire m;
    return m;
}

int visibles(const CatalogueDisque& c) { return std::min<int>(c.nombre, kMaxQuestionnaires); }

EntreeTest* slot(int k) {
    return k >= 1 && k <= kMaxQuestionnaires ? itemsTest[static_cast<std::size_t>(k - 1)] : nullptr;
}

Texte titreDe(int k) {
    EntreeTest* e = slot(k);
    return e ? e->titre() : Texte();
}

// A title holds at most 255 characters: a longer one, which only a damaged
// "Item" can hold, is cut, never inside a line break.
void couperTitre(Texte& titre) {
    if (titre.size() <= kLongueurTitreMax) return;
    titre.octets().resize(kLongueurTitreMax);
    while (!titre.empty() && titre.octets().back() == '\r') titre.octets().pop_back();
    titre.octets().shrink_to_fit();
}

// The entry of catalogue d that bears this title, the one at number k first.
int trouver(const CatalogueDisque& d, const Texte& titre, int k) {
    const int n = visibles(d);
    if (k >= 2 && k <= n && d.titres[static_cast<std::size_t>(k - 2)] == titre) return k;
    for (int j = 2; j <= n; ++j)
        if (d.titres[static_cast<std::size_t>(j - 2)] == titre) return j;
    return 0;
}

// Whether d is c with entries appended.
bool prolonge(const CatalogueDisque& c, const CatalogueDisque& d) {
    return d.nombre > c.nombre && d.titres.size() >= c.titres.size() &&
           std::equal(c.titres.begin(), c.titres.end(), d.titres.begin());
}

// Makes the Test menu show catalogue d, this station's entries not yet on
// disk after it (as many as fit), and the current questionnaire follow its
// title; d becomes the catalogue known. Returns the local entries' shift.
int adopter(const CatalogueDisque& d) {
    const CatalogueDisque ancien = memoire().connu;
    const int m = visibles(ancien);
    const int n = nbQuestionnaires;
    const int dv = visibles(d);
    const int decalage = dv - m;
    std::vector<EntreeTest*> anciennes, locales;
    for (int i = 2; i <= n; ++i) (i <= m ? anciennes : locales).push_back(slot(i));
    const int k = questionnaireCourant;
    const Texte titreCourant = titreDe(k);

    int total = dv;
    if (menuTest) {
        while (menuTest->nombreEntrees() > 1) menuTest->retirerEntree(menuTest->nombreEntrees());
        for (int i = 2; i <= dv; ++i) {
            const Texte& t = d.titres[static_cast<std::size_t>(i - 2)];
            const std::size_t r = static_cast<std::size_t>(i - 2);
            EntreeTest* e = r < anciennes.size() && anciennes[r] ? anciennes[r] : menuTest->creerEntree(t);
            e->changerTitre(t);
            itemsTest[static_cast<std::size_t>(i - 1)] = e;
            menuTest->ajouterEntree(e);
        }
        for (EntreeTest* e : locales) {
            if (!e || total >= kMaxQuestionnaires) continue;
            ++total;
            itemsTest[static_cast<std::size_t>(total - 1)] = e;
            menuTest->ajouterEntree(e);
        }
    }
    for (int i = total + 1; i <= kMaxQuestionnaires; ++i) itemsTest[static_cast<std::size_t>(i - 1)] = nullptr;
    nbQuestionnaires = total;

    int suivi = k;
    if (k > m) suivi = k + decalage <= total ? k + decalage : 0;
    else if (k >= 2) suivi = trouver(d, titreCourant, k);
    if (suivi != k) {
        if (suivi == 0) {
            questionnaireCourant = 0;
            nomNB = Texte();
            nomQ = Texte();
            oublierEmpreinte();
        } else {
            questionnaireCourant = suivi;
            composerNoms(suivi);
            suivreEmpreinte(k, suivi);
        }
    }
    memoire().connu = d;
    return decalage;
}

}  // namespace

CatalogueDisque lireCatalogueDisque(Avis* avis) {
    CatalogueDisque c;
    journal::GardeLecture garde;
    FluxLecture compte("NbItem", kCompteMax);
    if (!compte.ouvert()) {
        // No "NbItem": the first start in this folder.
        if (avis && !compte.erreur().empty()) avis->push_back(compte.erreur());
        return c;
    }
    std::int32_t n = lireNombre(compte);
    if (n < 1) n = 1;
    n = std::min(n, kEntreesGardees);
    // A missing "Item" reads as an empty one: every title is empty.
    FluxLecture titres("Item", kItemMax);
    if (avis && !titres.erreur().empty()) avis->push_back(titres.erreur());
    Texte titre;
    // The first title is always "Tout", the caption of the first entry.
    lireTexte(titres, titre);
    for (std::int32_t i = 2; i <= n; ++i) {
        // Beyond what the menu shows, only the entries "Item" names.
        if (i > kMaxQuestionnaires && titres.fin()) break;
        lireTexte(titres, titre);
        couperTitre(titre);
        c.titres.push_back(titre);
    }
    c.nombre = 1 + static_cast<std::int32_t>(c.titres.size());
    return c;
}

Avis lireCatalogue() {
    journal::recupererAuDemarrage();
    Avis avis;
    const CatalogueDisque c = lireCatalogueDisque(&avis);
    memoire().lu = true;
    memoire().connu = c;
    nbQuestionnaires = visibles(c);
    if (!menuTest) return avis;
    for (std::int32_t i = 2; i <= nbQuestionnaires; ++i) {
        EntreeTest* e = menuTest->creerEntree(c.titres[static_cast<std::size_t>(i - 2)]);
        itemsTest[static_cast<std::size_t>(i - 1)] = e;
        menuTest->ajouterEntree(e);
    }
    if (c.nombre > kMaxQuestionnaires)
        avis.push_back("Le catalogue compte "_t + enDecimal(c.nombre) +
                       " questionnaires : le menu Test montre les 49 premiers. Les autres restent sur le disque, intacts, et viennent dans le menu à mesure que des questionnaires sont supprimés."_t);
    return avis;
}

std::string octetsNbItem(const CatalogueDisque& c) { return octetsCompte(c.nombre); }

std::string octetsItem(const CatalogueDisque& c) {
    FluxEcriture f;
    f.ecrireChamp("Tout");
    for (const Texte& t : c.titres) f.ecrireChamp(t);
    return std::move(f.surDisque());
}

std::string octetsNbItem() { return octetsNbItem(poste::catalogueDuMenu()); }
std::string octetsItem() { return octetsItem(poste::catalogueDuMenu()); }

Avis enregistrerCatalogue() {
    const CatalogueDisque c = poste::catalogueDuMenu();
    journal::Operation op("l'enregistrement n'est pas fait"_t);
    op.ecrire("NbItem", octetsNbItem(c));
    op.ecrire("Item", octetsItem(c));
    Avis a = op.valider();
    if (a.empty()) poste::catalogueEcrit(c);
    return a;
}

ToutConstruit construireTout(const std::vector<SourceTout>& sources, Avis& avis) {
    ToutConstruit t;
    FluxEcriture tout;
    std::int64_t somme = 0;
    journal::GardeLecture garde;
    std::size_t prevu = 0;
    for (const SourceTout& s : sources) prevu += s.questions ? s.questions->size() : 0;
    tout.surDisque().reserve(prevu);
    for (const SourceTout& s : sources) {
        auto refus = [&](const Texte& pourquoi) {
            avis.push_back("« Tout » est refait sans les questions de « "_t + s.titre + " » (entrée "_t +
                           enDecimal(s.numero) + "). " + pourquoi);
        };
        std::int32_t n = 0;
        // What is being saved: whole entries, its count known (unless a
        // 0x1A in a text ends what the file can be read of).
        if (s.questions && !std::memchr(s.questions->data(), 0x1A, s.questions->size())) {
            FluxLecture c = FluxLecture::depuisOctets(*s.compte);
            const std::int32_t lues = std::max(0, lireNombre(c));
            recopierTraduit(*s.questions, tout.surDisque());
            somme += lues;
            continue;
        }
        FluxLecture questions = s.questions ? FluxLecture::depuisOctets(*s.questions) : FluxLecture(nomQuestions(s.numero));
        if (s.compte) {
            FluxLecture c = FluxLecture::depuisOctets(*s.compte);
            n = lireNombre(c);
        } else {
            FluxLecture c(nomCompte(s.numero), kCompteMax);
            if (!c.erreur().empty()) {
                refus(c.erreur());
                continue;
            }
            // An entry never saved has no files: it adds nothing.
            if (!c.ouvert()) continue;
            n = lireNombre(c);
        }
        if (!questions.erreur().empty()) {
            refus(questions.erreur());
            continue;
        }
        if (!questions.ouvert()) continue;
        if (n < 0) n = 0;
        // Exactly the questions that the loader makes of this entry, an
        // entry cut at the end of the file made whole.
        std::string correctif;
        Texte pourquoi;
        const std::int32_t lues = passerCommeLeChargeur(questions, n, correctif, pourquoi, nomQuestions(s.numero));
        if (lues < 0) {
            refus(pourquoi);
            continue;
        }
        tout.ecrire(std::string_view(questions.contenu()).substr(0, questions.position()));
        tout.ecrireBrut(correctif);
        somme += lues;
    }
    t.nombre = static_cast<std::int32_t>(std::min<std::int64_t>(somme, std::numeric_limits<std::int32_t>::max()));
    t.questions = std::move(tout.surDisque());
    return t;
}

std::vector<SourceTout> sourcesDuMenu() {
    std::vector<SourceTout> s;
    for (int i = 2; i <= nbQuestionnaires; ++i) s.push_back(SourceTout{titreDe(i), i, nullptr, nullptr});
    return s;
}

Avis reconstruireTout() {
    const Texte pasFait = "« Tout » n'est pas refait"_t;
    journal::GardeEcriture garde;
    if (Avis a = garde.prendre(pasFait); !a.empty()) return a;
    Avis avis;
    ToutConstruit t = construireTout(sourcesDuMenu(), avis);
    journal::Operation op(pasFait);
    op.ecrire("dovQ1", std::move(t.questions));
    op.ecrire("dovNB1", octetsCompte(t.nombre));
    Avis e = op.valider();
    if (!e.empty()) return e;
    return avis;
}

std::int32_t lireNombreQuestions(int i) {
    FluxLecture compte(nomCompte(i), kCompteMax);
    return compte.ouvert() ? lireNombre(compte) : 0;
}

int retrouverEntree(const EntreeTest* choisie, Avis& avis) {
    int i = 0;
    for (int s = 1; s <= nbQuestionnaires && s <= kMaxQuestionnaires; ++s)
        if (choisie && slot(s) == choisie) {
            i = s;
            break;
        }
    if (!memoire().lu) return i == 0 ? -1 : i;
    Avis lecture;
    const CatalogueDisque d = lireCatalogueDisque(&lecture);
    // A catalogue that cannot be read now (held a moment by another
    // program) leaves the menu as it is.
    if (!lecture.empty() || d == memoire().connu) return i == 0 ? -1 : i;
    const int m = visibles(memoire().connu);
    const Texte titre = i >= 2 ? choisie->titre() : Texte();
    const int decalage = adopter(d);
    if (i <= 1) return i == 0 ? -1 : 1;
    int j = i > m ? i + decalage : trouver(d, titre, i);
    if (j > nbQuestionnaires) j = 0;
    if (j == 0)
        avis.push_back("Le questionnaire « "_t + titre +
                       " » n'est plus dans le catalogue : un autre poste l'a supprimé ou renommé. Le menu Test montre maintenant le catalogue tel qu'il est."_t);
    return j;
}

namespace poste {

bool catalogueLu() { return memoire().lu; }
const CatalogueDisque& catalogueConnu() { return memoire().connu; }

CatalogueDisque catalogueDuMenu() {
    CatalogueDisque c;
    for (int i = 2; i <= nbQuestionnaires; ++i) {
        EntreeTest* e = (menuTest && i <= menuTest->nombreEntrees()) ? menuTest->entreeMenu(i) : nullptr;
        c.titres.push_back(e ? e->titre() : Texte());
    }
    // The entries beyond the menu follow, as they were read.
    const std::vector<Texte>& connus = memoire().connu.titres;
    if (nbQuestionnaires == kMaxQuestionnaires && connus.size() > static_cast<std::size_t>(kMaxQuestionnaires - 1))
        c.titres.insert(c.titres.end(), connus.begin() + (kMaxQuestionnaires - 1), connus.end());
    c.nombre = 1 + static_cast<std::int32_t>(c.titres.size());
    return c;
}

int preparerEcriture(const Texte& pasFait, Avis& avis) {
    if (!memoire().lu) return 0;
    Avis lecture;
    const CatalogueDisque d = lireCatalogueDisque(&lecture);
    if (!lecture.empty()) {
        // Nothing can be compared with a catalogue that cannot be read: the
        // message names the file and says that nothing is done.
        Texte m = lecture.front();
        if (!m.empty() && m.octets().back() == '.') m.octets().pop_back();
        avis.push_back(m + " ; "_t + pasFait + ".");
        return -2;
    }
    if (d == memoire().connu) return 0;
    const bool ajouts = prolonge(memoire().connu, d);
    const int k = questionnaireCourant;
    const int decalage = adopter(d);
    if (ajouts && (k == 0 || questionnaireCourant != 0)) return decalage;
    avis.push_back(ajouts ? "Un autre poste a ajouté des questionnaires et le menu Test est plein : "_t + pasFait + "."
                          : "Un autre poste a changé le catalogue (des questionnaires ont été déplacés, supprimés ou renommés) : "_t +
                                pasFait + ". Le menu Test montre maintenant le catalogue tel qu'il est."_t);
    return -1;
}

void catalogueEcrit(const CatalogueDisque& c) {
    memoire().lu = true;
    memoire().connu = c;
}

Texte verifierEntree(const Texte& nom) {
    const int k = questionnaireCourant;
    if (!memoire().lu || k < 2 || k > visibles(memoire().connu) || nom != nomCompte(k)) return {};
    Avis lecture;
    const CatalogueDisque d = lireCatalogueDisque(&lecture);
    if (!lecture.empty()) return {};
    if (k <= visibles(d) && d.titres[static_cast<std::size_t>(k - 2)] == memoire().connu.titres[static_cast<std::size_t>(k - 2)])
        return {};
    return "Le catalogue vient d'être changé par un autre poste : choisissez de nouveau le questionnaire dans le menu Test."_t;
}

void oublier() {
    memoire() = Memoire{};
    oublierEmpreinte();
}

}  // namespace poste

}  // namespace dov
