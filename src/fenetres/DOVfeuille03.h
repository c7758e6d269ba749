#pragma once
// The question editor: the teacher types a question, up to five answers,
// ticks the right ones, chooses a picture and writes a help text. One window
// serves both adding and modifying questions.
#include "questionnaire/questions.h"
#include "vcl/vcl.h"

namespace fenetres {

using dov::Questions;
using dov::Texte;
using namespace vcl;

class TForm2 : public TForm {
public:
    explicit TForm2(TForm* owner);

    TLabel* Label4;
    TMemo* Memo1;
    TImage* Image1;
    TLabel* Label9;
    TLabel* Label8;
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
    TMemo* Memo7;
    TBitBtn* BitBtn1;
    TBitBtn* BitBtn2;
    TButton* Button1;
    TLabel* Label1;
    TLabel* Label2;
    TLabel* Label3;
    TLabel* Label5;
    TLabel* Label6;
    TLabel* Label7;
    TOpenDialog* OpenDialog1;

    void BitBtn1Click(TObject* Sender);
    void BitBtn2Click(TObject* Sender);
    void Image1Click(TObject* Sender);
    void FormClose(TObject* Sender);
    void Button1Click(TObject* Sender);

    void ajouterQuestion(Questions* cible, const Questions& nouvelle);
    void afficherEdition(Questions* q);
    void recopierQuestion(Questions* q);
    void afficherNumero(TLabel* label);

    // The number of the last answer box that holds a character (0 to 5).
    int nombreReponses() const;
    // The key of the five ticks.
    std::int32_t codeCoche() const;
    TMemo* memoReponse(int i) const;
    TCheckBox* caseReponse(int i) const;

    // The window serves "Modifier une Question" (otherwise it is an add
    // editor); set once, when it opens.
    void setModification(bool m) { modification_ = m; }
    bool estAjout() const { return !modification_; }
    // This window is a modification editor still on screen.
    bool enModification() const { return modification_ && Showing(); }
    // Ends the modification without writing the question on screen back.
    void abandonnerModification();
    // The modification editor holds typing that "SuivantEd" would write
    // into the question shown and that differs from it.
    bool saisieEnAttente() const;
    // Nothing was typed, ticked or chosen in this window.
    bool saisieVide() const;
    // The picture name that this window stores: the one it shows.
    const Texte& nomImage() const { return nomImage_; }

private:
    // Steps 2 to 7 of the write-back into q; with ecrire false, q is left
    // alone. Either way: whether they change something in q.
    bool recopier(Questions& q, bool ecrire) const;
    bool modification_ = false;
    // Each editor keeps the picture name of its own window: another editor
    // open at the same time never changes what this one stores.
    Texte nomImage_;
    bool imageChoisie_ = false;
    // The modification has passed its last question: "SuivantEd" finds
    // nothing more to write back, whatever the list has gained since.
    bool finAtteinte_ = false;
};

// The editor opened last by "Modifier une Question".
extern TForm2* Form2;

}  // namespace fenetres
