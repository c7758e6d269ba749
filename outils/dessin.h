#pragma once
// Small pictures drawn by code for the files that the project ships: flat
// shapes painted one over the other, 4 x 4 supersampling for smooth edges,
// written as 24-bit Windows bitmaps. Integer arithmetic only, so a picture is
// the same byte for byte on every compiler and machine.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace outils {

struct Couleur {
    int r, g, b;
};

// A colour between a and b, t out of n.
inline Couleur melanger(Couleur a, Couleur b, int t, int n) {
    return {a.r + (b.r - a.r) * t / n, a.g + (b.g - a.g) * t / n, a.b + (b.b - a.b) * t / n};
}

// Coordinates of a drawing are in eighths of a pixel; the 16 samples of a
// pixel sit at 1/8, 3/8, 5/8 and 7/8 of it.
inline constexpr int kEchelle = 8;

struct Point {
    std::int64_t x, y;
};

// A point given in whole pixels.
inline Point px(std::int64_t x, std::int64_t y) { return {x * kEchelle, y * kEchelle}; }

// True when p lies within rayon of the segment [a, b] (exact, in integers).
inline bool presDuSegment(Point p, Point a, Point b, std::int64_t rayon) {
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

inline bool dansLeDisque(Point p, Point centre, std::int64_t rayon) {
    const std::int64_t dx = p.x - centre.x, dy = p.y - centre.y;
    return dx * dx + dy * dy <= rayon * rayon;
}

inline bool dansLEllipse(Point p, Point centre, std::int64_t rx, std::int64_t ry) {
    const std::int64_t dx = (p.x - centre.x) * ry, dy = (p.y - centre.y) * rx;
    return dx * dx + dy * dy <= rx * rx * ry * ry;
}

// A rectangle [gauche, droite] x [haut, bas] with corners rounded by rayon.
inline bool dansLeRectangle(Point p, Point hautGauche, Point basDroite, std::int64_t rayon = 0) {
    if (p.x < hautGauche.x || p.x > basDroite.x || p.y < hautGauche.y || p.y > basDroite.y) return false;
    const std::int64_t cx = p.x < hautGauche.x + rayon ? hautGauche.x + rayon
                            : p.x > basDroite.x - rayon ? basDroite.x - rayon
                                                        : p.x;
    const std::int64_t cy = p.y < hautGauche.y + rayon ? hautGauche.y + rayon
                            : p.y > basDroite.y - rayon ? basDroite.y - rayon
                                                        : p.y;
    return dansLeDisque(p, {cx, cy}, rayon);
}

// Inside the polygon (even-odd rule), its corners in order.
inline bool dansLePolygone(Point p, const std::vector<Point>& sommets) {
    bool dedans = false;
    for (std::size_t i = 0, j = sommets.size() - 1; i < sommets.size(); j = i++) {
        const Point a = sommets[j], b = sommets[i];
        if ((a.y > p.y) == (b.y > p.y)) continue;
        // Does the edge cross the horizontal ray to the right of p?
        const std::int64_t croix = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
        if (b.y > a.y ? croix > 0 : croix < 0) dedans = !dedans;
    }
    return dedans;
}

// One shape of a drawing and its colour; later shapes cover earlier ones.
struct Forme {
    std::function<bool(Point)> contient;
    Couleur couleur;
};

struct Image {
    int largeur = 0;
    int hauteur = 0;
    std::vector<Couleur> pixels;  // top row first
};

// Paints the shapes over a background that goes from haut (top row) to bas
// (bottom row), then a one-pixel frame of colour cadre.
inline Image dessiner(int largeur, int hauteur, Couleur haut, Couleur bas, const std::vector<Forme>& formes,
                      Couleur cadre) {
    Image im{largeur, hauteur, std::vector<Couleur>(static_cast<std::size_t>(largeur) * hauteur)};
    for (int y = 0; y < hauteur; ++y) {
        const Couleur fond = melanger(haut, bas, y, hauteur > 1 ? hauteur - 1 : 1);
        for (int x = 0; x < largeur; ++x) {
            int r = 0, g = 0, b = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    const Point p{x * kEchelle + 1 + 2 * sx, y * kEchelle + 1 + 2 * sy};
                    Couleur c = fond;
                    for (auto f = formes.rbegin(); f != formes.rend(); ++f)
                        if (f->contient(p)) {
                            c = f->couleur;
                            break;
                        }
                    r += c.r;
                    g += c.g;
                    b += c.b;
                }
            Couleur c{(r + 8) / 16, (g + 8) / 16, (b + 8) / 16};
            if (x == 0 || y == 0 || x == largeur - 1 || y == hauteur - 1) c = cadre;
            im.pixels[static_cast<std::size_t>(y) * largeur + x] = c;
        }
    }
    return im;
}

inline void ajouter16(std::string& s, std::uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}

inline void ajouter32(std::string& s, std::uint32_t v) {
    ajouter16(s, v & 0xFFFF);
    ajouter16(s, v >> 16);
}

// BITMAPFILEHEADER, BITMAPINFOHEADER (96 dpi), then the rows bottom-up in
// B G R order, each padded to a multiple of 4 bytes.
inline std::string fichierBmp(const Image& im) {
    const std::uint32_t largeur = static_cast<std::uint32_t>(im.largeur);
    const std::uint32_t ligne = (largeur * 3 + 3) / 4 * 4;
    const std::uint32_t taillePixels = ligne * static_cast<std::uint32_t>(im.hauteur);
    std::string s;
    s += "BM";
    ajouter32(s, 14 + 40 + taillePixels);
    ajouter32(s, 0);
    ajouter32(s, 14 + 40);
    ajouter32(s, 40);
    ajouter32(s, largeur);
    ajouter32(s, static_cast<std::uint32_t>(im.hauteur));
    ajouter16(s, 1);     // planes
    ajouter16(s, 24);    // bits per pixel
    ajouter32(s, 0);     // BI_RGB
    ajouter32(s, taillePixels);
    ajouter32(s, 3780);  // 96 dpi
    ajouter32(s, 3780);
    ajouter32(s, 0);
    ajouter32(s, 0);
    for (int y = im.hauteur - 1; y >= 0; --y) {
        for (int x = 0; x < im.largeur; ++x) {
            const Couleur& c = im.pixels[static_cast<std::size_t>(y) * largeur + static_cast<std::size_t>(x)];
            s += static_cast<char>(c.b);
            s += static_cast<char>(c.g);
            s += static_cast<char>(c.r);
        }
        for (std::uint32_t k = largeur * 3; k < ligne; ++k) s += '\0';
    }
    return s;
}

}  // namespace outils
