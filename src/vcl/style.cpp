#include "vcl/style.h"

#include <QApplication>
#include <QEvent>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOption>

#include <algorithm>

#include "vcl/zoom.h"

namespace vcl {

namespace {

// One of the style's pictures, asked of the style when it is first drawn or
// measured. The menu bar makes the button that shows the entries a narrow
// window cannot: its picture is read from files through Qt's picture plugins
// (three of them loaded, with a JPEG library), at start-up, for a button
// that a maximised window never shows.
class IconeDifferee : public QIconEngine {
public:
    IconeDifferee(QStyle* style, QStyle::StandardPixmap quoi) : style_(style), quoi_(quoi) {}

    void paint(QPainter* p, const QRect& r, QIcon::Mode m, QIcon::State e) override {
        vraie().paint(p, r, Qt::AlignCenter, m, e);
    }
    QPixmap pixmap(const QSize& t, QIcon::Mode m, QIcon::State e) override { return vraie().pixmap(t, m, e); }
    QPixmap scaledPixmap(const QSize& t, QIcon::Mode m, QIcon::State e, qreal echelle) override {
        return vraie().pixmap(t, echelle, m, e);
    }
    QSize actualSize(const QSize& t, QIcon::Mode m, QIcon::State e) override { return vraie().actualSize(t, m, e); }
    QList<QSize> availableSizes(QIcon::Mode m, QIcon::State e) override { return vraie().availableSizes(m, e); }
    bool isNull() override { return vraie().isNull(); }
    QIconEngine* clone() const override { return new IconeDifferee(*this); }

private:
    QIcon& vraie() {
        if (!lue_ && style_) icone_ = style_->standardIcon(quoi_);
        lue_ = true;
        return icone_;
    }
    QPointer<QStyle> style_;
    QStyle::StandardPixmap quoi_;
    QIcon icone_;
    bool lue_ = false;
};


class StyleProgramme : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap quoi, const QStyleOption* option, const QWidget* w) const override {
        if (quoi == SP_ToolBarHorizontalExtensionButton || quoi == SP_ToolBarVerticalExtensionButton)
            return QIcon(new IconeDifferee(baseStyle(), quoi));
        return QProxyStyle::standardIcon(quoi, option, w);
    }
    // Where the keyboard focus is, clearly: a ring two pixels wide (more at
    // the zoom) of the text's colour, black on the light grey of the windows
    // (more than 15:1, where the style's own pale blue line is not 3:1),
    // around a tick box or a button that has the focus; only once the focus
    // has moved by the keyboard, as the style itself does.
    void drawControl(ControlElement quoi, const QStyleOption* option, QPainter* p,
                     const QWidget* w) const override {
        QProxyStyle::drawControl(quoi, option, p, w);
        dessinerAnneauFocus(quoi, option, p);
    }
    int styleHint(StyleHint quoi, const QStyleOption* option, const QWidget* w,
                  QStyleHintReturn* retour) const override {
        // Alt pressed and released alone goes to the menu bar, as F10 does:
        // most menus have no mnemonic letter to reach them by.
        if (quoi == SH_MenuBar_AltKeyNavigation) return 1;
        return QProxyStyle::styleHint(quoi, option, w, retour);
    }
};

// A mouse press puts the window back to showing no ring, until the
// keyboard moves the focus again (the style's state "keyboard focus change").
class OubliDuClavier : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonPress && o->isWidgetType()) {
            QWidget* fenetre = static_cast<QWidget*>(o)->window();
            if (fenetre->testAttribute(Qt::WA_KeyboardFocusChange)) {
                fenetre->setAttribute(Qt::WA_KeyboardFocusChange, false);
                if (QWidget* focus = fenetre->focusWidget()) focus->update();
            }
        }
        return false;
    }
};

}  // namespace

void dessinerAnneauFocus(QStyle::ControlElement quoi, const QStyleOption* option, QPainter* p) {
    if (quoi != QStyle::CE_CheckBox && quoi != QStyle::CE_PushButton) return;
    const QStyle::State s = option->state;
    if (!(s & QStyle::State_HasFocus) || !(s & QStyle::State_KeyboardFocusChange) || !(s & QStyle::State_Enabled))
        return;
    const int epaisseur = std::max(2, zoom::echelle(2));
    p->save();
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setPen(Qt::NoPen);
    p->setBrush(option->palette.color(QPalette::WindowText));
    const QRect r = option->rect;
    // Four bands along the edges, inside the control's own rectangle.
    p->drawRect(QRect(r.left(), r.top(), r.width(), epaisseur));
    p->drawRect(QRect(r.left(), r.bottom() - epaisseur + 1, r.width(), epaisseur));
    p->drawRect(QRect(r.left(), r.top(), epaisseur, r.height()));
    p->drawRect(QRect(r.right() - epaisseur + 1, r.top(), epaisseur, r.height()));
    p->restore();
}

void installerStyle() {
    // Qt's own choice for the platform, as it would have made it.
    QApplication::setStyle(new StyleProgramme);
    static QPointer<OubliDuClavier> oubli;
    if (!oubli) {
        oubli = new OubliDuClavier(qApp);
        qApp->installEventFilter(oubli);
    }
}

QString nomDuStyle() {
    QStyle* s = QApplication::style();
    if (auto* p = qobject_cast<QProxyStyle*>(s)) s = p->baseStyle();
    return s ? s->name() : QString();
}

}  // namespace vcl
