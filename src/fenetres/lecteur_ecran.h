#pragma once
// What a screen reader says of the windows: each answer box by its answer's
// text, the question box by the question, each count with its caption, the
// verdict as news, the picture by its file, the editor's fields by their
// role. Every name follows its text as questions come and go.
#include "questionnaire/texte.h"

namespace fenetres {

class TForm1;
class TForm2;
class TForm3;

namespace lecteurEcran {

// Each window's constructor names its controls.
void nommer(TForm1& f);
void nommer(TForm2& f);
void nommer(TForm3& f);

// The name of a picture box that shows this file ("" for the built-in one).
dov::Texte nomImage(const dov::Texte& fichier);

}  // namespace lecteurEcran
}  // namespace fenetres
