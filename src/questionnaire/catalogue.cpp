#include "questionnaire/catalogue.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "questionnaire/complement.h"
#include "questionnaire/etat.h"
#include "questionnaire/fichiers.h"
#include "questionnaire/journal.h"
#include "questionnaire/octets.h"
#include "questionnaire/systeme.h"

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

namespace {
CatalogueDisque lireCatalogueUneFois(Avis* avis, bool* aRefaire);
}  // namespace

CatalogueDisque lireCatalogueDisque(Avis* avis) {
    // A reader without the folder's lock reads again when an operation began
    // or ended during its read: never "NbItem" of one catalogue and "Item"
    // of another.
    for (int fois = 1;; ++fois) {
        Avis lu;
        bool aRefaire = false;
        CatalogueDisque c = lireCatalogueUneFois(avis ? &lu : nullptr, fois < journal::kLecturesSansVerrou ? &aRefaire : nullptr);
        if (aRefaire) continue;
        if (avis) avis->insert(avis->end(), lu.begin(), lu.end());
        return c;
    }
}

namespace {
CatalogueDisque lireCatalogueUneFois(Avis* avis, bool* aRefaire) {
    CatalogueDisque c;
    journal::GardeLecture garde;
    struct Relire {
        const journal::GardeLecture& g;
        bool* r;
        ~Relire() {
            if (r) *r = g.aRefaire();
        }
    } relire{garde, aRefaire};
    FluxLecture compte("NbItem", kCompteMax);
    if (!compte.ouvert()) {
        // No "NbItem": the first start in this folder. One that is there
        // but cannot be read (another program holds it, a folder in its
        // place) is no such thing: the message says so, and every write is
        // refused while the catalogue cannot be read again.
        if (avis && !compte.erreur().empty()) avis->push_back(compte.erreur());
        return c;
    }
    std::int32_t n = lireNombre(compte);
    if (n < 1) n = 1;
    n = std::min(n, kEntreesGardees);
    // A missing "Item" reads as an empty one: every title is empty. One that
    // cannot be read leaves the catalogue unknown, as "NbItem" does: no
    // title is made up.
    FluxLecture titres("Item", kItemMax);
    if (!titres.erreur().empty()) {
        if (avis) avis->push_back(titres.erreur());
        return c;
    }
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
    // The titles with characters Windows-1252 lacks, when "ItemC" has them:
    // one failed open when it is not there.
    static std::string& tampon = *new std::string;
    std::string_view complets;
    if (journal::lireDonnee(complement::kTitres, kItemMax * 4, tampon, complets) == systeme::Lecture::Bonne)
        complement::appliquerTitres(complets, c.titres);
    return c;
}
}  // namespace

void ecrireTitres(journal::Operation& op, const CatalogueDisque& c) {
    op.ecrire("Item", octetsItem(c));
    std::string complets = complement::ecrireTitres(c.titres);
    if (!complets.empty()) op.ecrire(complement::kTitres, std::move(complets));
    else if (systeme::existe(complement::kTitres)) op.supprimer(complement::kTitres);
}

Avis lireCatalogue() {
    journal::recupererAuDemarrage();
    Avis avis;
    const CatalogueDisque c = lireCatalogueDisque(&avis);
    // The catalogue is there but cannot be read: said once, with what
    // follows. Editing stays possible (a file held a moment, by a backup or
    // a virus scanner, is let go soon), but each write first reads the
    // catalogue again under the lock and is refused while it cannot.
    if (!avis.empty())
        avis.back() += " Le catalogue n'est donc pas lu : le menu Test ne montre que « Tout », et aucun questionnaire "
                       "n'est enregistré, supprimé, déplacé ni importé tant que le catalogue ne peut pas être relu. Si "
                       "un autre programme tient ce fichier ouvert, fermez-le : le catalogue sera relu au prochain "
                       "choix dans le menu Test."_t;
    // What start-up set aside or left (a folder under "dov.journal"), said once.
    const Avis remarques = journal::prendreRemarques();
    avis.insert(avis.begin(), remarques.begin(), remarques.end());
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
    const Texte pasFait = "l'enregistrement n'est pas fait"_t;
    journal::GardeEcriture garde;
    if (Avis a = garde.prendre(pasFait); !a.empty()) return a;
    Avis avis;
    if (poste::preparerEcriture(pasFait, avis) < 0) return avis;
    const CatalogueDisque c = poste::catalogueDuMenu();
    journal::Operation op(pasFait);
    op.ecrire("NbItem", octetsNbItem(c));
    ecrireTitres(op, c);
    if (Avis e = op.valider(); !e.empty()) return e;
    poste::catalogueEcrit(c);
    return avis;
}

std::int32_t construireTout(const std::vector<SourceTout>& sources, Avis& avis,
                            const std::function<void(std::string_view)>& deverser, complement::Tout* complet) {
    // The pieces handed out: large enough for few writes, small enough to
    // stay in the processor's cache between being made and being written.
    constexpr std::size_t kMorceau = std::size_t{1} << 18;
    std::int64_t somme = 0;
    journal::GardeLecture garde;
    // One buffer read into for every entry, and one written into, both kept
    // from one rebuild to the next: neither is made nor cleared again.
    std::string& tampon = tamponDeLecture();
    static std::string& sortie = *new std::string;
    if (sortie.size() < kMorceau + octets::placePourRelire(kMorceau) + 64)
        sortie.resize(kMorceau + octets::placePourRelire(kMorceau) + 64);
    std::size_t ecrits = 0;
    std::string correctif, liste;
    auto verser = [&] {
        if (ecrits == 0) return;
        deverser(std::string_view(sortie.data(), ecrits));
        ecrits = 0;
    };
    for (std::size_t indice = 0; indice < sources.size(); ++indice) {
        const SourceTout& s = sources[indice];
        auto refus = [&](const Texte& pourquoi) {
            avis.push_back("« Tout » est refait sans les questions de « "_t + s.titre + " » (entrée "_t +
                           enDecimal(s.numero) + "). " + pourquoi);
        };
        const Texte nomQ = nomQuestions(s.numero);
        if (s.laListe) {
            // Straight from the list: its file's bytes need not be read back.
            verser();
            const std::int32_t lues = ecrireQuestionsPourTout(liste, deverser, kMorceau);
            if (lues >= 0) {
                if (complet) complet->ajouter(indice, s, {}, static_cast<std::int32_t>(somme), lues);
                somme += lues;
                continue;
            }
        }
        std::int32_t n = s.compte;
        if (n < 0) {
            FluxLecture c(nomCompte(s.numero), kCompteMax);
            if (!c.erreur().empty()) {
                refus(c.erreur());
                continue;
            }
            // An entry never saved has no files: it adds nothing.
            if (!c.ouvert()) continue;
            n = std::max(0, lireNombre(c));
        }
        // The question file as it is on disk (for the entry being saved, as
        // this operation stages it).
        std::string_view lus;
        Texte erreur;
        bool lu = false;
        if (s.operation) {
            const systeme::Lecture r = systeme::lire(s.operation->nomPrepare(nomQ.octets()), kFichierMax, tampon, lus);
            lu = r == systeme::Lecture::Bonne;
            if (!lu) erreur = messageEchecLecture(nomQ, static_cast<int>(r), kFichierMax);
        } else {
            lu = lireSurDisque(nomQ, kFichierMax, tampon, lus, &erreur);
        }
        if (!lu) {
            if (!erreur.empty()) refus(erreur);
            continue;
        }
        // Exactly the questions that the loader makes of this entry, an
        // entry cut at the end of the file made whole, so that "dovNB1"
        // always counts the entries of "dovQ1".
        const char* apres = lus.data();
        Texte pourquoi;
        const std::int32_t lues =
            passerCommeLeChargeur(lus.data(), lus.data() + lus.size(), n, &apres, correctif, pourquoi, nomQ);
        if (lues < 0) {
            refus(pourquoi);
            continue;
        }
        // Read and written again in one pass, the two translations at once.
        for (const char* p = lus.data(); p < apres;) {
            const std::size_t k = std::min(static_cast<std::size_t>(apres - p), kMorceau);
            ecrits += octets::relireVers(std::string_view(p, k), sortie.data() + ecrits);
            p += k;
            if (ecrits >= kMorceau) verser();
        }
        std::memcpy(sortie.data() + ecrits, correctif.data(), correctif.size());
        ecrits += correctif.size();
        if (complet) complet->ajouter(indice, s, lus, static_cast<std::int32_t>(somme), lues);
        somme += lues;
    }
    verser();
    return static_cast<std::int32_t>(std::min<std::int64_t>(somme, std::numeric_limits<std::int32_t>::max()));
}

void etapesTout(journal::Operation& op, const std::vector<SourceTout>& sources, Avis& avis, std::int32_t& nombre,
                complement::Tout& complet) {
    if (!complet.actif()) {
        op.ecrire("dovQ1", [&](const journal::Deverser& deverser) { nombre = construireTout(sources, avis, deverser); });
        op.ecrire("dovNB1", [&](const journal::Deverser& deverser) { deverser(octetsCompte(nombre)); });
        // A complement of a "Tout" whose entries no longer have any.
        if (systeme::existe(complement::nom(1))) op.supprimer(complement::nom(1));
        return;
    }
    // "Tout"'s texts are gathered, and the bytes of "dovQ1" hashed for the
    // complement, as "dovQ1" is made.
    op.ecrire("dovQ1", [&](const journal::Deverser& deverser) {
        complet.empreinteQuestions = systeme::Empreinte();
        complet.contenu.textes.clear();
        nombre = construireTout(
            sources, avis,
            [&](std::string_view o) {
                complet.empreinteQuestions.ajouter(o);
                deverser(o);
            },
            &complet);
    });
    op.ecrire("dovNB1", [&](const journal::Deverser& deverser) { deverser(octetsCompte(nombre)); });
    op.ecrire(complement::nom(1), [&](const journal::Deverser& deverser) {
        complet.contenu.aFichier = true;
        complet.contenu.taille = complet.empreinteQuestions.taille();
        complet.contenu.empreinte = complet.empreinteQuestions.valeur();
        deverser(complement::ecrire(complet.contenu));
    });
}

std::vector<SourceTout> sourcesDuMenu() {
    std::vector<SourceTout> s;
    for (int i = 2; i <= nbQuestionnaires; ++i) s.push_back(SourceTout{titreDe(i), i, nullptr, -1, false});
    return s;
}

Avis reconstruireTout() {
    const Texte pasFait = "« Tout » n'est pas refait"_t;
    journal::GardeEcriture garde;
    if (Avis a = garde.prendre(pasFait); !a.empty()) return a;
    Avis avis;
    // From the catalogue as it is on disk: one another station changed is
    // shown first, and nothing is rebuilt from a menu that no longer holds.
    if (poste::preparerEcriture(pasFait, avis) < 0) return avis;
    const std::vector<SourceTout> sources = sourcesDuMenu();
    std::int32_t nombre = 0;
    journal::Operation op(pasFait);
    complement::Tout complet = complement::preparerTout(sources);
    etapesTout(op, sources, avis, nombre, complet);
    if (Avis e = op.valider(); !e.empty()) return e;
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
    // What taking the lock set aside (a folder under "dov.journal"): said,
    // and the write goes on.
    for (Texte& r : journal::prendreRemarques()) avis.push_back(std::move(r));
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
