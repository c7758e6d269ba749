#pragma once
// The program's style: Qt's own for the platform, except that the pictures
// Qt reads from files for some of its controls are read when first drawn.
#include <QString>

namespace vcl {

// Makes it the application's style (TApplication does, before any widget).
void installerStyle();
// The name of the style underneath, to make another one like it.
QString nomDuStyle();

}  // namespace vcl
