#include "vcl/zoom.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <memory>

#include "vcl/essai.h"
#include "vcl/formes.h"
#include "vcl/passerelle.h"
#include "vcl/style.h"

namespace vcl::zoom {

namespace {

int courant = 100;

QString& fichier() {
    static QString f;
    return f;
}

const char* const kCle = "affichage/zoom";

std::unique_ptr<QSettings> ouvrir() { return reglagesUtilisateur(fichier()); }

void sauver() {
    const auto r = ouvrir();
    if (!r) return;
    r->setValue(kCle, courant);
    r->sync();
#ifndef _WIN32
    // The file also keeps the access code's hash: it is its owner's alone,
    // also when the zoom is what creates it.
    if (r->format() == QSettings::IniFormat || r->format() == QSettings::NativeFormat)
        QFile::setPermissions(r->fileName(), QFile::ReadOwner | QFile::WriteOwner);
#endif
}

int pasLePlusProche(int p) {
    int meilleur = kPas[0];
    for (int pas : kPas)
        if (std::abs(pas - p) < std::abs(meilleur - p)) meilleur = pas;
    return meilleur;
}

void appliquer(int p) {
    if (p == courant) return;
    courant = p;
    TForm::appliquerZoomPartout();
}

}  // namespace

int pourcent() { return courant; }

void changer(int p) {
    const int pas = pasLePlusProche(p);
    if (pas == courant) return;
    appliquer(pas);
    sauver();
}

void agrandir() {
    for (int pas : kPas)
        if (pas > courant) return changer(pas);
}

void reduire() {
    for (auto it = std::rbegin(kPas); it != std::rend(kPas); ++it)
        if (*it < courant) return changer(*it);
}

void retablir() { changer(100); }

int echelle(int longueur) {
    if (courant == 100) return longueur;
    return static_cast<int>(std::lround(longueur * (courant / 100.0)));
}

int inverse(int longueur) {
    if (courant == 100) return longueur;
    return static_cast<int>(std::lround(longueur * (100.0 / courant)));
}

void charger() {
    const auto r = ouvrir();
    if (!r) return;
    bool ok = false;
    const int p = r->value(kCle).toInt(&ok);
    // Only a step we offer: anything else in the file counts as none.
    if (!ok) return;
    for (int pas : kPas)
        if (pas == p) return appliquer(p);
}

void utiliserFichier(const dov::Texte& chemin) { fichier() = versQt(chemin); }

void reinitialiser() { appliquer(100); }

}  // namespace vcl::zoom

// ---- what the zoom does to the controls and the forms

namespace vcl {

namespace {

// The style of the tick boxes at a zoom: the box itself grows too.
class StyleZoom : public QProxyStyle {
public:
    explicit StyleZoom(const QString& base) : QProxyStyle(base) {}
    int pixelMetric(PixelMetric m, const QStyleOption* o, const QWidget* w) const override {
        const int v = QProxyStyle::pixelMetric(m, o, w);
        if (m == PM_IndicatorWidth || m == PM_IndicatorHeight) return zoom::echelle(v);
        return v;
    }
    void drawControl(ControlElement quoi, const QStyleOption* option, QPainter* p,
                     const QWidget* w) const override {
        QProxyStyle::drawControl(quoi, option, p, w);
        dessinerAnneauFocus(quoi, option, p);
    }
};

}  // namespace

QStyle* styleCasesAuZoom() {
    if (zoom::pourcent() == 100) return nullptr;
    static QPointer<StyleZoom> style;
    if (!style) {
        style = new StyleZoom(nomDuStyle());
        style->setParent(qApp);  // goes with the application
    }
    return style;
}

void TControl::appliquerZoom() {
    // A widget made later is made at the zoom of the time.
    if (!widget_) return;
    if (bornesDonnees_)
        widget_->setGeometry(zoom::echelle(gauche_), zoom::echelle(haut_), zoom::echelle(largeur_),
                             zoom::echelle(hauteur_));
    if (policePropre_) appliquerPolice();
}

void TLabel::appliquerZoom() {
    TControl::appliquerZoom();
    ajuster();
}

void TCheckBox::appliquerZoom() {
    TWinControl::appliquerZoom();
    if (widget_) widget_->setStyle(styleCasesAuZoom());
}

void TBitBtn::appliquerZoom() {
    TButton::appliquerZoom();
    if (widget_) static_cast<QPushButton*>(widget_)->setIconSize(QSize(zoom::echelle(16), zoom::echelle(16)));
}

void TImage::afficher() {
    if (!widget_) return;
    auto* l = static_cast<QLabel*>(widget_);
    if (icone_ > 0) {
        // The icon is drawn at the size it shows at, rather than stretched.
        const int montree = zoom::echelle(icone_);
        QImage image(montree, montree, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter g(&image);
            iconeProgramme().paint(&g, QRect(0, 0, montree, montree));
        }
        l->setPixmap(QPixmap::fromImage(image));
    } else if (!original_) {
        return;
    } else if (zoom::pourcent() == 100) {
        l->setPixmap(*original_);
    } else {
        l->setPixmap(original_->scaled(zoom::echelle(largeurImage_), zoom::echelle(hauteurImage_),
                                       Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    if (autoSize_) widget_->resize(zoom::echelle(largeurImage_), zoom::echelle(hauteurImage_));
}

void TImage::appliquerZoom() {
    TControl::appliquerZoom();
    afficher();
}


std::vector<TForm*>& TForm::toutes() {
    static std::vector<TForm*> formes;
    return formes;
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
    // Hidden controls count as well, made or not.
    QRect etendue;
    for (const TControl* c : enfants_) etendue |= c->geometrieAuZoom();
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
    const std::vector<TForm*> formes = toutes();
    for (TForm* f : formes) f->appliquerZoom();
}

void TControl::amenerEnVue() {
    TForm* forme = formeDe(this);
    if (!forme || forme == this || !widget_ || !widget_->isVisible()) return;
    // A margin, so that what is brought in is not on the very edge.
    const int marge = zoom::echelle(8);
    QScrollArea* defilement = forme->defilement();
    if (widget_->width() <= defilement->viewport()->width() - 2 * marge) {
        defilement->ensureWidgetVisible(widget_, marge, marge);
        return;
    }
    // Wider than the window: its beginning, where reading starts.
    const QPoint p = widget_->mapTo(defilement->widget(), QPoint(0, 0));
    defilement->ensureVisible(p.x(), p.y() + widget_->height() / 2, marge, widget_->height() / 2 + marge);
    defilement->horizontalScrollBar()->setValue(p.x() - marge);
}

bool TControl::enVue() const {
    TForm* forme = formeDe(const_cast<TControl*>(this));
    if (!forme || forme == this || !widget_ || !widget_->isVisible()) return false;
    QWidget* vue = forme->defilement()->viewport();
    const QRect r(widget_->mapTo(vue, QPoint(0, 0)), widget_->size());
    return vue->rect().contains(r);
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
        auto* forme = dynamic_cast<TForm*>(controleDe(nouveau->window()));
        if (forme && forme->client_->isAncestorOf(nouveau)) forme->defilement_->ensureWidgetVisible(nouveau);
    });
}

}  // namespace vcl
