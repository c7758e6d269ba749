// Where the keyboard's focus is, a pupil sees it: the tick box or button that
// has it is ringed, with a contrast of at least 3:1 against what is around
// it, measured on a picture of the window; a focus that came by the mouse
// shows no ring.
#include <QImage>

#include <cmath>

#include "fenetres/clics.h"
#include "fenetres/programme.h"
#include "vcl/zoom.h"

namespace dov::essais {
namespace {

// The contrast of two colours as the accessibility guidelines (WCAG 2)
// define it, from 1 to 21.
double luminance(QColor c) {
    auto lineaire = [](int v) {
        const double x = v / 255.0;
        return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lineaire(c.red()) + 0.7152 * lineaire(c.green()) + 0.0722 * lineaire(c.blue());
}
double contraste(QColor a, QColor b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

class FocusVisible : public Programme, public ::testing::WithParamInterface<int> {
protected:
    // The window as it shows now, and where the control lies on it.
    QImage photo() { return f->fenetre()->grab().toImage(); }
    QRect place(vcl::TControl* c) {
        return QRect(c->widget()->mapTo(f->fenetre(), QPoint(0, 0)), c->widget()->size());
    }
    // The lowest contrast between the middle of each edge of the control and
    // the window just outside that edge.
    double anneau(const QImage& img, const QRect& r) {
        const int dehors = 2;
        const QPoint bords[][2] = {
            {QPoint(r.center().x(), r.top()), QPoint(r.center().x(), r.top() - dehors)},
            {QPoint(r.center().x(), r.bottom()), QPoint(r.center().x(), r.bottom() + dehors)},
            {QPoint(r.left(), r.center().y()), QPoint(r.left() - dehors, r.center().y())},
            {QPoint(r.right(), r.center().y()), QPoint(r.right() + dehors, r.center().y())},
        };
        double pire = 21;
        for (const auto& b : bords) pire = std::min(pire, contraste(img.pixelColor(b[0]), img.pixelColor(b[1])));
        return pire;
    }
};

TEST_P(FocusVisible, UnAnneauAuClavierSeulementEtAuMoinsTroisPourUn) {
    ecrireCatalogue({"A"});
    ecrireQuestionnaire(2, {questionSimple("Q1", 3, 100)});
    demarrer();
    vcl::zoom::changer(GetParam());
    entreeTest(2)->Click();
    vcl::Application->ProcessMessages();

    // A mouse click on the second box: it has the focus, and no ring.
    cliquer(f->CheckBox2);
    vcl::Application->ProcessMessages();
    ASSERT_TRUE(f->CheckBox2->Focused());
    const QRect r2 = place(f->CheckBox2);
    EXPECT_LT(anneau(photo(), r2), 1.5) << "no ring after the mouse";

    // Key 3 ticks the third box and gives it the focus: a ring.
    appuyer(*f, Qt::Key_3);
    vcl::Application->ProcessMessages();
    ASSERT_TRUE(f->CheckBox3->Focused());
    const QImage apres = photo();
    EXPECT_GE(anneau(apres, place(f->CheckBox3)), 3.0);
    // The box the focus left has none.
    EXPECT_LT(anneau(apres, r2), 1.5);

    // Tab to "suite": the button is ringed as well.
    f->Button2->widget()->setFocus(Qt::TabFocusReason);
    vcl::Application->ProcessMessages();
    EXPECT_GE(anneau(photo(), place(f->Button2)), 3.0);
    // A click on it takes the ring away.
    cliquer(f->Button2);
    vcl::Application->ProcessMessages();
    ASSERT_TRUE(f->Button2->Focused());
    EXPECT_LT(anneau(photo(), place(f->Button2)), 3.0);
}

INSTANTIATE_TEST_SUITE_P(FocusVisible, FocusVisible, ::testing::Values(100, 300));

}  // namespace
}  // namespace dov::essais
