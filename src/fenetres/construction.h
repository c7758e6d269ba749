#pragma once
// What the windows' constructors share to lay out their controls.
#include <algorithm>

#include "questionnaire/questions.h"
#include "vcl/vcl.h"

namespace fenetres::construction {

using dov::Texte;
using namespace vcl;

// MS Sans Serif in a colour, a character height in pixels, bold or not.
inline TFont police(TColor couleur, int hauteur, bool gras = false) {
    TFont f;
    f.Color = couleur;
    f.Height = hauteur;
    f.Bold = gras;
    return f;
}

// A control named and placed on its parent's client area.
template <class T>
T* placer(TWinControl* parent, const char* nom, int gauche, int haut, int largeur, int hauteur) {
    T* c = new T(parent);
    c->setName(nom);
    c->SetBounds(gauche, haut, largeur, hauteur);
    return c;
}

inline TLabel* etiquette(TWinControl* parent, const char* nom, int g, int h, int l, int ht, const Texte& texte) {
    TLabel* e = placer<TLabel>(parent, nom, g, h, l, ht);
    e->setCaption(texte);
    return e;
}

// Puts q's answers into the window's answer boxes and shows them with their
// tick boxes, as many as q has (at most five).
template <class Fenetre>
void montrerReponses(Fenetre& fenetre, const dov::Questions& q) {
    const int montrees = std::min<int>(q.nbReponses, 5);
    for (int i = 1; i <= montrees; ++i) {
        const dov::Reponses* r = dov::reponse(q, i);
        if (!r) break;
        fenetre.memoReponse(i)->setText(r->texte);
        fenetre.memoReponse(i)->Show();
        fenetre.caseReponse(i)->Show();
    }
}

}  // namespace fenetres::construction
