// Writes the default picture "V.bmp": 350 x 200 pixels, 24-bit Windows
// bitmap, the program's emblem (a questionnaire sheet on a blue badge, its
// three answer boxes empty) on a light background. It stands beside every
// question without a picture of its own, beside "JUSTE" and "FAUX" alike, and
// at the end of every test: it shows no tick, no cross, and no green or red.
//
// Usage: generer_vbmp SORTIE
//
// Everything is drawn with integer arithmetic only (outils/dessin.h), so the
// file is the same byte for byte on every compiler and machine; the build's
// test compares it with the committed demo/V.bmp.
#include <cstdio>
#include <fstream>
#include <string>

#include "dessin.h"

namespace {

using namespace outils;

// The emblem is drawn on the window icon's grid of 32 units, counted here in
// half units: the badge is 150 pixels wide, 64 half units, from (100, 25).
constexpr std::int64_t kCote = 150 * kEchelle;
constexpr std::int64_t kGauche = 100 * kEchelle;
constexpr std::int64_t kHaut = 25 * kEchelle;

std::int64_t longueur(std::int64_t demiUnites) { return demiUnites * kCote / 64; }
Point u(std::int64_t x2, std::int64_t y2) { return {kGauche + longueur(x2), kHaut + longueur(y2)}; }

Image dessinerEmbleme() {
    const Couleur bleu{31, 78, 154};
    const Couleur bord{24, 60, 120};
    const Couleur blanc{255, 255, 255};
    const Couleur trait{90, 90, 90};
    const Couleur ligne{150, 150, 150};
    std::vector<Forme> formes = {
        // The badge with a darker edge, then the sheet.
        {[](Point p) { return dansLeRectangle(p, u(0, 0), u(64, 64), longueur(12)); }, bord},
        {[](Point p) { return dansLeRectangle(p, u(1, 1), u(63, 63), longueur(11)); }, bleu},
        {[](Point p) { return dansLeRectangle(p, u(12, 6), u(52, 58), longueur(3)); }, blanc},
    };
    // Three questions, each with its answer box, left empty.
    for (int i = 0; i < 3; ++i) {
        const std::int64_t y2 = 6 + (52 * (2 * i + 1)) / 7;  // the sheet's height in 3.5 steps
        formes.push_back({[=](Point p) { return dansLeRectangle(p, u(17, y2 - 4), u(25, y2 + 4)); }, trait});
        formes.push_back({[=](Point p) { return dansLeRectangle(p, u(18, y2 - 3), u(24, y2 + 3)); }, blanc});
        formes.push_back({[=](Point p) { return presDuSegment(p, u(30, y2), u(47, y2), longueur(1) + kEchelle); }, ligne});
    }
    return dessiner(350, 200, {246, 249, 252}, {219, 232, 243}, formes, {170, 190, 210});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage : %s SORTIE\n", argc > 0 ? argv[0] : "generer_vbmp");
        return 2;
    }
    const std::string octets = fichierBmp(dessinerEmbleme());
    std::ofstream f(argv[1], std::ios::binary | std::ios::trunc);
    f.write(octets.data(), static_cast<std::streamsize>(octets.size()));
    f.close();
    if (!f) {
        std::fprintf(stderr, "generer_vbmp : impossible d'enregistrer %s\n", argv[1]);
        return 1;
    }
    return 0;
}
