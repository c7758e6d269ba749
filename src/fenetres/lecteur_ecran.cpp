/*
 * Gives the controls of three windows their accessible names and descriptions. A role that never
 * changes is a plain text; a name that follows the screen is a function that reads the controls
 * when asked, passed with the controls it depends on. Those functions hold pointers or references,
 * so the controls must live as long as their names can be asked for.
 */
#include "fenetres/lecteur_ecran.h"

#include <cctype>
#include <string>

#include "fenetres/Aide.h"
#include "fenetres/DOV03.h"
#include "fenetres/DOVfeuille03.h"

namespace fenetres::lecteurEcran {

using namespace dov::litteraux;

namespace {

Texte numero(int i) { return dov::enDecimal(i); }

// Compares without regard to case, so "v.BMP" equals "V.bmp". The casts matter: tolower is
// undefined for a negative char, which an accented byte can be.
bool memeNom(const std::string& a, const char* b) {
    const std::string s(b);
    if (a.size() != s.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(s[i])))
            return false;
    return true;
}

// "Nombre de réponses justes : 2": the caption and the value it labels.
void nommerCompte(TLabel* valeur, TLabel* legende, const char* separateur = " : ") {
    // separateur is captured as a bare pointer and read later, so callers must pass a string
    // literal or other text that outlives the control.
    valeur->nommerAccessible([valeur, legende, separateur] { return legende->Caption() + separateur + valeur->Caption(); },
                             {legende, valeur});
}

void nommerImage(TImage* image) {
    image->nommerAccessible([image] { return nomImage(image->fichier()); }, {image});
}

}  // namespace

// Both slashes count as separators: "images\V.bmp" is cut to "V.bmp" and gives the default
// picture's name, "images/chat.bmp" gives "Image chat.bmp", and "images/" leaves nothing after the
// cut, hence "Image vide".
Texte nomImage(const Texte& fichier) {
    const std::string& s = fichier.octets();
    const std::size_t p = s.find_last_of("/\\");
    const std::string nu = p == std::string::npos ? s : s.substr(p + 1);
    if (nu.empty()) return "Image vide";
    // The picture that stands beside a question without one of its own.
    if (memeNom(nu, "V.bmp")) return "Image par défaut"_t;
    return "Image " + Texte(nu);
}

void nommer(TForm1& f) {
    f.Memo1->nommerAccessible([&f] { return f.Memo1->Text(); }, {f.Memo1});
    f.Memo1->setDescriptionAccessible("Question");
    for (int i = 1; i <= 5; ++i) {
        TMemo* texte = f.memoReponse(i);
        texte->setNomAccessible("Réponse "_t + numero(i));
        TCheckBox* c = f.caseReponse(i);
        // The box takes the answer's text as its name, since its own caption is not what the pupil
        // must hear; its number and key go in the description. texte is captured by value because
        // the loop variable is gone when the function runs.
        c->nommerAccessible([texte] { return texte->Text(); }, {texte});
        c->setDescriptionAccessible("Réponse "_t + numero(i) + ", touche " + numero(i));
    }
    nommerCompte(f.Label4, f.Label1);
    nommerCompte(f.Label5, f.Label2);
    nommerCompte(f.Label6, f.Label3);
    nommerCompte(f.Label10, f.Label11, " ");
    f.Label7->setAlerte(true);
    nommerImage(f.Image1);
    f.Edit1->setNomAccessible("Code d'accès"_t);
    f.Edit2->setNomAccessible("Titre du nouveau questionnaire");
    f.Button2->setDescriptionAccessible("Valider les réponses cochées (Entrée)"_t);
    f.Button3->setDescriptionAccessible("Texte d'aide de la question (F1)");
}

// Unlike the test window, the boxes here have fixed names: the teacher is typing their content, so
// the name has to say which field it is.
void nommer(TForm2& f) {
    // Its caption stays "Form2"; a screen reader says what the window is.
    f.setNomAccessible("Éditeur de questions"_t);
    f.Memo1->setNomAccessible("Question");
    for (int i = 1; i <= 5; ++i) {
        f.memoReponse(i)->setNomAccessible("Réponse "_t + numero(i));
        f.caseReponse(i)->setNomAccessible("Réponse "_t + numero(i) + " juste");
    }
    f.Memo7->setNomAccessible("Texte d'aide");
    nommerImage(f.Image1);
    f.Image1->setDescriptionAccessible("Cliquer pour choisir l'image de la question");
    nommerCompte(f.Label8, f.Label9, " ");
    f.Button1->setDescriptionAccessible("Garder les changements et passer à la question suivante"_t);
}

void nommer(TForm3& f) { f.Memo1->setNomAccessible("Texte d'aide"); }

}  // namespace fenetres::lecteurEcran
