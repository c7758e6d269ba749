// Writes the default picture "V.bmp": 350 x 200 pixels, 24-bit Windows
// bitmap, a large green tick on a pale disc over a light background.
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

Image dessinerV() {
    const Point centre = px(175, 100);
    const Point debut = px(122, 102);
    const Point coude = px(160, 140);
    const Point fin = px(232, 58);
    const std::int64_t demiEpaisseur = 13 * kEchelle;
    return dessiner(350, 200, {246, 249, 252}, {219, 232, 243},
                    {
                        // A ring round the disc, then the disc, then the tick: a
                        // short stroke down to the right and a long one up.
                        {[=](Point p) { return dansLeDisque(p, centre, 88 * kEchelle); }, {150, 205, 150}},
                        {[=](Point p) { return dansLeDisque(p, centre, 84 * kEchelle); }, {226, 244, 224}},
                        {[=](Point p) {
                             return presDuSegment(p, debut, coude, demiEpaisseur) ||
                                    presDuSegment(p, coude, fin, demiEpaisseur);
                         },
                         {46, 158, 68}},
                    },
                    {170, 190, 210});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage : %s SORTIE\n", argc > 0 ? argv[0] : "generer_vbmp");
        return 2;
    }
    const std::string octets = fichierBmp(dessinerV());
    std::ofstream f(argv[1], std::ios::binary | std::ios::trunc);
    f.write(octets.data(), static_cast<std::streamsize>(octets.size()));
    f.close();
    if (!f) {
        std::fprintf(stderr, "generer_vbmp : impossible d'enregistrer %s\n", argv[1]);
        return 1;
    }
    return 0;
}
