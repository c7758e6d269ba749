#include "vcl/style.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>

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
    int styleHint(StyleHint quoi, const QStyleOption* option, const QWidget* w,
                  QStyleHintReturn* retour) const override {
        // Alt pressed and released alone goes to the menu bar, as F10 does:
        // most menus have no mnemonic letter to reach them by.
        if (quoi == SH_MenuBar_AltKeyNavigation) return 1;
        return QProxyStyle::styleHint(quoi, option, w, retour);
    }
};

}  // namespace

void installerStyle() {
    // Qt's own choice for the platform, as it would have made it.
    QApplication::setStyle(new StyleProgramme);
}

QString nomDuStyle() {
    QStyle* s = QApplication::style();
    if (auto* p = qobject_cast<QProxyStyle*>(s)) s = p->baseStyle();
    return s ? s->name() : QString();
}

}  // namespace vcl
