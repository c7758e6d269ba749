// The answer order of a questionnaire through Moodle XML: its settings'
// shuffle written as each question's <shuffleanswers> (false for a question
// kept in its written order), and read back into the new questionnaire's
// settings, in the import's own operation.
#include "outils_echange.h"

#include "questionnaire/complement.h"
#include "questionnaire/fichiers.h"
#include "questionnaire/pedagogie.h"

namespace dov::essais {
namespace {

// The values of the <shuffleanswers> elements of a file, in order, each
// line whole as written.
std::vector<std::string> elementsMelange(const std::string& xml) {
    std::vector<std::string> v;
    for (std::size_t p = 0; (p = xml.find("<shuffleanswers>", p)) != std::string::npos;) {
        const std::size_t debut = xml.rfind('\n', p) + 1;
        const std::size_t fin = xml.find('\n', p);
        v.push_back(xml.substr(debut, fin - debut));
        p = fin;
    }
    return v;
}

const std::string kVrai = "    <shuffleanswers>true</shuffleanswers>";
const std::string kFaux = "    <shuffleanswers>false</shuffleanswers>";

TEST(MelangeMoodle, LesQuestionsSansOrdreFixeSExportentMelangees) {
    DossierTemporaire d;
    ecrireImages();
    echange::QuestionnaireExporte q = petitQuestionnaire();
    ReglagesQuestionnaire r;
    r.melangerReponses = true;
    // The second question ("Quels EPI…") keeps its written order.
    r.ordreFixe.insert(empreinteQuestion(q.questions[1]));
    q.reglages = r;
    const echange::Exportation e = echange::exporterMoodle({q}, lecteurDuDossier());
    // Four questions written (the fourth has no right answer).
    EXPECT_EQ(elementsMelange(e.octets), (std::vector<std::string>{kVrai, kFaux, kVrai, kVrai}));
    // Nothing else moves: the file is today's with those elements changed.
    std::string attenduOctets = lireOctets(attendu("petit.xml"));
    std::size_t p = 0;
    for (int i = 0; i < 4; ++i) {
        p = attenduOctets.find(kFaux, p);
        ASSERT_NE(p, std::string::npos);
        if (i != 1) attenduOctets.replace(p, kFaux.size(), kVrai);
        ++p;
    }
    EXPECT_EQ(e.octets, attenduOctets);
}

// A questionnaire whose settings do not shuffle its answers writes today's
// bytes exactly, whatever else is set.
struct CasSansMelange {
    const char* nom;
    std::optional<ReglagesQuestionnaire> reglages;
};
class SansMelange : public ::testing::TestWithParam<CasSansMelange> {};

TEST_P(SansMelange, SExporteOctetPourOctetCommeAujourdHui) {
    DossierTemporaire d;
    ecrireImages();
    echange::QuestionnaireExporte q = petitQuestionnaire();
    q.reglages = GetParam().reglages;
    if (q.reglages && q.reglages->melangerReponses)
        for (const FicheQuestion& f : q.questions) q.reglages->ordreFixe.insert(empreinteQuestion(f));
    comparerAuFichier(echange::exporterMoodle({q}, lecteurDuDossier()).octets, "petit.xml");
}

ReglagesQuestionnaire reglagesAutres() {
    ReglagesQuestionnaire r;
    r.questionsParTest = 2;
    r.montrerApres = 3;
    r.revoirManquees = true;
    return r;
}
ReglagesQuestionnaire reglagesToutFixe() {
    ReglagesQuestionnaire r;
    r.melangerReponses = true;
    return r;
}

INSTANTIATE_TEST_SUITE_P(MelangeMoodle, SansMelange,
                         ::testing::Values(CasSansMelange{"aucun", std::nullopt},
                                           CasSansMelange{"defaut", ReglagesQuestionnaire{}},
                                           CasSansMelange{"autres_reglages", reglagesAutres()},
                                           // Shuffled, but every question fixed.
                                           CasSansMelange{"tout_en_ordre_fixe", reglagesToutFixe()}),
                         [](const auto& i) { return std::string(i.param.nom); });

// A file of questions of this type whose <shuffleanswers> hold these texts
// (nullptr: no such element).
std::string fichierMoodle(const std::vector<const char*>& valeurs, const std::string& type = "multichoice") {
    std::string x =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>\n"
        "<question type=\"category\"><category><text>$course$/top/Ordre</text></category></question>\n";
    const bool vraiFaux = type == "truefalse";
    int n = 0;
    for (const char* v : valeurs) {
        ++n;
        x += "<question type=\"" + type + "\"><name><text>q</text></name>"
             "<questiontext format=\"plain_text\"><text>Question " +
             std::to_string(n) + "</text></questiontext>";
        if (v) x += std::string("<shuffleanswers>") + v + "</shuffleanswers>";
        x += std::string("<answer fraction=\"100\"><text>") + (vraiFaux ? "true" : "oui") +
             "</text></answer><answer fraction=\"0\"><text>" + (vraiFaux ? "false" : "non") +
             "</text></answer></question>\n";
    }
    return x + "</quiz>\n";
}

// As the platform reads the element: its text without the blanks at its
// ends, "false", "0" or nothing for no, anything else for yes; without it,
// the type's default.
struct CasLecture {
    const char* nom;
    const char* type;
    const char* valeur;
    bool melange;
};
class LectureMelange : public ::testing::TestWithParam<CasLecture> {};

TEST_P(LectureMelange, LitCeQueLaPlateformeLit) {
    const CasLecture c = GetParam();
    const echange::Importation imp = echange::importerMoodle(fichierMoodle({c.valeur}, c.type), "o.xml");
    ASSERT_EQ(imp.questionnaires.size(), 1u);
    ASSERT_EQ(imp.questionnaires[0].questions.size(), 1u);
    EXPECT_EQ(imp.questionnaires[0].questions[0].melangerReponses, c.melange);
}

INSTANTIATE_TEST_SUITE_P(
    MelangeMoodle, LectureMelange,
    ::testing::Values(CasLecture{"vrai", "multichoice", "true", true}, CasLecture{"un", "multichoice", "1", true},
                      CasLecture{"vrai_entre_blancs", "multichoice", "\n  true ", true},
                      CasLecture{"majuscules", "multichoice", "TRUE", true},
                      CasLecture{"autre", "multichoice", "oui", true},
                      CasLecture{"faux", "multichoice", "false", false},
                      CasLecture{"faux_entre_blancs", "multichoice", " false\r\n", false},
                      CasLecture{"zero", "multichoice", "0", false}, CasLecture{"vide", "multichoice", "", false},
                      CasLecture{"absent", "multichoice", nullptr, false},
                      CasLecture{"tout_ou_rien_absent", "multichoiceset", nullptr, true},
                      CasLecture{"tout_ou_rien_faux", "multichoiceset", "false", false},
                      CasLecture{"vrai_faux", "truefalse", "true", false}),
    [](const auto& i) { return std::string(i.param.nom); });

// A catalogue of "Tout" alone.
class ImportMelange : public CatalogueEchange {
protected:
    void SetUp() override {
        ecrireOctets("NbItem", std::string("1\0", 2));
        ecrireOctets("Item", std::string("Tout\0", 5));
        lireCatalogue();
    }
};

TEST_F(ImportMelange, UneQuestionMelangeeDonneLeReglageEtLesAutresGardentLeurOrdre) {
    const echange::Importation imp =
        echange::importerMoodle(fichierMoodle({"true", "false", nullptr, "1", "0"}), "o.xml");
    const echange::RapportImport r = echange::importerDansCatalogue(imp, {});
    ASSERT_TRUE(r.reussi);
    const std::vector<FicheQuestion> fiches = lireFiches("dovNB2", "dovQ2");
    ASSERT_EQ(fiches.size(), 5u);
    std::vector<std::string> avis;
    const ReglagesQuestionnaire lus = lireReglagesDe(2, avis);
    EXPECT_TRUE(avis.empty());
    ReglagesQuestionnaire attendus;
    attendus.melangerReponses = true;
    attendus.ordreFixe = {empreinteQuestion(fiches[1]), empreinteQuestion(fiches[2]), empreinteQuestion(fiches[4])};
    EXPECT_EQ(lus, attendus);
    // Written as the settings window writes them, in the complement alone.
    std::string lignes;
    const std::string texte = ecrireReglages(attendus);
    for (std::size_t p = 0; p < texte.size();) {
        const std::size_t f = texte.find('\n', p);
        lignes += "reglage " + texte.substr(p, f + 1 - p);
        p = f + 1;
    }
    EXPECT_EQ(lignes.substr(0, 33), "reglage melanger_reponses oui\nreg");
    EXPECT_EQ(lireOctets("dovC2"), "DOV complément 1\n" + lignes + "fin\n");
    // Back out, each question says what the platform read (nothing is
    // false).
    const echange::Exportation e = echange::exporterMoodle({{"Ordre", fiches, lus}}, lecteurDuDossier());
    EXPECT_EQ(elementsMelange(e.octets), (std::vector<std::string>{kVrai, kFaux, kFaux, kVrai, kFaux}));
}

TEST_F(ImportMelange, SansQuestionMelangeeLeQuestionnaireNAAucunReglage) {
    for (const auto& valeurs :
         {std::vector<const char*>{"false", "0"}, std::vector<const char*>{nullptr, nullptr}}) {
        const echange::RapportImport r =
            echange::importerDansCatalogue(echange::importerMoodle(fichierMoodle(valeurs), "o.xml"), {});
        ASSERT_TRUE(r.reussi);
    }
    EXPECT_EQ(nbQuestionnaires, 3);
    for (int k : {2, 3}) {
        EXPECT_FALSE(std::filesystem::exists(complement::nom(k))) << k;
        std::vector<std::string> avis;
        EXPECT_TRUE(lireReglagesDe(k, avis).aucun()) << k;
    }
}

}  // namespace
}  // namespace dov::essais
