// The pupils' results in the program: the line each test leaves when it
// ends or is left, the pupil's name on shared accounts, the teacher's view,
// and the command-line switch.
#include <chrono>
#include <filesystem>

#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QHeaderView>
#include <QStandardPaths>
#include <QTableView>

#include "fenetres/ResultatsEleves.h"
#include "fenetres/clics.h"
#include "fenetres/programme.h"
#include "fenetres/suiviResultats.h"
#include "resultats/dossier.h"
#include "resultats/identite.h"
#include "resultats/suivi.h"
#include "vcl/zoom.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace dov::essais {
namespace {

namespace fs = std::filesystem;
using resultats::Resultat;

// Drives the whole program through its menus and buttons as a pupil or a teacher would, then
// compares what the results folder holds with what the screen shows. The account, the machine, the
// date and the seconds clock are fixed, so a line can be predicted down to its bytes. A test calls
// enregistrer() before any line is expected, plays questions with repondre(), and reads the folder
// again through lignes() or the teacher's view through ouvrirVue(). A line appears only when a
// test ends, is left for another one, or the program closes.
class Resultats : public Programme {
protected:
    // The base set-up comes first, then the two menu entries: 2 is "Fractions" with three
    // questions, 3 is "Lecture" with two. In the last argument of questionSimple each decimal
    // digit is one answer, read from the right: 1 makes the first answer right, 10 the second, 110
    // the second and the third.
    void SetUp() override {
        Programme::SetUp();
        resultats::essai::fixerIdentite(resultats::Identite{"eleve1", "poste1"});
        // The seconds clock is read through this fixture, so a test that adds to horloge moves the
        // time at once. The date text stays the same whatever horloge says.
        resultats::essai::fixerHorloge([] { return std::string("2024-05-06T14:03:22"); }, [this] { return horloge; });
        ecrireCatalogue({"Fractions", "Lecture"});
        ecrireQuestionnaire(2, {questionSimple("Q1", 2, 1), questionSimple("Q2", 3, 110), questionSimple("Q3", 2, 10)});
        ecrireQuestionnaire(3, {questionSimple("L1", 2, 1), questionSimple("L2", 2, 1)});
    }
    // The base tear-down runs while the identity and the clock are still fixed, so nothing it sets
    // off sees the real ones. The clock must then be taken away, because its function holds a
    // pointer to this fixture, which is about to be destroyed.
    void TearDown() override {
        Programme::TearDown();
        resultats::essai::fixerIdentite(std::nullopt);
        resultats::essai::fixerHorloge(nullptr, nullptr);
    }

    // The first field of the setting is the recording, the second the question for the pupil's
    // name. A failed ASSERT here leaves only this helper; the test that called it goes on, with
    // the failure noted.
    void enregistrer(bool nom = false) { ASSERT_TRUE(resultats::ecrireReglage({true, nom}).empty()); }

    // The ticks that answer the question on screen right, or wrong.
    void suite(bool juste) {
        // Ticks the boxes as the key says. For a wrong answer box 5 is flipped: the questions here
        // have three answers at most, so that adds a tick beyond them. With key 1, boxes 1 and 5
        // end up ticked.
        for (int i = 1; i <= 5; ++i) {
            bool c = reponseJuste(courante->codeJuste, i);
            if (!juste && i == 5) c = !c;
            f->caseReponse(i)->setChecked(c);
        }
        f->Button2->Click();
    }
    // Answers the question on screen: missed at the first try or not.
    void repondre(bool manquee) {
        // The same button first checks the answer and then moves on, hence two right "suite" in a
        // row. A wrong one before them costs one error and leaves the question on screen, so a
        // missed question takes three clicks.
        if (manquee) suite(false);
        suite(true);
        suite(true);
    }
    // Works because the questions are named by one letter and their place in the file: "Q3" gives
    // 3. Only one digit is read, so a tenth question would be taken for the first.
    int numeroDansLeFichier() const { return courante->question[1] - '0'; }

    // Reads the files again at each call, so a vector kept from an earlier call does not see lines
    // added since.
    std::vector<Resultat> lignes() { return resultats::lireDossier().resultats; }
    std::int64_t compte(vcl::TLabel* l) { return std::stoll(l->Caption().octets()); }

    // Editing has to be unlocked first, or the menu entry opens nothing. The record of boxes and
    // windows is emptied just before the click, so what a test finds in it afterwards comes from
    // opening the view. Gives null if no window was made.
    TFormResultats* ouvrirVue() {
        deverrouiller();
        vcl::essai::vider();
        f->FindComponent("Resultatsdeseleves1");
        static_cast<vcl::TMenuItem*>(f->FindComponent("Resultatsdeseleves1"))->Click();
        return dynamic_cast<TFormResultats*>(f->FindComponent("FormResultats"));
    }
    // Works on a copy, since tests erase lines and add files. It must be called once per test and
    // before anything is recorded: copy_file throws if a file of that name is already there.
    void copierFixture() {
        fs::create_directory("resultats");
        for (const auto& e : fs::directory_iterator(donnee("resultats")))
            fs::copy_file(e.path(), fs::path("resultats") / e.path().filename());
    }

    // In seconds. Only differences reach a line, so the starting value is of no account: a test
    // begun at 1000 and ended at 1095 lasted 95.
    std::int64_t horloge = 1000;
};

TEST_F(Resultats, ATestEndedGivesItsLineWithTheCountsOnScreen) {
    enregistrer();
    demarrer();
    entreeTest(2)->Click();
    // Moved after the start and before the first answer, so the 95 seconds fall inside the test.
    horloge += 95;
    // Q2 and Q3 missed at the first try, whatever order they come in.
    std::vector<std::int64_t> manquees;
    std::vector<std::string> textes;
    // The questions come in an order that changes, so what to do is decided by the number in the
    // file and not by the turn: 1 is answered right at once, 2 and 3 are missed. That gives 1
    // right and 2 errors in any order.
    for (int i = 0; i < 3; ++i) {
        const int n = numeroDansLeFichier();
        const bool manquee = n != 1;
        if (manquee) manquees.push_back(n);
        repondre(manquee);
    }
    ASSERT_FALSE(f->Button2->Visible());  // the test is over
    std::sort(manquees.begin(), manquees.end());
    ASSERT_EQ(manquees, (std::vector<std::int64_t>{2, 3}));
    const std::vector<Resultat> l = lignes();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].justes, compte(f->Label4));
    EXPECT_EQ(l[0].erreurs, compte(f->Label6));
    EXPECT_EQ(f->Label4->Caption(), "1");
    EXPECT_EQ(f->Label6->Caption(), "2");
    // The missed numbers and texts are expected in the file's order, although the questions may
    // have been asked otherwise. The comparison below is on the bytes of the whole file, so an
    // extra line or another column order would fail it.
    const Resultat attendu{.dateHeure = "2024-05-06T14:03:22",
                           .compte = "eleve1",
                           .poste = "poste1",
                           .eleve = "",
                           .questionnaire = "Fractions",
                           .nbQuestions = 3,
                           .justes = 1,
                           .erreurs = 2,
                           .termine = true,
                           .duree = 95,
                           .manquees = {2, 3},
                           .textesManques = {"Q2", "Q3"}};
    EXPECT_EQ(lireOctets("resultats/eleve1@poste1.csv"), resultats::octetsResultats({attendu}));
    // Nothing asked, nothing said to the pupil.
    EXPECT_TRUE(vcl::essai::formesModales().empty());
    EXPECT_TRUE(vcl::essai::boites().empty());
}

TEST_F(Resultats, ATestLeftForAnotherQuestionnaireOrByClosingGivesItsLine) {
    enregistrer();
    demarrer();
    entreeTest(2)->Click();
    // Noted now because the question on screen changes as soon as it is answered.
    const int premiere = numeroDansLeFichier();
    repondre(true);
    suite(false);  // the second question wrong once, then left
    // Read before the test is left, because the next test starts its own counts. One wrong try on
    // each of two questions gives 0 right and 2 errors.
    const std::int64_t justes = compte(f->Label4), erreurs = compte(f->Label6);
    EXPECT_EQ(justes, 0);
    EXPECT_EQ(erreurs, 2);
    horloge += 30;
    // Choosing another entry during a test is what leaves it; the line is written then, with the
    // 30 seconds elapsed and the title of the test left, not of the one starting.
    entreeTest(3)->Click();
    std::vector<Resultat> l = lignes();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_FALSE(l[0].termine);
    EXPECT_EQ(l[0].questionnaire, "Fractions");
    EXPECT_EQ(l[0].justes, justes);
    EXPECT_EQ(l[0].erreurs, erreurs);
    EXPECT_EQ(l[0].duree, 30);
    // Three questions in the questionnaire, two in the list: the one never reached is not counted
    // as missed.
    ASSERT_EQ(l[0].manquees.size(), 2u);  // the first one, and the one left
    EXPECT_TRUE(std::count(l[0].manquees.begin(), l[0].manquees.end(), premiere));

    // The main window closes during the next test.
    repondre(false);
    // The window is closed and the program then started again. Only one more line may come of the
    // two steps, which the size of 2 below checks.
    f->Close();
    redemarrer();
    l = lignes();
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[1].questionnaire, "Lecture");
    EXPECT_FALSE(l[1].termine);
    EXPECT_EQ(l[1].justes, 1);
    EXPECT_EQ(l[1].erreurs, 0);
    // The second question was on screen when the window closed, but nobody had answered it wrong.
    // Being left is not enough to be missed; a wrong try is needed, as in the test before.
    EXPECT_TRUE(l[1].manquees.empty());
    // A test ended is not left again at the close.
    entreeTest(3)->Click();
    repondre(false);
    repondre(false);
    redemarrer();
    l = lignes();
    ASSERT_EQ(l.size(), 3u);
    EXPECT_TRUE(l[2].termine);
}

TEST_F(Resultats, RecordingOffWritesNothingAndAsksNothing) {
    // The name is wanted, but recording is off.
    ASSERT_TRUE(resultats::ecrireReglage({false, true}).empty());
    demarrer();
    entreeTest(2)->Click();
    repondre(true);
    entreeTest(3)->Click();
    repondre(false);
    repondre(false);
    entreeTest(2)->Click();
    redemarrer();
    EXPECT_FALSE(fs::exists("resultats"));
    EXPECT_TRUE(vcl::essai::formesModales().empty());
    // With no settings file at all, recording is off as well: a folder where the teacher chose
    // nothing gets no results.
    fs::remove("resultats.ini");
    entreeTest(2)->Click();
    redemarrer();
    EXPECT_FALSE(fs::exists("resultats"));
}

TEST_F(Resultats, ThePupilsNameIsAskedAtEachTestStartOfferingTheLastOne) {
    enregistrer(true);
    demarrer();
    // Counts the name windows opened since the record was last emptied, so each expected number
    // below is a running total and not the number for one step.
    auto demandes = [] {
        return std::count(vcl::essai::formesModales().begin(), vcl::essai::formesModales().end(),
                          "Nom de l'élève"_t);
    };
    // The spaces around the name are deliberate: the line must hold "Chloé Martin" without them.
    vcl::essai::repondreSaisie(Texte("  Chloé Martin "_t));
    entreeTest(2)->Click();
    EXPECT_EQ(demandes(), 1);
    // The test goes on as usual after the name.
    EXPECT_TRUE(f->Memo1->Visible());
    // Three questions, so this test ends and its line is written before the next start. The later
    // ones are left unfinished and get their line when another entry is chosen or the program
    // restarts.
    repondre(false);
    repondre(false);
    repondre(false);
    // Nothing queued: the pupil confirms the name offered, the last given.
    entreeTest(3)->Click();
    vcl::essai::repondreSaisie(Texte("Dylan Petit"));
    entreeTest(2)->Click();
    // Cancelled: no name on that line; the last name given is still offered.
    vcl::essai::repondreSaisie(std::nullopt);
    entreeTest(3)->Click();
    entreeTest(3)->Click();
    redemarrer();
    EXPECT_EQ(demandes(), 5);
    std::vector<std::string> noms;
    for (const Resultat& r : lignes()) noms.push_back(r.eleve);
    // Five starts, five lines. The second start confirms the name offered, the third gives a new
    // one, the fourth is cancelled and still gets a line, with an empty name. The fifth is offered
    // "Dylan Petit": cancelling did not wipe the last name given.
    EXPECT_EQ(noms, (std::vector<std::string>{"Chloé Martin", "Chloé Martin", "Dylan Petit", "", "Dylan Petit"}));
    EXPECT_TRUE(lignes()[0].termine);
    // A new run offers no name of the last one; not ticked, never asked.
    vcl::essai::vider();
    entreeTest(2)->Click();
    entreeTest(2)->Click();
    // Changed while a test is running: the next start already follows it, with no restart of the
    // program. So of the three starts in this run only the first two ask.
    ASSERT_TRUE(resultats::ecrireReglage({true, false}).empty());
    entreeTest(2)->Click();
    EXPECT_EQ(demandes(), 2);
    // The line of the second start in this run, written when the third one left it. Index 5 is the
    // first start; index 7 comes with the restart.
    EXPECT_EQ(lignes()[6].eleve, "");
    redemarrer();
    EXPECT_EQ(lignes()[7].eleve, "");
}

TEST_F(Resultats, TheViewIsTheLastEditionEntryAndOnlyWithEditingUnlocked) {
    demarrer();
    auto* entree = static_cast<vcl::TMenuItem*>(f->FindComponent("Resultatsdeseleves1"));
    ASSERT_NE(entree, nullptr);
    // After a separator, after the exchange entries; only the questionnaire's
    // settings come after it.
    const int n = f->Edition1->Count();
    // Counted from the end, so entries added higher up in the menu do not disturb the check.
    EXPECT_EQ(f->Edition1->Items(n - 1)->Name(), "Reglagesduquestionnaire1");
    EXPECT_EQ(f->Edition1->Items(n - 2), entree);
    EXPECT_EQ(f->Edition1->Items(n - 3)->Caption(), "-");
    EXPECT_EQ(f->Edition1->Items(n - 4)->Name(), "ImprimerPDF1");
    EXPECT_EQ(entree->Caption(), "Résultats des élèves…"_t);
    entree->Click();
    // Called directly, past the menu: the lock has to hold in the function itself and not only on
    // the entry. The window is not even created.
    fenetres::ouvrirResultats(*f);
    EXPECT_TRUE(vcl::essai::formesModales().empty());
    EXPECT_EQ(f->FindComponent("FormResultats"), nullptr);
    TFormResultats* v = ouvrirVue();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(vcl::essai::formesModales(), std::vector<Texte>{"Résultats des élèves"_t});
    // A wrong code after a right one locks editing again, and the entry goes back to opening
    // nothing.
    deverrouiller("faux");
    vcl::essai::vider();
    entree->Click();
    EXPECT_TRUE(vcl::essai::formesModales().empty());
}

TEST_F(Resultats, TheTickBoxesAreTheFoldersSetting) {
    demarrer();
    TFormResultats* v = ouvrirVue();
    ASSERT_NE(v, nullptr);
    EXPECT_FALSE(v->CheckBox1->Checked());
    EXPECT_FALSE(v->CheckBox2->Enabled());
    EXPECT_EQ(v->CheckBox1->Caption(), "Enregistrer les résultats des tests dans ce dossier"_t);
    EXPECT_EQ(v->CheckBox2->Caption(), "Demander le nom de l'élève"_t);
    // Each click writes the setting at once; there is no button to confirm. Ticking the recording
    // also makes the folder, before any test has been taken.
    v->CheckBox1->Click();
    EXPECT_EQ(resultats::lireReglage(), (resultats::Reglage{true, false}));
    EXPECT_TRUE(v->CheckBox2->Enabled());
    EXPECT_TRUE(fs::is_directory("resultats"));
    v->CheckBox2->Click();
    EXPECT_EQ(resultats::lireReglage(), (resultats::Reglage{true, true}));
    // Turning the recording off only greys the second box. Its value stays in the file, as {false,
    // true}, and comes back with the recording.
    v->CheckBox1->Click();
    EXPECT_EQ(resultats::lireReglage(), (resultats::Reglage{false, true}));
    EXPECT_FALSE(v->CheckBox2->Enabled());
    // A folder where the setting cannot be written keeps the boxes as they were.
    fs::remove("resultats.ini");
    // A folder under the settings file's name makes the writing fail whatever rights the account
    // has, which a read-only file would not do for an administrator. The old file has to go first,
    // as the name must be free.
    fs::create_directory("resultats.ini");
    v->CheckBox1->Click();
    EXPECT_FALSE(v->CheckBox1->Checked());
    EXPECT_EQ(informations(), std::vector<std::string>{messageEchecEcriture("resultats.ini").octets()});
}

TEST_F(Resultats, TheViewMergesTheFolderFiltersAndSumsUp) {
    copierFixture();
    demarrer();
    TFormResultats* v = ouvrirVue();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Grille1->RowCount(), 10);
    // The twelve columns, the four of the questionnaires' settings, then the
    // file's owner.
    EXPECT_EQ(v->Grille1->ColCount(), 17);
    EXPECT_EQ(v->Grille1->titreColonne(12), "Questions posées (numéros)"_t);
    EXPECT_EQ(v->Grille1->titreColonne(15), "Test des questions manquées"_t);
    EXPECT_EQ(v->Grille1->titreColonne(16), "Fichier écrit par"_t);
    EXPECT_EQ(v->Grille1->titreColonne(6), "Nombre de réponses justes"_t);
    EXPECT_EQ(v->Grille1->widget()->objectName(), "Grille1");
    EXPECT_EQ(v->ComboBox2->NomAccessible(), "Filtre par élève"_t);
    // The latest first.
    EXPECT_EQ(v->Grille1->Cells(0, 0), "2024-03-12 10:07:00");
    EXPECT_EQ(v->Grille1->Cells(3, 0), "Zoé ; «\u00A0la petite\u00A0»"_t);
    EXPECT_EQ(v->Label3->Caption(),
              "10 résultats affichés sur 10. 3 lignes illisibles laissées de côté (voir ci-dessus)."_t);
    EXPECT_TRUE(v->Memo1->Visible());
    // The fixture's files are this account's, not the pupils' named in them.
    EXPECT_EQ(v->Memo1->Text(),
              "Le fichier resultats/abime@poste4.csv a 3 lignes illisibles, laissées de côté.\r\n"
              "10 lignes disent un autre compte que celui qui a écrit leur fichier : elles sont marquées en rouge, "
              "« autre compte que la ligne » dans la dernière colonne."_t);

    EXPECT_EQ(v->ComboBox1->Items(), (std::vector<Texte>{"Tous les questionnaires", "Fractions", "Géométrie"_t}));
    v->ComboBox1->choisir(1);
    EXPECT_EQ(v->Grille1->RowCount(), 5);
    EXPECT_EQ(v->Label3->Caption().octets().substr(0, 30), "5 résultats affichés sur 10. 3"_t.octets());
    // The summary has one row per questionnaire shown: the tests ended, the pupils, then the
    // median of right answers. Five tests by four pupils here, since one of them took it twice.
    ASSERT_EQ(v->Grille2->RowCount(), 1);
    EXPECT_EQ(v->Grille2->Cells(0, 0), "Fractions");
    EXPECT_EQ(v->Grille2->Cells(1, 0), "5");
    EXPECT_EQ(v->Grille2->Cells(2, 0), "4");
    EXPECT_EQ(v->Grille2->Cells(3, 0), "4");
    ASSERT_EQ(v->Grille3->RowCount(), 3);
    EXPECT_EQ(v->Grille3->Cells(1, 0), "Quelle fraction est la plus grande : 3/4");
    EXPECT_EQ(v->Grille3->Cells(2, 0), "3");
    // The share is out of the 4 pupils and not the 5 tests: 3 of 4 is 75 %, where 3 of 5 would be
    // 60 %. The next row is 1 of 4, 25 %.
    EXPECT_EQ(v->Grille3->Cells(3, 0), "75 %");
    EXPECT_EQ(v->Grille3->Cells(1, 1), "Écrire 0,75 en fraction"_t);
    EXPECT_EQ(v->Grille3->Cells(3, 1), "25 %");

    // One pupil of those.
    const auto& eleves = v->ComboBox2->Items();
    // The place of a pupil in the list depends on the fixture's names, so it is looked up. The
    // ASSERT keeps the end iterator from being turned into an index.
    const auto alice = std::find(eleves.begin(), eleves.end(), Texte("alice"));
    ASSERT_NE(alice, eleves.end());
    v->ComboBox2->choisir(static_cast<int>(alice - eleves.begin()));
    EXPECT_EQ(v->Grille1->RowCount(), 2);
    // With an even number of tests the median is the mean of the two in the middle: (3 + 5) / 2 =
    // 4.
    EXPECT_EQ(v->Grille2->Cells(3, 0), "4");  // 3 and 5
    // Every questionnaire of that pupil, the one left with no median.
    v->ComboBox1->choisir(0);
    EXPECT_EQ(v->Grille1->RowCount(), 3);
    ASSERT_EQ(v->Grille2->RowCount(), 2);
    // This pupil's other test was left before its end. It shows in the main table but does not
    // count as ended, and with no ended test there is no median to give.
    EXPECT_EQ(v->Grille2->Cells(1, 1), "0");
    EXPECT_EQ(v->Grille2->Cells(3, 1), "-");

    // Any column sorts, numbers by value, a second click the other way.
    v->ComboBox2->choisir(0);
    v->Grille1->cliquerEntete(9);  // duration
    std::vector<long long> durees;
    // Compared as numbers: as texts, "312" would come before "95". The first click on a heading
    // sorts upwards, the second downwards.
    for (int i = 0; i < v->Grille1->RowCount(); ++i) durees.push_back(std::stoll(v->Grille1->Cells(9, i).octets()));
    EXPECT_TRUE(std::is_sorted(durees.begin(), durees.end()));
    EXPECT_EQ(durees.front(), 30);
    v->Grille1->cliquerEntete(9);
    EXPECT_EQ(v->Grille1->Cells(9, 0), "312");
    // The order follows the language and not the bytes: "Émile" belongs with the E's, although its
    // first byte in UTF-8 is greater than that of "Z".
    v->Grille1->cliquerEntete(3);  // pupil, in French order
    EXPECT_EQ(v->Grille1->Cells(3, v->Grille1->RowCount() - 1), "Zoé ; «\u00A0la petite\u00A0»"_t);
}

TEST_F(Resultats, TheViewFollowsTheZoom) {
    copierFixture();
    demarrer();
    TFormResultats* v = ouvrirVue();
    ASSERT_NE(v, nullptr);
    std::map<std::string, QRect> a100;
    // The places at 100 % are the reference for every later size. They are kept by name, so two
    // controls with the same name would share one entry.
    for (vcl::TControl* c : tousLesControles(v)) a100[c->Name().octets()] = c->widget()->geometry();
    EXPECT_EQ(a100.at("Grille1"), QRect(16, 100, 928, 246));
    // Goes up in two steps and then straight back to 100, so rounding that piled up from one zoom
    // to the next would show as a control off its first place.
    for (int p : {150, 300, 100}) {
        vcl::zoom::changer(p);
        // Each figure is scaled from its value at 100 % and rounded once. At 150, the main table
        // goes from (16, 100), 928 by 246, to (24, 150), 1392 by 369.
        auto z = [p](int x) { return static_cast<int>(std::lround(x * p / 100.0)); };
        for (vcl::TControl* c : tousLesControles(v)) {
            SCOPED_TRACE(c->Name().octets() + " at " + std::to_string(p));
            const QRect& r = a100.at(c->Name().octets());
            EXPECT_EQ(c->widget()->pos(), QPoint(z(r.x()), z(r.y())));
            // Labels are held to their position only.
            if (!dynamic_cast<vcl::TLabel*>(c)) {
                EXPECT_EQ(c->widget()->size(), QSize(z(r.width()), z(r.height())));
            }
        }
        // The table's rows as tall as its font.
        auto* table = static_cast<QTableView*>(v->Grille1->widget());
        EXPECT_GE(table->verticalHeader()->defaultSectionSize(), table->fontMetrics().height());
    }
}

TEST_F(Resultats, TheExportWritesTheTableShownAndReadsBackWhole) {
    copierFixture();
    demarrer();
    TFormResultats* v = ouvrirVue();
    ASSERT_NE(v, nullptr);
    v->ComboBox1->choisir(2);  // Géométrie: the names with ";", quotes, accents
    // Taken from the view, in the order shown, so the export is checked for its order as well as
    // for its lines.
    const std::vector<Resultat> montres = v->lignesAffichees();
    ASSERT_EQ(montres.size(), 5u);
    vcl::essai::repondreFichier(Texte::depuisUtf8((dossier_.chemin() / "export é.csv").string()));
    v->Button1->Click();
    const std::string exporte = lireOctets(dossier_.chemin() / "export é.csv");
    EXPECT_EQ(exporte, resultats::octetsResultats(montres));
    const resultats::Lecture relue = resultats::lireResultats(exporte);
    EXPECT_EQ(relue.lignesIllisibles, 0);
    EXPECT_EQ(relue.resultats, montres);
    bool vus[2] = {false, false};
    // Both awkward names must really be among the lines; otherwise the comparison above would say
    // nothing about separators and quotes inside a field.
    for (const Resultat& r : relue.resultats) {
        vus[0] |= r.eleve == "Émile \"le grand\"; B";
        vus[1] |= r.eleve == "Zoé ; «\u00A0la petite\u00A0»";
    }
    EXPECT_TRUE(vus[0] && vus[1]);
    ASSERT_EQ(informations().size(), 1u);
    EXPECT_EQ(informations()[0].substr(0, 30), "5 résultats sont exportés dans"_t.octets());
    // Line breaks in a field, written and read again through the table.
    Resultat r = montres[0];
    r.questionnaire = "Titre\r\nsur deux lignes";
    // Written straight into the folder under another account's file name, so the view knows
    // nothing of it until actualiser() reads the folder again. The filter goes back to the first
    // entry because the new title is not the one selected.
    ecrireOctets("resultats/zz@poste9.csv", resultats::octetsResultats({r}));
    v->actualiser();
    v->ComboBox1->choisir(0);
    vcl::essai::repondreFichier(Texte::depuisUtf8((dossier_.chemin() / "tout.csv").string()));
    v->Button1->Click();
    const resultats::Lecture tout = resultats::lireResultats(lireOctets(dossier_.chemin() / "tout.csv"));
    // The ten lines of the fixture and the one just added. That one differs from its model by its
    // title, so it must be found exactly once.
    EXPECT_EQ(tout.resultats.size(), 11u);
    EXPECT_EQ(std::count(tout.resultats.begin(), tout.resultats.end(), r), 1);
    // Cancelled: nothing written.
    vcl::essai::vider();
    v->Button1->Click();
    EXPECT_TRUE(informations().empty());
}

TEST_F(Resultats, ClearingAsksFirst) {
    copierFixture();
    demarrer();
    TFormResultats* v = ouvrirVue();
    ASSERT_NE(v, nullptr);
    // The number is the button's place in the box: 0 is "Effacer", 1 is "Annuler".
    vcl::essai::repondreQuestion(1);  // "Annuler"
    v->Button2->Click();
    ASSERT_EQ(vcl::essai::boites().size(), 1u);
    EXPECT_EQ(vcl::essai::boites()[0].titre, "Effacer les résultats"_t);
    EXPECT_EQ(vcl::essai::boites()[0].boutons, (std::vector<Texte>{"Effacer", "Annuler"}));
    EXPECT_EQ(lignes().size(), 10u);
    // Enter takes the default button: "Annuler" too.
    v->Button2->Click();
    EXPECT_EQ(lignes().size(), 10u);
    vcl::essai::repondreQuestion(0);
    v->Button2->Click();
    EXPECT_TRUE(lignes().empty());
    EXPECT_EQ(v->Grille1->RowCount(), 0);
    EXPECT_EQ(v->Label3->Caption(), "Aucun résultat enregistré dans ce dossier."_t);
    vcl::essai::vider();
    // With nothing left to erase, a message takes the place of the question.
    v->Button2->Click();
    EXPECT_EQ(informations(),
              std::vector<std::string>{"Il n'y a aucun résultat à effacer dans ce dossier."_t.octets()});
}

// The account that wrote each file, from the system: the lines of a pupil's
// own file in their account's name are plain, a line in another's is marked.
TEST_F(Resultats, LeCompteQuiAEcritChaqueFichierEstDitEtLesLignesDUnAutreMarquees) {
    // The owner of a file comes from the system and cannot be fixed by the test. The real account
    // name is therefore read first and used as the pupil's, so that file and line agree; only the
    // machine's name is made up.
    resultats::essai::fixerIdentite(std::nullopt);
    const std::string moi = resultats::identite().compte;
    enregistrer();
    resultats::essai::fixerIdentite(resultats::Identite{moi, "poste1"});
    demarrer();
    entreeTest(3)->Click();
    repondre(false);
    repondre(false);
    // The same file gets a line in another account's name.
    Resultat autre = lignes()[0];
    // Only the account and the duration differ from the real line. The 999 seconds are there to
    // tell the two rows apart when sorting; the played test lasted 0, as the clock did not move.
    autre.compte = "quelquun";
    autre.duree = 999;
    {
        const std::string nom = resultats::fichierResultats(moi, "poste1");
        // The file is written again with the line added at its end. It still belongs to the same
        // account, which is what sets the added line apart.
        ecrireOctets(nom, lireOctets(nom) + resultats::ligneResultat(autre));
    }
    TFormResultats* v = ouvrirVue();
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->Grille1->RowCount(), 2);
    v->Grille1->trierPar(9, false);  // durations: the other one first
    EXPECT_EQ(v->Grille1->Cells(1, 0), "quelquun");
    // The owner's column comes last, after the settings' four.
    EXPECT_EQ(v->Grille1->Cells(16, 0), Texte::depuisUtf8(moi) + " (autre compte que la ligne)"_t);
    EXPECT_TRUE(v->Grille1->marquee(0));
    EXPECT_EQ(v->Grille1->Cells(16, 1), Texte::depuisUtf8(moi));
    EXPECT_FALSE(v->Grille1->marquee(1));
    // What Qt draws: red and bold for the marked row only.
    auto* table = static_cast<QTableView*>(v->Grille1->widget());
    // Column 1 and not the owner's column: the mark has to apply to the row and not just to the
    // cell that explains it. A plain row gives no font at all, so the table keeps its own.
    const QModelIndex a = table->model()->index(0, 1), b = table->model()->index(1, 1);
    EXPECT_TRUE(table->model()->data(a, Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(table->model()->data(b, Qt::FontRole).isValid());
    EXPECT_NE(v->Memo1->Text().octets().find("1 ligne dit un autre compte"), std::string::npos);
}

// Numbers on the right, texts on the left, in every table.
// The columns of a questionnaire's settings show in the view as the file
// has them (a line break as " | "), empty for a test with none.
TEST_F(Resultats, LaVueMontreLesColonnesDesReglages) {
    enregistrer();
    demarrer();
    entreeTest(3)->Click();
    repondre(false);
    repondre(false);
    Resultat regle = lignes()[0];
    regle.duree = 999;
    regle.nbQuestions = 2;
    // The numbers stay in the order asked, 31 before 7, and are not sorted. Each entry of ordres
    // reads as the question, then its answers as shown: {31, {3, 1, 2}} becomes "31 : 3 1 2".
    regle.posees = {31, 7};
    regle.ordres = {{31, {3, 1, 2}}, {7, {2, 1}}};
    regle.montrees = {31};
    regle.desManquees = true;
    ASSERT_EQ(resultats::ajouterResultat(regle), "");
    TFormResultats* v = ouvrirVue();
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->Grille1->RowCount(), 2);
    v->Grille1->trierPar(9, false);  // durations: the set one first
    EXPECT_EQ(v->Grille1->Cells(12, 0), "31 7");
    EXPECT_EQ(v->Grille1->Cells(13, 0), "31 : 3 1 2 | 7 : 2 1");
    EXPECT_EQ(v->Grille1->Cells(14, 0), "31");
    EXPECT_EQ(v->Grille1->Cells(15, 0), "oui");
    for (int c = 12; c <= 15; ++c) EXPECT_EQ(v->Grille1->Cells(c, 1), "") << c;
}

TEST_F(Resultats, LesNombresSontAlignesADroite) {
    copierFixture();
    demarrer();
    TFormResultats* v = ouvrirVue();
    ASSERT_NE(v, nullptr);
    auto alignement = [](vcl::TGrille* g, int colonne) {
        auto* table = static_cast<QTableView*>(g->widget());
        // The role also carries the vertical alignment; the mask drops it, or no comparison with
        // AlignRight or AlignLeft could be relied on.
        return Qt::Alignment(table->model()->data(table->model()->index(0, colonne), Qt::TextAlignmentRole).toInt()) &
               Qt::AlignHorizontal_Mask;
    };
    for (int c : {5, 6, 7, 9}) EXPECT_EQ(alignement(v->Grille1, c), Qt::AlignRight) << c;
    for (int c : {0, 1, 4, 8}) EXPECT_EQ(alignement(v->Grille1, c), Qt::AlignLeft) << c;
    EXPECT_EQ(alignement(v->Grille2, 1), Qt::AlignRight);
    EXPECT_EQ(alignement(v->Grille2, 0), Qt::AlignLeft);
    // A share is text because of its sign, but it lines up with the numbers all the same.
    EXPECT_EQ(alignement(v->Grille3, 3), Qt::AlignRight);  // "75 %"
}

// The export starts in the teacher's documents folder, never the catalogue
// folder that pupils read.
TEST_F(Resultats, LExportProposeLeDossierDesDocuments) {
    copierFixture();
    demarrer();
    TFormResultats* v = ouvrirVue();
    ASSERT_NE(v, nullptr);
    vcl::essai::vider();
    // No file name is queued, so the dialog counts as cancelled and nothing is written. Only the
    // folder it proposes is of interest.
    v->Button1->Click();
    ASSERT_EQ(vcl::essai::dialoguesFichier().size(), 1u);
    const std::string dossier = vcl::essai::dialoguesFichier()[0].dossier.enUtf8();
    QString attendu = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Some machines have no documents folder, or name one that does not exist; the home folder is
    // expected then.
    if (attendu.isEmpty() || !QDir(attendu).exists()) attendu = QDir::homePath();
    EXPECT_EQ(dossier, QDir::toNativeSeparators(attendu).toStdString());
    // Both paths are resolved first, so one folder written in two ways, through a symbolic link
    // for instance, cannot pass for two.
    EXPECT_NE(fs::weakly_canonical(dossier), fs::weakly_canonical(fs::current_path()));
}

// The window can be made larger: the tables take the room.
TEST_F(Resultats, LaFenetreSAgranditEtSesTableauxAvecElle) {
    copierFixture();
    demarrer();
    TFormResultats* v = ouvrirVue();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Grille1->Width(), 928);
    v->Show();
    // The window has to be shown before this, and the events handled after it, for the new size to
    // reach the controls.
    v->fenetre()->resize(1400, 900);
    QCoreApplication::processEvents();
    // Measured and not assumed, since the system may grant another size than the one asked for.
    // The two ASSERT make sure there was enough growth to judge by.
    const int dx = v->ClientWidth() - 960, dy = v->ClientHeight() - 600;
    ASSERT_GT(dx, 300);
    ASSERT_GT(dy, 200);
    EXPECT_EQ(v->Grille1->Width(), 928 + dx);
    // The main table takes two thirds of the added height and leaves the rest to the tables below.
    // The product comes before the division, in whole numbers: 301 more gives 602 / 3 = 200.
    EXPECT_EQ(v->Grille1->Height(), 246 + dy * 2 / 3);
    EXPECT_EQ(v->Button3->Left() + v->Button3->Width(), v->ClientWidth() - 16);
    EXPECT_EQ(v->Button1->Top() + 25, 591 + dy);
    EXPECT_EQ(v->Grille3->Left() + v->Grille3->Width(), v->ClientWidth() - 16);
    // Columns fit their contents: the questionnaire's title is whole.
    auto* table = static_cast<QTableView*>(v->Grille1->widget());
    EXPECT_GE(table->columnWidth(4), table->fontMetrics().horizontalAdvance("Géométrie"));
    v->Close();
}

// "Effacer les résultats…" erases what the view shows, says how many
// first, and leaves every other line.
TEST_F(Resultats, EffacerNEffaceQueCeQueLaVueMontre) {
    copierFixture();
    demarrer();
    TFormResultats* v = ouvrirVue();
    ASSERT_NE(v, nullptr);
    const auto& eleves = v->ComboBox2->Items();
    const auto alice = std::find(eleves.begin(), eleves.end(), Texte("alice"));
    ASSERT_NE(alice, eleves.end());
    v->ComboBox2->choisir(static_cast<int>(alice - eleves.begin()));
    ASSERT_EQ(v->Grille1->RowCount(), 3);
    vcl::essai::vider();
    vcl::essai::repondreQuestion(1);
    v->Button2->Click();
    ASSERT_EQ(vcl::essai::boites().size(), 1u);
    // The message names only the filters in use: the pupil alone here, then the questionnaire and
    // the pupil further down. The teacher can see from it what is about to go.
    EXPECT_EQ(vcl::essai::boites()[0].message,
              "Effacer les 3 résultats affichés (de l'élève « alice ») ? Les autres résultats restent. Ils ne "
              "pourront pas être retrouvés."_t);
    EXPECT_EQ(lignes().size(), 10u);
    // One questionnaire of hers.
    v->ComboBox1->choisir(1);
    ASSERT_EQ(v->Grille1->RowCount(), 2);
    vcl::essai::vider();
    vcl::essai::repondreQuestion(0);
    v->Button2->Click();
    EXPECT_EQ(vcl::essai::boites()[0].message,
              "Effacer les 2 résultats affichés (du questionnaire « Fractions », de l'élève « alice ») ? Les autres "
              "résultats restent. Ils ne pourront pas être retrouvés."_t);
    std::vector<Resultat> reste = lignes();
    // 10 - 2 = 8. This pupil keeps the one line of the other questionnaire, which shows that both
    // filters were applied together.
    EXPECT_EQ(reste.size(), 8u);
    for (const Resultat& r : reste) EXPECT_FALSE(r.compte == "alice" && r.questionnaire == "Fractions");
    EXPECT_EQ(std::count_if(reste.begin(), reste.end(), [](const Resultat& r) { return r.compte == "alice"; }), 1);
    // The filters stay on what they named.
    EXPECT_EQ(v->ComboBox1->Text(), "Fractions");
    EXPECT_EQ(v->ComboBox2->Text(), "alice");
    EXPECT_EQ(v->Label3->Caption().octets().substr(0, 27), "0 résultats affichés sur 8."_t.octets().substr(0, 27));
    v->ComboBox1->choisir(0);
    EXPECT_EQ(v->Grille1->RowCount(), 1);
}

TEST_F(Resultats, AFolderThatCannotBeWrittenNeverDisturbsTheTestAndIsToldOnce) {
    enregistrer();
    // An ordinary file takes the folder's name, so the folder can be neither made nor written
    // into.
    ecrireOctets("resultats", "");  // no account can write there
    demarrer();
    // Two tests, so two failures: the first is described in the message and the second only
    // counted, as "1 autre test". One question of three is missed each time, hence 2 right.
    for (int t = 0; t < 2; ++t) {
        entreeTest(2)->Click();
        for (int i = 0; i < 3; ++i) repondre(i == 0);
        EXPECT_FALSE(f->Button2->Visible());
        EXPECT_EQ(f->Label4->Caption(), "2");
    }
    EXPECT_TRUE(vcl::essai::boites().empty());
    TFormResultats* v = ouvrirVue();
    ASSERT_NE(v, nullptr);
    const std::string message =
        "Le résultat d'un test n'a pas pu être enregistré dans resultats/eleve1@poste1.csv (« resultats » n'est pas "
        "un dossier). Depuis, 1 autre test n'a pas été enregistré non plus."_t.octets();
    EXPECT_EQ(informations(), std::vector<std::string>{message});
    // The view keeps the message in its text as well, next to the state of the folder; the box of
    // its own is what comes only once.
    EXPECT_NE(v->Memo1->Text().octets().find(message), std::string::npos);
    EXPECT_NE(v->Memo1->Text().octets().find("Le dossier « resultats » ne peut pas être écrit"_t.octets()),
              std::string::npos);
    // Told once.
    v = ouvrirVue();
    EXPECT_TRUE(informations().empty());
}

#ifndef _WIN32
// A tube that a pupil made under their own results file's name: the test
// ends at once, as usual, and the teacher reads why nothing was recorded.
TEST_F(Resultats, UnTubeSousLeNomDuFichierNeBloqueJamaisLaFinDUnTest) {
    enregistrer();
    fs::create_directory("resultats");
    // Opening a tube normally waits until someone opens its other end, and nobody will here. A
    // program that opened it without care would hang on the pupil's last click.
    ASSERT_EQ(::mkfifo("resultats/eleve1@poste1.csv", 0666), 0);
    demarrer();
    const auto debut = std::chrono::steady_clock::now();
    entreeTest(3)->Click();
    repondre(false);
    repondre(false);
    EXPECT_FALSE(f->Button2->Visible());
    // Measured on a clock that never goes back. The limit is wide, as it has to tell a wait
    // without end from a slow machine and nothing finer.
    EXPECT_LT(std::chrono::steady_clock::now() - debut, std::chrono::seconds(2));
    EXPECT_TRUE(vcl::essai::boites().empty());
    TFormResultats* v = ouvrirVue();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(informations(),
              std::vector<std::string>{"Le résultat d'un test n'a pas pu être enregistré dans "
                                       "resultats/eleve1@poste1.csv (ce n'est pas un fichier ordinaire (un tube, un "
                                       "dossier ou un périphérique porte son nom))."_t.octets()});
    // The view goes through the folder too, so reading must get past the tube just as writing did.
    EXPECT_NE(v->Memo1->Text().octets().find(
                  "Le fichier resultats/eleve1@poste1.csv n'est pas un fichier de résultats."_t.octets()),
              std::string::npos);
}
#else
TEST_F(Resultats, UnTubeSousLeNomDuFichierNeBloqueJamaisLaFinDUnTest) {
    // Keeps the test's name on Windows, where it is reported as skipped and not simply absent.
    GTEST_SKIP() << "Windows has no FIFO to plant under a results file's name";
}
#endif

TEST_F(Resultats, TheCommandLineSwitchAsksTheCodeAndRefusesAWrongOne) {
    // Arrays and not string literals, since the arguments of main are modifiable characters and a
    // literal does not convert to that.
    char programme[] = "dov3", option[] = "--resultats", oui[] = "oui", non[] = "non", peutEtre[] = "peut-etre";
    char* avecOui[] = {programme, option, oui};
    char* avecNon[] = {programme, option, non};
    char* autre[] = {programme, option, peutEtre};
    char* seul[] = {programme, option};
    // Without the switch there is no value, which is not the same as 0: the command line was not
    // meant for this function.
    EXPECT_EQ(fenetres::commandeResultats(1, avecOui), std::nullopt);
    // Differs from the right code by one capital only, so letter case counts. Three are queued
    // because three tries are allowed; the call after this one finds no line left and gives 2, not
    // 1.
    for (int i = 0; i < 3; ++i) vcl::essai::repondreTerminal("bravoul");
    EXPECT_EQ(fenetres::commandeResultats(3, avecOui), 1);
    EXPECT_FALSE(fs::exists("resultats.ini"));
    // No terminal: nothing changes either.
    EXPECT_EQ(fenetres::commandeResultats(3, avecOui), 2);
    EXPECT_FALSE(fs::exists("resultats.ini"));
    // One wrong try does not end the matter: the right code on the second is accepted.
    vcl::essai::repondreTerminal("faux");
    vcl::essai::repondreTerminal("Bravoul");
    EXPECT_EQ(fenetres::commandeResultats(3, avecOui), 0);
    EXPECT_EQ(resultats::lireReglage(), (resultats::Reglage{true, false}));
    vcl::essai::repondreTerminal("Bravoul");
    EXPECT_EQ(fenetres::commandeResultats(3, avecNon), 0);
    EXPECT_EQ(resultats::lireReglage(), resultats::Reglage{});
    // A word that is neither: the code is not even asked.
    vcl::essai::repondreTerminal("Bravoul");
    // An unknown word or a missing one gives 2 before anything is read from the terminal. The call
    // that follows proves it: it succeeds with the code queued above.
    EXPECT_EQ(fenetres::commandeResultats(3, autre), 2);
    EXPECT_EQ(fenetres::commandeResultats(2, seul), 2);
    EXPECT_EQ(fenetres::commandeResultats(3, avecOui), 0);  // the line queued is still there
    EXPECT_EQ(resultats::lireReglage(), (resultats::Reglage{true, false}));
}

}  // namespace
}  // namespace dov::essais
