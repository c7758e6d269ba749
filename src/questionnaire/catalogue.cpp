#include "questionnaire/catalogue.h"

#include <filesystem>
#include <limits>
#include <system_error>

#include "questionnaire/etat.h"
#include "questionnaire/fichiers.h"
#include "questionnaire/octets.h"

namespace dov {

MenuTest* menuTest = nullptr;

Texte nomCompte(int k) { return Texte("dovNB") + enDecimal(k); }
Texte nomQuestions(int k) { return Texte("dovQ") + enDecimal(k); }

void composerNoms(int k) {
    nomNB = nomCompte(k);
    nomQ = nomQuestions(k);
}

void lireCatalogue() {
    FluxLecture compte("NbItem");
    // No "NbItem": the first start in this folder.
    if (!compte.ouvert()) return;
    std::int32_t n = lireNombre(compte);
    if (n < 1) n = 1;
    // Only the first 49 entries fit in the menu; the files of any later ones
    // stay on disk untouched.
    if (n > kMaxQuestionnaires) n = kMaxQuestionnaires;
    nbQuestionnaires = n;
    if (!menuTest) return;
    // A missing "Item" reads as an empty one: every title is empty.
    FluxLecture titres("Item");
    Texte titre;
    // The first title is always "Tout", the caption of the first entry.
    lireTexte(titres, titre);
    for (std::int32_t i = 2; i <= n; ++i) {
        lireTexte(titres, titre);
        // A title holds at most 255 characters: a longer one, which only a
        // damaged "Item" can hold, is cut, never inside a line break.
        if (titre.size() > kLongueurTitreMax) {
            titre.octets().resize(kLongueurTitreMax);
            while (!titre.empty() && titre.octets().back() == '\r') titre.octets().pop_back();
            titre.octets().shrink_to_fit();
        }
        EntreeTest* e = menuTest->creerEntree(titre);
        itemsTest[static_cast<std::size_t>(i - 1)] = e;
        menuTest->ajouterEntree(e);
    }
}

std::string octetsNbItem() { return octetsCompte(nbQuestionnaires); }

std::string octetsItem() {
    FluxEcriture f;
    for (std::int32_t i = 1; i <= nbQuestionnaires; ++i) {
        EntreeTest* e = (menuTest && i <= menuTest->nombreEntrees()) ? menuTest->entreeMenu(i) : nullptr;
        f.ecrireChamp(e ? e->titre() : Texte(i == 1 ? "Tout" : ""));
    }
    return std::move(f.surDisque());
}

Avis enregistrerCatalogue() {
    EcritureGroupee g;
    g.ajouter("NbItem", octetsNbItem());
    g.ajouter("Item", octetsItem());
    return g.valider();
}

Avis reconstruireTout() {
    FluxEcriture tout;
    // Room for the copies at once; one buffer read into for every entry.
    {
        std::uintmax_t total = 0;
        std::error_code ec;
        for (std::int32_t i = 2; i <= nbQuestionnaires; ++i) {
            const std::uintmax_t t = std::filesystem::file_size(nomQuestions(i).octets(), ec);
            if (!ec) total += t;
        }
        if (total < (std::uintmax_t{1} << 32)) tout.surDisque().reserve(static_cast<std::size_t>(total + total / 16));
    }
    std::string tampon;
    std::int64_t somme = 0;
    for (std::int32_t i = 2; i <= nbQuestionnaires; ++i) {
        // An entry never saved has no files: it adds nothing.
        FluxLecture compte(nomCompte(i));
        if (!compte.ouvert()) continue;
        // The question file as it is on disk: its whole entries are read
        // and written again in one pass, the two translations at once.
        std::size_t debut = 0, taille = 0;
        if (!lireSurDisque(nomQuestions(i), tampon, &debut, &taille)) continue;
        std::int32_t n = lireNombre(compte);
        if (n < 0) n = 0;
        // Only the whole entries that the count announces are copied, so the
        // combined count always matches the entries of "dovQ1".
        const char* const octets = tampon.data() + debut;
        const char* apres = octets;
        somme += passerEntrees(octets, octets + taille, n, &apres);
        octets::relire(std::string_view(octets, static_cast<std::size_t>(apres - octets)), tout.surDisque());
    }
    if (somme > std::numeric_limits<std::int32_t>::max()) somme = std::numeric_limits<std::int32_t>::max();
    EcritureGroupee g;
    g.ajouter("dovQ1", std::move(tout.surDisque()));
    g.ajouter("dovNB1", octetsCompte(static_cast<std::int32_t>(somme)));
    return g.valider();
}

std::int32_t lireNombreQuestions(int i) {
    FluxLecture compte(nomCompte(i));
    return compte.ouvert() ? lireNombre(compte) : 0;
}

}  // namespace dov
