#pragma once
// The teacher's view of the pupils' results: whether tests are recorded in
// this folder (and the pupil's name asked), every results file of the
// folder merged in one table, filters, a summary per questionnaire, the
// export and the clearing of the results.
#include <string>
#include <vector>

#include "resultats/dossier.h"
#include "vcl/grille.h"
#include "vcl/listes.h"
#include "vcl/vcl.h"

namespace fenetres {

using namespace vcl;

class TFormResultats : public TForm {
public:
    explicit TFormResultats(TForm* owner);

    TCheckBox* CheckBox1;  // record the tests
    TCheckBox* CheckBox2;  // ask the pupil's name
    TMemo* Memo1;          // what the teacher must know (hidden when nothing)
    TLabel* Label1;
    TComboBox* ComboBox1;  // questionnaire
    TLabel* Label2;
    TComboBox* ComboBox2;  // pupil
    TGrille* Grille1;      // the results
    TLabel* Label3;        // how many
    TLabel* Label4;
    TGrille* Grille2;  // per questionnaire
    TLabel* Label5;
    TGrille* Grille3;  // per question
    TButton* Button1;  // export
    TButton* Button2;  // clear
    TButton* Button3;  // close

    // Reads the setting and every results file again and shows them.
    void actualiser();
    // Adds a message for the teacher above the table.
    void ajouterAvis(const Texte& avis);

    void CheckBox1Click(TObject* Sender);
    void CheckBox2Click(TObject* Sender);
    void ComboBox1Change(TObject* Sender);
    void ComboBox2Change(TObject* Sender);
    void Button1Click(TObject* Sender);
    void Button2Click(TObject* Sender);
    // The tables grow with the window.
    void FormResize(TObject* Sender);
    static constexpr int kLargeur = 960, kHauteur = 600;

    // The lines the table shows, in its order.
    std::vector<dov::resultats::Resultat> lignesAffichees() const;

private:
    void afficher();
    const dov::resultats::FichierLu* fichierDe(std::size_t resultat) const;
    void montrerAvis();
    void changerReglage();
    dov::resultats::Dossier dossier_;
    std::vector<std::string> questionnaires_;
    std::vector<std::string> eleves_;
    std::vector<std::size_t> affiches_;
    dov::Avis avis_;
};

}  // namespace fenetres
