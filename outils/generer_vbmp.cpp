// Writes the default picture "V.bmp": 350 x 200 pixels, 24-bit Windows
// bitmap, a large green tick on a pale disc over a light background.
//
// Usage: generer_vbmp SORTIE
//
// Everything is drawn with integer arithmetic only (4 x 4 supersampling for
// smooth edges), so the file is the same byte for byte on every compiler and
// machine; the build's test compares it with the committed demo/V.bmp.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kLargeur = 350;
constexpr int kHauteur = 200;
// 4 x 4 samples per pixel; coordinates of the drawing are in eighths of a
// pixel, the samples sit at 1/8, 3/8, 5/8 and 7/8.
constexpr int kEchelle = 8;
constexpr int kEchantillons = 16;

struct Couleur {
    int r, g, b;
};

// A colour between a and b, t out of n.
Couleur melanger(Couleur a, Couleur b, int t, int n) {
    return {a.r + (b.r - a.r) * t / n, a.g + (b.g - a.g) * t / n, a.b + (b.b - a.b) * t / n};
}

struct Point {
    std::int64_t x, y;
};

// True when p lies within rayon of the segment [a, b] (exact, in integers).
bool presDuSegment(Point p, Point a, Point b, std::int64_t rayon) {
    const std::int64_t abx = b.x - a.x, aby = b.y - a.y;
    const std::int64_t apx = p.x - a.x, apy = p.y - a.y;
    const std::int64_t longueur2 = abx * abx + aby * aby;
    const std::int64_t produit = apx * abx + apy * aby;
    if (produit <= 0) return apx * apx + apy * apy <= rayon * rayon;
    if (produit >= longueur2) {
        const std::int64_t bpx = p.x - b.x, bpy = p.y - b.y;
        return bpx * bpx + bpy * bpy <= rayon * rayon;
    }
    // Squared distance to the line times longueur2: |AP|^2 |AB|^2 - (AP.AB)^2.
    return (apx * apx + apy * apy) * longueur2 - produit * produit <= rayon * rayon * longueur2;
}

bool dansLeDisque(Point p, Point centre, std::int64_t rayon) {
    const std::int64_t dx = p.x - centre.x, dy = p.y - centre.y;
    return dx * dx + dy * dy <= rayon * rayon;
}

// The picture, top row first, in pixel coordinates scaled by kEchelle.
std::vector<Couleur> dessiner() {
    const Couleur hautFond{246, 249, 252};
    const Couleur basFond{219, 232, 243};
    const Couleur disque{226, 244, 224};
    const Couleur anneau{150, 205, 150};
    const Couleur coche{46, 158, 68};
    const Couleur cadre{170, 190, 210};

    const Point centre{175 * kEchelle, 100 * kEchelle};
    const std::int64_t rayonDisque = 84 * kEchelle;
    const std::int64_t rayonAnneau = 88 * kEchelle;
    // The tick: a short stroke down to the right, then a long one up.
    const Point debut{122 * kEchelle, 102 * kEchelle};
    const Point coude{160 * kEchelle, 140 * kEchelle};
    const Point fin{232 * kEchelle, 58 * kEchelle};
    const std::int64_t demiEpaisseur = 13 * kEchelle;

    std::vector<Couleur> pixels(static_cast<std::size_t>(kLargeur) * kHauteur);
    for (int y = 0; y < kHauteur; ++y) {
        const Couleur fond = melanger(hautFond, basFond, y, kHauteur - 1);
        for (int x = 0; x < kLargeur; ++x) {
            int nAnneau = 0, nDisque = 0, nCoche = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    const Point p{x * kEchelle + 1 + 2 * sx, y * kEchelle + 1 + 2 * sy};
                    if (presDuSegment(p, debut, coude, demiEpaisseur) ||
                        presDuSegment(p, coude, fin, demiEpaisseur))
                        ++nCoche;
                    else if (dansLeDisque(p, centre, rayonDisque))
                        ++nDisque;
                    else if (dansLeDisque(p, centre, rayonAnneau))
                        ++nAnneau;
                }
            const int nFond = kEchantillons - nAnneau - nDisque - nCoche;
            Couleur c{
                (fond.r * nFond + anneau.r * nAnneau + disque.r * nDisque + coche.r * nCoche + 8) / 16,
                (fond.g * nFond + anneau.g * nAnneau + disque.g * nDisque + coche.g * nCoche + 8) / 16,
                (fond.b * nFond + anneau.b * nAnneau + disque.b * nDisque + coche.b * nCoche + 8) / 16};
            if (x == 0 || y == 0 || x == kLargeur - 1 || y == kHauteur - 1) c = cadre;
            pixels[static_cast<std::size_t>(y) * kLargeur + x] = c;
        }
    }
    return pixels;
}

void ajouter16(std::string& s, std::uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}

void ajouter32(std::string& s, std::uint32_t v) {
    ajouter16(s, v & 0xFFFF);
    ajouter16(s, v >> 16);
}

// BITMAPFILEHEADER, BITMAPINFOHEADER, then the rows bottom-up in B G R order,
// each padded to a multiple of 4 bytes.
std::string fichierBmp(const std::vector<Couleur>& pixels) {
    const std::uint32_t ligne = (kLargeur * 3 + 3) / 4 * 4;
    const std::uint32_t taillePixels = ligne * kHauteur;
    std::string s;
    s += "BM";
    ajouter32(s, 14 + 40 + taillePixels);
    ajouter32(s, 0);
    ajouter32(s, 14 + 40);
    ajouter32(s, 40);
    ajouter32(s, kLargeur);
    ajouter32(s, kHauteur);
    ajouter16(s, 1);     // planes
    ajouter16(s, 24);    // bits per pixel
    ajouter32(s, 0);     // BI_RGB
    ajouter32(s, taillePixels);
    ajouter32(s, 3780);  // 96 dpi
    ajouter32(s, 3780);
    ajouter32(s, 0);
    ajouter32(s, 0);
    for (int y = kHauteur - 1; y >= 0; --y) {
        for (int x = 0; x < kLargeur; ++x) {
            const Couleur& c = pixels[static_cast<std::size_t>(y) * kLargeur + x];
            s += static_cast<char>(c.b);
            s += static_cast<char>(c.g);
            s += static_cast<char>(c.r);
        }
        for (std::uint32_t k = kLargeur * 3; k < ligne; ++k) s += '\0';
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage : %s SORTIE\n", argc > 0 ? argv[0] : "generer_vbmp");
        return 2;
    }
    const std::string octets = fichierBmp(dessiner());
    std::ofstream f(argv[1], std::ios::binary | std::ios::trunc);
    f.write(octets.data(), static_cast<std::streamsize>(octets.size()));
    f.close();
    if (!f) {
        std::fprintf(stderr, "generer_vbmp : impossible d'enregistrer %s\n", argv[1]);
        return 1;
    }
    return 0;
}
