// The paper version of a questionnaire of a catalogue folder, as the Edition
// menu's "Imprimer (PDF)…" writes it, for the page shown in README.md
// (scripts/captures.sh turns its first page into a PNG file).
//
// Usage: apercu_pdf DOSSIER NUMERO SORTIE.pdf
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "echange/echange.h"
#include "questionnaire/catalogue.h"
#include "questionnaire/etat.h"
#include "questionnaire/fichiers.h"
#include "questionnaire/menu_memoire.h"
#include "vcl/dialogues.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage : apercu_pdf DOSSIER NUMERO SORTIE.pdf\n");
        return 2;
    }
    vcl::ApplicationConsole application(argc, argv);
    const std::filesystem::path sortie = std::filesystem::absolute(argv[3]);
    std::filesystem::current_path(argv[1]);
    dov::MenuEnMemoire menu;
    dov::menuTest = &menu;
    dov::itemsTest[0] = menu.tout();
    dov::lireCatalogue();
    const int k = std::atoi(argv[2]);
    if (k < 1 || k > dov::nbQuestionnaires) {
        std::fprintf(stderr, "apercu_pdf : pas de questionnaire %d\n", k);
        return 1;
    }
    dov::Avis avis;
    const std::string pdf = dov::echange::imprimerPdf(
        {menu.entreeMenu(k)->titre(), dov::lireFiches(dov::nomCompte(k), dov::nomQuestions(k))},
        [](const dov::Texte& nom) { return vcl::lireImageDuDossier(nom); }, avis);
    for (const dov::Texte& a : avis) std::fprintf(stderr, "%s\n", a.enUtf8().c_str());
    dov::menuTest = nullptr;
    if (!vcl::ecrireFichierUtilisateur(dov::Texte::depuisUtf8(sortie.string()), pdf)) return 1;
    std::printf("%s\n", sortie.string().c_str());
    return avis.empty() ? 0 : 1;
}
