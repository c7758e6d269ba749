#pragma once
// What screen readers see of the layer's controls, over Qt's accessibility:
// the layer's own part. Used by the controls only.
#include <QString>

#include "questionnaire/texte.h"

class QLabel;
class QWidget;

namespace vcl {

// Installs, once, what the layer adds to Qt's accessibility.
void preparerAccessibilite();
// A text as a name or a description: on one line, not endless.
QString texteAccessible(const dov::Texte& t);
// A label for a control's caption, which screen readers see as a label
// whose role can become that of news (an alert).
QLabel* nouvelleEtiquette();
void marquerAlerte(QWidget* etiquette, bool alerte);
// Tells screen readers that the label's news just came: it has just shown,
// or (dejaMontree) its caption was set while it shows.
void annoncerAlerte(QWidget* etiquette, const dov::Texte& texte, bool dejaMontree);

}  // namespace vcl
