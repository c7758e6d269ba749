#pragma once
#include <cstddef>
// Between our texts and Qt: the one place where Windows-1252 bytes become
// what the screen shows and back. Used by the layer and by its tests only.
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

#include "questionnaire/texte.h"
#include "vcl/classes.h"

class QSettings;
class QStyle;
class QWidget;

namespace vcl {

class TControl;

// The user's own settings of the program (display, reading aloud): the file
// a test named when it named one; none in test mode otherwise, so that a
// test never reads nor writes the settings of the account it runs on.
std::unique_ptr<QSettings> reglagesUtilisateur(const QString& fichierDEssai);

// Every byte to its character; a text holding characters that Windows-1252
// lacks shows them all (its whole form). Nothing is lost.
QString versQt(const dov::Texte& t);
// Every character to its byte; when Windows-1252 lacks one, the text keeps
// every character and its bytes hold the stand-in (dov::repli).
dov::Texte depuisQt(const QString& s);

// What a multi-line box shows for a text: any run of CRs, with or without the
// LF after it, and a lone LF, are one line break ("\n").
QString versQtLignes(const dov::Texte& t, std::size_t longueurMax = static_cast<std::size_t>(-1));
// What a multi-line box holds, back as a text: every line break (LF, or the
// paragraph and line separators of the document) becomes CR LF.
dov::Texte depuisQtLignes(const QString& s);

// "fichier image bitmap|*.bmp" -> "fichier image bitmap (*.bmp)"; several
// pairs become several filters, several patterns ("*.bmp;*.dib") one list.
QString filtreQt(const dov::Texte& filtre);

// The program's icon, drawn here (a check list on a blue badge).
QIcon iconeProgramme();
// The green tick of the bitmap buttons, with its greyed disabled image.
QIcon iconeCoche();

// A font as Qt draws it: the family with its fallbacks ("MS Sans Serif" is
// rarely installed off Windows), the character height as the pixel size.
QFont policeQt(const TFont& f);
// The same at the display's zoom: what the widgets show.
QFont policeEcran(const TFont& f);
// Any font at the display's zoom (Qt's own, for menus and boxes).
QFont policeAuZoom(QFont f);
// The style of the tick boxes at the display's zoom, whose box grows too;
// nullptr at 100 % (the application's).
QStyle* styleCasesAuZoom();
QColor couleurQt(TColor c);

// Runs an event handler through the dispatcher. The handler is copied first,
// so that it may replace itself while it runs.
void declencher(TNotifyEvent evenement, TObject* sender) noexcept;

// The control whose widget this is, or nullptr.
TControl* controleDe(const QWidget* w);
// The form a control sits on (itself for a form), or nullptr.
class TForm;
TForm* formeDe(TControl* c);

}  // namespace vcl

// The layer's side of the test seam (essai.h).
namespace vcl::essai {
// The next queued file dialog answer; nullopt (cancel) when none is queued.
std::optional<dov::Texte> prochainFichier();
// The next queued modal result, or sinon.
int prochaineModale(int sinon);
// The next queued answer to a question box, or sinon.
int prochaineQuestion(int sinon);
// The next queued terminal line; nullopt when none is queued.
std::optional<dov::Texte> prochaineLigneTerminal();
// The next queued answer of a choice dialog or a text prompt; nullopt when
// none is queued.
std::optional<std::optional<std::vector<int>>> prochainChoix();
// A file dialog in test mode: recorded, then answered from the queue; false
// when cancelled, otherwise nom takes the path queued.
bool repondreDialogueFichier(const dov::Texte& filtre, const dov::Texte& dossier, dov::Texte& nom);
std::optional<std::optional<dov::Texte>> prochaineSaisie();
bool sansEcranSimule();
}  // namespace vcl::essai
