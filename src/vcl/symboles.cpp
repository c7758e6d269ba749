/*
 * Both ways in, the context menu and the key, fill their menu through remplir, whose entries end
 * in taper. In test mode choisirSymbole opens no menu and calls taper directly with the queued
 * answer. Nothing is kept between calls: the list of symbols lives in the handlers that
 * installerSymboles connects to the box.
 */
#include "vcl/symboles.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QPlainTextEdit>
#include <QShortcut>

#include "vcl/essai.h"
#include "vcl/passerelle.h"
#include "vcl/zoom.h"

namespace vcl {

dov::Texte titreSymboles() { return dov::Texte::depuisUtf8("Insérer un symbole"); }

namespace {

void taper(QPlainTextEdit* boite, const dov::Texte& symbole) {
    // Read-only stops the user's typing but not an insertion made through a cursor, so it is
    // checked here as well.
    if (boite->isReadOnly()) return;
    // The insertion replaces the selection, if there is one, as a typed key would.
    boite->textCursor().insertText(versQt(symbole));
    boite->ensureCursorVisible();
}

// The symbols as menu entries: the character, its name in the column where
// menus put keys, and that name for screen readers.
void remplir(QMenu* menu, QPlainTextEdit* boite, const std::vector<Symbole>& symboles) {
    menu->setFont(policeAuZoom(menu->font()));
    for (const Symbole& s : symboles) {
        QAction* a = menu->addAction(versQt(s.caractere) + QLatin1Char('\t') + versQt(s.nom));
        a->setToolTip(versQt(s.nom));
        a->setData(versQt(s.caractere));
        // The character is captured by value, so the entry does not depend on the list once the
        // menu is filled.
        QObject::connect(a, &QAction::triggered, boite, [boite, c = s.caractere] { taper(boite, c); });
    }
}

}  // namespace

QMenu* menuContextuelAvecSymboles(QPlainTextEdit* boite, const std::vector<Symbole>& symboles) {
    QMenu* menu = boite->createStandardContextMenu();
    menu->addSeparator();
    QMenu* sous = menu->addMenu(versQt(titreSymboles()));
    sous->setEnabled(!boite->isReadOnly());
    remplir(sous, boite, symboles);
    return menu;
}

void choisirSymbole(QPlainTextEdit* boite, const std::vector<Symbole>& symboles) {
    if (symboles.empty() || boite->isReadOnly()) return;
    if (essai::actif()) {
        essai::formesModales().push_back(titreSymboles());
        int i = 0;
        // Nothing queued leaves i at 0; a queued cancellation, or an empty choice, types nothing.
        // With three symbols, a queued 2 types the third and a queued 3 is ignored by the range
        // check below.
        if (auto r = essai::prochainChoix()) {
            if (!*r || (*r)->empty()) return;
            i = (*r)->front();
        }
        if (i >= 0 && static_cast<std::size_t>(i) < symboles.size()) taper(boite, symboles[static_cast<std::size_t>(i)].caractere);
        return;
    }
    QMenu menu(boite);
    menu.setTitle(versQt(titreSymboles()));
    remplir(&menu, boite, symboles);
    if (!menu.actions().isEmpty()) menu.setActiveAction(menu.actions().first());
    // exec returns only once the menu is closed, so this menu can live on the stack.
    menu.exec(boite->viewport()->mapToGlobal(boite->cursorRect().bottomLeft()));
}

void installerSymboles(QPlainTextEdit* boite, const std::vector<Symbole>& symboles) {
    boite->setContextMenuPolicy(Qt::CustomContextMenu);
    // The list is copied into the handler, which outlives this call.
    QObject::connect(boite, &QWidget::customContextMenuRequested, boite, [boite, symboles](const QPoint& ou) {
        QMenu* menu = menuContextuelAvecSymboles(boite, symboles);
        // popup returns at once, so the menu must outlive the handler and delete itself when
        // closed.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(boite->viewport()->mapToGlobal(ou));
    });
    auto* touche = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), boite);
    // The key answers only while this very box has the focus, so several boxes in one window can
    // each have it.
    touche->setContext(Qt::WidgetShortcut);
    QObject::connect(touche, &QShortcut::activated, boite, [boite, symboles] { choisirSymbole(boite, symboles); });
}

}  // namespace vcl
