/*
 * Deletes, swaps and appends questionnaires in a catalogue shared by several stations, keeping
 * numbered files, title list and Test menu in step. The three changes follow one path: take the
 * write lock, let poste::preparerEcriture bring in what other stations appended, edit a copy of
 * the menu's catalogue, queue the file steps on one journal::Operation, then call valider(). The
 * change reaches the menu and the globals only after valider() succeeds, so a failure there leaves
 * them matching the disk. Throughout, entry k sits in itemsTest slot k - 1 and its title at
 * titres[k - 2], since entry 1 has no title in that list.
 */
#include "questionnaire/maintenance.h"

#include <algorithm>

#include "questionnaire/catalogue.h"
#include "questionnaire/complement.h"
#include "questionnaire/etat.h"
#include "questionnaire/fichiers.h"
#include "questionnaire/journal.h"
#include "questionnaire/systeme.h"

namespace dov {

namespace {

// An out-of-range number or an empty slot gives an empty title instead of a bad access.
Texte titreDe(int k) {
    EntreeTest* e = k >= 1 && k <= kMaxQuestionnaires ? itemsTest[static_cast<std::size_t>(k - 1)] : nullptr;
    return e ? e->titre() : Texte();
}

}  // namespace

// Here n counts the entries that remain, so the files still run up to n + 1. With k = 3 and n = 5,
// the files of 4, 5 and 6 go to 3, 4 and 5, then those of 6 are removed. When k is the last entry
// (k = n + 1) the loop adds nothing and only the removals are left.
void renumeroter(journal::Operation& op, int k, int n) {
    // The complements follow their questionnaires; where neither name has
    // one, nothing is added to the operation.
    std::vector<char> complements;
    // Holds one flag for each number from k to n + 1, so number i is at index i - k. k must not
    // exceed n + 1, or back() below would be called on an empty vector.
    for (int i = k; i <= n + 1; ++i) complements.push_back(systeme::existe(complement::nom(i)) ? 1 : 0);
    for (int i = k + 1; i <= n + 1; ++i) {
        op.copier(nomCompte(i - 1).octets(), nomCompte(i).octets());
        op.copier(nomQuestions(i - 1).octets(), nomQuestions(i).octets());
        // The target's flag counts too: copying from a missing source removes the target, so a
        // questionnaire moving down does not inherit the complement of the one it replaces.
        if (complements[static_cast<std::size_t>(i - k)] || complements[static_cast<std::size_t>(i - 1 - k)])
            op.copier(complement::nom(i - 1), complement::nom(i));
    }
    op.supprimer(nomCompte(n + 1).octets());
    op.supprimer(nomQuestions(n + 1).octets());
    if (complements.back()) op.supprimer(complement::nom(n + 1));
}

Avis supprimerQuestionnaire(int k, bool* fait) {
    if (fait) *fait = false;
    // Entry 1 cannot be deleted. The result is empty here as it can be on success, so a caller
    // tells them apart by `fait`.
    if (k < 2 || k > nbQuestionnaires) return {};
    const Texte pasFait = "la suppression n'est pas faite"_t;
    journal::GardeEcriture garde;
    if (Avis a = garde.prendre(pasFait); !a.empty()) return a;
    Avis avis;
    // Noted before preparerEcriture, which can move an entry not yet saved; the number is then
    // taken again from questionnaireCourant.
    const bool courant = questionnaireCourant == k;
    if (poste::preparerEcriture(pasFait, avis) < 0) return avis;
    if (courant) k = questionnaireCourant;
    if (k < 2) return avis;
    const Texte titre = titreDe(k);
    // Tested under the lock and before any step is queued, so no other station's save can slip in
    // between the test and the deletion.
    if (!empreinte::inchangee(k))
        return {"Un autre poste a enregistré « "_t + titre +
                " » depuis que vous l'avez ouvert : la suppression n'est pas faite. Choisissez-le de nouveau dans le menu Test pour voir ce qu'il contient."_t};

    // The catalogue without entry k; the entries beyond the menu move up.
    CatalogueDisque avant = poste::catalogueDuMenu();
    CatalogueDisque apres = avant;
    apres.titres.erase(apres.titres.begin() + (k - 2));
    apres.nombre = avant.nombre - 1;

    journal::Operation op(pasFait);
    op.ecrire("NbItem", octetsNbItem(apres));
    ecrireTitres(op, apres);
    // Kept where the teacher can take them back.
    for (const auto& [nom, suffixe] : {std::pair{nomCompte(k), "dovNB"}, std::pair{nomQuestions(k), "dovQ"},
                                       std::pair{Texte(complement::nom(k)), "dovC"}})
        if (systeme::existe(nom.octets())) op.copier(nomDansSupprimes(titre, suffixe), nom.octets());
    // The copies into the supprimes folder can share an operation with these steps because staging
    // comes before the renames: they still link to entry k's files, not to those moving into its
    // place.
    renumeroter(op, k, apres.nombre);
    // "Tout" from the files as they are now, each under its number before
    // the renumbering.
    std::vector<SourceTout> sources;
    // The title comes from the shortened list but the file number from before the move: with k =
    // 3, j = 2 reads file 2 and j = 3 reads file 4.
    for (int j = 2; j <= std::min<int>(apres.nombre, kMaxQuestionnaires); ++j)
        sources.push_back(SourceTout{apres.titres[static_cast<std::size_t>(j - 2)], j < k ? j : j + 1, nullptr, -1, false});
    Avis avisTout;
    std::int32_t nombreTout = 0;
    complement::Tout complet = complement::preparerTout(sources);
    etapesTout(op, sources, avisTout, nombreTout, complet);
    if (Avis e = op.valider(); !e.empty()) return e;

    // The menu follows the disk.
    if (menuTest) menuTest->retirerEntree(k);
    const int n = nbQuestionnaires - 1;
    // Closes the gap at slot k - 1, going upwards so that each slot is read before it is
    // overwritten.
    for (int i = k + 1; i <= n + 1 && i <= kMaxQuestionnaires; ++i)
        itemsTest[static_cast<std::size_t>(i - 2)] = itemsTest[static_cast<std::size_t>(i - 1)];
    nbQuestionnaires = n;
    // The disk can hold more entries than the menu shows. With 52 on disk and 49 shown, 51 remain
    // and n is 48, so entry 49 enters the menu with titres[47] and takes slot 48.
    if (menuTest && apres.nombre > n && n < kMaxQuestionnaires) {
        EntreeTest* e = menuTest->creerEntree(apres.titres[static_cast<std::size_t>(n - 1)]);
        itemsTest[static_cast<std::size_t>(n)] = e;
        menuTest->ajouterEntree(e);
        ++nbQuestionnaires;
    }
    poste::catalogueEcrit(apres);
    if (courant) oublierEmpreinte();
    if (fait) *fait = true;
    // Done, but "Tout" left an entry out: both are said.
    if (!avisTout.empty())
        avisTout.insert(avisTout.begin(), "Le questionnaire « "_t + titre +
                                              " » est supprimé ; ses fichiers sont gardés dans le dossier supprimes."_t);
    return avisTout;
}

// Refused arguments also give an empty result, so an empty result alone does not prove that the
// exchange took place.
Avis echangerQuestionnaires(int k, int voisin) {
    if (k < 2 || voisin < 2 || k > nbQuestionnaires || voisin > nbQuestionnaires || (voisin != k - 1 && voisin != k + 1))
        return {};
    if (!itemsTest[static_cast<std::size_t>(k - 1)] || !itemsTest[static_cast<std::size_t>(voisin - 1)]) return {};
    const Texte pasFait = "le déplacement n'est pas fait"_t;
    journal::GardeEcriture garde;
    if (Avis a = garde.prendre(pasFait); !a.empty()) return a;
    Avis avis;
    const int decalage = poste::preparerEcriture(pasFait, avis);
    if (decalage < 0) return avis;
    // Entries another station appended have joined the menu: the move stands
    // only if it concerns the same two entries as before.
    if (decalage != 0 && (k > nbQuestionnaires - decalage || voisin > nbQuestionnaires - decalage)) {
        avis.push_back("Un autre poste a ajouté des questionnaires : "_t + pasFait +
                       ". Le menu Test les montre maintenant ; refaites le déplacement si c'est toujours ce que vous voulez."_t);
        return avis;
    }
    // Fetched after preparerEcriture, because the slots may hold other entries once it has run.
    EntreeTest* entreeK = itemsTest[static_cast<std::size_t>(k - 1)];
    EntreeTest* entreeVoisin = itemsTest[static_cast<std::size_t>(voisin - 1)];
    CatalogueDisque apres = poste::catalogueDuMenu();
    std::swap(apres.titres[static_cast<std::size_t>(k - 2)], apres.titres[static_cast<std::size_t>(voisin - 2)]);

    // Each entry's files are staged under the other's names: done twice,
    // the exchange never undoes itself.
    journal::Operation op(pasFait);
    op.copier(nomCompte(voisin).octets(), nomCompte(k).octets());
    op.copier(nomQuestions(voisin).octets(), nomQuestions(k).octets());
    op.copier(nomCompte(k).octets(), nomCompte(voisin).octets());
    op.copier(nomQuestions(k).octets(), nomQuestions(voisin).octets());
    // One complement is enough to queue both copies. If only k has one, voisin receives it and the
    // copy from voisin's missing file clears k's name, so the complement moves instead of being
    // duplicated.
    if (systeme::existe(complement::nom(k)) || systeme::existe(complement::nom(voisin))) {
        op.copier(complement::nom(voisin), complement::nom(k));
        op.copier(complement::nom(k), complement::nom(voisin));
    }
    op.ecrire("NbItem", octetsNbItem(apres));
    ecrireTitres(op, apres);
    if (Avis e = op.valider(); !e.empty()) return e;

    // The entry objects keep their slots and only their titles change places, so itemsTest needs
    // no update.
    const Texte titreK = entreeK->titre();
    entreeK->changerTitre(entreeVoisin->titre());
    entreeVoisin->changerTitre(titreK);
    poste::catalogueEcrit(apres);
    suivreEmpreinte(k, voisin);
    // The questionnaire that was k now has its files under voisin; the current number and the
    // composed names must change together, or they would designate the neighbour's files.
    questionnaireCourant = voisin;
    composerNoms(voisin);
    return avis;
}

Avis ajouterQuestionnaires(const std::vector<QuestionnaireNeuf>& nouveaux, const std::vector<FichierNeuf>& fichiers,
                           bool* fait) {
    if (fait) *fait = false;
    if (nouveaux.empty() || !menuTest) return {};
    const Texte pasFait = "l'import n'est pas fait"_t;
    journal::GardeEcriture garde;
    if (Avis a = garde.prendre(pasFait); !a.empty()) return a;
    Avis avis;
    // Read again under the lock: what another station appended comes first.
    if (poste::preparerEcriture(pasFait, avis) < 0) return avis;
    const int avant = nbQuestionnaires;
    // Counted with the entries other stations added: 47 present and 2 new make 49 and pass, while
    // 3 new are refused as a whole before anything is queued.
    if (avant + static_cast<int>(nouveaux.size()) > kMaxQuestionnaires)
        return {"Le menu Test est plein : il ne peut pas compter plus de 49 questionnaires ; "_t + pasFait + "."};

    CatalogueDisque apres = poste::catalogueDuMenu();
    journal::Operation op(pasFait);
    // Queued first, so if one of these names equals a catalogue target, the later catalogue step
    // replaces it.
    for (const FichierNeuf& f : fichiers) op.ecrire(nomSysteme(f.nom), f.octets);
    std::vector<SourceTout> sources = sourcesDuMenu();
    complement::Tout complet = complement::preparerTout(sources);
    const bool lu = poste::catalogueLu();
    for (std::size_t i = 0; i < nouveaux.size(); ++i) {
        const int k = avant + 1 + static_cast<int>(i);
        const QuestionnaireNeuf& n = nouveaux[i];
        if (lu) garderFichiersTrouves(op, k);
        const auto nombre = static_cast<std::int32_t>(n.questions.size());
        op.ecrire(nomCompte(k).octets(), octetsCompte(nombre));
        std::string questions = octetsQuestions(n.questions);
        // Texts with characters Windows-1252 lacks: kept whole beside the
        // question file that holds their stand-ins.
        complement::Contenu c;
        c.textes = complement::textesDesFiches(n.questions);
        const bool avecComplement = !c.textes.empty();
        // And the settings the file gave it, in the same operation.
        const std::string reglages = ecrireReglages(n.reglages);
        // Cuts the settings into lines without their newline: "a\nbc\n" gives "a" then "bc". The
        // last line must end with a newline too, since p advances from the one found.
        for (std::size_t p = 0; p < reglages.size();) {
            const std::size_t f = reglages.find('\n', p);
            c.reglages.push_back(reglages.substr(p, f - p));
            p = f + 1;
        }
        // Must be computed before the next statement moves the bytes out of `questions`.
        const complement::Empreinte e = complement::empreinteDe(questions);
        op.ecrire(nomQuestions(k).octets(), std::move(questions));
        if (!c.vide()) {
            // Size and hash tie the texts to these exact question bytes; a complement holding only
            // settings is not tied to them.
            if (avecComplement) {
                c.aFichier = true;
                c.taille = e.taille;
                c.empreinte = e.empreinte;
            }
            op.ecrire(complement::nom(k), complement::ecrire(c));
        } else if (systeme::existe(complement::nom(k))) {
            // A complement already lying under this number belongs to something else and must not
            // attach itself to the new questionnaire.
            op.supprimer(complement::nom(k));
        }
        apres.titres.push_back(n.titre);
        // Passes the operation and the count because these questions are not yet under their final
        // name.
        sources.push_back(SourceTout{n.titre, k, &op, nombre, false});
        complet.sourcesAvec.push_back(avecComplement ? 1 : 0);
    }
    // The extra one is entry 1, absent from titres: 10 titles give a count of 11.
    apres.nombre = 1 + static_cast<std::int32_t>(apres.titres.size());
    op.ecrire("NbItem", octetsNbItem(apres));
    ecrireTitres(op, apres);
    Avis avisTout;
    std::int32_t nombreTout = 0;
    // Has to follow the loop: steps are staged in the order given, and "Tout" draws on question
    // files staged by the earlier ones.
    etapesTout(op, sources, avisTout, nombreTout, complet);
    if (Avis e = op.valider(); !e.empty()) return e;

    // The menu follows the disk.
    for (const QuestionnaireNeuf& n : nouveaux) {
        EntreeTest* e = menuTest->creerEntree(n.titre);
        ++nbQuestionnaires;
        // The count is raised first, so going from 10 to 11 entries fills slot 10.
        itemsTest[static_cast<std::size_t>(nbQuestionnaires - 1)] = e;
        menuTest->ajouterEntree(e);
    }
    poste::catalogueEcrit(apres);
    if (fait) *fait = true;
    return avisTout;
}

}  // namespace dov
