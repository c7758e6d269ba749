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
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "vcl/essai.h"
#include "vcl/francais.h"
#include "vcl/passerelle.h"
#include "vcl/style.h"
#include "vcl/zoom.h"

namespace vcl {

TApplication* Application = nullptr;

TForm* formeDe(TControl* c) {
    for (; c; c = c->Parent())
        if (auto* f = dynamic_cast<TForm*>(c)) return f;
    return nullptr;
}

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
    void resizeEvent(QResizeEvent* e) override {
        QMainWindow::resizeEvent(e);
        if (forme_ && forme_->OnResize) declencher(forme_->OnResize, forme_);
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
    // A form sits on no other control.
    if (parent_) std::erase(parent_->enfants_, this);
    parent_ = nullptr;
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
    toutes().push_back(this);
    suivreLeFocus();
}

TForm::~TForm() {
    std::erase(toutes(), this);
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

void TForm::setOrdreTabulation(const std::vector<TWinControl*>& ordre) {
    ordreTab_ = ordre;
    chainerTabulation();
}

void TForm::chainerTabulation() {
    // What Qt's chain would be had every widget been made with its control.
    // Qt leaves out of a link any widget that takes no focus (a panel): such
    // a widget is left out here, so that its neighbours are linked.
    auto prend = [](const TControl* c) { return c->widget_ && c->widget_->focusPolicy() != Qt::NoFocus; };
    std::vector<TControl*> faits;
    std::function<void(TControl*)> parcourir = [&](TControl* c) {
        for (TControl* e : c->enfants_) {
            if (e->fenetre_ && prend(e)) faits.push_back(e);
            parcourir(e);
        }
    };
    parcourir(this);
    std::sort(faits.begin(), faits.end(), [](const TControl* a, const TControl* b) { return a->rang_ < b->rang_; });
    for (std::size_t i = 1; i < faits.size(); ++i) QWidget::setTabOrder(faits[i - 1]->widget_, faits[i]->widget_);
    TWinControl* precedent = nullptr;
    for (TWinControl* c : ordreTab_) {
        if (!prend(c)) continue;
        if (precedent) QWidget::setTabOrder(precedent->widget_, c->widget_);
        precedent = c;
    }
}

void TForm::appliquerVisibilite(bool) {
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
    // What shows with the window has its widget before the window shows.
    for (TControl* c : enfants_) c->materialiserVisibles();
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
    if (OnCloseQuery) {
        bool peutFermer = true;
        bool repondu = false;
        TCloseQueryEvent question = OnCloseQuery;
        executer([&] {
            question(this, peutFermer);
            repondu = true;
        });
        if (!repondu || !peutFermer) {
            if (modal_) ModalResult = mrNone;
            return;
        }
    }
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
    if (essai::actif()) return essai::repondreDialogueFichier(Filter, InitialDir, FileName);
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

namespace {
// Qt's messages go to the log from the first one on, the platform's start
// included.
QApplication* nouvelleApplication(int& argc, char** argv) {
    francais::installerJournal();
    return new QApplication(argc, argv);
}
}  // namespace

TApplication::TApplication(int& argc, char** argv) : qapp_(nouvelleApplication(argc, argv)) {
    Application = this;
    francais::chargerTraductionsQt();
    installerStyle();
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
