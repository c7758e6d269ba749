#pragma once
// Questionnaires in and out of the catalogue: the Moodle XML and GIFT files
// of the learning platforms, and the paper version as a PDF. Plain functions
// from question values to bytes and back; the callers read and write the
// files. No Qt type shows here, so the windows can call them.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "images/bmp.h"
#include "questionnaire/fichiers.h"
#include "questionnaire/pedagogie.h"

namespace dov::echange {

// ---------------------------------------------------------------------------
// Out

// One questionnaire to export: its title, its entries, and its settings
// when it has some (the formats that can say so say whether each question's
// answers are shown in a new order).
struct QuestionnaireExporte {
    Texte titre;
    std::vector<FicheQuestion> questions;
    std::optional<ReglagesQuestionnaire> reglages = std::nullopt;
};

// The bytes of the picture file a question names, looked up in the working
// folder as the windows do; nullopt when it cannot be read.
using LecteurImage = std::function<std::optional<std::string>(const Texte& nom)>;

// A file to write, and what the teacher must be told about it: the
// questions left out and why, the pictures that could not be read.
struct Exportation {
    std::string octets;
    Avis avis;
    int questionsEcrites = 0;
};

enum class Format { MoodleXml, Gift, Tableur, Aiken };

// The Moodle XML file (UTF-8): one category per questionnaire, named by its
// title, each question a multiple-choice question whose pictures are
// embedded as PNG.
Exportation exporterMoodle(const std::vector<QuestionnaireExporte>& questionnaires, const LecteurImage& images);
// The GIFT file (UTF-8): the same questions, with the picture names in
// comments.
Exportation exporterGift(const std::vector<QuestionnaireExporte>& questionnaires);
// A spreadsheet of questions (CSV as the results are: UTF-8 with a
// byte-order mark, ";", quotes where needed): a row per question, its text,
// answers 1 to 5, the numbers of the right ones, its picture's name, its
// help and its questionnaire.
Exportation exporterTableur(const std::vector<QuestionnaireExporte>& questionnaires);
// The Aiken text format: the questions with one right answer, on a line
// each, their answers "A. ", "B. "... and "ANSWER: " with the right one.
Exportation exporterAiken(const std::vector<QuestionnaireExporte>& questionnaires);
Exportation exporter(Format format, const std::vector<QuestionnaireExporte>& questionnaires,
                     const LecteurImage& images);

// The answers a paper copy shows with boxes, and the paper version itself:
// an A4 PDF with the title, the numbered questions, their pictures, a box
// before each answer, and the answer key on pages of its own after them.
// Needs the application object of the GUI (fonts). avis gets the pictures
// that could not be read.
std::string imprimerPdf(const QuestionnaireExporte& questionnaire, const LecteurImage& images, Avis& avis);

// One of several printed versions, so that neighbours do not share the
// positions of the right answers: its letter, the entries it prints in
// order (indices in the questionnaire's list), and the order each one's
// answers show in (position p shows written answer ecrite[p]).
struct VersionPapier {
    char lettre = 'A';
    std::vector<std::size_t> questions;
    std::vector<OrdreReponses> reponses;
    friend bool operator==(const VersionPapier&, const VersionPapier&) = default;
};

// How many answers a paper copy shows with boxes: the count the entry
// gives, at most its fields; none under 2.
std::int32_t reponsesImprimees(const FicheQuestion& q);

// The orders of `nombre` versions (A, B, C…, at most 26). Every version's
// answers are shuffled, version A's too (a copy in the written order would
// be the one whose key pupils learn), but a question set to keep its order
// keeps it in all of them. The questions stay in the written order, unless
// the settings draw some for each test: each version then draws that many,
// in the order drawn. Each version differs from those before it whenever
// the questions allow it.
std::vector<VersionPapier> tirerVersions(const QuestionnaireExporte& questionnaire,
                                         const ReglagesQuestionnaire& reglages, int nombre, Tirage& tirage);

// The versions one after another in one PDF: each starts on a new page,
// "Version A" at the head of each of its pages, and its answer key, in its
// own letters, on pages of its own after its questions. No version: the
// plain paper version above, byte for byte.
std::string imprimerPdf(const QuestionnaireExporte& questionnaire, const LecteurImage& images, Avis& avis,
                        const std::vector<VersionPapier>& versions);

// Why a question cannot be exported as it is (its key names no right
// answer, or an answer it does not have, or is not made of 0s and 1s); an
// empty text when it can.
Texte problemeExport(const FicheQuestion& q);

// ---------------------------------------------------------------------------
// In

struct ImageLue {
    // The name the picture had in the file (for its new name in the folder).
    Texte nomOrigine;
    dov::bmp::Image image;
    // Or, when the file shows one picture in several questions, its pixels
    // shared by them all (image is then left empty).
    std::shared_ptr<const dov::bmp::Image> partagee = nullptr;
    const dov::bmp::Image& pixels() const { return partagee ? *partagee : image; }
};

struct QuestionLue {
    // Its image field holds the picture name that a GIFT comment gave, or is
    // empty; the picture embedded in the file, if any, is in image.
    FicheQuestion fiche;
    std::optional<ImageLue> image;
    // Whether the platform shows its answers in a new order, as it reads
    // the file (Moodle XML's <shuffleanswers>, or the default of the
    // question's type); false in the formats that cannot say.
    bool melangerReponses = false;
};

struct QuestionnaireLu {
    Texte titre;
    std::vector<QuestionLue> questions;
};

// What a file gives: the questionnaires (one per category, in file order),
// and the report of what was left out and why. lisible is false when the
// file could not be read at all; nothing is then imported.
struct Importation {
    bool lisible = false;
    std::vector<QuestionnaireLu> questionnaires;
    Avis rapport;
};

// The largest file read. An import holds at most three times its file's
// size beyond the program's own memory (bench/ measures it), so the limit
// follows from the machine: a quarter of its memory, three quarters at
// most for the largest file's import, the rest for the system and the
// program; never less than 64 MB, the limit of the first versions.
std::size_t tailleFichierMax();
inline const std::size_t kTailleFichierMax = tailleFichierMax();

// nomFichier gives the title when the file has no category.
Importation importerMoodle(std::string_view octets, const Texte& nomFichier);
Importation importerGift(std::string_view octets, const Texte& nomFichier);
// A spreadsheet as exporterTableur writes it (the header row may be left
// out); each row left out is told by its number.
Importation importerTableur(std::string_view octets, const Texte& nomFichier);
Importation importerAiken(std::string_view octets, const Texte& nomFichier);
// By the extension (.xml, .gift, .csv, .aiken; .txt by its lines), else by
// the first characters.
Importation importerFichier(std::string_view octets, const Texte& nomFichier);

// The title of a new questionnaire from one found in a file: on one line,
// blanks at the ends dropped, at most 255 characters; "Questionnaire
// importé" when nothing is left.
Texte titreImporte(const Texte& titre);

}  // namespace dov::echange
