#pragma once
// "Réglages du questionnaire…": what a teacher sets for the current
// questionnaire beyond the plain test (the answers in a new order, a draw of
// questions for each test, the right answer shown after some wrong tries, a
// review of the questions missed). Nothing is set until the teacher sets it.
#include <vector>

#include "questionnaire/pedagogie.h"
#include "vcl/liste_cochee.h"
#include "vcl/listes.h"
#include "vcl/vcl.h"

namespace fenetres {

using namespace vcl;

class TFormReglages : public TForm {
public:
    explicit TFormReglages(TForm* owner);

    TCheckBox* CheckBox1;  // answers shuffled
    TLabel* Label1;
    TComboBox* ComboBox1;  // questions per test
    TLabel* Label2;
    TComboBox* ComboBox2;  // right answer shown after N wrong tries
    TCheckBox* CheckBox2;  // review of the questions missed
    TLabel* Label3;
    TListeCochee* Liste1;  // questions whose answers keep their written order
    TButton* Button1;      // OK
    TButton* Button2;      // cancel

    // Shows these settings for a questionnaire of these questions (their
    // texts' starts, in the question file's order).
    void montrer(const Texte& titre, const dov::ReglagesQuestionnaire& r, const std::vector<Texte>& debuts);
    // The settings as the window shows them.
    dov::ReglagesQuestionnaire reglages() const;

private:
    void CheckBox1Click(TObject* Sender);
    void afficherOrdreFixe();
    int nbQuestions_ = 0;
};

}  // namespace fenetres
