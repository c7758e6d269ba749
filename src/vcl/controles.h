#pragma once
// The controls: thin classes over the matching Qt widgets. Positions and sizes
// are client pixels at 96 dpi; Qt scales them on dense screens. Visible() is
// the control's own flag, whether or not its window is on screen.
//
// A control's Qt widget is made when it is first needed: when the control
// shows on a window that is on screen (or the window shows with it), or when
// something asks for it (widget(), a real geometry, the focus, typing).
// Until then the control keeps what it is given and hands it all over then,
// so that a window with many controls that start hidden starts as fast as
// one with only those it shows. Every rule holds whenever the widget is
// made: its place among its siblings (labels and pictures beneath windowed
// controls), the tab order, the zoom, the screen readers' names.
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "vcl/classes.h"
#include "vcl/symboles.h"

class QImage;
class QPixmap;
class QRect;
class QWidget;

namespace vcl {

class TWinControl;

class TControl : public TComponent {
public:
    // Makes the Qt widget of a control, with what never changes. It may run
    // while the control is still being made (on a window on screen), before
    // the control is of its own class: it keeps it as a TControl, and the
    // widget's calls back cast it when they come.
    using Fabrique = QWidget* (*)(TControl*);
    // The control is owned by its parent and placed on its client area; its
    // widget is this one, made already. fenetre: a windowed control.
    TControl(TWinControl* parent, QWidget* widget, bool fenetre = false);
    // The same, its widget made by the factory when it is first needed.
    TControl(TWinControl* parent, Fabrique fabrique, bool fenetre = false);
    ~TControl() override;

    void setName(const Texte& name) override;  // also the Qt object name

    // At the display's zoom (vcl/zoom.h) the widget is that many times
    // larger; these stay in the laid-out pixels.
    virtual void SetBounds(int left, int top, int width, int height);
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;

    bool Visible() const { return visible_; }
    void setVisible(bool v);
    void Show() { setVisible(true); }
    void Hide() { setVisible(false); }

    bool Enabled() const { return enabled_; }
    void setEnabled(bool e);

    const TFont& Font() const { return font_; }
    void setFont(const TFont& f);
    // Background colour (used by labels that are not transparent).
    TColor Color() const { return color_; }
    void setColor(TColor c);
    bool hasColor() const { return hasColor_; }

    TWinControl* Parent() const { return parent_; }
    // The Qt widget underneath, for tests: made now if it was not, and so
    // are those of every control of its window, so that the Qt side is whole.
    QWidget* widget() const;
    // The widget has been made (for tests).
    bool widgetFait() const { return widget_ != nullptr; }

    // At a zoom where the window shows only part of its layout, scrolls it
    // so that the control is in view (nothing when it is not shown); and
    // whether the whole control is in the window's visible part.
    void amenerEnVue();
    bool enVue() const;

    TNotifyEvent OnClick;
    // A user's click: runs OnClick through the dispatcher, only when the
    // control is visible and enabled, as a real click would.
    virtual void Click();

    // What a screen reader says for the control, and its longer description
    // (line breaks become blanks; a very long text is cut).
    void setNomAccessible(const Texte& nom);
    void setDescriptionAccessible(const Texte& description);
    Texte NomAccessible() const;
    // The name is computed from the texts of the sources (memos' texts,
    // labels' captions, pictures' files) and follows them as they change.
    void nommerAccessible(std::function<Texte()> calcul, std::initializer_list<TControl*> sources);

protected:
    friend class TForm;
    // These apply what the control holds to its widget, when it has one.
    virtual void appliquerPolice();
    virtual void appliquerCouleur();
    // avant: whether the control was visible before.
    virtual void appliquerVisibilite(bool avant);
    // The display's zoom changed: size, place, font and picture again.
    virtual void appliquerZoom();
    // The widget was just made: everything set so far goes to it. Each class
    // hands over its own part and calls its base's.
    virtual void rejouer();
    // Where the widget lies on its parent at the display's zoom, made or not.
    virtual QRect geometrieAuZoom() const;
    // The text that this control gives the names that follow it changed.
    void texteChange();
    // Visible and enabled, and so are the panels it sits on: a user could
    // reach it.
    bool accessible() const;
    // Makes the widget if it is not made yet.
    void materialiser();
    // The widget, made if it was not (and only it: the layer's own needs).
    QWidget* qt() const;
    // Makes the widgets of this control and of all it holds.
    void materialiserTous();
    // Makes the widgets of this control and of those it holds, as far as
    // they are visible.
    void materialiserVisibles();
    // The panels it sits on are visible and its window is on screen: shown,
    // the control is seen.
    bool surUneFenetreMontree() const;
    // How much of the top of this control's bounds the visible windowed
    // controls beside it leave uncovered, in laid-out pixels (-1 when none
    // covers any of it); a windowed control covering its top leaves 0.
    int hauteurDecouverte() const;
    // A windowed control beside this one was shown or hidden.
    virtual void voisinChange() {}
    TWinControl* parent_;
    QWidget* widget_ = nullptr;
    bool visible_ = true;
    bool enabled_ = true;
    TFont font_;
    TColor color_ = clBtnFace;
    bool hasColor_ = false;
    // setFont was called: the form's default font no longer applies.
    bool policePropre_ = false;
    // The bounds as laid out, before the zoom.
    int gauche_ = 0, haut_ = 0, largeur_ = 0, hauteur_ = 0;

private:
    void renommer();
    // Labels and pictures are drawn on their parent, beneath every windowed
    // control (buttons, text boxes, tick boxes) whatever the order in which
    // they are made; among themselves the later one is on top.
    void placerDansLEmpilement();
    Fabrique fabrique_ = nullptr;
    // A windowed control (known already while the control is being made).
    bool fenetre_ = false;
    // Controls in the order they were made, across the program.
    unsigned long long rang_ = 0;
    bool bornesDonnees_ = false;
    // The controls placed on this one, in the order they were made.
    std::vector<TControl*> enfants_;
    // What screen readers get, as the widget shows it (on one line, cut).
    Texte nomAccessible_;
    Texte descriptionAccessible_;
    std::function<Texte()> calculNom_;
    std::vector<TControl*> sourcesNom_;  // whose texts the name follows
    std::vector<TControl*> suiveurs_;    // whose names follow this text
};

// A control that holds other controls: forms and panels.
class TWinControl : public TControl {
public:
    TWinControl(TWinControl* parent, QWidget* widget) : TControl(parent, widget, true) {}
    TWinControl(TWinControl* parent, Fabrique fabrique) : TControl(parent, fabrique, true) {}
    // Where children go (the client area); made if it was not.
    virtual QWidget* zoneClient() const { return qt(); }
    // Gives the control the keyboard focus of its window.
    void SetFocus();
    // The same for a key the user pressed: the window then shows where the
    // focus is (vcl/style.h), as after Tab.
    void SetFocusAuClavier();
    // It holds the focus of its window (on screen or not).
    bool Focused() const;
};

class TPanel : public TWinControl {
public:
    explicit TPanel(TWinControl* parent);

private:
    static QWidget* fabriquer(TControl* c);
};

class TLabel : public TControl {
public:
    explicit TLabel(TWinControl* parent);
    const Texte& Caption() const { return caption_; }
    void setCaption(const Texte& c);
    // A transparent label shows its parent's background.
    void setTransparent(bool t);
    // A label grows to show its whole caption in the font at hand (the
    // screen's fonts may be wider than the one it was laid out for); it never
    // gets smaller than the size it was given.
    void SetBounds(int left, int top, int width, int height) override;
    // A label whose caption is news (a verdict): a screen reader speaks it
    // each time it shows or its caption is set while it shows.
    void setAlerte(bool a);
    bool Alerte() const { return alerte_; }
    // A label that the keyboard focus can be given (and Tab come back to),
    // so that a screen reader says it: a result on screen.
    void setFocalisable(bool f);
    void prendreFocus();

protected:
    void appliquerPolice() override;
    void appliquerCouleur() override;
    void appliquerVisibilite(bool avant) override;
    void appliquerZoom() override;
    void rejouer() override;
    QRect geometrieAuZoom() const override;
    void voisinChange() override { ajuster(); }

private:
    static QWidget* fabriquer(TControl* c);
    Texte caption_;
    // Sizes the widget to its caption. A label partly covered by a windowed
    // control (drawn beneath it) draws its caption at the largest pixel size,
    // up to its own, whose letters stay in the part left uncovered.
    void ajuster();
    bool transparent_ = false;
    bool alerte_ = false;
    bool focalisable_ = false;
    int largeurDonnee_ = 0;
    int hauteurDonnee_ = 0;
};

// A multi-line text box. Line breaks come back as CR LF; any run of CRs
// before an LF shows as one line break; a text put in and not edited comes
// back byte for byte.
class TMemo : public TWinControl {
public:
    explicit TMemo(TWinControl* parent);
    Texte Text() const;
    void setText(const Texte& t);
    void Clear() { setText(Texte()); }
    bool ReadOnly() const { return readOnly_; }
    void setReadOnly(bool r);
    void setWordWrap(bool w);
    // Typing, as a user would (for tests): the text is added at the end.
    void saisir(const Texte& t);
    // The box offers these symbols in its context menu and on a key
    // (symboles.h).
    void setSymboles(std::vector<Symbole> symboles);
    const std::vector<Symbole>& symboles() const { return symboles_; }
    // The key's menu of symbols at the text cursor, as a user would open it.
    void choisirSymbole();

protected:
    void rejouer() override;

private:
    static QWidget* fabriquer(TControl* c);
    void montrerTexte();
    std::vector<Symbole> symboles_;
    Texte texteDonne_;
    std::u16string montre_;  // what the box was given to show
    bool readOnly_ = false;
    bool tronque_ = false;
    bool enSetText_ = false;
    bool retourALaLigne_ = true;
    bool texteEnAttente_ = false;  // given before the widget was made
};

// A single-line edit box.
class TEdit : public TWinControl {
public:
    explicit TEdit(TWinControl* parent);
    Texte Text() const;
    void setText(const Texte& t);
    void Clear() { setText(Texte()); }
    // Shows a mask character in place of what is typed.
    void setMasque(bool m);
    TNotifyEvent OnDblClick;
    // A user's double click (only when visible and enabled).
    void DblClick();

protected:
    void rejouer() override;

private:
    static QWidget* fabriquer(TControl* c);
    Texte texte_;  // until the widget is made; then the widget holds it
    bool masque_ = false;
};

class TCheckBox : public TWinControl {
public:
    explicit TCheckBox(TWinControl* parent);
    bool Checked() const;
    void setChecked(bool c);
    void Click() override;  // toggles, then OnClick
    // The text beside the box, shown as given ("&" is a character).
    const Texte& Caption() const { return caption_; }
    void setCaption(const Texte& c);

protected:
    void appliquerZoom() override;
    void rejouer() override;

private:
    static QWidget* fabriquer(TControl* c);
    Texte caption_;
    bool coche_ = false;  // until the widget is made; then the widget holds it
};

class TButton : public TWinControl {
public:
    explicit TButton(TWinControl* parent);
    const Texte& Caption() const { return caption_; }
    void setCaption(const Texte& c);
    // Enter presses the default button, Escape the cancel button.
    bool Default() const { return default_; }
    void setDefault(bool d);
    bool Cancel() const { return cancel_; }
    void setCancel(bool c);
    // A button with a modal result closes its modal form with that result.
    int ModalResult = 0;
    void Click() override;

protected:
    TButton(TWinControl* parent, Fabrique fabrique);
    static QWidget* fabriquer(TControl* c);
    void rejouer() override;
    // What a press does, by the user or by Click().
    void presser();
    Texte caption_;
    bool default_ = false;
    bool cancel_ = false;
};

// A button with a picture: the green tick, greyed when disabled.
class TBitBtn : public TButton {
public:
    explicit TBitBtn(TWinControl* parent);
    enum class Disposition { GlyphAGauche, GlyphADroite };
    void setDisposition(Disposition d);
    Disposition disposition() const { return disposition_; }

protected:
    void appliquerZoom() override;
    void rejouer() override;

private:
    static QWidget* fabriquer(TControl* c);
    Disposition disposition_ = Disposition::GlyphAGauche;
};

// A picture box. LoadFromFile raises EInvalidGraphic with "Extension de
// fichier graphique inconnue (.%s)" for a name that is not a picture format,
// EFOpenError with "Impossible d'ouvrir le fichier %s" when the file cannot
// be opened, EInvalidGraphic with "Image bitmap non valide (%s)" when its
// content is not a picture or one beyond the bitmap reader's caps. On a system
// whose file names are case-sensitive, a name that matches no file falls back
// to the one file of its folder whose name matches ignoring case.
class TImage : public TControl {
public:
    explicit TImage(TWinControl* parent);
    ~TImage() override;
    void LoadFromFile(const Texte& nom);
    // A plain picture of one colour (the built-in silver picture).
    void dessinerUni(int largeur, int hauteur, TColor couleur);
    // The program's own icon, taille x taille pixels (the About dialog).
    void dessinerIconeProgramme(int taille);
    bool AutoSize() const { return autoSize_; }
    void setAutoSize(bool a);
    // Size of the picture shown.
    int largeurImage() const { return largeurImage_; }
    int hauteurImage() const { return hauteurImage_; }
    // Name of the file last loaded (empty for a drawn picture).
    const Texte& fichier() const { return fichier_; }

protected:
    void appliquerZoom() override;
    void rejouer() override;
    QRect geometrieAuZoom() const override;

private:
    static QWidget* fabriquer(TControl* c);
    void montrer(QImage&& image);
    void afficher();
    bool autoSize_ = false;
    int largeurImage_ = 0;
    int hauteurImage_ = 0;
    Texte fichier_;
    std::unique_ptr<QPixmap> original_;  // as drawn or loaded, before the zoom
    int icone_ = 0;                  // the program's icon, drawn at this size
};

// The name under which the file is found: as given when it exists, otherwise
// the one entry of its folder that matches ignoring case; as given when there
// is none or more than one.
Texte trouverFichier(const Texte& nom);

}  // namespace vcl
