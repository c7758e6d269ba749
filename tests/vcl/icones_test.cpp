// The program's icon: the sizes kept as pixels are the drawing itself, and
// every other size is drawn.
#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>

#include "vcl/icones.h"
#include "vcl/passerelle.h"

namespace {

QImage enImage(const QPixmap& p) { return p.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied); }

}  // namespace

TEST(Icones, LesTaillesGardeesSontLeDessin) {
    std::size_t attendus = 0;
    for (const int t : vcl::kTaillesIconeGardees) {
        attendus += static_cast<std::size_t>(t) * static_cast<std::size_t>(t) * 4;
        const QImage gardee = vcl::iconeProgrammeGardee(t);
        ASSERT_FALSE(gardee.isNull()) << t;
#ifdef _WIN32
        // The kept pixels come from the build machine's FreeType and fonts;
        // Qt for Windows draws the letters with its own: what shows is the
        // kept pixels themselves.
        EXPECT_EQ(enImage(vcl::iconeProgramme().pixmap(QSize(t, t))), gardee) << t;
#else
        const QImage dessin = enImage(vcl::dessinIconeProgramme(t));
        EXPECT_EQ(gardee, dessin) << "regenerate src/vcl/icone_programme.argb with outils/generer_icone (" << t << ")";
        EXPECT_EQ(enImage(vcl::iconeProgramme().pixmap(QSize(t, t))), dessin) << t;
#endif
    }
    EXPECT_EQ(vcl::octetsIconeGardee().size(), attendus);
    // Not opaque everywhere: the corners show what lies beneath.
    EXPECT_EQ(qAlpha(vcl::iconeProgrammeGardee(32).pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(vcl::iconeProgrammeGardee(32).pixel(16, 16)), 255);
}

TEST(Icones, LesAutresTaillesSontDessinees) {
    for (const int t : {20, 40, 60, 256}) {
        EXPECT_TRUE(vcl::iconeProgrammeGardee(t).isNull()) << t;
        EXPECT_EQ(enImage(vcl::iconeProgramme().pixmap(QSize(t, t))), enImage(vcl::dessinIconeProgramme(t))) << t;
    }
}
