// The program's style: the platform's own, its menu bar's overflow picture
// read when it is first drawn, and the same picture then.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QProxyStyle>
#include <QToolButton>

#include "vcl/formes.h"
#include "vcl/style.h"

namespace {

// The application's style is a proxy laid over the platform's; this reaches the one beneath, the
// reference for the comparisons. The cast gives null if the style is not a proxy, hence the
// assertion that opens the first test.
QStyle* styleDessous() { return qobject_cast<QProxyStyle*>(QApplication::style())->baseStyle(); }

}  // namespace

TEST(Style, LImageDeDebordementEstCelleDuStyleQuandElleSeDessine) {
    ASSERT_NE(qobject_cast<QProxyStyle*>(QApplication::style()), nullptr);
    for (auto quoi : {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
        const QIcon differee = QApplication::style()->standardIcon(quoi);
        const QIcon vraie = styleDessous()->standardIcon(quoi);
        // Without this, two empty icons would compare equal and the test would prove nothing.
        ASSERT_FALSE(vraie.isNull());
        EXPECT_FALSE(differee.isNull());
        EXPECT_EQ(differee.availableSizes(), vraie.availableSizes());
        for (int t : {8, 16, 32}) {
            EXPECT_EQ(differee.actualSize(QSize(t, t)), vraie.actualSize(QSize(t, t))) << t;
            // The comparison goes through QImage because QPixmap has no comparison of its
            // contents.
            EXPECT_EQ(differee.pixmap(QSize(t, t)).toImage(), vraie.pixmap(QSize(t, t)).toImage()) << t;
        }
    }
    // Every other picture comes from the style itself.
    EXPECT_EQ(QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32).toImage(),
              styleDessous()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32).toImage());
    // The name reported is that of the style beneath, not of the proxy.
    EXPECT_EQ(vcl::nomDuStyle(), styleDessous()->name());
}

TEST(Style, UnMenuTropLargePourSaFenetreMontreSonBoutonDeDebordement) {
    vcl::TForm forme(nullptr);
    vcl::TMainMenu menu(&forme);
    for (const char* titre : {"Un premier menu assez long", "Un deuxieme", "Un troisieme", "Et un dernier"}) {
        auto* e = new vcl::TMenuItem(&forme);
        e->setCaption(titre);
        menu.Items()->Add(e);
    }
    // Four long titles cannot fit in 120 pixels, which forces the menu bar to show its overflow
    // button.
    forme.setClientSize(120, 80);
    forme.Show();
    // The bar is laid out while events are processed; the button's visibility can only be judged
    // after that.
    QApplication::processEvents();
    // This is the object name Qt itself gives to the button inside QMenuBar, not one set by the
    // program.
    auto* bouton = menu.barre()->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
    ASSERT_NE(bouton, nullptr);
    EXPECT_TRUE(bouton->isVisible());
    // Both pictures are taken at the size the button really uses, so the pixels can be compared
    // one for one.
    const QSize t = bouton->iconSize();
    EXPECT_EQ(bouton->icon().pixmap(t).toImage(),
              styleDessous()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).pixmap(t).toImage());
    forme.Close();
}
