#pragma once
// An import written into the catalogue: the questionnaires read from a file
// become new entries at the end of the Test menu, beside the one loaded.
// Plain C++ over the data library: no Qt.
#include <string>
#include <vector>

#include "echange/echange.h"
#include "questionnaire/maintenance.h"

namespace dov::echange {

using NouveauQuestionnaire = QuestionnaireNeuf;
using FichierImage = FichierNeuf;

struct ResultatAjout {
    // The questionnaires are in the catalogue (files and Test menu).
    bool ajoute = false;
    Avis avis;
};

// Appends the questionnaires to the catalogue (ajouterQuestionnaires): their
// count and question files, the pictures, "NbItem", "Item" and the rebuilt
// "Tout" as one operation, with a save's rules when another station changed
// the catalogue; when it fails, nothing changes on the disk nor in the Test
// menu. The list in memory, nomNB, nomQ and questionnaireCourant are left as
// they are.
ResultatAjout ajouterQuestionnairesImportes(const std::vector<NouveauQuestionnaire>& nouveaux,
                                            const std::vector<FichierImage>& images);

struct RapportImport {
    bool reussi = false;
    int questionnaires = 0;
    int questions = 0;
    // What was imported, what was not and why, in French, a line each.
    Avis lignes;
};

// The questionnaires of imp, titled by titres (one each; a missing one
// keeps the file's), written into the catalogue of the working folder: the
// pictures as 24-bit bitmaps under ASCII names that no file of the folder
// has, questions past the catalogue's 49 entries left out. Says where the
// earlier Windows program's limits are passed. Nothing changes when it
// fails.
RapportImport importerDansCatalogue(const Importation& imp, const std::vector<Texte>& titres);

// The ASCII bitmap name for a picture called nom in a file ("Schéma 1.png"
// -> "Schema_1.bmp").
Texte nomAscii(const Texte& nom);

// What the earlier Windows program reads of a field: 1999 bytes, each line
// break counted as three.
inline constexpr std::size_t kChampAncienMax = 1999;
inline constexpr std::int32_t kQuestionsAnciennesMax = 499;
std::size_t tailleChampAncien(const Texte& t);

}  // namespace dov::echange
