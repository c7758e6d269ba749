// The exchange commands as a teacher reaches them: three entries at the end
// of the Edition menu after a separator, each with its dialogs; the same on
// the command line, after the access code typed on the terminal.
#include "programme.h"

#include "echange/echange.h"
#include "fenetres/Echanges.h"
#include "questionnaire/fichiers.h"
#include "questionnaire/pedagogie.h"

#include <array>
#include <cstdio>
#include <memory>

namespace dov::essais {
namespace {

// Windows-1252 bytes of a text written here in UTF-8.
std::string w(const char* utf8) { return Texte::depuisUtf8(utf8).octets(); }

// Numbers used throughout are positions in the Test menu, where "Tout" is 1, so "Électricité" is 2
// and "Hygiène" is 3. The set-up writes the catalogue but doesn't start the program: each test
// calls demarrer() itself, which lets some write settings beforehand and lets the command-line
// tests run with no form.
class Echanges : public Programme {
protected:
    void SetUp() override {
        Programme::SetUp();
        ecrireCatalogue({w("Électricité"), w("Hygiène")});
        // The two questions differ on purpose: code 101 marks several right answers and code 10 a
        // single one. A format limited to one right answer, such as Aiken, can therefore hold Q2
        // but not Q1.
        ecrireQuestionnaire(2, {questionSimple("Q1", 3, 101), questionSimple("Q2", 2, 10)});
        ecrireQuestionnaire(3, {questionSimple("H1", 2, 1)});
    }
    // Looks an entry up by its component name, not its caption. The result is null if the name is
    // unknown or belongs to something other than a menu item, and callers click it unchecked, so
    // the name must exist.
    TMenuItem* entree(const char* nom) { return dynamic_cast<TMenuItem*>(f->FindComponent(nom)); }
    void choisir(int k) { entreeTest(k)->Click(); }
    // Keeps only the filter of each recorded file dialog, in order. Comparing the whole vector
    // checks both the filter and that no other dialog opened.
    std::vector<Texte> dialogues() {
        std::vector<Texte> d;
        for (const auto& x : vcl::essai::dialoguesFichier()) d.push_back(x.filtre);
        return d;
    }
};

TEST_F(Echanges, ThreeEntriesEndTheEditionMenuAfterASeparatorOnlyWhenEditingIsUnlocked) {
    demarrer();
    // Right after the entries of the form; the pupils' results come after
    // them.
    const int n = f->Edition1->IndexOf(f->DcalerItemverslebas1) + 5;
    ASSERT_EQ(n, 14);
    // At least n, not exactly n, because other entries may follow these.
    ASSERT_GE(f->Edition1->Count(), n);
    EXPECT_EQ(f->Edition1->Items(n - 4)->Caption(), "-");
    EXPECT_EQ(f->Edition1->Items(n - 3)->Caption(), "Exporter…"_t);
    EXPECT_EQ(f->Edition1->Items(n - 2)->Caption(), "Importer…"_t);
    EXPECT_EQ(f->Edition1->Items(n - 1)->Caption(), "Imprimer (PDF)…"_t);
    EXPECT_EQ(f->Edition1->Items(n - 1)->Name(), "ImprimerPDF1");
    // Locked: a click does nothing, no dialog opens.
    entree("Importer1")->Click();
    EXPECT_TRUE(vcl::essai::dialoguesFichier().empty());
    EXPECT_TRUE(vcl::essai::formesModales().empty());
}

TEST_F(Echanges, ExportOfTheQuestionnaireChosenTakesWhatTheTeacherSeesSavedOrNot) {
    demarrer();
    deverrouiller();
    choisir(2);
    // The files on disk still hold two questions after this. The message expected at the end
    // counts three, so the export has to read the list in memory.
    ajouterQuestion(1, "ajoutée sans enregistrer"_t, "V.bmp", " ", {"x", "y"});
    vcl::essai::repondreChoix(std::vector<int>{1, 0});  // GIFT, this questionnaire
    // Answers to dialogs are queued before the click, since Click() runs the whole command,
    // dialogs included, before it returns.
    vcl::essai::repondreFichier(Texte("sortie.gift"));
    entree("Exporter1")->Click();
    EXPECT_EQ(vcl::essai::formesModales(), std::vector<Texte>{"Exporter"});
    EXPECT_EQ(dialogues(), std::vector<Texte>{"Questions GIFT|*.gift;*.txt"});
    const std::string gift = lireOctets("sortie.gift");
    // The catalogue keeps its titles in Windows-1252, while this literal is UTF-8: finding it
    // shows that the export converts the text. The message box below is compared in Windows-1252
    // instead.
    EXPECT_NE(gift.find("$CATEGORY: $course$/top/Électricité\n"), std::string::npos);
    EXPECT_NE(gift.find("::Q2::"), std::string::npos);
    EXPECT_NE(gift.find("ajoutée sans enregistrer"), std::string::npos) << gift;
    EXPECT_EQ(informations(), std::vector<std::string>{w("3 questions exportées dans sortie.gift.")});
}

// The spreadsheet and Aiken formats in the same dialog, and back in through
// "Importer…", which knows them by their content.
struct CasFormatTexte {
    // Zero-based position in the format list of the dialog: 2 is the spreadsheet and 3 is Aiken,
    // after Moodle at 0 and GIFT at 1.
    int choix;
    const char* fichier;
    const char* filtre;
    // Exact first bytes of the file, including the UTF-8 byte order mark for the spreadsheet.
    const char* debut;
};
class FormatsTexte : public Echanges, public ::testing::WithParamInterface<CasFormatTexte> {};

TEST_P(FormatsTexte, SExportentDepuisLeMenuEtSeReimportent) {
    const CasFormatTexte c = GetParam();
    demarrer();
    deverrouiller();
    choisir(2);
    vcl::essai::repondreChoix(std::vector<int>{c.choix, 0});
    vcl::essai::repondreFichier(Texte(c.fichier));
    entree("Exporter1")->Click();
    EXPECT_EQ(dialogues(), std::vector<Texte>{Texte::depuisUtf8(c.filtre)});
    const std::string octets = lireOctets(c.fichier);
    // rfind with position 0 can only match at the very start, so this is a "starts with" check.
    EXPECT_EQ(octets.rfind(c.debut, 0), 0u) << octets;
    // Back in: a new questionnaire with the questions the format holds.
    vcl::essai::repondreFichier(Texte(c.fichier));
    vcl::essai::repondreSaisie(Texte("Relu"));
    entree("Importer1")->Click();
    // The length 5 is given because a string built from a plain literal would stop at the first
    // null and lose it. Every title in this file ends with a null byte, the last one too.
    EXPECT_EQ(lireOctets("Item"), std::string("Tout\0", 5) + w("Électricité") + std::string(1, '\0') + w("Hygiène") +
                                      std::string(1, '\0') + "Relu" + std::string(1, '\0'));
    // The import becomes the fourth entry of the menu, hence the 4 in both file names.
    const std::vector<FicheQuestion> relues = lireFiches("dovNB4", "dovQ4");
    ASSERT_FALSE(relues.empty());
    // The last question is checked, not the first, because Q2 with its code 10 ends the list
    // whether or not the format could hold Q1.
    EXPECT_EQ(relues.back().codeJuste, 10);
}

INSTANTIATE_TEST_SUITE_P(Echanges, FormatsTexte,
                         ::testing::Values(CasFormatTexte{2, "q.csv", "Tableur CSV|*.csv", "\xEF\xBB\xBFQuestion;"},
                                           CasFormatTexte{3, "q.txt", "Questions Aiken|*.txt;*.aiken", "Q2\r\nA. "}),
                         [](const auto& i) { return i.param.choix == 2 ? std::string("Tableur") : std::string("Aiken"); });

TEST_F(Echanges, ExportOfTheWholeCatalogueHasOneCategoryEach) {
    demarrer();
    deverrouiller();
    // Nothing chosen: the whole catalogue is the only choice.
    vcl::essai::repondreFichier(Texte("tout.xml"));
    entree("Exporter1")->Click();
    const echange::Importation relu = echange::importerMoodle(lireOctets("tout.xml"), "tout.xml");
    // Two and not three: "Tout" gathers the other questionnaires and gets no category of its own.
    // The assertion stops the test before the indexing below could run past the end.
    ASSERT_EQ(relu.questionnaires.size(), 2u);
    EXPECT_EQ(relu.questionnaires[0].titre, "Électricité"_t);
    EXPECT_EQ(relu.questionnaires[1].titre, "Hygiène"_t);
    EXPECT_EQ(relu.questionnaires[0].questions[0].fiche.codeJuste, 101);
}

TEST_F(Echanges, ImportMakesANewQuestionnaireBesideTheOneLoaded) {
    demarrer();
    deverrouiller();
    choisir(2);
    ajouterQuestion(1, "pas enregistrée", "V.bmp", " ", {"x", "y"});
    // The file has one question with a right and a wrong answer, and one with empty braces, which
    // GIFT defines as an essay. Only the first can become boxes to tick; the second must be
    // reported by its number in the file.
    ecrireOctets("import.gift", "$CATEGORY: $course$/top/Plans\n\nUn plan ?{=oui ~non}\n\nLibre ?{}\n");
    vcl::essai::repondreFichier(Texte("import.gift"));
    // The title typed here wins over the category "Plans" of the file.
    vcl::essai::repondreSaisie(Texte("Lecture de plans"));
    entree("Importer1")->Click();
    EXPECT_EQ(vcl::essai::formesModales(), std::vector<Texte>{"Importer"});
    EXPECT_EQ(titresMenu(), (std::vector<std::string>{"Tout", w("Électricité"), w("Hygiène"), "Lecture de plans"}));
    ASSERT_EQ(informations().size(), 1u);
    EXPECT_EQ(informations()[0],
              w("« Lecture de plans » : 1 question importée, questionnaire n° 4 du menu Test.\r\n"
                "Question 2 « Libre ? » : c'est une question ouverte (composition), sans réponses à cocher ; elle "
                "n'est pas importée."));
    // The list and the current questionnaire are as they were.
    EXPECT_EQ(nbQuestions, 3);
    EXPECT_EQ(questionnaireCourant, 2);
    EXPECT_EQ(lireFiches("dovNB2", "dovQ2").size(), 2u);
    // The new entry is a questionnaire like the others, across a restart too.
    redemarrer();
    // The restart locks editing again, so it has to be unlocked a second time.
    deverrouiller();
    choisir(4);
    EXPECT_EQ(nbQuestions, 1);
    EXPECT_EQ(premiereQuestion.question, "Un plan ?");
}

TEST_F(Echanges, ImportCancelledAtTheTitleChangesNothing) {
    demarrer();
    deverrouiller();
    ecrireOctets("import.gift", "Un plan ?{=oui ~non}\n");
    const auto avant = lireOctets("Item");
    vcl::essai::repondreFichier(Texte("import.gift"));
    // An empty optional stands for the Cancel button. The file has already been chosen by then, so
    // nothing may be written before the title is accepted.
    vcl::essai::repondreSaisie(std::nullopt);
    entree("Importer1")->Click();
    EXPECT_EQ(informations(), std::vector<std::string>{w("L'import est annulé : rien n'est changé.")});
    EXPECT_EQ(lireOctets("Item"), avant);
    EXPECT_EQ(titresMenu().size(), 3u);
}

TEST_F(Echanges, PrintWritesThePdfOfTheQuestionnaireChosen) {
    demarrer();
    deverrouiller();
    entree("ImprimerPDF1")->Click();
    EXPECT_EQ(informations().size(), 1u) << "aucun questionnaire choisi";
    // Drops the boxes recorded so far; otherwise the refusal above would still be in the lists
    // compared below.
    vcl::essai::vider();
    choisir(3);
    vcl::essai::repondreFichier(Texte("h.pdf"));
    entree("ImprimerPDF1")->Click();
    EXPECT_EQ(dialogues(), std::vector<Texte>{"Document PDF|*.pdf"});
    EXPECT_EQ(lireOctets("h.pdf").substr(0, 5), "%PDF-");
    EXPECT_EQ(informations(), std::vector<std::string>{w("La version papier de « Hygiène » est enregistrée dans h.pdf.")});
}

// The Windows build's tests have no poppler: what the program does is
// checked up to the PDF, whose text is read back on Linux only.
#ifdef _WIN32
#define SANS_POPPLER_SOUS_WINDOWS()                                                                    \
    GTEST_SKIP() << "la relecture du PDF passe par pdftotext de poppler, absent de Windows ; "         \
                    "scripts/essai-windows.sh relit celui de dov3.exe sous Wine"
#else
// Expands to a harmless statement so that the call keeps its semicolon. On Windows, GTEST_SKIP
// returns from the function it is used in, so the macro belongs directly in a test body, after the
// checks that need no pdftotext.
#define SANS_POPPLER_SOUS_WINDOWS() static_cast<void>(0)
#endif

// The text of a PDF, by poppler's pdftotext.
std::string texteDuPdf(const std::string& pdf) { return sortieDe("pdftotext " + pdf + " -"); }

// The search resumes one character after each hit, so overlapping matches count: "aa" is found
// twice in "aaa".
std::size_t occurrences(const std::string& texte, const std::string& mot) {
    std::size_t n = 0;
    for (std::size_t p = texte.find(mot); p != std::string::npos; p = texte.find(mot, p + 1)) ++n;
    return n;
}

TEST_F(Echanges, ImprimerEnTroisVersionsTireSousLesReglagesDuQuestionnaire) {
    demarrer();
    deverrouiller();
    choisir(2);
    // Annulé au choix des versions : rien n'est demandé de plus.
    vcl::essai::repondreChoix(std::nullopt);
    entree("ImprimerPDF1")->Click();
    EXPECT_EQ(vcl::essai::formesModales(), std::vector<Texte>{"Imprimer (PDF)"});
    EXPECT_TRUE(dialogues().empty());
    EXPECT_TRUE(informations().empty());
    vcl::essai::vider();
    // One question of the two drawn for each version.
    ReglagesQuestionnaire r;
    r.questionsParTest = 1;
    ASSERT_TRUE(ecrireReglagesDe(2, r).empty());
    // Zero-based again: choice 2 is three versions, lettered A to C.
    vcl::essai::repondreChoix(std::vector<int>{2});
    vcl::essai::repondreFichier(Texte("v.pdf"));
    entree("ImprimerPDF1")->Click();
    EXPECT_EQ(informations(),
              std::vector<std::string>{w("Les 3 versions papier (A à C) de « Électricité » sont enregistrées dans "
                                         "v.pdf, chacune suivie de son corrigé.")});
    SANS_POPPLER_SOUS_WINDOWS();
    const std::string texte = texteDuPdf("v.pdf");
    for (const char* v : {"A", "B", "C"})
        EXPECT_EQ(occurrences(texte, std::string("Corrigé de la version ") + v), 1u) << v << "\n" << texte;
    EXPECT_EQ(occurrences(texte, "Version D"), 0u);
    // One heading per version, each with a single question drawn. If the setting were ignored, "2
    // questions" would appear instead.
    EXPECT_EQ(occurrences(texte, "1 question\n"), 3u) << texte;
    EXPECT_EQ(occurrences(texte, "2 questions"), 0u);
}

// ---------------------------------------------------------------------------
// The command line

struct Ligne {
    std::vector<std::string> arguments;
    std::vector<const char*> code;  // lines typed on the terminal
    // In the table below, 0 is success, 1 a well-formed command that is refused or fails (wrong
    // code three times, unknown number, unreadable file), and 2 a wrong command line or a terminal
    // with nothing typed.
    int sortie;
};

class LigneDeCommande : public Echanges, public ::testing::WithParamInterface<Ligne> {};

// Builds an argv as main() would receive it: program name first, null pointer last and not counted
// in argc. The pointers refer to the strings of the local copy, which must not change once they
// are taken. The result -1 means the arguments hold no exchange command.
int lancer(std::vector<std::string> a) {
    a.insert(a.begin(), "dov3");
    std::vector<char*> argv;
    for (std::string& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    const std::optional<int> code = fenetres::commandeEchanges(static_cast<int>(a.size()), argv.data());
    return code ? *code : -1;
}

TEST_P(LigneDeCommande, AsksTheCodeAndExitsWithItsCode) {
    const Ligne l = GetParam();
    for (const char* c : l.code) vcl::essai::repondreTerminal(c);
    const auto avant = lireOctets("Item");
    EXPECT_EQ(lancer(l.arguments), l.sortie);
    // A failed command must leave no trace: same catalogue bytes and no output file. The failing
    // exports all write to x.xml so that this one check covers them.
    if (l.sortie != 0) {
        EXPECT_EQ(lireOctets("Item"), avant);
        EXPECT_FALSE(std::filesystem::exists("x.xml"));
    }
}

// The catalogue ends at 3, so 9 and 0 are both out of range and give 1. An unknown format, a
// missing file name, an unknown option or zero versions gives 2 even with the right code.
INSTANTIATE_TEST_SUITE_P(
    Echanges, LigneDeCommande,
    ::testing::Values(Ligne{{"--exporter", "moodle", "2", "x.xml"}, {"Bravoul"}, 0},
                      Ligne{{"--exporter", "gift", "tout", "x.gift"}, {"Bravoul"}, 0},
                      Ligne{{"--exporter", "tableur", "2", "x.csv"}, {"Bravoul"}, 0},
                      Ligne{{"--exporter", "aiken", "tout", "x.txt"}, {"Bravoul"}, 0},
                      Ligne{{"--exporter", "excel", "2", "x.xml"}, {"Bravoul"}, 2},
                      Ligne{{"--exporter", "moodle", "2", "x.xml"}, {"faux", "faux", "faux"}, 1},
                      Ligne{{"--exporter", "moodle", "2", "x.xml"}, {}, 2},
                      Ligne{{"--exporter", "pdf", "2", "x.xml"}, {"Bravoul"}, 2},
                      Ligne{{"--exporter", "moodle", "9", "x.xml"}, {"Bravoul"}, 1},
                      Ligne{{"--exporter", "moodle", "2"}, {"Bravoul"}, 2},
                      Ligne{{"--imprimer", "3", "h.pdf"}, {"Bravoul"}, 0},
                      Ligne{{"--imprimer", "0", "h.pdf"}, {"Bravoul"}, 1},
                      Ligne{{"--imprimer", "3", "h.pdf", "--versions", "2"}, {"Bravoul"}, 0},
                      Ligne{{"--imprimer", "3", "h.pdf", "--versions", "0"}, {"Bravoul"}, 2},
                      Ligne{{"--imprimer", "3", "h.pdf", "--copies", "2"}, {"Bravoul"}, 2},
                      Ligne{{"--importer", "absent.xml"}, {"Bravoul"}, 1}));

TEST_F(Echanges, LaLigneDeCommandeImprimeLesVersionsDemandees) {
    vcl::essai::repondreTerminal("Bravoul");
    ASSERT_EQ(lancer({"--imprimer", "2", "v.pdf", "--versions", "2"}), 0);
    SANS_POPPLER_SOUS_WINDOWS();
    const std::string texte = texteDuPdf("v.pdf");
    EXPECT_EQ(occurrences(texte, "Corrigé de la version A"), 1u) << texte;
    EXPECT_EQ(occurrences(texte, "Corrigé de la version B"), 1u);
    EXPECT_EQ(occurrences(texte, "Version C"), 0u);
    // Without the option, the plain paper version.
    vcl::essai::repondreTerminal("Bravoul");
    ASSERT_EQ(lancer({"--imprimer", "2", "u.pdf"}), 0);
    EXPECT_EQ(occurrences(texteDuPdf("u.pdf"), "Version"), 0u);
}

// The shuffle of a questionnaire's answers goes out with it and comes back:
// exported from the menu and from the command line, imported into a new
// questionnaire with the same settings, exported again alike.
TEST_F(Echanges, LeMelangeDesReponsesFaitLAllerEtRetourParMoodle) {
    // Collects each tag with its value, in file order. The inner search starts at p + 1 because p
    // itself is on a '<'; "<shuffleanswers>true</shuffleanswers>" yields "<shuffleanswers>true".
    auto valeurs = [](const std::string& xml) {
        std::vector<std::string> v;
        for (std::size_t p = 0; (p = xml.find("<shuffleanswers>", p)) != std::string::npos; ++p)
            v.push_back(xml.substr(p, xml.find('<', p + 1) - p));
        return v;
    };
    // In order Q1, Q2 and H1: Q1 follows the shuffle setting, Q2 is exempted by ordreFixe, and H1
    // belongs to a questionnaire without settings.
    const std::vector<std::string> attendu{"<shuffleanswers>true", "<shuffleanswers>false",
                                           "<shuffleanswers>false"};
    ReglagesQuestionnaire r;
    r.melangerReponses = true;
    r.questionsParTest = 1;
    // Index 1 is Q2. The exemption is kept by fingerprint, so the comparison of settings after the
    // import also requires the question read back to give the same fingerprint.
    r.ordreFixe.insert(empreinteQuestion(lireFiches("dovNB2", "dovQ2")[1]));
    ASSERT_TRUE(ecrireReglagesDe(2, r).empty());
    // From the menu, the questionnaire loaded.
    demarrer();
    deverrouiller();
    choisir(2);
    vcl::essai::repondreChoix(std::vector<int>{0, 0});
    vcl::essai::repondreFichier(Texte("menu.xml"));
    entree("Exporter1")->Click();
    EXPECT_EQ(valeurs(lireOctets("menu.xml")), (std::vector<std::string>{attendu[0], attendu[1]}));
    // From the command line, the whole catalogue: "Hygiène" has no settings.
    vcl::essai::repondreTerminal("Bravoul");
    ASSERT_EQ(lancer({"--exporter", "moodle", "tout", "tout.xml"}), 0);
    EXPECT_EQ(valeurs(lireOctets("tout.xml")), attendu);
    vcl::essai::repondreTerminal("Bravoul");
    ASSERT_EQ(lancer({"--importer", "tout.xml"}), 0);
    std::vector<std::string> avis;
    ReglagesQuestionnaire repris = r;
    // The draw is not a thing of the format.
    repris.questionsParTest = 0;
    // The two imported questionnaires are added after the three existing entries, so "Électricité"
    // comes back as 4 and "Hygiène" as 5.
    EXPECT_EQ(lireReglagesDe(4, avis), repris);
    EXPECT_TRUE(lireReglagesDe(5, avis).aucun());
    EXPECT_TRUE(avis.empty());
    vcl::essai::repondreTerminal("Bravoul");
    ASSERT_EQ(lancer({"--exporter", "moodle", "4", "encore.xml"}), 0);
    EXPECT_EQ(valeurs(lireOctets("encore.xml")), (std::vector<std::string>{attendu[0], attendu[1]}));
}

TEST_F(Echanges, CommandLineImportAndExportWorkInTheCurrentFolder) {
    // This option is not an exchange command, so the function returns no exit code and no access
    // code is queued for it.
    EXPECT_EQ(lancer({"--aide"}), -1);
    vcl::essai::repondreTerminal("Bravoul");
    ASSERT_EQ(lancer({"--exporter", "xml", "tout", "tout.xml"}), 0);
    vcl::essai::repondreTerminal("Bravoul");
    ASSERT_EQ(lancer({"--importer", "tout.xml"}), 0);
    // The bars stand for null bytes, which w() could not take in since it reads a C string; the
    // loop puts them in afterwards. Titles already present are added again, not merged or
    // replaced.
    std::string item = w("Tout|Électricité|Hygiène|Électricité|Hygiène|");
    for (char& c : item) c = c == '|' ? '\0' : c;
    EXPECT_EQ(lireOctets("Item"), item);
    EXPECT_EQ(lireFiches("dovNB4", "dovQ4"), lireFiches("dovNB2", "dovQ2"));
    // The count for "Tout" follows the import: 2 + 1 questions before, the same again after, so 6.
    EXPECT_EQ(lireOctets("dovNB1"), std::string("6\0", 2));
    vcl::essai::repondreTerminal("Bravoul");
    // A GIFT file holding only a comment has no question to import, which is a failure and not an
    // empty questionnaire.
    ecrireOctets("vide.gift", "// rien\n");
    EXPECT_EQ(lancer({"--importer", "vide.gift"}), 1);
}

}  // namespace
}  // namespace dov::essais
