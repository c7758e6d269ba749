// A results file as the teacher's spreadsheet reads it: LibreOffice Calc's
// own CSV import, run headless, converts the file the appends wrote into a
// spreadsheet (flat OpenDocument), whose cells are then read back. Under the
// separators its French import dialog starts with ("," and ";" both
// ticked) and under ";" alone, with formulas evaluated or not: every
// column in its place, accents right, no formula.
//
// LibreOffice comes with scripts/installer-dependances.sh. Where it cannot
// be had, DOV_SANS_LIBREOFFICE=1 skips these cases; without that setting a
// missing LibreOffice fails them, so that CI never passes without it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "resultats/dossier.h"
#include "resultats/resultat.h"
#include "support/support.h"

namespace dov::essais {
namespace {

namespace fs = std::filesystem;
using resultats::Resultat;

// What a pupil's account may put in a line: commas, semicolons, quotes,
// line breaks of every kind, accents, formula starts.
std::vector<Resultat> lignesDifficiles() {
    Resultat base{.dateHeure = "2024-05-06T14:03:22",
                  .compte = "jdupont",
                  .poste = "poste1",
                  .eleve = "Dupont, Léa",
                  .questionnaire = "Fractions; niveau 2",
                  .nbQuestions = 5,
                  .justes = 3,
                  .erreurs = 4,
                  .termine = true,
                  .duree = 312,
                  .manquees = {1, 3},
                  .textesManques = {"Combien font 1/2 + 1/4, simplifié ?", "Il dit \"oui\", puis \"non\""}};
    std::vector<Resultat> v{base};
    Resultat r = base;
    r.eleve = "=SOMME(1;2)";
    r.questionnaire = "Titre\r\nsur deux lignes";
    r.termine = false;
    r.manquees = {2};
    r.textesManques = {"-1 est-il négatif ?"};
    v.push_back(r);
    r = base;
    r.eleve = "@lien";
    r.questionnaire = "Une ligne\rpuis une autre, seule";
    r.manquees = {};
    r.textesManques = {};
    r.duree = 7;
    v.push_back(r);
    r = base;
    r.eleve = "-3";
    r.questionnaire = "Œuvre à l'atelier — « électricité »";
    r.manquees = {1, 2, 3, 4, 5};
    r.textesManques = {"+33", "'déjà", "a b", "=1+1", "ligne , ; \" toute"};
    v.push_back(r);
    r = base;
    r.eleve = "";
    r.questionnaire = "Fin\n";
    v.push_back(r);
    // The columns of a questionnaire's settings: five questions drawn out of
    // forty, their answers' orders (one alone, as a single line), the answer
    // shown; then the missed ones again.
    r = base;
    r.posees = {31, 7, 12, 40, 3};
    r.manquees = {12, 31};
    r.ordres = {{31, {3, 1, 2}}, {7, {2, 1}}};
    r.montrees = {31};
    v.push_back(r);
    r = base;
    r.nbQuestions = 2;
    r.posees = {31, 12};
    r.manquees = {};
    r.textesManques = {};
    r.ordres = {{12, {4, 1, 3, 2}}};
    r.desManquees = true;
    v.push_back(r);
    return v;
}

// The cell a field gives: the apostrophe that keeps a formula from
// running stays in front (the spreadsheet shows it), and every line break
// is one break.
std::string celluleAttendue(const std::string& champ) {
    std::string v = champ;
    if (!v.empty() && std::string_view("=+-@\t\r'").find(v.front()) != std::string_view::npos) v = "'" + v;
    std::string s;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '\r') {
            s += '\n';
            if (i + 1 < v.size() && v[i + 1] == '\n') ++i;
        } else {
            s += v[i];
        }
    }
    return s;
}

struct Cellule {
    std::string texte;
    std::string genre;  // office:value-type
    bool formule = false;
};
using Feuille = std::vector<std::vector<Cellule>>;

// The first sheet of a flat OpenDocument spreadsheet: its rows and cells,
// repeated ones spread out, empty cells at the ends of rows left out.
Feuille lireFeuille(const QString& fichier, std::string& erreur) {
    Feuille f;
    QFile q(fichier);
    if (!q.open(QIODevice::ReadOnly)) {
        erreur = "pas de fichier converti";
        return f;
    }
    QXmlStreamReader x(&q);
    int tables = 0;
    Cellule* c = nullptr;
    int paragraphes = 0;
    bool dansParagraphe = false;  // the file is laid out with blanks between elements
    while (!x.atEnd()) {
        x.readNext();
        const auto n = x.qualifiedName();
        if (x.isStartElement()) {
            if (n == u"table:table" && ++tables > 1) break;
            if (tables != 1) continue;
            if (n == u"table:table-row") f.emplace_back();
            if (n == u"table:table-cell" && !f.empty()) {
                const auto a = x.attributes();
                int fois = a.hasAttribute("table:number-columns-repeated")
                               ? a.value("table:number-columns-repeated").toInt()
                               : 1;
                Cellule cellule{"", a.value("office:value-type").toString().toStdString(),
                                a.hasAttribute("table:formula")};
                for (int i = 0; i < std::min(fois, 64); ++i) f.back().push_back(cellule);
                c = &f.back().back();
                paragraphes = 0;
            }
            if (n == u"text:p" && c) {
                if (paragraphes++ > 0) c->texte += '\n';
                dansParagraphe = true;
            }
            if (n == u"text:s" && c) {
                const auto a = x.attributes();
                c->texte += std::string(a.hasAttribute("text:c") ? a.value("text:c").toUInt() : 1u, ' ');
            }
            if (n == u"text:tab" && c) c->texte += '\t';
            if (n == u"text:line-break" && c) c->texte += '\n';
        } else if (x.isCharacters() && c && dansParagraphe) {
            c->texte += x.text().toString().toStdString();
        } else if (x.isEndElement() && n == u"table:table-cell") {
            c = nullptr;
        } else if (x.isEndElement() && n == u"text:p") {
            dansParagraphe = false;
        }
    }
    if (x.hasError()) erreur = x.errorString().toStdString();
    for (auto& ligne : f)
        while (!ligne.empty() && ligne.back().texte.empty() && ligne.back().genre.empty()) ligne.pop_back();
    while (!f.empty() && f.back().empty()) f.pop_back();
    return f;
}

struct Import {
    const char* nom;
    const char* separateurs;  // LibreOffice's codes: 44 ",", 59 ";"
    bool evaluerFormules;
};

class Tableur : public ::testing::TestWithParam<Import> {
protected:
    DossierTemporaire dossier_;
};

TEST_P(Tableur, LibreOfficeLitChaqueColonneALaBonnePlaceSansFormule) {
#ifdef _WIN32
    GTEST_SKIP() << "LibreOffice Calc est ici le programme Linux (soffice) de la machine : Wine ne peut pas le "
                    "lancer";
#endif
    const QString soffice = QStandardPaths::findExecutable("soffice");
    if (soffice.isEmpty()) {
        if (const char* s = std::getenv("DOV_SANS_LIBREOFFICE"); s && std::string(s) == "1")
            GTEST_SKIP() << "LibreOffice n'est pas installé (DOV_SANS_LIBREOFFICE=1)";
        FAIL() << "soffice introuvable : scripts/installer-dependances.sh installe libreoffice-calc-nogui";
    }
    const std::vector<Resultat> lignes = lignesDifficiles();
    for (const Resultat& r : lignes) ASSERT_EQ(resultats::verifierResultat(r), "");
    for (const Resultat& r : lignes) ASSERT_EQ(resultats::ajouterResultat(r), "");
    const std::string fichier = resultats::fichierResultats("jdupont", "poste1");
    ASSERT_EQ(lireOctets(fichier), resultats::octetsResultats(lignes));

    // A profile of its own for each run, so that runs at once never meet,
    // and a home folder of its own.
    const QString ici = QString::fromStdString(fs::current_path().string());
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", ici + "/maison");
    env.remove("DISPLAY");
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Separators, text delimiter, UTF-8, first line, column types (all
    // standard), French, quoted fields as text, special numbers, three
    // options of the export, evaluate formulas.
    const QString options = QString("%1,34,76,1,,1036,false,false,false,false,false,-1,%2")
                                .arg(GetParam().separateurs, GetParam().evaluerFormules ? "true" : "false");
    p.start(soffice, {"-env:UserInstallation=file://" + ici + "/profil", "--headless", "--norestore", "--nologo",
                      "--infilter=Text - txt - csv (StarCalc):" + options, "--convert-to", "fods", "--outdir",
                      ici + "/converti", QString::fromStdString(fichier)});
    ASSERT_TRUE(p.waitForFinished(240000)) << "LibreOffice n'a pas fini en 4 minutes";
    const std::string sortie = p.readAll().toStdString();
    ASSERT_EQ(p.exitCode(), 0) << sortie;

    std::string erreur;
    const Feuille f = lireFeuille(ici + "/converti/jdupont@poste1.fods", erreur);
    ASSERT_EQ(erreur, "") << sortie;
    ASSERT_EQ(f.size(), lignes.size() + 1);
    // The header, accents included.
    ASSERT_EQ(f[0].size(), resultats::kNombreColonnes);
    for (std::size_t c = 0; c < resultats::kNombreColonnes; ++c) EXPECT_EQ(f[0][c].texte, resultats::colonnes()[c]);
    for (std::size_t i = 0; i < lignes.size(); ++i) {
        SCOPED_TRACE("ligne " + std::to_string(i + 1));
        const std::vector<std::string> champs = resultats::versChamps(lignes[i]);
        // Empty cells at the end are left out of the sheet's row.
        std::size_t attendues = champs.size();
        while (attendues > 0 && champs[attendues - 1].empty()) --attendues;
        ASSERT_EQ(f[i + 1].size(), attendues);
        for (std::size_t c = 0; c < attendues; ++c) {
            SCOPED_TRACE("colonne " + std::to_string(c + 1));
            const Cellule& cellule = f[i + 1][c];
            EXPECT_FALSE(cellule.formule);
            if (c == 0) {
                // The date and time, as a date or as the text.
                EXPECT_TRUE(cellule.texte == champs[0] || cellule.genre == "date") << cellule.texte;
                continue;
            }
            EXPECT_EQ(cellule.texte, celluleAttendue(champs[c]));
            // Counts (and a single question number) are numbers, texts are
            // texts, an empty field an empty cell.
            const bool nombre = !champs[c].empty() && champs[c].find_first_not_of("0123456789") == std::string::npos;
            EXPECT_EQ(cellule.genre, champs[c].empty() ? "" : nombre ? "float" : "string");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Resultats, Tableur,
                         ::testing::Values(Import{"virgule_et_point_virgule", "44/59", false},
                                           Import{"virgule_et_point_virgule_formules", "44/59", true},
                                           Import{"point_virgule", "59", false},
                                           Import{"point_virgule_formules", "59", true}),
                         [](const ::testing::TestParamInfo<Import>& i) { return std::string(i.param.nom); });

}  // namespace
}  // namespace dov::essais
