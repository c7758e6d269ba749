#pragma once
// The dialogs of the exchange commands: the file-save dialog, a small dialog
// of choices (groups of exclusive options), a one-line text prompt; the
// files a user names, read and written whole; and the application object of
// the command-line commands, which show no window.
#include <optional>
#include <string>
#include <vector>

#include "vcl/classes.h"

class QGuiApplication;

namespace vcl {

// The file-save dialog. Filter is "description|pattern" as for TOpenDialog;
// DefaultExt is added to a name typed without one. Asks before replacing a
// file. In test mode the answer comes from the seam (essai::repondreFichier)
// and the dialog is recorded in essai::dialoguesFichier().
class TSaveDialog : public TComponent {
public:
    explicit TSaveDialog(TComponent* owner);
    Texte Filter;
    Texte InitialDir;
    Texte FileName;
    Texte Title;
    Texte DefaultExt;
    bool Execute();
};

struct GroupeChoix {
    Texte titre;
    std::vector<Texte> options;
    int choisie = 0;
    // An option that cannot be chosen now (-1: none).
    int indisponible = -1;
};

// A modal dialog with one group of exclusive options per entry, OK and
// "Annuler": the option chosen in each group, or nullopt when cancelled.
// Seam: essai::repondreChoix; the dialog's title is recorded in
// essai::formesModales().
std::optional<std::vector<int>> choisirOptions(const Texte& titre, const std::vector<GroupeChoix>& groupes);

// A modal one-line prompt holding valeur at first: the text confirmed, or
// nullopt when cancelled. Seam: essai::repondreSaisie; recorded in
// essai::formesModales().
std::optional<Texte> saisirTexte(const Texte& titre, const Texte& libelle, const Texte& valeur);

// A file the user named (any folder): its bytes, at most max of them;
// nullopt when it cannot be read or is larger.
std::optional<std::string> lireFichierUtilisateur(const Texte& chemin, std::size_t max);
// The documents folder of the user's account, or the home folder when it
// has none: where a file the user writes goes by default (never the
// catalogue folder, which pupils may read).
Texte dossierDocuments();
// Writes the bytes whole in place of the file (a temporary file renamed
// over it); false when it cannot be written.
bool ecrireFichierUtilisateur(const Texte& chemin, const std::string& octets);
// A picture file of the working folder by its name as a question holds it
// (case does not count, as for the picture boxes).
std::optional<std::string> lireImageDuDossier(const Texte& nom);

// The application object of a command run from the terminal: fonts and
// pictures, no window; on the offscreen platform when there is no screen.
class ApplicationConsole {
public:
    ApplicationConsole(int& argc, char** argv);
    ~ApplicationConsole();
    ApplicationConsole(const ApplicationConsole&) = delete;
    ApplicationConsole& operator=(const ApplicationConsole&) = delete;

private:
    QGuiApplication* app_ = nullptr;
};

}  // namespace vcl
