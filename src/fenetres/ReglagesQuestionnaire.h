#pragma once
// "Réglages du questionnaire…": what a teacher sets for the current
// questionnaire beyond the plain test (the answers in a new order, a draw of
// questions for each test, the right answer shown after some wrong tries, a
// review of the questions missed). Nothing is set until the teacher sets it.
#include <cstdint>
#include <functional>
#include <set>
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

    // One question of the list: the start of its text and its fingerprint.
    struct Question {
        Texte debut;
        std::uint64_t empreinte = 0;
    };
    // Shows these settings for a questionnaire of these questions, in the
    // question file's order.
    void montrer(const Texte& titre, const dov::ReglagesQuestionnaire& r, const std::vector<Question>& questions);
    // The settings as the window shows them.
    dov::ReglagesQuestionnaire reglages() const;
    // Tests: what a teacher does in the window while it is open (in test
    // mode the modal window takes its result from the seam at once).
    static inline std::function<void(TFormReglages&)> pendantLaFenetre;

private:
    void CheckBox1Click(TObject* Sender);
    void afficherOrdreFixe();
    int nbQuestions_ = 0;
    std::vector<Question> questions_;
};

}  // namespace fenetres

namespace fenetres {

class TForm1;

// "Réglages du questionnaire…", after the Edition menu's other entries.
void ajouterMenuReglages(TForm1& f);
// Its command: the window for the questionnaire chosen; OK writes its
// settings at once.
void ReglagesQuestionnaire1Click(TForm1& f);

}  // namespace fenetres
