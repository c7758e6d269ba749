#pragma once
// Typing the characters a keyboard lacks (Ω, √, ≤): a text box can offer a
// menu of symbols, at the end of its context menu ("Insérer un symbole") and
// on a key (Ctrl+Maj+S) that opens the same menu at the text cursor. The
// symbol chosen is typed where the cursor is, as if typed.
#include <vector>

#include "questionnaire/texte.h"

class QMenu;
class QPlainTextEdit;
class QPoint;

namespace vcl {

struct Symbole {
    dov::Texte caractere;
    dov::Texte nom;  // said beside it, and to screen readers
};

// The caption of the context menu's entry, and of the menu itself.
dov::Texte titreSymboles();

// Gives a text box's widget the entry and the key.
void installerSymboles(QPlainTextEdit* boite, const std::vector<Symbole>& symboles);
// The context menu of the box, the entry at its end (owned by the caller).
QMenu* menuContextuelAvecSymboles(QPlainTextEdit* boite, const std::vector<Symbole>& symboles);
// Opens the menu of symbols at the text cursor, as the key does; in test
// mode, the next queued choice answers it (nothing queued: the first
// symbol, as Enter would; cancelled: nothing is typed).
void choisirSymbole(QPlainTextEdit* boite, const std::vector<Symbole>& symboles);

}  // namespace vcl
