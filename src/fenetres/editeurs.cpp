/*
 * Answers every question about the open editors by walking the main window's components afresh, so
 * no separate list has to be kept in step as editors open and close. The menus and the commands
 * that replace the list both rest on ajoutOuvert.
 */
#include "fenetres/editeurs.h"

#include "fenetres/DOV03.h"
#include "fenetres/DOVfeuille03.h"
#include "questionnaire/etat.h"

namespace fenetres {

using namespace dov::litteraux;

std::vector<TForm2*> editeursOuverts(const TForm1& f) {
    std::vector<TForm2*> v;
    for (int i = 0; i < f.ComponentCount(); ++i)
        if (auto* e = dynamic_cast<TForm2*>(f.Components(i)); e && e->Showing()) v.push_back(e);
    return v;
}

bool ajoutOuvert(const TForm1& f, const TForm2* sauf) {
    for (TForm2* e : editeursOuverts(f))
        if (e != sauf && e->estAjout()) return true;
    return false;
}

// fermant is left out of the search because an editor that is closing may still count as showing;
// without that, the last add editor would leave the three menus disabled.
void rendreMenus(TForm1& f, const TForm2* fermant) {
    if (ajoutOuvert(f, fermant)) {
        f.Edition1->setEnabled(false);
        f.Test1->setEnabled(false);
        f.Apropos1->setEnabled(false);
        return;
    }
    const bool promptCode = f.Edit1->Visible();
    const bool promptTitre = f.Edit2->Visible();
    f.Edition1->setEnabled(dov::editionDeverrouillee);
    f.Test1->setEnabled(!promptCode);
    f.Apropos1->setEnabled(!promptCode && !promptTitre);
}

bool attendreAjouts(TForm1& f) {
    if (!ajoutOuvert(f)) return false;
    vcl::boiteInformation(
        "Une question nouvelle est encore ouverte dans l'éditeur : validez-la avec « OK » ou fermez l'éditeur "
        "d'abord."_t);
    return true;
}

// The loop runs on the returned vector, not on the live component list, so a Close that changes
// that list cannot upset the walk.
void fermerAjoutsVides(TForm1& f) {
    for (TForm2* e : editeursOuverts(f))
        if (e->estAjout() && e->saisieVide()) e->Close();
}

}  // namespace fenetres
