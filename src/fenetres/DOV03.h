#pragma once
// The main window: the menus through which every command is reached, the
// controls on which a question is shown during a test or a review, and the
// prompts for the access code and for a new questionnaire's title.
#include "questionnaire/catalogue.h"
#include "questionnaire/questions.h"
#include "vcl/vcl.h"

namespace fenetres {

using dov::Questions;
using dov::Texte;
using namespace vcl;

// A Test menu entry: a menu entry that the catalogue knows by its title.
class TEntreeTest : public TMenuItem, public dov::EntreeTest {
public:
    explicit TEntreeTest(TComponent* owner) : TMenuItem(owner) {}
    Texte titre() const override { return Caption(); }
    void changerTitre(const Texte& t) override { setCaption(t); }
};

class TForm1 : public TForm, public dov::MenuTest {
public:
    explicit TForm1(TForm* owner);
    ~TForm1() override;

    TLabel* Label1;
    TLabel* Label2;
    TLabel* Label3;
    TLabel* Label4;
    TLabel* Label5;
    TLabel* Label6;
    TImage* Image1;
    TLabel* Label7;
    TLabel* Label8;
    TLabel* Label9;
    TLabel* Label10;
    TLabel* Label11;
    TMemo* Memo1;
    TMemo* Memo2;
    TMemo* Memo3;
    TMemo* Memo4;
    TMemo* Memo5;
    TMemo* Memo6;
    TCheckBox* CheckBox1;
    TCheckBox* CheckBox2;
    TCheckBox* CheckBox3;
    TCheckBox* CheckBox4;
    TCheckBox* CheckBox5;
    TButton* Button1;
    TButton* Button2;
    TButton* Button3;
    TButton* Button4;
    TButton* Button5;
    TEdit* Edit1;
    TEdit* Edit2;
    // For screen readers (fenetres/annonces.h): the news line, off the
    // window, and the end-of-test line.
    TLabel* LabelAnnonce;
    TLabel* LabelFin;

    TMainMenu* MainMenu1;
    TMenuItem* Edition1;
    TMenuItem* Nouveauquestionnaire1;
    TMenuItem* NouveauQuestionnairepartirdunancien1;
    TMenuItem* Supprimerunquestionnaire1;
    TMenuItem* EditerlesQuestions1;
    TMenuItem* AjouteruneQuestion1;
    TMenuItem* fprintf1;
    TMenuItem* Editeur1;
    TMenuItem* Supprimerunequestion1;
    TMenuItem* DcalerItemverslehaut1;
    TMenuItem* DcalerItemverslebas1;
    TMenuItem* Test1;
    TEntreeTest* Tout1;
    TMenuItem* Apropos1;
    TMenuItem* version1;
    TMenuItem* Code1;

    // Start-up and the About dialog.
    void FormCreate(TObject* Sender);
    void FormDblClick(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void version1Click(TObject* Sender);
    bool aucunQuestionnaire();

    // The editing lock.
    void Code1Click(TObject* Sender);
    void Edit1DblClick(TObject* Sender);

    // Saving and loading.
    void fprintf1Click(TObject* Sender);
    void fscanf1Click();

    // The Test menu.
    void Tout1Click(TObject* Sender);

    // Catalogue maintenance.
    void Nouveauquestionnaire1Click(TObject* Sender);
    void NouveauQuestionnairepartirdunancien1Click(TObject* Sender);
    void Edit2DblClick(TObject* Sender);
    void Supprimerunquestionnaire1Click(TObject* Sender);
    void DcalerItemverslehaut1Click(TObject* Sender);
    void DcalerItemverslebas1Click(TObject* Sender);

    // A pupil's test.
    void lancerTest();
    void melangerQuestions();
    void afficherQuestion(Questions* q);
    void Button2Click(TObject* Sender);
    void Button3Click(TObject* Sender);

    // A teacher's editing.
    void AjouteruneQuestion1Click(TObject* Sender);
    void Editeur1Click(TObject* Sender);
    void EditerlesQuestions1Click(TObject* Sender);
    void Supprimerunequestion1Click(TObject* Sender);
    void Button1Click(TObject* Sender);
    void Button4Click(TObject* Sender);
    void Button5Click(TObject* Sender);
    void afficherNumero(TLabel* label);

    // The Test menu as the catalogue sees it.
    dov::EntreeTest* creerEntree(const Texte& titre) override;
    void ajouterEntree(dov::EntreeTest* e) override;
    void retirerEntree(int position) override;
    int nombreEntrees() const override;
    dov::EntreeTest* entreeMenu(int position) const override;

    // The five answer boxes and tick boxes, answer 1 first.
    TMemo* memoReponse(int i) const;
    TCheckBox* caseReponse(int i) const;

    // Ends whatever walk of the list is open (a test, a review, a deletion
    // review, a modification) before a command that loads, empties or walks
    // the list, so that no button left on screen can act on a record that is
    // no longer the one shown. With garderSaisie, the question on screen in
    // the modification editor is first written back, for a command that
    // keeps the list.
    void terminerParcours(bool garderSaisie = false);

private:
    // Wrong access codes typed in a row in the prompt.
    int codesFaux_ = 0;
    // The title of the questionnaire whose files the last load could not
    // read (empty once another one is current): a save then says why it
    // writes nothing.
    Texte nonLu_;
    void cacherQuestion();
    void cocherJustes(const Questions& q);
    void montrerAvis(const dov::Avis& avis);
};

extern TForm1* Form1;

}  // namespace fenetres
