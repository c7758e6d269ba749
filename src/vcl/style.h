#pragma once
// The program's style: Qt's own for the platform, except that the pictures
// Qt reads from files for some of its controls are read when first drawn,
// that a tick box or a button with the keyboard's focus has a dark ring, and
// that Alt alone goes to the menu bar.
#include <QString>
#include <QStyle>

class QPainter;
class QStyleOption;

namespace vcl {

// Makes it the application's style (TApplication does, before any widget).
void installerStyle();
// The name of the style underneath, to make another one like it.
QString nomDuStyle();
// The keyboard focus's ring on a tick box or a button, over what the style
// drew (for the styles made beside it, as the zoom's).
void dessinerAnneauFocus(QStyle::ControlElement quoi, const QStyleOption* option, QPainter* p);

}  // namespace vcl
