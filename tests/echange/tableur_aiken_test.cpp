// The spreadsheet of questions (CSV in the results' dialect) and the Aiken
// format: byte for byte for the small questionnaire, out and back in, and
// files written by hand with the rows and questions they must give and the
// report they must write.
#include "outils_echange.h"
#include "resultats/csv.h"

namespace dov::essais {
namespace {

using echange::Format;

// Turns a report into UTF-8 strings, so that a whole report can be compared at once with literals
// from this source file: wording, number of lines and order all count.
std::vector<std::string> enUtf8(const Avis& a) {
    std::vector<std::string> r;
    for (const Texte& t : a) r.push_back(t.enUtf8());
    return r;
}

TEST(Tableur, LeTableurDuPetitQuestionnaireEstLeFichierAttendu) {
    const echange::Exportation e = echange::exporterTableur({petitQuestionnaire()});
    comparerAuFichier(e.octets, "petit.csv");
    EXPECT_EQ(e.octets.substr(0, 3), "\xEF\xBB\xBF");
    // Four of the five questions are written; the one with no right answer is left out, and the
    // single notice names it.
    EXPECT_EQ(e.questionsEcrites, 4);
    ASSERT_EQ(e.avis.size(), 1u);
    EXPECT_NE(e.avis[0].enUtf8().find("Aucune réponse juste ?"), std::string::npos);
    // Each row reads back with the results' own reader into its ten columns.
    std::size_t p = 3;
    int lignes = 0;
    while (p < e.octets.size()) {
        // Reading starts at byte 3, just after the byte order mark, which would otherwise become
        // part of the first field.
        const resultats::Enregistrement r = resultats::lireEnregistrement(e.octets, p, e.octets.size());
        EXPECT_FALSE(r.malForme);
        EXPECT_EQ(r.champs.size(), 10u);
        // The end of one record is the start of the next, so each pass moves on and the loop stops
        // at the end of the bytes.
        p = r.fin;
        ++lignes;
    }
    // The header row and the four questions.
    EXPECT_EQ(lignes, 5);
}

TEST(Aiken, LAikenDuPetitQuestionnaireEstLeFichierAttenduSansLesQuestionsAPlusieursReponsesJustes) {
    const echange::Exportation e = echange::exporterAiken({petitQuestionnaire()});
    comparerAuFichier(e.octets, "petit.aiken");
    // Question 4 has no right answer, question 2 has three and question 5 has two, which leaves
    // questions 1 and 3.
    EXPECT_EQ(e.questionsEcrites, 2);
    // The order is part of the check: first the question no export can write, then the notices of
    // the format question by question, and last the totals of help texts and pictures left out.
    // The numbers are those of the questionnaire, counting the questions that are skipped.
    EXPECT_EQ(enUtf8(e.avis),
              (std::vector<std::string>{
                  "« Sécurité : l'atelier / électricité », question 4 « Aucune réponse juste ? » : elle n'a aucune "
                  "réponse juste, et la plateforme ne sait pas noter une telle question ; elle n'est pas exportée.",
                  "« Sécurité : l'atelier / électricité », question 1 « Quel pictogramme signale un danger élect… » "
                  ": son texte est écrit sur une ligne : le format Aiken n'a pas de saut de ligne.",
                  "« Sécurité : l'atelier / électricité », question 2 « Quels EPI pour #meuler ? » : elle a 3 réponses "
                  "justes, et le format Aiken n'en connaît qu'une ; elle n'est pas exportée.",
                  "« Sécurité : l'atelier / électricité », question 5 « Deux blancs, et un à la fin » : elle a 2 "
                  "réponses justes, et le format Aiken n'en connaît qu'une ; elle n'est pas exportée.",
                  "2 textes d'aide ne sont pas écrits : le format Aiken n'en a pas.",
                  "2 images ne sont pas écrites : le format Aiken n'en a pas."}));
}

// ---------------------------------------------------------------------------
// Out and back in

class AllerRetourTexte : public CatalogueEchange, public ::testing::WithParamInterface<Format> {};

// Exports the small questionnaire, imports the bytes into the catalogue, reads the question files
// back, and compares them with the originals after applying to these the losses the format is
// known to cause. A change in what a format keeps must therefore be matched in the code that
// builds the expected questions.
TEST_P(AllerRetourTexte, RendLesMemesQuestions) {
    ecrireImages();
    const echange::QuestionnaireExporte q = petitQuestionnaire();
    const echange::Exportation e = echange::exporter(GetParam(), {q}, lecteurDuDossier());
    // The Aiken bytes get a plain .txt name, so nothing in the name says Aiken.
    const echange::Importation imp =
        echange::importerFichier(e.octets, GetParam() == Format::Tableur ? "a.csv" : "a.txt");
    ASSERT_TRUE(imp.lisible);
    // The message, with its [0], is evaluated only if the expectation fails, which is when the
    // report has at least one line.
    EXPECT_TRUE(imp.rapport.empty()) << imp.rapport[0].enUtf8();
    const echange::RapportImport r = echange::importerDansCatalogue(imp, {});
    ASSERT_TRUE(r.reussi) << r.lignes[0].enUtf8();
    const std::vector<FicheQuestion> relues = lireFiches("dovNB2", "dovQ2");
    std::vector<FicheQuestion> attendues;
    for (const FicheQuestion& f : q.questions) {
        // A key of 0 means no right answer; both exports leave such a question out.
        if (f.codeJuste == 0) continue;
        // Aiken: one right answer, no help, no picture, one line.
        if (GetParam() == Format::Aiken && f.codeJuste != 1 && f.codeJuste != 10) continue;
        attendues.push_back(f);
    }
    // Fatal, because the loop below uses one index for both lists.
    ASSERT_EQ(relues.size(), attendues.size());
    for (std::size_t i = 0; i < relues.size(); ++i) {
        FicheQuestion a = attendues[i];
        if (GetParam() == Format::Aiken) {
            // On one line, its line breaks as blanks, none at its ends; no
            // help and the default picture.
            auto uneLigne = [](const Texte& t) {
                std::string s;
                const std::string& o = t.octets();
                for (std::size_t i = 0; i < o.size(); ++i) {
                    // A run of line break characters becomes a single blank: "a\r\n\r\nb" gives "a
                    // b". The inner loop stops on the last character of the run, and the for loop
                    // then steps past it.
                    if (o[i] == '\r' || o[i] == '\n') {
                        while (i + 1 < o.size() && (o[i + 1] == '\r' || o[i + 1] == '\n')) ++i;
                        s += ' ';
                    } else {
                        s += o[i];
                    }
                }
                while (!s.empty() && s.back() == ' ') s.pop_back();
                while (!s.empty() && s.front() == ' ') s.erase(s.begin());
                return Texte(s);
            };
            a.question = uneLigne(a.question);
            for (Texte& t : a.reponses) t = uneLigne(t);
            // A single blank for the help and V.bmp for the picture are what a question has after
            // an import that found neither.
            a.aide = " ";
            a.image = "V.bmp";
        } else {
            // Each line feed of the question and the help is expected back as CR LF. A text that
            // already held CR LF would get a second CR here, so this fits originals written with
            // bare line feeds. The answers are compared as they are.
            for (Texte* t : {&a.question, &a.aide}) {
                std::string s;
                for (char c : t->octets()) s += c == '\n' ? std::string("\r\n") : std::string(1, c);
                *t = Texte(s);
            }
            // An empty help comes back as one blank.
            if (a.aide.empty()) a.aide = " ";
        }
        // i counts the questions kept in attendues, not their places in the questionnaire, so a
        // failure at 2 may concern a later question.
        EXPECT_EQ(relues[i].question, a.question) << i;
        EXPECT_EQ(relues[i].reponses, a.reponses) << i;
        EXPECT_EQ(relues[i].codeJuste, a.codeJuste) << i;
        EXPECT_EQ(relues[i].aide, a.aide) << i;
        EXPECT_EQ(relues[i].image, a.image) << i;
    }
}

// Runs the round trip once for each format. The lambda supplies the end of the test's name, which
// may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Echange, AllerRetourTexte, ::testing::Values(Format::Tableur, Format::Aiken),
                         [](const auto& i) { return i.param == Format::Tableur ? "Tableur" : "Aiken"; });

// ---------------------------------------------------------------------------
// Written by hand

TEST(Tableur, UnTableurEcritALaMainDonneSesLignesEtDitChaqueLigneRefuseeParSonNumero) {
    // The bytes are passed in, so the path /x/ need not exist; the name matters for the title
    // checked further down.
    const echange::Importation imp = echange::importerFichier(lireOctets(attendu("a-la-main.csv")), "/x/a-la-main.csv");
    ASSERT_TRUE(imp.lisible);
    ASSERT_EQ(imp.questionnaires.size(), 2u);
    const auto& elec = imp.questionnaires[0];
    EXPECT_EQ(elec.titre, "Électricité"_t);
    ASSERT_EQ(elec.questions.size(), 2u);
    EXPECT_EQ(elec.questions[0].fiche.question, "Quelle tension au secteur ?");
    EXPECT_EQ(elec.questions[0].fiche.reponses, (std::vector<Texte>{"110 V", "230 V", "400 V"}));
    // Tens digit: the second answer, 230 V.
    EXPECT_EQ(elec.questions[0].fiche.codeJuste, 10);
    EXPECT_EQ(elec.questions[0].fiche.image, "prise.bmp");
    EXPECT_EQ(elec.questions[0].fiche.aide, "Voir la plaque.");
    // One field holding the separator, a line break and quotes: none of them may end the field or
    // the row.
    EXPECT_EQ(elec.questions[1].fiche.question, "Sur deux lignes ;\r\navec des \"guillemets\"");
    EXPECT_EQ(elec.questions[1].fiche.codeJuste, 1);
    const auto& autre = imp.questionnaires[1];
    // The title is the given file name without its directory and extension.
    EXPECT_EQ(autre.titre, "a-la-main");
    ASSERT_EQ(autre.questions.size(), 4u);
    // Answers 1 and 3 are right.
    EXPECT_EQ(autre.questions[0].fiche.codeJuste, 101);
    // A text that begins with an equals sign must come in as text, with its sign.
    EXPECT_EQ(autre.questions[1].fiche.question, "=2+2 ?");
    EXPECT_EQ(autre.questions[1].fiche.reponses, (std::vector<Texte>{"=4", "5"}));
    EXPECT_EQ(autre.questions[2].fiche.reponses, (std::vector<Texte>{"a", "c"}));
    EXPECT_EQ(autre.questions[2].fiche.codeJuste, 10);
    // Too many columns cost a notice, not the question.
    EXPECT_EQ(autre.questions[3].fiche.question, "Trop de colonnes ?");
    EXPECT_EQ(enUtf8(imp.rapport),
              (std::vector<std::string>{
                  "Ligne 5 « Mauvaise colonne ? » : sa colonne « Réponses justes » (« un et deux ») doit donner les "
                  "numéros des réponses justes, de 1 à 5 (par exemple « 1 3 ») ; elle n'est pas importée.",
                  "Ligne 6 « Juste vide ? » : sa réponse 2 est dite juste, mais sa colonne « Réponse 2 » est vide ; "
                  "elle n'est pas importée.",
                  "Ligne 7 : sa colonne « Question » est vide ; elle n'est pas importée.",
                  "Ligne 9 « Une seule réponse ? » : elle n'a qu'une réponse ; elle n'est pas importée.",
                  "Ligne 10 « Aucune juste ? » : sa colonne « Réponses justes » est vide : aucune réponse n'est "
                  "juste ; elle n'est pas importée.",
                  "Ligne 12 « Trou au milieu ? » : sa réponse 2 est vide : elle n'est pas gardée.",
                  "Ligne 13 « Trop de colonnes ? » : ses colonnes après « Questionnaire » ne sont pas lues.",
                  "Ligne 14 : un guillemet y est ouvert sans être fermé, ou suivi d'autre chose que « ; » ; elle "
                  "n'est pas importée."}));
}

TEST(Tableur, UnTableurSepareParDesVirgulesLeDit) {
    // With no semicolon in it, each line is one single column, so no row can give a question.
    const echange::Importation imp =
        echange::importerTableur("Question,Réponse 1\r\nQuoi ?,a,b,,,,1\r\n", "v.csv");
    // A wrong separator does not make the file unreadable: the import succeeds with no
    // questionnaire, and the second line of the report gives the cause.
    ASSERT_TRUE(imp.lisible);
    EXPECT_TRUE(imp.questionnaires.empty());
    ASSERT_EQ(imp.rapport.size(), 2u);
    EXPECT_NE(imp.rapport[1].enUtf8().find("« ; » entre les colonnes"), std::string::npos) << imp.rapport[1].enUtf8();
}

TEST(Aiken, UnFichierAikenEcritALaMainDonneSesQuestionsEtLeRapport) {
    // Written on Windows too: CR LF is one line break, and the lines keep
    // their numbers.
    const std::string lf = lireOctets(attendu("a-la-main.aiken"));
    // Every LF becomes CR LF, which gives the Windows form as long as the file on disk has bare
    // line feeds.
    std::string crlf;
    for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // The same questions and the same report are expected from all three, whatever the extension
    // and the line breaks.
    for (const auto& [nom, octets] : {std::pair{"a-la-main.aiken", lf}, std::pair{"a-la-main.txt", lf},
                                      std::pair{"windows.txt", crlf}}) {
        const echange::Importation imp = echange::importerFichier(octets, nom);
        ASSERT_TRUE(imp.lisible);
        ASSERT_EQ(imp.questionnaires.size(), 1u);
        const auto& q = imp.questionnaires[0].questions;
        ASSERT_EQ(q.size(), 3u) << nom;
        EXPECT_EQ(q[0].fiche.question, "Quelle est la couleur du fil de terre ?");
        EXPECT_EQ(q[0].fiche.reponses, (std::vector<Texte>{"Bleu", "Vert et jaune", "Marron"}));
        // "ANSWER: B" style keys become the decimal form: the second letter gives 10.
        EXPECT_EQ(q[0].fiche.codeJuste, 10);
        EXPECT_EQ(q[1].fiche.reponses, (std::vector<Texte>{"Un tournevis", "Une clé plate"_t}));
        EXPECT_EQ(q[1].fiche.codeJuste, 10);
        // The question written over two lines. Its first line is refused as question 4, because
        // what follows is not an answer; reading then starts again at the second line, which finds
        // its answers and becomes question 5, the third one imported.
        EXPECT_EQ(q[2].fiche.question, "sur deux lignes ?");
        EXPECT_EQ(q[2].fiche.codeJuste, 1);
        EXPECT_EQ(enUtf8(imp.rapport),
                  (std::vector<std::string>{
                      "Question 3 « Question sans réponse juste connue ? » : sa ligne « ANSWER: » (ligne 14) ne donne "
                      "pas la lettre d'une de ses réponses ; elle n'est pas importée.",
                      "Question 4 « Une question » : la ligne qui suit son texte (ligne 16) n'est pas une réponse « A. "
                      "» : une question Aiken tient sur une ligne ; elle n'est pas importée.",
                      "Question 6 « Une seule réponse ? » : elle n'a qu'une réponse ; elle n'est pas importée.",
                      "Ligne 23 : une réponse (« C. une réponse perdue ») sans question avant elle n'est pas importée.",
                      "Question 7 « Inachevée ? » : le fichier s'arrête après ses réponses, sans ligne « ANSWER: » ; "
                      "elle n'est pas importée."}));
    }
}

// The template of demo/ is a spreadsheet the import takes whole.
TEST(Tableur, LeModeleDeDemoSImporteSansRien) {
    // demo/ is looked for two levels above DOV_TEST_DATA, so moving either directory breaks this
    // path.
    const std::filesystem::path modele = std::filesystem::path(DOV_TEST_DATA).parent_path().parent_path() / "demo" /
                                         "modele-questions.csv";
    const echange::Importation imp = echange::importerFichier(lireOctets(modele), modele.string());
    ASSERT_TRUE(imp.lisible);
    EXPECT_TRUE(imp.rapport.empty()) << imp.rapport[0].enUtf8();
    ASSERT_EQ(imp.questionnaires.size(), 1u);
    // A floor, not an exact count: rows can be added to the template without changing this test.
    EXPECT_GE(imp.questionnaires[0].questions.size(), 3u);
}

}  // namespace
}  // namespace dov::essais
