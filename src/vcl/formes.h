#pragma once
// Forms, the application object and its message loop, the file-open dialog,
// the information box and the error box.
#include <optional>

#include "vcl/controles.h"
#include "vcl/menus.h"

class QApplication;
class QEventLoop;
class QKeyEvent;
class QMainWindow;
class QScrollArea;

namespace vcl {

class TMainMenu;

enum class TWindowState { wsNormal, wsMaximized };
enum class TPosition { poDesigned, poScreenCenter, poDefault };
enum class TBorderStyle { bsSizeable, bsDialog };

// Asked before a form closes: setting CanClose to false keeps it open.
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;

// A window. Its controls sit on its client area at the coordinates given.
// Closing a form hides it: it lives until its owner is destroyed.
class TForm : public TWinControl {
public:
    // owner: the form that owns this one (nullptr for the main window).
    explicit TForm(TForm* owner);
    ~TForm() override;

    const Texte& Caption() const { return caption_; }
    void setCaption(const Texte& c);

    // Client area size, and the window's restored bounds.
    void setClientSize(int width, int height);
    int ClientWidth() const;
    int ClientHeight() const;
    void setBoundsRestaures(int left, int top, int width, int height);

    TWindowState WindowState() const { return windowState_; }
    void setWindowState(TWindowState s);
    void setPosition(TPosition p);
    void setBorderStyle(TBorderStyle b);
    // The form's default font, used by controls that set none.
    void setFontForme(const TFont& f);
    void setIcone(const Texte& ressource);

    void setMenu(TMainMenu* m);
    TMainMenu* Menu() const { return menu_; }

    // The keyboard tab order of the form's controls.
    void setOrdreTabulation(const std::vector<TWinControl*>& ordre);
    const std::vector<TWinControl*>& ordreTabulation() const { return ordreTab_; }
    // The control of the form that holds the keyboard focus, or nullptr.
    TWinControl* ActiveControl() const;

    // Shows the form, not modal.
    void Show();
    // Paints the window now (nothing while it is not on screen).
    void Repaint();
    // Asks OnCloseQuery; unless it refuses, runs OnClose, then hides the
    // form.
    void Close();
    // Shows the form modally until it is closed; returns ModalResult. In test
    // mode the answer comes from the seam and the form is not shown.
    int ShowModal();
    int ModalResult = mrNone;
    bool enModal() const { return modal_; }

    // The window is on screen (shown and not closed).
    bool Showing() const { return showing_; }

    TNotifyEvent OnCreate;
    // A handler that raises keeps the form open, as a refusal would.
    TCloseQueryEvent OnCloseQuery;
    TNotifyEvent OnClose;
    TNotifyEvent OnDblClick;
    // The window's size changed (by the user, or as it shows).
    TNotifyEvent OnResize;
    // A key that reached the form: none of its controls used it. Ctrl and +,
    // Ctrl and -, Ctrl and 0 never come here: they are the display's zoom
    // (vcl/zoom.h), in every form.
    TKeyEvent OnKeyDown;
    // Runs OnCreate through the dispatcher (the creator calls it once the
    // controls exist).
    void creer();
    // A user's double click on the form's background.
    void DblClick();

    QWidget* zoneClient() const override { return client_; }
    QMainWindow* fenetre() const;
    // What scrolls the client area when the zoomed layout is larger than
    // the window (for tests).
    QScrollArea* defilement() const { return defilement_; }

    // Every form follows the display's new zoom (vcl/zoom.cpp calls it).
    static void appliquerZoomPartout();

private:
    friend class FenetreForme;
    friend class TControl;
    // The keyboard's path through the controls whose widgets are made: the
    // order they were made in, then the tab order given.
    void chainerTabulation();
    void fermetureParSysteme();
    // A key pressed in the window that no control used; true when used.
    bool cleAppuyee(const QKeyEvent& e);
    // Enter and Escape: the default and the cancel buttons.
    bool touche(int touche);
    void appliquerVisibilite(bool avant) override;
    void appliquerPolice() override;
    void appliquerZoom() override;
    void appliquerZoomMenus();
    void redimensionner();
    // The client area is as large as the zoomed layout, so that it scrolls.
    void etendreZone();
    static void suivreLeFocus();
    static std::vector<TForm*>& toutes();  // every form alive
    Texte caption_;
    TWindowState windowState_ = TWindowState::wsNormal;
    TMainMenu* menu_ = nullptr;
    QWidget* client_;
    QScrollArea* defilement_;
    // The size given to the window (or to its client area), before the zoom.
    int largeurDonnee_ = 0;
    int hauteurDonnee_ = 0;
    bool tailleClient_ = false;
    bool menusAuZoom_ = false;
    std::vector<TWinControl*> ordreTab_;
    bool modal_ = false;
    bool showing_ = false;
    TPosition position_ = TPosition::poDesigned;
    TBorderStyle bordure_ = TBorderStyle::bsSizeable;
    QEventLoop* boucle_ = nullptr;
};

// The file-open dialog. Filter is "description|pattern".
class TOpenDialog : public TComponent {
public:
    explicit TOpenDialog(TComponent* owner);
    Texte Filter;
    Texte InitialDir;
    Texte FileName;
    Texte Title;
    // True when a file was chosen; FileName then holds its full path.
    bool Execute();
};

class TApplication {
public:
    TApplication(int& argc, char** argv);
    ~TApplication();
    void Initialize() {}
    // The first form run becomes the main form: closing it ends Run.
    void setMainForm(TForm* f);
    TForm* MainForm() const { return mainForm_; }
    // The message loop; returns when the main form has closed.
    int Run();
    void Terminate();
    // Lets pending events run (used by tests and by repaints).
    void ProcessMessages();
    Texte Title = "DOV";

private:
    TForm* mainForm_ = nullptr;
    QApplication* qapp_;
    bool enCours_ = false;   // Run is in its loop
    bool termine_ = false;   // Terminate was asked
};

extern TApplication* Application;

// The information box: title "Information", the information icon, one "OK";
// modal. Returns when OK is pressed.
void boiteInformation(const Texte& message);
// The toolkit's error box, as for an exception.
void boiteErreur(const Texte& message);
// A question box: the question icon, the message, one button per caption
// (in that order, the first on the left). Enter presses parDefaut; Escape or
// the title bar's close button give siFermee. Returns the index of the
// button pressed. Modal.
int boiteQuestion(const Texte& titre, const Texte& message, const std::vector<Texte>& boutons, int parDefaut,
                  int siFermee);

// Is there a screen to show windows on? (false under the offscreen platform
// only when asked by tests; used by the program's entry to say so clearly)
bool ecranDisponible();

// Saves what the form shows now (its client area and its menu bar, without
// the window frame of the desktop) as a PNG file; false when the file cannot
// be written. Used by the screenshot program.
bool capturer(const TForm& forme, const Texte& fichierPng);
// Saves the program's icon, taille x taille pixels, as a PNG file.
bool enregistrerIconeProgramme(int taille, const Texte& fichierPng);

}  // namespace vcl
