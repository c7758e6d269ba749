// The main window at start, the About dialog, and the commands that need a
// chosen questionnaire.
#include <QWidget>

#include <algorithm>

#include "fenetres/clics.h"
#include "fenetres/programme.h"

namespace dov::essais {
namespace {

using Demarrage = Programme;

// No catalogue is written before demarrer(), so the values below are those of the bare form: zero
// counts, nothing ticked and no question on show. Any test of this file that needs a questionnaire
// writes it before the start.
TEST_F(Demarrage, FenetrePrincipaleCommeAuDepart) {
    demarrer();
    EXPECT_EQ(f->Caption(), "Lycée Tarvinel Valdorne 99000"_t);
    EXPECT_EQ(f->WindowState(), vcl::TWindowState::wsMaximized);
    // Only the three purple captions, the three counts and the picture show.
    struct Attendu {
        vcl::TControl* c;
        const char* nom;
        bool visible;
        Texte texte;
    };
    // Each row is checked for name and visibility. The text is compared further down for labels
    // and buttons alone, so the rows of the picture and of the edit boxes carry an empty one.
    const std::vector<Attendu> table = {
        {f->Label1, "Label1", true, "Nombre de réponses justes"_t},
        {f->Label2, "Label2", true, "Nombre de Questions"},
        {f->Label3, "Label3", true, "Nombre d'erreurs"},
        {f->Label4, "Label4", true, "0"},
        {f->Label5, "Label5", true, "0"},
        {f->Label6, "Label6", true, "0"},
        {f->Image1, "Image1", true, ""},
        {f->Label7, "Label7", false, "FAUX"},
        {f->Label8, "Label8", false, "Entrer le code :"},
        {f->Label9, "Label9", false, "puis double Clicker"},
        {f->Label10, "Label10", false, "1"},
        {f->Label11, "Label11", false, "question N°"_t},
        {f->Button1, "Button1", false, "Suivant"},
        {f->Button2, "Button2", false, "suite"},
        {f->Button3, "Button3", false, "Aide"},
        {f->Button4, "Button4", false, "Supprimer"},
        {f->Button5, "Button5", false, "OK"},
        {f->Edit1, "Edit1", false, ""},
        {f->Edit2, "Edit2", false, ""},
    };
    for (const auto& a : table) {
        SCOPED_TRACE(a.nom);
        EXPECT_EQ(a.c->Name(), a.nom);
        EXPECT_EQ(a.c->Visible(), a.visible);
        // Caption() is reached through the concrete type. A control that is neither a label nor a
        // button passes through both casts without a text check.
        if (auto* l = dynamic_cast<vcl::TLabel*>(a.c)) {
            EXPECT_EQ(l->Caption(), a.texte);
        }
        if (auto* b = dynamic_cast<vcl::TButton*>(a.c)) {
            EXPECT_EQ(b->Caption(), a.texte);
        }
    }
    // Answers are numbered from 1, each with a text and a tick box. Memo1 holds the question, not
    // an answer, and so gets its own check after the loop.
    for (int i = 1; i <= 5; ++i) {
        EXPECT_FALSE(f->memoReponse(i)->Visible());
        EXPECT_FALSE(f->caseReponse(i)->Visible());
        EXPECT_FALSE(f->caseReponse(i)->Checked());
    }
    EXPECT_FALSE(f->Memo1->Visible());
    EXPECT_EQ(f->Image1->largeurImage(), 350);
    EXPECT_EQ(f->Image1->hauteurImage(), 200);
    EXPECT_EQ(f->Label7->Color(), vcl::clRed);
    EXPECT_EQ(f->Label1->Font().Color, vcl::clPurple);
    EXPECT_EQ(f->Label1->Font().Height, 13);
    // Fonts compare as a whole, so a change of face, height, colour or weight fails here. The
    // positions after it are samples of the layout, one coordinate per control.
    EXPECT_EQ(f->Memo1->Font(), (vcl::TFont{"MS Sans Serif", 19, vcl::clRed, true}));
    EXPECT_EQ(f->Memo2->Left(), 408);
    EXPECT_EQ(f->Memo6->Top(), 312);
    EXPECT_EQ(f->CheckBox3->Top(), 199);
    EXPECT_EQ(f->Edit2->Left(), 216);
}

TEST_F(Demarrage, MenusEtEtatPartage) {
    demarrer();
    struct Entree {
        vcl::TMenuItem* e;
        const char* nom;
        Texte caption;
    };
    // Captions are compared to the character: the "&" of "&Edition" is part of the text, and so is
    // the space that ends the caption of Supprimerunequestion1.
    const std::vector<Entree> menus = {
        {f->Edition1, "Edition1", "&Edition"},
        {f->Nouveauquestionnaire1, "Nouveauquestionnaire1", "Nouveau questionnaire (il faudra ensuite enregistrer)"},
        {f->NouveauQuestionnairepartirdunancien1, "NouveauQuestionnairepartirdunancien1",
         "Nouveau Questionnaire à partir d'un ancien (il faudra ensuite enregistrer)"_t},
        {f->Supprimerunquestionnaire1, "Supprimerunquestionnaire1", "Supprimer un questionnaire"},
        {f->EditerlesQuestions1, "EditerlesQuestions1", "Editer les Questions Sans modification"},
        {f->AjouteruneQuestion1, "AjouteruneQuestion1",
         "Ajouter une Question nouvelle (il faudra ensuite enregistrer)"},
        {f->fprintf1, "fprintf1", "Enregistrer sur Disque"},
        {f->Editeur1, "Editeur1", "Modifier une Question (il faudra ensuite enregistrer)"},
        {f->Supprimerunequestion1, "Supprimerunequestion1", "Supprimer une question (il faudra sauvegarder ensuite) "},
        {f->DcalerItemverslehaut1, "DcalerItemverslehaut1", "Décaler Item vers le haut"_t},
        {f->DcalerItemverslebas1, "DcalerItemverslebas1", "Décaler Item vers le bas"_t},
        {f->Test1, "Test1", "Test"},
        {f->Tout1, "Tout1", "Tout"},
        {f->Apropos1, "Apropos1", "A propos"},
        {f->version1, "version1", "version"},
        {f->Code1, "Code1", "Code"},
    };
    for (const auto& m : menus) {
        SCOPED_TRACE(m.nom);
        EXPECT_EQ(m.e->Name(), m.nom);
        EXPECT_EQ(m.e->Caption(), m.caption);
        // Edition1 alone starts disabled. The commands under it keep their own Enabled() true even
        // while their menu is locked, so unlocking has a single entry to switch.
        EXPECT_EQ(m.e->Enabled(), m.e != f->Edition1);
    }
    // The ten entries of the form come first, in order; the commands added
    // since (exchange with the platforms) come after them.
    ASSERT_GE(f->Edition1->Count(), 10);
    const TMenuItem* const edition[] = {f->Nouveauquestionnaire1, f->NouveauQuestionnairepartirdunancien1,
                                        f->Supprimerunquestionnaire1, f->EditerlesQuestions1,
                                        f->AjouteruneQuestion1, f->fprintf1, f->Editeur1, f->Supprimerunequestion1,
                                        f->DcalerItemverslehaut1, f->DcalerItemverslebas1};
    // Items() counts from 0, whereas entreeTest() counts from 1.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(f->Edition1->Items(i), edition[i]) << i;
    EXPECT_EQ(f->Test1->Count(), 1);
    EXPECT_EQ(f->Apropos1->Count(), 2);
    // "Tout" is entry 1 and sits in slot 0: entry k of the Test menu is always itemsTest[k - 1].
    // It counts as a questionnaire, hence a total of 1 with no catalogue, while 0 as the current
    // one means that none is chosen.
    EXPECT_EQ(itemsTest[0], f->Tout1);
    EXPECT_EQ(nbQuestionnaires, 1);
    EXPECT_EQ(questionnaireCourant, 0);
    EXPECT_TRUE(nomNB.empty());
    EXPECT_EQ(numeroQuestion, 1);
    EXPECT_EQ(imageCourante, "V.bmp");
    // The help text starts as one space, not as an empty text.
    EXPECT_EQ(aideCourante, " ");
    EXPECT_TRUE(premierEssai);
    EXPECT_FALSE(editionDeverrouillee);
    // With no question loaded, the last and the current pointers both rest on premiereQuestion, so
    // neither is null. verifierListe() returns a description of the broken invariant, or nothing
    // when the list holds together.
    EXPECT_EQ(derniere, &premiereQuestion);
    EXPECT_EQ(courante, &premiereQuestion);
    EXPECT_EQ(verifierListe(), "");
}

// The start makes the widgets of what shows and of nothing else; those made
// later, in whatever order the commands show them, keep the keyboard's order.
TEST_F(Demarrage, SeulsLesControlesMontresOntLeurWidgetAuDepart) {
    ecrireCatalogue({"A"});
    // The catalogue's first title becomes entry 2, since "Tout" takes entry 1; the questions of
    // "A" therefore go under number 2.
    ecrireQuestionnaire(2, {questionSimple("Q1", 3, 1)});
    demarrer();
    const std::vector<vcl::TControl*> montres = {f->Label1, f->Label2, f->Label3, f->Label4,
                                                 f->Label5, f->Label6, f->Image1};
    // The check runs both ways: a shown control without its widget fails, and so does a hidden
    // control that already has one. It must come before any command, as showing a control makes
    // its widget.
    for (vcl::TControl* c : tousLesControles(f)) {
        const bool attendu = std::find(montres.begin(), montres.end(), c) != montres.end();
        EXPECT_EQ(c->widgetFait(), attendu) << c->Name().octets();
    }
    EXPECT_FALSE(AboutBox.faite());
    // The prompt, then a test: widgets made in the order these show them.
    f->Code1->Click();
    // Edit1 gets its widget here, ahead of Memo1. This is what puts the creation order at odds
    // with the expected keyboard order.
    EXPECT_TRUE(f->Edit1->widgetFait());
    EXPECT_FALSE(f->Memo1->widgetFait());
    f->Edit1->DblClick();
    entreeTest(2)->Click();
    EXPECT_TRUE(f->Button2->widgetFait());
    EXPECT_FALSE(f->Edit2->widgetFait());
    std::vector<std::string> arrets;
    QWidget* premier = f->Memo1->widget();
    // Qt's focus chain is a ring, so the walk starts at Memo1 and stops on coming back to it. The
    // do loop lets Memo1 itself be counted. The limit of 30 names is well above the 18 expected,
    // so extra stops still show up in the comparison.
    QWidget* w = premier;
    do {
        // The chain also holds widgets that belong to no control or that Tab skips. The policy is
        // tested as a bit, because StrongFocus includes TabFocus while ClickFocus does not.
        if (vcl::TControl* c = vcl::controleDe(w); c && (w->focusPolicy() & Qt::TabFocus)) arrets.push_back(c->Name().octets());
        w = w->nextInFocusChain();
    } while (w != premier && arrets.size() < 30);
    // Edit1 comes after CheckBox5 although its widget was made before that of Memo1: the order
    // does not follow creation.
    EXPECT_EQ(arrets, (std::vector<std::string>{"Memo1", "Memo2", "Memo3", "Memo4", "Memo5", "Memo6", "Button1",
                                                "Button2", "Button3", "CheckBox1", "CheckBox2", "CheckBox3",
                                                "CheckBox4", "CheckBox5", "Edit1", "Button4", "Button5", "Edit2"}));
}

TEST_F(Demarrage, AProposEstModalEtRevient) {
    demarrer();
    // Nobody sees the dialog before "version": it is made then.
    EXPECT_FALSE(AboutBox.faite());
    EXPECT_EQ(f->FindComponent("AboutBox"), nullptr);
    f->version1->Click();
    ASSERT_TRUE(AboutBox.faite());
    // The address is kept so that the second "version" can be told apart from a dialog made anew
    // with the same contents.
    const TAboutBox* premiere = AboutBox;
    EXPECT_EQ(f->FindComponent("AboutBox"), premiere) << "owned by the main window";
    EXPECT_EQ(AboutBox->Caption(), "A propos");
    EXPECT_FALSE(AboutBox->Showing());
    f->version1->Click();
    EXPECT_EQ(AboutBox, premiere) << "the same dialog again";
    // One title is recorded per modal showing, so two clicks give two entries even though the
    // dialog is the same. The assertion also guards the index on the next line.
    ASSERT_EQ(vcl::essai::formesModales().size(), 2u);
    EXPECT_EQ(vcl::essai::formesModales()[0], "A propos");
    EXPECT_EQ(AboutBox->OKButton->Caption(), "OK");
    EXPECT_TRUE(AboutBox->OKButton->Default());
    EXPECT_EQ(AboutBox->ClientWidth(), 298);
    EXPECT_EQ(AboutBox->ClientHeight(), 213);
}

TEST_F(Demarrage, CommandesSansQuestionnaireChoisi) {
    demarrer();
    // The Edition menu starts locked; the refusals tested here are those of an unlocked menu with
    // no questionnaire chosen.
    deverrouiller();
    ASSERT_TRUE(f->Edition1->Enabled());
    const std::string message =
        "Il faut choisir un questionnaire dans le Menu Test ou alors prendre Nouveau Questionnaire dans le Menu "
        "Edition";
    for (vcl::TMenuItem* e : {f->AjouteruneQuestion1, f->Editeur1, f->EditerlesQuestions1, f->Supprimerunequestion1}) {
        SCOPED_TRACE(e->Name().octets());
        // Emptied on each turn, so that the comparison sees the message of this command alone;
        // otherwise the second command would find two.
        vcl::essai::vider();
        e->Click();
        EXPECT_EQ(informations(), std::vector<std::string>{message});
        // A refused command must leave no trace: both menus stay usable, no button of a question
        // appears and no editor is created.
        EXPECT_TRUE(f->Edition1->Enabled());
        EXPECT_TRUE(f->Test1->Enabled());
        EXPECT_FALSE(f->Button1->Visible());
        EXPECT_FALSE(f->Button4->Visible());
        EXPECT_EQ(Form2, nullptr);
    }
}

TEST_F(Demarrage, DoubleClicSurLeFondNeChangeRien) {
    demarrer();
    f->DblClick();
    EXPECT_TRUE(vcl::essai::boites().empty());
    EXPECT_FALSE(f->Edition1->Enabled());
    EXPECT_FALSE(f->Memo1->Visible());
}

TEST_F(Demarrage, CatalogueLuAuDepartAvecTitresTelsQuels) {
    // The "&" and the accents check that titles reach the menu unchanged, with no character taken
    // as a shortcut mark.
    ecrireCatalogue({"Sécurité & hygiène"_t.octets(), "Électricité"_t.octets()});
    ecrireQuestionnaire(2, {questionSimple("Q1", 2, 1)});
    demarrer();
    // Two titles plus "Tout" make 3. Questions are written for entry 2 only, so the count follows
    // the catalogue and not the question files.
    EXPECT_EQ(nbQuestionnaires, 3);
    EXPECT_EQ(titresMenu(), (std::vector<std::string>{"Tout", "Sécurité & hygiène"_t.octets(),
                                                     "Électricité"_t.octets()}));
    EXPECT_EQ(itemsTest[1], dynamic_cast<EntreeTest*>(entreeTest(2)));
    EXPECT_EQ(itemsTest[2], dynamic_cast<EntreeTest*>(entreeTest(3)));
}

TEST_F(Demarrage, ImageManquanteDonneLaBoiteDErreurEtLeProgrammeContinue) {
    ecrireCatalogue({"A"});
    // The named picture is never created in the folder.
    ecrireQuestionnaire(2, {questionSimple("Q1", 2, 1, "absente.bmp")});
    demarrer();
    entreeTest(2)->Click();
    EXPECT_EQ(erreurs(), std::vector<std::string>{"Impossible d'ouvrir le fichier absente.bmp"});
    // The picture is reported, and the question can still be answered.
    EXPECT_TRUE(f->Memo1->Visible());
    EXPECT_EQ(f->Memo1->Text(), "Q1");
    // One digit per answer row: two answers out of five show as 11000.
    EXPECT_EQ(reponsesVisibles(), "11000");
    EXPECT_EQ(aideCourante, "aide Q1");
    // The program goes on: the next command works.
    vcl::essai::vider();
    // The key is 1, and its units digit stands for the first box, so ticking CheckBox1 alone is
    // the right answer. A key of 10 would have asked for the second box.
    f->CheckBox1->setChecked(true);
    f->Button2->Click();
    EXPECT_TRUE(f->Label7->Visible());
    EXPECT_EQ(f->Label7->Caption(), "JUSTE");
    EXPECT_TRUE(vcl::essai::boites().empty());
}

TEST_F(Demarrage, ExtensionInconnueDonneLeMessageExact) {
    ecrireCatalogue({"A"});
    ecrireQuestionnaire(2, {questionSimple("Q1", 2, 1, "notes.txt")});
    // The file does exist, so the error can only come from its extension and not from a missing
    // picture as in the previous test.
    ecrireOctets("notes.txt", "pas une image");
    demarrer();
    entreeTest(2)->Click();
    EXPECT_EQ(erreurs(), std::vector<std::string>{"Extension de fichier graphique inconnue (.txt)"});
}

}  // namespace
}  // namespace dov::essais
