#include "vcl/formes.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>

#include <algorithm>
#include <cstdlib>

#include "vcl/essai.h"
#include "vcl/passerelle.h"
#include "vcl/zoom.h"

namespace vcl {

TApplication* Application = nullptr;

// The window of a form: closing it through its title bar is the form's
// Close(); Enter and Escape go to its default and cancel buttons.
class FenetreForme : public QMainWindow {
public:
    explicit FenetreForme(TForm* forme) : forme_(forme) {}
    TForm* forme_;

protected:
    void closeEvent(QCloseEvent* e) override {
        // The form hides itself; the window is never destroyed by a close.
        e->ignore();
        if (forme_) forme_->fermetureParSysteme();
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (forme_ && forme_->cleAppuyee(*e)) {
            e->accept();
            return;
        }
        QMainWindow::keyPressEvent(e);
    }
};

namespace {

// The client area: children at absolute positions; a double click on the
// background is the form's OnDblClick.
class ZoneClient : public QWidget {
public:
    explicit ZoneClient(TForm* forme) : forme_(forme) {}

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) {
            e->accept();
            forme_->DblClick();
        }
    }

private:
    TForm* forme_;
};

TForm* formeDe(TControl* c) {
    for (; c; c = c->Parent())
        if (auto* f = dynamic_cast<TForm*>(c)) return f;
    return nullptr;
}

// The first button of the form (in creation order, panels included) that
// has the role and could be pressed.
TButton* boutonDeRole(const TComponent* c, bool defaut) {
    for (int i = 0; i < c->ComponentCount(); ++i) {
        TComponent* e = c->Components(i);
        if (dynamic_cast<TForm*>(e)) continue;
        if (auto* b = dynamic_cast<TButton*>(e)) {
            if ((defaut ? b->Default() : b->Cancel()) && b->Visible() && b->Enabled()) return b;
        }
        if (TButton* b = boutonDeRole(e, defaut)) return b;
    }
    return nullptr;
}

// Every form alive, for the zoom.
std::vector<TForm*>& lesFormes() {
    static std::vector<TForm*> formes;
    return formes;
}

// The key's code in the form library's numbering.
TCle cleVirtuelle(const QKeyEvent& e) {
    const bool pave = e.modifiers() & Qt::KeypadModifier;
    const int k = e.key();
    // The zoom's keys go by their character: on an AZERTY keyboard "-" is
    // the key of 6, and "+" that of "=" with Shift.
    switch (k) {
    case Qt::Key_Plus: return pave ? touches::PaveAjouter : touches::Plus;
    case Qt::Key_Equal: return touches::Plus;
    case Qt::Key_Minus: return pave ? touches::PaveSoustraire : touches::Moins;
    default: break;
    }
#ifdef _WIN32
    if (e.nativeVirtualKey() != 0) return static_cast<TCle>(e.nativeVirtualKey());
#endif
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return pave ? touches::pave(k - Qt::Key_0) : touches::chiffre(k - Qt::Key_0);
#if defined(__unix__) && !defined(__APPLE__)
    // The main row's digit keys by their place (X and Wayland key codes 10
    // to 19): on an AZERTY keyboard, without Shift, they give & é " ' ( ...
    const quint32 place = e.nativeScanCode();
    if (!pave && place >= 10 && place <= 19) return touches::chiffre(place == 19 ? 0 : static_cast<int>(place) - 9);
#endif
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return static_cast<TCle>('A' + (k - Qt::Key_A));
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return static_cast<TCle>(touches::F1 + (k - Qt::Key_F1));
    switch (k) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return touches::Entree;
    case Qt::Key_Escape: return touches::Echap;
    default: return 0;
    }
}

QWidget* fenetreParente() {
    if (QWidget* w = QApplication::activeModalWidget()) return w;
    if (QWidget* w = QApplication::activeWindow()) return w;
    if (Application && Application->MainForm()) return Application->MainForm()->fenetre();
    return nullptr;
}

}  // namespace

// ---- TForm

TForm::TForm(TForm* owner)
    : TWinControl(owner, new FenetreForme(this)), client_(new ZoneClient(this)), defilement_(new QScrollArea) {
    parent_ = nullptr;  // a form sits on no other control
    visible_ = false;
    QMainWindow* f = fenetre();
    // Nothing to scroll while the layout fits: at 100 % the client area
    // shows exactly as it would on its own.
    defilement_->setFrameShape(QFrame::NoFrame);
    defilement_->setFocusPolicy(Qt::NoFocus);
    defilement_->setWidgetResizable(true);
    defilement_->setWidget(client_);
    f->setCentralWidget(defilement_);
    // Owned by another form: a window of its own, above its owner.
    if (owner) f->setParent(owner->fenetre(), Qt::Window);
    f->setFont(policeEcran(font_));
    if (Application && !owner && !Application->MainForm()) Application->setMainForm(this);
    lesFormes().push_back(this);
    suivreLeFocus();
}

TForm::~TForm() {
    std::erase(lesFormes(), this);
    static_cast<FenetreForme*>(widget_)->forme_ = nullptr;
    detruireComposants();
    if (boucle_) boucle_->quit();
    if (Application && Application->MainForm() == this) Application->setMainForm(nullptr);
}

QMainWindow* TForm::fenetre() const { return static_cast<QMainWindow*>(widget_); }

void TForm::setCaption(const Texte& c) {
    caption_ = c;
    fenetre()->setWindowTitle(versQt(c));
}

void TForm::setClientSize(int width, int height) {
    largeurDonnee_ = width;
    hauteurDonnee_ = height;
    tailleClient_ = true;
    redimensionner();
}

int TForm::ClientWidth() const {
    fenetre()->layout()->activate();
    return zoom::inverse(defilement_->width());
}

int TForm::ClientHeight() const {
    fenetre()->layout()->activate();
    return zoom::inverse(defilement_->height());
}

void TForm::setBoundsRestaures(int left, int top, int width, int height) {
    largeurDonnee_ = width;
    hauteurDonnee_ = height;
    tailleClient_ = false;
    fenetre()->setGeometry(left, top, zoom::echelle(width), zoom::echelle(height));
    if (zoom::pourcent() != 100) redimensionner();
}

void TForm::redimensionner() {
    QMainWindow* f = fenetre();
    int barre = 0;
    if (tailleClient_ && menu_ && menu_->barre()) barre = menu_->barre()->sizeHint().height();
    const QSize taille(zoom::echelle(largeurDonnee_), zoom::echelle(hauteurDonnee_) + barre);
    const bool fixe = bordure_ == TBorderStyle::bsDialog && f->minimumSize() == f->maximumSize();
    if (fixe) f->setMinimumSize(0, 0), f->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (zoom::pourcent() == 100) {
        f->resize(taille);
    } else {
        // A zoomed window stays on its screen; what does not fit scrolls.
        QRect place(f->geometry().topLeft(), taille);
        if (QScreen* ecran = f->screen() ? f->screen() : QGuiApplication::primaryScreen()) {
            const QRect libre = ecran->availableGeometry();
            place.setSize(taille.boundedTo(libre.size()));
            if (place.right() > libre.right()) place.moveRight(libre.right());
            if (place.bottom() > libre.bottom()) place.moveBottom(libre.bottom());
        }
        f->setGeometry(place);
    }
    if (fixe) f->setFixedSize(f->size());
}

void TForm::etendreZone() {
    if (zoom::pourcent() == 100) {
        client_->setMinimumSize(0, 0);
        return;
    }
    QRect etendue;
    for (QObject* o : client_->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && controleDe(w)) etendue |= w->geometry();
    client_->setMinimumSize(std::max(0, etendue.right() + 1), std::max(0, etendue.bottom() + 1));
}

void TForm::appliquerZoomMenus() {
    // At 100 % a menu that was never zoomed keeps Qt's own font untouched.
    if (!menu_ || (zoom::pourcent() == 100 && !menusAuZoom_)) return;
    menusAuZoom_ = zoom::pourcent() != 100;
    // The drop-down menus are windows of their own: they get the font that
    // the menu bar inherits from the window.
    const QFont police = zoom::pourcent() == 100 ? QFont() : policeAuZoom(QApplication::font("QMenu"));
    std::function<void(TMenuItem*)> parcourir = [&](TMenuItem* m) {
        if (m->menu()) m->menu()->setFont(police);
        for (int i = 0; i < m->Count(); ++i) parcourir(m->Items(i));
    };
    parcourir(menu_->Items());
}

void TForm::appliquerZoom() {
    fenetre()->setFont(policeEcran(font_));
    appliquerZoomMenus();
    std::function<void(TComponent*)> parcourir = [&](TComponent* c) {
        for (int i = 0; i < c->ComponentCount(); ++i) {
            auto* ctl = dynamic_cast<TControl*>(c->Components(i));
            if (!ctl || dynamic_cast<TForm*>(ctl)) continue;
            ctl->appliquerZoom();
            parcourir(ctl);
        }
    };
    parcourir(this);
    if (largeurDonnee_ > 0 && windowState_ != TWindowState::wsMaximized) redimensionner();
    etendreZone();
}

void TForm::appliquerZoomPartout() {
    // A copy: nothing here creates or destroys a form, but nothing relies on it.
    const std::vector<TForm*> formes = lesFormes();
    for (TForm* f : formes) f->appliquerZoom();
}

void TForm::suivreLeFocus() {
    static bool fait = false;
    if (fait || !qApp) return;
    fait = true;
    // In a zoomed window, the control that takes the focus from the keyboard
    // scrolls into view; one pressed with the mouse is in view already, and
    // moving it away from the pointer would lose the click.
    QObject::connect(qApp, &QApplication::focusChanged, [](QWidget*, QWidget* nouveau) {
        if (!nouveau || zoom::pourcent() == 100 || QGuiApplication::mouseButtons() != Qt::NoButton) return;
        auto* f = dynamic_cast<FenetreForme*>(nouveau->window());
        if (f && f->forme_ && f->forme_->client_->isAncestorOf(nouveau))
            f->forme_->defilement_->ensureWidgetVisible(nouveau);
    });
}

void TForm::setWindowState(TWindowState s) {
    windowState_ = s;
    if (!showing_) return;
    if (s == TWindowState::wsMaximized) fenetre()->showMaximized();
    else fenetre()->showNormal();
}

void TForm::setPosition(TPosition p) { position_ = p; }

void TForm::setBorderStyle(TBorderStyle b) {
    bordure_ = b;
    QMainWindow* f = fenetre();
    const bool dialogue = b == TBorderStyle::bsDialog;
    f->setWindowFlag(Qt::WindowMinMaxButtonsHint, !dialogue);
    f->setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, dialogue);
    if (!dialogue) f->setMinimumSize(0, 0), f->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

void TForm::setFontForme(const TFont& f) {
    font_ = f;
    appliquerPolice();
}

void TForm::appliquerPolice() {
    const TFont f = font_;
    fenetre()->setFont(policeEcran(f));
    QPalette p = fenetre()->palette();
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Active, role, couleurQt(f.Color));
        p.setColor(QPalette::Inactive, role, couleurQt(f.Color));
    }
    fenetre()->setPalette(p);
    // Qt passes the font down by itself; the controls' own record follows.
    std::function<void(TComponent*)> propager = [&](TComponent* c) {
        for (int i = 0; i < c->ComponentCount(); ++i) {
            auto* ctl = dynamic_cast<TControl*>(c->Components(i));
            if (!ctl || dynamic_cast<TForm*>(ctl)) continue;
            if (!ctl->policePropre_) ctl->font_ = f;
            propager(ctl);
        }
    };
    propager(this);
}

void TForm::setIcone(const Texte& ressource) {
    // The program has one picture of its own, whatever the resource name.
    fenetre()->setWindowIcon(ressource.empty() ? QIcon() : iconeProgramme());
}

void TForm::setMenu(TMainMenu* m) {
    if (m == menu_) return;
    QMainWindow* f = fenetre();
    if (menu_ && menu_->barre() && f->menuWidget() == menu_->barre()) {
        // Taken off first, or the window would destroy it.
        menu_->barre()->hide();
        menu_->barre()->setParent(nullptr);
    }
    menu_ = m;
    if (m) f->setMenuBar(m->barre());
}

TWinControl* TForm::ActiveControl() const {
    for (QWidget* w = fenetre()->focusWidget(); w && w != fenetre(); w = w->parentWidget()) {
        if (auto* c = dynamic_cast<TWinControl*>(controleDe(w)))
            return formeDe(c) == this && !dynamic_cast<TForm*>(c) ? c : nullptr;
    }
    return nullptr;
}

void TForm::setOrdreTabulation(const std::vector<TWinControl*>& ordre) {
    ordreTab_ = ordre;
    for (std::size_t i = 1; i < ordre.size(); ++i) QWidget::setTabOrder(ordre[i - 1]->widget(), ordre[i]->widget());
}

void TForm::appliquerVisibilite() {
    if (visible_) {
        Show();
    } else {
        showing_ = false;
        fenetre()->hide();
    }
}

void TForm::Repaint() {
    if (showing_) fenetre()->repaint();
}

void TForm::Show() {
    visible_ = true;
    showing_ = true;
    QMainWindow* f = fenetre();
    appliquerZoomMenus();
    etendreZone();
    if (bordure_ == TBorderStyle::bsDialog) f->setFixedSize(f->size());
    if (position_ == TPosition::poScreenCenter) {
        QScreen* ecran = f->screen() ? f->screen() : QGuiApplication::primaryScreen();
        if (ecran) {
            QRect r = f->frameGeometry();
            r.moveCenter(ecran->availableGeometry().center());
            f->move(r.topLeft());
        }
    }
    if (windowState_ == TWindowState::wsMaximized) f->showMaximized();
    else f->showNormal();
    f->raise();
    f->activateWindow();
}

void TForm::Close() {
    if (modal_ && ModalResult == mrNone) ModalResult = mrCancel;
    declencher(OnClose, this);
    showing_ = false;
    visible_ = false;
    fenetre()->hide();
    if (boucle_) boucle_->quit();
    if (Application && Application->MainForm() == this) Application->Terminate();
}

void TForm::fermetureParSysteme() { Close(); }

int TForm::ShowModal() {
    if (essai::actif()) {
        essai::formesModales().push_back(caption_);
        ModalResult = essai::prochaineModale(mrOk);
        return ModalResult;
    }
    if (modal_) return mrNone;
    QMainWindow* f = fenetre();
    f->hide();
    // Modal to its owner's window; a form without an owner blocks them all.
    f->setWindowModality(Owner() ? Qt::WindowModal : Qt::ApplicationModal);
    ModalResult = mrNone;
    modal_ = true;
    Show();
    QEventLoop boucle;
    boucle_ = &boucle;
    if (showing_) boucle.exec(QEventLoop::DialogExec);
    boucle_ = nullptr;
    modal_ = false;
    f->hide();
    f->setWindowModality(Qt::NonModal);
    return ModalResult;
}

void TForm::creer() { declencher(OnCreate, this); }

void TForm::DblClick() {
    if (enabled_) declencher(OnDblClick, this);
}

bool TForm::cleAppuyee(const QKeyEvent& e) {
    const TCle cle = cleVirtuelle(e);
    if (cle == 0) return false;
    const Qt::KeyboardModifiers m = e.modifiers();
    const TShiftState etat{(m & Qt::ShiftModifier) != 0, (m & Qt::ControlModifier) != 0, (m & Qt::AltModifier) != 0};
    if (etat.Ctrl && !etat.Alt) {
        void (*action)() = nullptr;
        if (cle == touches::Plus || cle == touches::PaveAjouter) action = zoom::agrandir;
        else if (cle == touches::Moins || cle == touches::PaveSoustraire) action = zoom::reduire;
        else if (cle == touches::chiffre(0) || cle == touches::pave(0)) action = zoom::retablir;
        if (action) {
            executer(action);
            return true;
        }
    }
    if (OnKeyDown && enabled_) {
        TCle k = cle;
        const TKeyEvent gestionnaire = OnKeyDown;
        executer([&] { gestionnaire(this, k, etat); });
        if (k == 0) return true;
    }
    if (etat.Shift || etat.Ctrl || etat.Alt) return false;
    return touche(e.key());
}

bool TForm::touche(int touche) {
    const bool entree = touche == Qt::Key_Return || touche == Qt::Key_Enter;
    if (!entree && touche != Qt::Key_Escape) return false;
    if (entree) {
        // The button that has the focus is the one Enter presses.
        auto* focus = dynamic_cast<TButton*>(controleDe(fenetre()->focusWidget()));
        if (focus && formeDe(focus) == this && focus->accessible()) {
            focus->Click();
            return true;
        }
    }
    TButton* b = boutonDeRole(this, entree);
    if (!b || !b->accessible()) return false;
    b->Click();
    return true;
}

// ---- TOpenDialog

TOpenDialog::TOpenDialog(TComponent* owner) : TComponent(owner) {}

bool TOpenDialog::Execute() {
    if (essai::actif()) {
        essai::dialoguesFichier().push_back({Filter, InitialDir});
        const auto reponse = essai::prochainFichier();
        if (!reponse) return false;
        FileName = *reponse;
        return true;
    }
    QWidget* parent = nullptr;
    if (auto* f = dynamic_cast<TForm*>(Owner())) parent = f->fenetre();
    if (!parent) parent = fenetreParente();
    QString dossier = versQt(InitialDir);
    if (dossier.isEmpty() || !QDir(dossier).exists()) dossier = QDir::currentPath();
    QFileDialog d(parent, versQt(Title), dossier, filtreQt(Filter));
    d.setAcceptMode(QFileDialog::AcceptOpen);
    d.setFileMode(QFileDialog::AnyFile);  // a name may be typed
    if (!FileName.empty()) d.selectFile(versQt(FileName));
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return false;
    FileName = depuisQt(QDir::toNativeSeparators(d.selectedFiles().constFirst()));
    return true;
}

// ---- TApplication

TApplication::TApplication(int& argc, char** argv) : qapp_(new QApplication(argc, argv)) {
    Application = this;
    // The program ends when its main form closes, whatever else is open.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(iconeProgramme());
}

TApplication::~TApplication() {
    if (Application == this) Application = nullptr;
    delete qapp_;
}

void TApplication::setMainForm(TForm* f) { mainForm_ = f; }

int TApplication::Run() {
    if (termine_ || !mainForm_) return 0;
    if (!mainForm_->Showing()) mainForm_->Show();
    enCours_ = true;
    const int r = QApplication::exec();
    enCours_ = false;
    return r;
}

void TApplication::Terminate() {
    termine_ = true;
    if (enCours_) QCoreApplication::exit(0);
}

void TApplication::ProcessMessages() { QCoreApplication::processEvents(); }

// ---- boxes

namespace {

// A box is read from as far as its window: at a zoom, its text grows too.
void zoomerBoite(QWidget* boite) {
    if (zoom::pourcent() != 100) boite->setFont(policeAuZoom(boite->font()));
}

}  // namespace

void boiteInformation(const Texte& message) {
    if (essai::actif()) {
        essai::boites().push_back({essai::Boite::Genre::Information, "Information", message});
        return;
    }
    QMessageBox b(QMessageBox::Information, QStringLiteral("Information"), versQt(message), QMessageBox::Ok,
                  fenetreParente());
    b.setTextFormat(Qt::PlainText);
    b.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    zoomerBoite(&b);
    b.exec();
}

void boiteErreur(const Texte& message) {
    const Texte titre = Application ? Application->Title : Texte("DOV");
    if (essai::actif()) {
        essai::boites().push_back({essai::Boite::Genre::Erreur, titre, message});
        return;
    }
    QMessageBox b(QMessageBox::Critical, versQt(titre), versQt(message), QMessageBox::Ok, fenetreParente());
    b.setTextFormat(Qt::PlainText);
    b.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    zoomerBoite(&b);
    b.exec();
}

int boiteQuestion(const Texte& titre, const Texte& message, const std::vector<Texte>& boutons, int parDefaut,
                  int siFermee) {
    const int n = static_cast<int>(boutons.size());
    auto valide = [n](int i) { return i >= 0 && i < n; };
    if (essai::actif()) {
        int r = essai::prochaineQuestion(parDefaut);
        if (!valide(r)) r = siFermee;
        essai::boites().push_back({essai::Boite::Genre::Question, titre, message, boutons, r});
        return r;
    }
    QMessageBox b(QMessageBox::Question, versQt(titre), versQt(message), QMessageBox::NoButton, fenetreParente());
    b.setTextFormat(Qt::PlainText);
    std::vector<QPushButton*> poussoirs;
    for (int i = 0; i < n; ++i) {
        // Each button keeps its place: Qt would otherwise order them by role.
        QPushButton* p = b.addButton(versQt(boutons[static_cast<std::size_t>(i)]), QMessageBox::ActionRole);
        poussoirs.push_back(p);
    }
    if (valide(parDefaut)) b.setDefaultButton(poussoirs[static_cast<std::size_t>(parDefaut)]);
    if (valide(siFermee)) b.setEscapeButton(poussoirs[static_cast<std::size_t>(siFermee)]);
    zoomerBoite(&b);
    b.exec();
    for (int i = 0; i < n; ++i)
        if (b.clickedButton() == poussoirs[static_cast<std::size_t>(i)]) return i;
    return siFermee;
}

bool ecranDisponible() {
    if (essai::sansEcranSimule()) return false;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return QGuiApplication::primaryScreen() != nullptr;
#if defined(_WIN32) || defined(__APPLE__)
    return true;
#else
    // Before the application object: X11, Wayland, or a platform chosen.
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* s = std::getenv(v);
        if (s && *s) return true;
    }
    return false;
#endif
}

// ---- pictures of the windows, for the screenshot program

bool capturer(const TForm& forme, const Texte& fichierPng) {
    QMainWindow* f = forme.fenetre();
    f->layout()->activate();
    QCoreApplication::processEvents();
    return f->grab().save(versQt(fichierPng), "PNG");
}

bool enregistrerIconeProgramme(int taille, const Texte& fichierPng) {
    return iconeProgramme().pixmap(QSize(taille, taille)).save(versQt(fichierPng), "PNG");
}

}  // namespace vcl
