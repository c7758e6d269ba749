// The program's pictures, drawn here rather than shipped: the window icon
// (three ticked lines of a questionnaire on a blue badge, "DOV" below when
// there is room) and the green tick of the bitmap buttons.
#include "vcl/icones.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cstddef>
#include <iterator>

#include "vcl/passerelle.h"

namespace vcl {

QPixmap dessinIconeProgramme(int t) {
    QPixmap p(t, t);
    // A new pixmap's pixels are undefined until filled; the corners outside the badge must stay
    // transparent.
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    // The drawing is laid out on a grid of 32 units a side, u being one unit in pixels: 0.5 at 16
    // pixels, 2 at 64.
    const qreal u = t / 32.0;
    // The badge.
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(31, 78, 154));
    g.drawRoundedRect(QRectF(0.5 * u, 0.5 * u, 31 * u, 31 * u), 6 * u, 6 * u);
    // The sheet.
    g.setBrush(Qt::white);
    // From 32 pixels up the sheet stops at 22 units (3 + 19) and leaves the strip below for the
    // letters; smaller icons have no letters and the sheet runs down to 29.
    const bool texte = t >= 32;
    const QRectF feuille(6 * u, 3 * u, 20 * u, texte ? 19 * u : 26 * u);
    g.drawRoundedRect(feuille, 1.5 * u, 1.5 * u);
    // Three questions, each with its box; the first two ticked.
    const int lignes = 3;
    // Three lines share three and a half steps: half a step above the first, a whole one below the
    // last. At 32 pixels a step is 19 / 3.5, about 5.4, and the lines fall near 5.7, 11.1 and
    // 16.6.
    const qreal pas = feuille.height() / (lignes + 0.5);
    for (int i = 0; i < lignes; ++i) {
        const qreal y = feuille.top() + pas * (i + 0.5);
        // Pen widths have a floor so that small icons stay legible: at 16 pixels 0.8 * u would be
        // 0.4, and 1 is used.
        g.setPen(QPen(QColor(90, 90, 90), qMax<qreal>(1, 0.8 * u)));
        // The white brush of the sheet must go: drawPath() would otherwise fill the open shape of
        // the tick.
        g.setBrush(Qt::NoBrush);
        g.drawRect(QRectF(8.5 * u, y - 2 * u, 4 * u, 4 * u));
        g.setPen(QPen(QColor(150, 150, 150), qMax<qreal>(1, 1.2 * u), Qt::SolidLine, Qt::RoundCap));
        g.drawLine(QPointF(15 * u, y), QPointF(23.5 * u, y));
        if (i < 2) {
            QPainterPath coche;
            coche.moveTo(8.5 * u, y);
            coche.lineTo(10.5 * u, y + 2 * u);
            coche.lineTo(14 * u, y - 3 * u);
            g.setPen(QPen(QColor(0, 150, 0), qMax<qreal>(1.2, 1.6 * u), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            g.drawPath(coche);
        }
    }
    if (texte) {
        QFont f;
        f.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
        f.setBold(true);
        f.setPixelSize(qMax(6, static_cast<int>(8 * u)));
        g.setFont(f);
        g.setPen(Qt::white);
        g.drawText(QRectF(0, 22 * u, 32 * u, 9.5 * u), Qt::AlignCenter, QStringLiteral("DOV"));
    }
    return p;
}

// The kept sizes follow one another with no index, so the start of one is found by adding up those
// before it. For 32: 16 x 16 x 4 + 24 x 24 x 4 = 3328, and its 4096 bytes end at 7424.
// kTaillesIconeGardees must therefore list the sizes in the order they were stored. Data too short
// for the size asked gives a null image.
QImage iconeProgrammeGardee(int taille) {
    const std::span<const unsigned char> octets = octetsIconeGardee();
    std::size_t debut = 0;
    for (const int t : kTaillesIconeGardees) {
        const std::size_t n = static_cast<std::size_t>(t) * static_cast<std::size_t>(t) * 4;
        if (t == taille && debut + n <= octets.size()) {
            QImage image(t, t, QImage::Format_ARGB32_Premultiplied);
            const unsigned char* o = octets.data() + debut;
            for (int y = 0; y < t; ++y) {
                auto* ligne = reinterpret_cast<QRgb*>(image.scanLine(y));
                // Each pixel is built by shifts, so the stored order A, R, G, B gives the right
                // QRgb whatever the machine's byte order. The colours are already premultiplied,
                // as the image's format expects.
                for (int x = 0; x < t; ++x, o += 4)
                    ligne[x] = (QRgb{o[0]} << 24) | (QRgb{o[1]} << 16) | (QRgb{o[2]} << 8) | QRgb{o[3]};
            }
            return image;
        }
        debut += n;
    }
    return {};
}

namespace {

// Falls back on drawing for a size that is not kept, or whose pixels are incomplete.
QPixmap dessinerProgramme(int t) {
    const QImage gardee = iconeProgrammeGardee(t);
    return gardee.isNull() ? dessinIconeProgramme(t) : QPixmap::fromImage(gardee);
}

QPixmap dessinerCoche(int t, bool actif) {
    QPixmap p(t, t);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    // The tick has its own grid, 16 units a side, unlike the 32 of the program's icon.
    const qreal u = t / 16.0;
    QPainterPath coche;
    coche.moveTo(2.5 * u, 8.5 * u);
    coche.lineTo(6.5 * u, 12.5 * u);
    coche.lineTo(13.5 * u, 3.5 * u);
    const qreal epaisseur = 2.6 * u;
    if (actif) {
        g.setPen(QPen(QColor(0, 128, 0), epaisseur, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        g.drawPath(coche);
    } else {
        // Greyed as an engraved shape: a white shadow under the grey tick.
        g.setPen(QPen(Qt::white, epaisseur, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // Shifted one unit right and down, and drawn first so that the grey tick covers all but
        // its edge.
        g.drawPath(coche.translated(u, u));
        g.setPen(QPen(QColor(128, 128, 128), epaisseur, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        g.drawPath(coche);
    }
    return p;
}

}  // namespace

namespace {

// Draws a picture only when a size of it is asked for, so that windows and
// buttons cost nothing until they are painted.
class MoteurIcone : public QIconEngine {
public:
    explicit MoteurIcone(bool coche) : coche_(coche) {}
    void paint(QPainter* p, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        p->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }
    QPixmap pixmap(const QSize& taille, QIcon::Mode mode, QIcon::State) override {
        // The picture is square, on the shorter side: 20 x 16 gives 16. The floor of 1 avoids an
        // empty pixmap, which could not be painted on.
        const int t = qMax(1, qMin(taille.width(), taille.height()));
        return coche_ ? dessinerCoche(t, mode != QIcon::Disabled) : dessinerProgramme(t);
    }
    QSize actualSize(const QSize& taille, QIcon::Mode, QIcon::State) override {
        const int t = qMax(1, qMin(taille.width(), taille.height()));
        return QSize(t, t);
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        // The second list repeats kTaillesIconeGardees, so that a window system choosing among
        // these sizes gets kept pixels; the two should change together.
        return coche_ ? QList<QSize>{{16, 16}, {32, 32}} : QList<QSize>{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}};
    }
    QIconEngine* clone() const override { return new MoteurIcone(coche_); }

private:
    bool coche_;
};

}  // namespace

// QIcon takes ownership of the engine; nothing is drawn yet.
QIcon iconeProgramme() { return QIcon(new MoteurIcone(false)); }

QIcon iconeCoche() { return QIcon(new MoteurIcone(true)); }

}  // namespace vcl
