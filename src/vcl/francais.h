#pragma once
// The program speaks French, Qt's own texts included: the file chooser, the
// context menus of the text boxes, the standard buttons, the messages of
// Qt's readers. And what Qt and its libraries say on their own (warnings of
// Qt, of libpng through the picture plugins…) never reaches a user in
// English: it goes to a log in the user's cache.
#include <string>
#include <vector>

namespace vcl::francais {

// Installs Qt's French translations on the application (once; after the
// application object exists): the copy built into the program first, else
// the one in Qt's translations folder. False when neither could be loaded.
bool chargerTraductionsQt();
// Where the translations came from: "programme" (the copy built in), the
// path of the file read, or "" when none was loaded.
std::string origineTraductionsQt();

// Sends Qt's messages (qDebug, qWarning, qCritical…) to the log: the file
// fichierJournal(), and also the error output when the environment variable
// DOV_DEBOGAGE is set (to anything but "" or "0"). In test mode they are
// kept in memory instead (messagesJournal()).
void installerJournal();
// The log file: "dov/messages.log" in the user's cache folder
// (~/.cache/dov/messages.log on Linux, %LOCALAPPDATA%\cache\dov\messages.log
// on Windows). It is started again when it passes 1 MB.
std::string fichierJournal();
// In test mode, the messages the log received since the last call.
std::vector<std::string> messagesJournal();

}  // namespace vcl::francais
