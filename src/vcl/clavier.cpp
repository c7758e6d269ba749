// The keys of a form: each key in the form library's numbering, the
// display's zoom from any window, F10 for the menu bar, the form's own key
// handler, then Enter and Escape for its buttons.
#include <QAction>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>

#include "vcl/formes.h"
#include "vcl/passerelle.h"
#include "vcl/zoom.h"

namespace vcl {

namespace {

// The key's code in the form library's numbering.
TCle cleVirtuelle(const QKeyEvent& e) {
    const bool pave = e.modifiers() & Qt::KeypadModifier;
    const int k = e.key();
    // The zoom's keys go by their character: on an AZERTY keyboard "-" is
    // the key of 6, and "+" that of "=" with Shift.
    switch (k) {
    case Qt::Key_Plus: return pave ? touches::PaveAjouter : touches::Plus;
    case Qt::Key_Equal: return touches::Plus;
    case Qt::Key_Minus: return pave ? touches::PaveSoustraire : touches::Moins;
    default: break;
    }
#ifdef _WIN32
    if (e.nativeVirtualKey() != 0) return static_cast<TCle>(e.nativeVirtualKey());
#endif
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return pave ? touches::pave(k - Qt::Key_0) : touches::chiffre(k - Qt::Key_0);
#if defined(__unix__) && !defined(__APPLE__)
    // The main row's digit keys by their place (X and Wayland key codes 10
    // to 19): on an AZERTY keyboard, without Shift, they give & é " ' ( ...
    const quint32 place = e.nativeScanCode();
    if (!pave && place >= 10 && place <= 19) return touches::chiffre(place == 19 ? 0 : static_cast<int>(place) - 9);
#endif
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return static_cast<TCle>('A' + (k - Qt::Key_A));
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return static_cast<TCle>(touches::F1 + (k - Qt::Key_F1));
    switch (k) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return touches::Entree;
    case Qt::Key_Escape: return touches::Echap;
    default: return 0;
    }
}

// F10 opens the first menu that can be chosen, as in other desktop
// programs; the arrows go on from there. False when the form has no menu
// that can open.
bool ouvrirMenus(TMainMenu* menu) {
    QMenuBar* barre = menu ? menu->barre() : nullptr;
    if (!barre || !barre->isVisible()) return false;
    for (QAction* a : barre->actions()) {
        if (a->isVisible() && a->isEnabled() && a->menu()) {
            barre->setFocus(Qt::MenuBarFocusReason);
            barre->setActiveAction(a);
            return true;
        }
    }
    return false;
}

}  // namespace

TWinControl* TForm::ActiveControl() const {
    for (QWidget* w = fenetre()->focusWidget(); w && w != fenetre(); w = w->parentWidget()) {
        if (auto* c = dynamic_cast<TWinControl*>(controleDe(w)))
            return formeDe(c) == this && !dynamic_cast<TForm*>(c) ? c : nullptr;
    }
    return nullptr;
}

bool TForm::cleAppuyee(const QKeyEvent& e) {
    const TCle cle = cleVirtuelle(e);
    if (cle == 0) return false;
    const Qt::KeyboardModifiers m = e.modifiers();
    const TShiftState etat{(m & Qt::ShiftModifier) != 0, (m & Qt::ControlModifier) != 0, (m & Qt::AltModifier) != 0};
    if (etat.Ctrl && !etat.Alt) {
        void (*action)() = nullptr;
        if (cle == touches::Plus || cle == touches::PaveAjouter) action = zoom::agrandir;
        else if (cle == touches::Moins || cle == touches::PaveSoustraire) action = zoom::reduire;
        else if (cle == touches::chiffre(0) || cle == touches::pave(0)) action = zoom::retablir;
        if (action) {
            executer(action);
            return true;
        }
    }
    if (cle == touches::fonction(10) && !etat.Shift && !etat.Ctrl && !etat.Alt && enabled_ && ouvrirMenus(menu_))
        return true;
    if (OnKeyDown && enabled_) {
        TCle k = cle;
        const TKeyEvent gestionnaire = OnKeyDown;
        executer([&] { gestionnaire(this, k, etat); });
        if (k == 0) return true;
    }
    if (etat.Shift || etat.Ctrl || etat.Alt) return false;
    return touche(e.key());
}

}  // namespace vcl
