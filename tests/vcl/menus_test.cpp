// Main menu and entries: captions, mnemonics, run-time changes, enabling.
#include <gtest/gtest.h>

#include <QAction>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>

#include "vcl/essai.h"
#include "vcl/formes.h"

using dov::Texte;

namespace {

// The bar holds Edition, left empty, and Test, with Tout, Q&R and Maths at indexes 0, 1 and 2; the
// tests rely on these positions. Entries are created with the form as owner, which is why the
// fixture does not delete them. Each handler adds its title to choisis, so that list gives the
// order of the clicks.
class Menus : public ::testing::Test {
protected:
    void SetUp() override {
        vcl::essai::reinitialiser();
        edition->setName("Edition1");
        edition->setCaption("&Edition");
        test->setName("Test1");
        test->setCaption("Test");
        menu.Items()->Add(edition);
        menu.Items()->Add(test);
        for (const char* titre : {"Tout", "Q&R", "Maths"}) {
            auto* e = new vcl::TMenuItem(&forme);
            // Turned off before the caption is set, so that the & of "Q&R" is taken as a plain
            // character.
            e->setMnemoniques(false);
            e->setCaption(titre);
            // The pointer is captured by value and points to a string literal, so it stays valid
            // after the loop has ended.
            e->OnClick = [this, titre](vcl::TObject*) { choisis.push_back(titre); };
            test->Add(e);
        }
    }
    vcl::TForm forme{nullptr};
    vcl::TMainMenu menu{&forme};
    vcl::TMenuItem* edition = new vcl::TMenuItem(&forme);
    vcl::TMenuItem* test = new vcl::TMenuItem(&forme);
    std::vector<Texte> choisis;
};

}  // namespace

TEST_F(Menus, LaBarreDeMenusEstCelleDeLaFenetre) {
    EXPECT_EQ(forme.Menu(), &menu);
    EXPECT_EQ(forme.fenetre()->menuBar(), menu.barre());
    ASSERT_EQ(menu.barre()->actions().size(), 2);
    EXPECT_EQ(menu.barre()->actions()[0], edition->action());
    ASSERT_NE(test->menu(), nullptr);
    EXPECT_EQ(test->menu()->actions().size(), 3);
    EXPECT_EQ(edition->action()->objectName(), QStringLiteral("Edition1"));
}

TEST_F(Menus, MnemoniqueOuTexteLitteral) {
    EXPECT_EQ(QKeySequence::mnemonic(edition->action()->text()), QKeySequence(Qt::ALT | Qt::Key_E));
    vcl::TMenuItem* qr = test->Items(1);
    EXPECT_EQ(qr->Caption(), "Q&R");
    // Qt reads a single & as the mark of a mnemonic and draws && as one &. The caption keeps its
    // own text; only the action's text is doubled.
    EXPECT_EQ(qr->action()->text(), QStringLiteral("Q&&R"));
    EXPECT_TRUE(QKeySequence::mnemonic(qr->action()->text()).isEmpty());
    // The action's text is worked out again from the caption already set: the & now marks the R,
    // hence Alt+R.
    qr->setMnemoniques(true);
    EXPECT_EQ(QKeySequence::mnemonic(qr->action()->text()), QKeySequence(Qt::ALT | Qt::Key_R));
}

TEST_F(Menus, ClickEtDeclenchementReel) {
    // One entry is clicked from code and the other through its Qt action, as a user's choice would
    // be. Both ways must run OnClick exactly once.
    test->Items(2)->Click();
    test->Items(0)->action()->trigger();
    EXPECT_EQ(choisis, (std::vector<Texte>{"Maths", "Tout"}));
}

TEST_F(Menus, DeleteRetireSansDetruire) {
    vcl::TMenuItem* qr = test->Items(1);
    // Takes the entry out of the menu without freeing it: the pointer stays valid, the form still
    // owns it, and it can be added again below.
    test->Delete(1);
    EXPECT_EQ(test->Count(), 2);
    EXPECT_EQ(test->IndexOf(qr), -1);
    EXPECT_EQ(qr->Parent(), nullptr);
    EXPECT_FALSE(test->menu()->actions().contains(qr->action()));
    EXPECT_EQ(qr->Caption(), "Q&R");
    EXPECT_EQ(qr->Owner(), &forme);
    qr->Click();  // in no menu: nothing
    EXPECT_TRUE(choisis.empty());
    test->Add(qr);
    // Adding puts the entry at the end, after Tout and Maths, not back at its old index 1.
    EXPECT_EQ(test->IndexOf(qr), 2);
    EXPECT_EQ(test->menu()->actions().last(), qr->action());
    qr->Click();
    EXPECT_EQ(choisis, std::vector<Texte>{"Q&R"});
}

TEST_F(Menus, UnMenuDesactiveBloqueSesEntrees) {
    auto* nouveau = new vcl::TMenuItem(&forme);
    int n = 0;
    nouveau->OnClick = [&](vcl::TObject*) { ++n; };
    edition->Add(nouveau);
    // Only the parent is disabled. The child's own setting is untouched, so enabling the parent
    // again is enough for its click to work.
    edition->setEnabled(false);
    EXPECT_FALSE(edition->action()->isEnabled());
    nouveau->Click();
    EXPECT_EQ(n, 0);
    edition->setEnabled(true);
    nouveau->Click();
    EXPECT_EQ(n, 1);
    nouveau->setEnabled(false);
    nouveau->Click();
    EXPECT_EQ(n, 1);
}

TEST_F(Menus, DetruireUneEntreeLaRetireDeSonMenu) {
    vcl::TMenuItem* maths = test->Items(2);
    // Deleting an entry directly must also take it out of its parent's list and out of the Qt
    // menu, or both would keep a pointer to freed memory.
    delete maths;
    EXPECT_EQ(test->Count(), 2);
    EXPECT_EQ(test->menu()->actions().size(), 2);
    delete test;  // its children live on, in no menu
    EXPECT_EQ(menu.barre()->actions().size(), 1);
}

TEST_F(Menus, UnSeparateurNeMontreQueSaLigne) {
    // "-" makes a separator: the caption stays "-", and the menu draws the
    // very pixels of a separator that never had any text.
    auto ajouter = [this](const char* titre) {
        auto* e = new vcl::TMenuItem(&forme);
        e->setCaption(titre);
        edition->Add(e);
        return e;
    };
    ajouter("Avant");
    vcl::TMenuItem* separateur = ajouter("-");
    ajouter("Apres");
    EXPECT_EQ(separateur->Caption(), "-");
    EXPECT_TRUE(separateur->action()->isSeparator());
    EXPECT_TRUE(separateur->action()->text().isEmpty());

    // A reference menu built with Qt alone. It gets the same font and its own preferred size, so
    // that any difference in the pixels comes from the entries.
    QMenu temoin;
    temoin.setFont(edition->menu()->font());
    temoin.addAction(QStringLiteral("Avant"));
    temoin.addSeparator();
    temoin.addAction(QStringLiteral("Apres"));
    temoin.resize(edition->menu()->sizeHint());
    edition->menu()->resize(edition->menu()->sizeHint());
    // Checked first, since images of different sizes would differ without telling anything about
    // the separator.
    ASSERT_EQ(temoin.sizeHint(), edition->menu()->sizeHint());
    EXPECT_EQ(edition->menu()->grab().toImage(), temoin.grab().toImage());

    // Made a plain entry again, it shows its caption.
    separateur->setCaption("Milieu");
    EXPECT_FALSE(separateur->action()->isSeparator());
    EXPECT_EQ(separateur->action()->text(), QStringLiteral("Milieu"));
}
