#pragma once
// A user's mouse and keyboard through the windows themselves (Qt's test
// library), not through the controls' own Click(): what the pointer lands
// on is what the window finds under it.
#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QScrollArea>
#include <QTest>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "vcl/formes.h"
#include "vcl/passerelle.h"

namespace dov::essais {

using vcl::formeDe;

// Shown, and so are the panels it sits on.
inline bool montre(vcl::TControl* c) {
    for (; c && !dynamic_cast<vcl::TForm*>(c); c = c->Parent())
        if (!c->Visible()) return false;
    return true;
}

// The form's controls of kind T, depth first (panels and what they hold
// included, the forms it owns left out).
template <class T>
std::vector<T*> controlesDe(vcl::TComponent* c) {
    std::vector<T*> r;
    for (int i = 0; i < c->ComponentCount(); ++i) {
        vcl::TComponent* e = c->Components(i);
        if (dynamic_cast<vcl::TForm*>(e)) continue;
        if (auto* w = dynamic_cast<T*>(e)) r.push_back(w);
        for (T* w : controlesDe<T>(e)) r.push_back(w);
    }
    return r;
}
inline std::vector<vcl::TWinControl*> controlesFenetres(vcl::TComponent* c) { return controlesDe<vcl::TWinControl>(c); }
inline std::vector<vcl::TControl*> tousLesControles(vcl::TComponent* c) { return controlesDe<vcl::TControl>(c); }

// The point of the window at the control's centre, scrolled into view first
// (a zoomed layout may be larger than the window).
inline QPoint centre(vcl::TControl* c) {
    // The window lays itself out first, as it has by the time a user clicks.
    QCoreApplication::processEvents();
    vcl::TForm* forme = formeDe(c);
    QWidget* w = c->widget();
    const QPoint dansLaZone = w->mapTo(forme->zoneClient(), w->rect().center());
    forme->defilement()->ensureVisible(dansLaZone.x(), dansLaZone.y(), 4, 4);
    return w->mapTo(forme->fenetre(), w->rect().center());
}

// The control that owns what the window has under that point.
inline vcl::TControl* controleSous(vcl::TForm& forme, QPoint p) {
    for (QWidget* w = forme.fenetre()->childAt(p); w; w = w->parentWidget())
        if (vcl::TControl* c = vcl::controleDe(w)) return c;
    return nullptr;
}

inline std::string nomDe(vcl::TControl* c) { return c ? c->Name().octets() : std::string("(rien)"); }

inline void cliquer(vcl::TForm& forme, QPoint p) {
    QTest::mouseClick(forme.fenetre()->windowHandle(), Qt::LeftButton, Qt::NoModifier, p);
}
inline void cliquer(vcl::TControl* c) { cliquer(*formeDe(c), centre(c)); }

// A key pressed and released in the window, as the keyboard would: it goes
// to the control that holds the window's focus.
inline void appuyer(vcl::TForm& forme, int cle, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QTest::keyClick(forme.fenetre()->windowHandle(), static_cast<Qt::Key>(cle), m);
}

// The same with the key's place on the keyboard (its X key code), which
// names the digits of an AZERTY keyboard's main row.
inline void appuyerALaPlace(vcl::TForm& forme, int cle, quint32 place, const QString& texte,
                            Qt::KeyboardModifiers m = Qt::NoModifier) {
    QWidget* cible = forme.fenetre()->focusWidget() ? forme.fenetre()->focusWidget() : forme.fenetre();
    QKeyEvent appui(QEvent::KeyPress, cle, m, place, 0, 0, texte);
    QCoreApplication::sendEvent(cible, &appui);
    QKeyEvent relache(QEvent::KeyRelease, cle, m, place, 0, 0, texte);
    QCoreApplication::sendEvent(cible, &relache);
}

// Puts a handler in place for the time of a check, then the old one back.
class Remplacement {
public:
    Remplacement(vcl::TNotifyEvent& e, vcl::TNotifyEvent nouveau) : e_(e), ancien_(std::move(e)) {
        e_ = std::move(nouveau);
    }
    ~Remplacement() { e_ = std::move(ancien_); }

private:
    vcl::TNotifyEvent& e_;
    vcl::TNotifyEvent ancien_;
};

}  // namespace dov::essais
