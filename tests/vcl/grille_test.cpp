// The layer's table and drop-down list, and the tick box's caption.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QTableView>

#include "vcl/essai.h"
#include "vcl/formes.h"
#include "vcl/grille.h"
#include "vcl/listes.h"

using dov::Texte;
using namespace dov::litteraux;

namespace {

// Fills a table and reads it back in displayed order, through Cells and through the Qt model,
// before and after sorts. The fixture holds six rows that mix accents, decimal commas, a
// percentage, a dash and a row with a missing cell. The list and tick box tests stand outside the
// fixture and build their own form.
class Grille : public ::testing::Test {
protected:
    void SetUp() override {
        vcl::essai::reinitialiser();
        g = new vcl::TGrille(&forme);
        g->setName("Grille1");
        g->setColonnes({"Nom", "Score"});
        g->setLignes({{"élodie"_t, "12"}, {"Zoé"_t, "9"}, {"Eric", "7,5"}, {"bruno", "100 %"}, {"Ève"_t, "-"},
                      {"adam"}});
    }
    // Goes through Cells, so the result follows the current sort, not the order given to
    // setLignes.
    std::vector<std::string> colonne(int c) {
        std::vector<std::string> v;
        for (int i = 0; i < g->RowCount(); ++i) v.push_back(g->Cells(c, i).enUtf8());
        return v;
    }
    vcl::TForm forme{nullptr};
    vcl::TGrille* g = nullptr;
};

TEST_F(Grille, ShowsTheRowsAsGivenUntilASortIsAsked) {
    auto* vue = static_cast<QTableView*>(g->widget());
    EXPECT_EQ(vue->objectName(), "Grille1");
    EXPECT_EQ(vue->model()->rowCount(), 6);
    EXPECT_EQ(vue->model()->columnCount(), 2);
    EXPECT_EQ(vue->model()->headerData(1, Qt::Horizontal).toString(), "Score");
    EXPECT_EQ(vue->model()->data(vue->model()->index(1, 0)).toString(), "Zoé");
    EXPECT_EQ(colonne(0), (std::vector<std::string>{"élodie", "Zoé", "Eric", "bruno", "Ève", "adam"}));
    EXPECT_EQ(g->Cells(1, 5), "");  // a short row
    // Cells takes the column first, then the row; beyond either end it gives an empty text.
    EXPECT_EQ(g->Cells(7, 0), "");
    EXPECT_EQ(g->Cells(0, 9), "");
    EXPECT_EQ(g->colonneTri(), -1);
}

TEST_F(Grille, SortsTextsInFrenchOrderAndNumbersByValue) {
    g->trierPar(0, true);
    // Byte order would put "Zoé" before "adam" and the accented names last; here é sorts as e, so
    // "élodie" comes before "Eric".
    EXPECT_EQ(colonne(0), (std::vector<std::string>{"adam", "bruno", "élodie", "Eric", "Ève", "Zoé"}));
    g->trierPar(1, true);
    // Numbers first, by value; then the texts.
    EXPECT_EQ(colonne(1), (std::vector<std::string>{"7,5", "9", "12", "100 %", "", "-"}));
    // Displayed row 0 is "7,5", which was row 2 as given.
    EXPECT_EQ(g->ligneDonnee(0), 2);
    // The sort stays when the rows change.
    g->setLignes({{"b", "2"}, {"a", "10"}});
    // Sorted by value on column 1, 2 comes before 10; as text "10" would be first.
    EXPECT_EQ(colonne(0), (std::vector<std::string>{"b", "a"}));
}

TEST_F(Grille, AClickOnAHeaderSortsThenTurnsTheOrder) {
    g->cliquerEntete(1);
    EXPECT_EQ(g->colonneTri(), 1);
    EXPECT_TRUE(g->triCroissant());
    EXPECT_EQ(g->Cells(1, 0), "7,5");
    g->cliquerEntete(1);
    EXPECT_FALSE(g->triCroissant());
    EXPECT_EQ(g->Cells(1, 0), "-");
    // Rows that compare equal keep their order, either way.
    g->setLignes({{"x", "1"}, {"y", "1"}, {"z", "0"}});
    // Still descending on the score. Simply reversing an ascending sort would give y, x, z.
    EXPECT_EQ(colonne(0), (std::vector<std::string>{"x", "y", "z"}));
    // The header itself, clicked as a user would.
    auto* vue = static_cast<QTableView*>(g->widget());
    emit vue->horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(g->colonneTri(), 0);
    EXPECT_EQ(colonne(0), (std::vector<std::string>{"x", "y", "z"}));
    EXPECT_EQ(vue->horizontalHeader()->sortIndicatorSection(), 0);
    // Nobody clicks what is hidden.
    g->Hide();
    g->cliquerEntete(1);
    EXPECT_EQ(g->colonneTri(), 0);
}

TEST(Listes, AChoiceRunsOnChangeAndStaysWhenTheEntriesChange) {
    vcl::essai::reinitialiser();
    vcl::TForm forme{nullptr};
    auto* l = new vcl::TComboBox(&forme);
    l->setName("ComboBox1");
    EXPECT_EQ(l->ItemIndex(), -1);
    EXPECT_EQ(l->Text(), "");
    int changements = 0;
    l->OnChange = [&](vcl::TObject*) { ++changements; };
    l->setItems({"Tous", "A", "Bé"_t});
    EXPECT_EQ(l->ItemIndex(), 0);
    l->choisir(2);
    EXPECT_EQ(changements, 1);
    EXPECT_EQ(l->Text(), "Bé"_t);
    EXPECT_EQ(static_cast<QComboBox*>(l->widget())->currentText(), "Bé");
    // The choice is kept by its text: "Bé" moves from index 2 to 1. Once it is gone, the next
    // setItems falls back to entry 0.
    l->setItems({"Tous", "Bé"_t, "C"});
    EXPECT_EQ(l->Text(), "Bé"_t);
    l->setItems({"Tous", "C"});
    EXPECT_EQ(l->ItemIndex(), 0);
    l->setItemIndex(1);
    // Neither setItems nor setItemIndex runs OnChange; choisir and Qt's activated signal do.
    EXPECT_EQ(changements, 1);
    emit static_cast<QComboBox*>(l->widget())->activated(0);
    EXPECT_EQ(changements, 2);
    l->setEnabled(false);
    l->choisir(1);
    EXPECT_EQ(changements, 2);
}

TEST(CaseACocher, ItsCaptionShowsAsGiven) {
    vcl::TForm forme{nullptr};
    auto* c = new vcl::TCheckBox(&forme);
    c->setCaption("Élèves & profs"_t);
    EXPECT_EQ(c->Caption(), "Élèves & profs"_t);
    // Qt reads a single & as a shortcut mark, so it is doubled to show as itself.
    EXPECT_EQ(static_cast<QCheckBox*>(c->widget())->text(), "Élèves && profs");
}

}  // namespace
