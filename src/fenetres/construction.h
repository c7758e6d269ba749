#pragma once
// What the windows' constructors share to lay out their controls.
#include <algorithm>
#include <string>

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

// The five answer boxes (Memo2 to Memo6, green 16 px bold) and their tick
// boxes (CheckBox1 to CheckBox5), laid out alike on the main window and on
// the editor.
template <class Fenetre>
void placerReponses(Fenetre& f) {
    TMemo** memos[] = {&f.Memo2, &f.Memo3, &f.Memo4, &f.Memo5, &f.Memo6};
    TCheckBox** cases[] = {&f.CheckBox1, &f.CheckBox2, &f.CheckBox3, &f.CheckBox4, &f.CheckBox5};
    const int hautsMemo[] = {56, 120, 184, 248, 312};
    const int hautsCase[] = {72, 136, 199, 263, 327};
    for (int i = 0; i < 5; ++i) {
        *memos[i] = placer<TMemo>(&f, ("Memo" + std::to_string(i + 2)).c_str(), 408, hautsMemo[i], 201, 50);
        (*memos[i])->setFont(police(clGreen, 16, true));
        (*memos[i])->setWordWrap(true);
    }
    for (int i = 0; i < 5; ++i)
        *cases[i] = placer<TCheckBox>(&f, ("CheckBox" + std::to_string(i + 1)).c_str(), 387, hautsCase[i], 17, 17);
}

// Puts q's answers into the window's answer boxes and shows them with their
// tick boxes, as many as q has (at most five).
template <class Fenetre>
void montrerReponses(Fenetre& fenetre, const dov::Questions& q) {
    const int montrees = std::min<int>(q.nbReponses, 5);
    for (int i = 1; i <= montrees; ++i) {
        const dov::Reponses* r = dov::reponse(q, i);
        if (!r) break;
        fenetre.memoReponse(i)->setText(r->texte.valeur());
        fenetre.memoReponse(i)->Show();
        fenetre.caseReponse(i)->Show();
    }
}

}  // namespace fenetres::construction
