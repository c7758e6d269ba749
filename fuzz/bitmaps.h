#pragma once
// Windows and OS/2 bitmap files written byte by byte, in every variant that
// the reader of src/images takes: the seeds of the bitmap fuzz target, the
// fixtures of the picture tests, and the 24-bit writer of the fuzz target's
// round trip. Written from the file format alone; no Qt, no test framework.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace dov::fuzz::bitmaps {

struct Octets {
    std::string s;
    void u8(unsigned v) { s += static_cast<char>(v & 0xFF); }
    void u16(unsigned v) { u8(v); u8(v >> 8); }
    void u32(std::uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); }
};

enum class Entete { Core12, Info40, Os2_64, V4_108, V5_124 };
enum Compression : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kChamps = 3, kChampsAlpha = 6 };

struct Variante {
    const char* nom;
    int bits;
    Entete entete = Entete::Info40;
    std::uint32_t compression = kRgb;
    bool hautEnBas = false;
    // Red, green, blue, alpha; the defaults of 16 and 32 bits when all 0.
    std::array<std::uint32_t, 4> masques{};
};

inline const Variante kVariantes[] = {
    {"1 bit", 1},
    {"4 bits", 4},
    {"8 bits", 8},
    {"16 bits 555", 16},
    {"16 bits 565", 16, Entete::Info40, kChamps, false, {0xF800, 0x07E0, 0x001F, 0}},
    {"24 bits", 24},
    {"32 bits", 32},
    {"32 bits champs", 32, Entete::Info40, kChamps, false, {0xFF000000, 0x00FF0000, 0x0000FF00, 0}},
    {"32 bits champs alpha", 32, Entete::Info40, kChampsAlpha, false, {0x0000FF00, 0x00FF0000, 0xFF000000, 0xFF}},
    {"RLE8", 8, Entete::Info40, kRle8},
    {"RLE4", 4, Entete::Info40, kRle4},
    {"OS/2 1.x 1 bit", 1, Entete::Core12},
    {"OS/2 1.x 8 bits", 8, Entete::Core12},
    {"OS/2 1.x 24 bits", 24, Entete::Core12},
    {"OS/2 2.x 4 bits", 4, Entete::Os2_64},
    {"OS/2 2.x RLE8", 8, Entete::Os2_64, kRle8},
    {"OS/2 2.x RLE4", 4, Entete::Os2_64, kRle4},
    {"haut en bas 24 bits", 24, Entete::Info40, kRgb, true},
    {"haut en bas 8 bits", 8, Entete::Info40, kRgb, true},
    {"haut en bas 1 bit", 1, Entete::Info40, kRgb, true},
    {"V4 16 bits 444", 16, Entete::V4_108, kChamps, false, {0x0F00, 0x00F0, 0x000F, 0xF000}},
    {"V4 32 bits", 32, Entete::V4_108},
    {"V5 24 bits", 24, Entete::V5_124},
    {"V5 haut en bas 32 bits champs", 32, Entete::V5_124, kChamps, true, {0x00FF0000, 0x0000FF00, 0x000000FF, 0}},
};

// A picture to write, rows from the top: a palette and the index of each
// pixel for the formats with a colour table (taken modulo the colours the
// format holds), the colour of each pixel (0xFFRRGGBB) for the others.
struct Dessin {
    int largeur = 0, hauteur = 0;
    std::vector<std::uint32_t> palette;
    std::vector<unsigned> indices;
    std::vector<std::uint32_t> couleurs;
    std::size_t a(int x, int y) const { return static_cast<std::size_t>(y) * static_cast<std::size_t>(largeur) + static_cast<std::size_t>(x); }
};

// A picture where every pixel differs from its neighbours: index (x + 2y)
// of eight colours, colour (40x + 10, 90y + 5, 200 - 30x) modulo 256.
inline Dessin motif(int largeur, int hauteur) {
    Dessin d{largeur, hauteur, {0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF, 0xFF808080}, {}, {}};
    for (int y = 0; y < hauteur; ++y)
        for (int x = 0; x < largeur; ++x) {
            d.indices.push_back(static_cast<unsigned>(x + 2 * y) % 8);
            d.couleurs.push_back(0xFF000000u | (static_cast<std::uint32_t>(40 * x + 10) & 0xFF) << 16 |
                                 (static_cast<std::uint32_t>(90 * y + 5) & 0xFF) << 8 |
                                 (static_cast<std::uint32_t>(200 - 30 * x) & 0xFF));
        }
    return d;
}

inline std::size_t couleursEcrites(const Variante& v, const Dessin& d) {
    return v.bits <= 8 ? std::min(d.palette.size(), std::size_t{1} << v.bits) : 0;
}

inline std::array<std::uint32_t, 4> masquesDe(const Variante& v) {
    if (v.compression == kChamps || v.compression == kChampsAlpha) return v.masques;
    if (v.bits == 16) return {0x7C00, 0x03E0, 0x001F, 0};
    return {0xFF0000, 0xFF00, 0xFF, 0};
}

inline int decalage(std::uint32_t m) {
    int d = 0;
    while (m && !((m >> d) & 1u)) ++d;
    return d;
}
inline int largeurMasque(std::uint32_t m) {
    int n = 0;
    for (m >>= decalage(m); m & 1u; m >>= 1) ++n;
    return n;
}

// A channel of 8 bits kept to the mask's width, and what a reader gives
// back from that: the value scaled to 0..255, rounded.
inline std::uint32_t reduire(std::uint32_t c, std::uint32_t m) { return c >> (8 - largeurMasque(m)); }
inline std::uint32_t etendre(std::uint32_t v, std::uint32_t m) {
    const std::uint32_t max = (1u << largeurMasque(m)) - 1;
    return (v * 255 + max / 2) / max;
}

// One RLE row of palette indices: runs of equal pixels, or, when absolu,
// literal groups of 3 to 255 pixels (a shorter tail as runs).
inline void ligneRle(Octets& o, const std::vector<unsigned>& ligne, bool rle4, bool absolu) {
    std::size_t x = 0;
    while (x < ligne.size()) {
        const std::size_t reste = ligne.size() - x;
        if (absolu && reste >= 3) {
            const std::size_t n = std::min<std::size_t>(reste, 255);
            o.u8(0);
            o.u8(static_cast<unsigned>(n));
            std::string groupe;
            for (std::size_t k = 0; k < n; ++k) {
                const unsigned i = ligne[x + k];
                if (!rle4) groupe += static_cast<char>(i);
                else if (k % 2 == 0) groupe += static_cast<char>(i << 4);
                else groupe.back() = static_cast<char>(static_cast<unsigned char>(groupe.back()) | i);
            }
            if (groupe.size() % 2) groupe += '\0';
            o.s += groupe;
            x += n;
            continue;
        }
        std::size_t n = 1;
        while (n < 255 && x + n < ligne.size() && ligne[x + n] == ligne[x]) ++n;
        o.u8(static_cast<unsigned>(n));
        o.u8(rle4 ? (ligne[x] << 4 | ligne[x]) : ligne[x]);
        x += n;
    }
}

// The pixel data as stored in the file, the bottom row first unless
// top-down. RLE: even picture rows as runs, odd ones in absolute mode.
inline std::string donnees(const Variante& v, const Dessin& d) {
    const std::size_t n = couleursEcrites(v, d);
    const std::array<std::uint32_t, 4> m = masquesDe(v);
    Octets o;
    for (int ligne = 0; ligne < d.hauteur; ++ligne) {
        const int y = v.hautEnBas ? ligne : d.hauteur - 1 - ligne;
        const std::size_t debut = o.s.size();
        if (v.compression == kRle8 || v.compression == kRle4) {
            std::vector<unsigned> indices;
            for (int x = 0; x < d.largeur; ++x) indices.push_back(d.indices[d.a(x, y)] % static_cast<unsigned>(n));
            ligneRle(o, indices, v.compression == kRle4, y % 2 == 1);
            o.u8(0);
            o.u8(ligne == d.hauteur - 1 ? 1 : 0);  // end of line, end of picture
            continue;
        }
        unsigned acc = 0;
        int nbits = 0;
        for (int x = 0; x < d.largeur; ++x) {
            const std::uint32_t c = d.couleurs.empty() ? 0 : d.couleurs[d.a(x, y)];
            const std::uint32_t r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
            if (v.bits <= 8) {
                acc = acc << v.bits | d.indices[d.a(x, y)] % static_cast<unsigned>(n);
                nbits += v.bits;
                if (nbits == 8) {
                    o.u8(acc);
                    acc = 0;
                    nbits = 0;
                }
            } else if (v.bits == 24) {
                o.u8(b);
                o.u8(g);
                o.u8(r);
            } else {
                // The bits outside the colour masks hold a pattern that a
                // reader must ignore.
                std::uint32_t valeur = reduire(r, m[0]) << decalage(m[0]) | reduire(g, m[1]) << decalage(m[1]) |
                                       reduire(b, m[2]) << decalage(m[2]);
                valeur |= 0x77777777u & ~(m[0] | m[1] | m[2]);
                if (v.bits == 16) o.u16(valeur & 0xFFFF);
                else o.u32(valeur);
            }
        }
        if (nbits) o.u8(acc << (8 - nbits));
        while ((o.s.size() - debut) % 4) o.u8(0);
    }
    return o.s;
}

// A file of the variant around pixel data already in its form, and the
// colour table given.
inline std::string assembler(const Variante& v, int largeur, int hauteur, const std::vector<std::uint32_t>& palette,
                             const std::string& pixels) {
    Octets e;
    if (v.entete == Entete::Core12) {
        e.u32(12);
        e.u16(static_cast<unsigned>(largeur));
        e.u16(static_cast<unsigned>(hauteur));
        e.u16(1);
        e.u16(static_cast<unsigned>(v.bits));
    } else {
        const std::size_t taille = v.entete == Entete::Info40   ? 40
                                   : v.entete == Entete::Os2_64 ? 64
                                   : v.entete == Entete::V4_108 ? 108
                                                                : 124;
        e.u32(static_cast<std::uint32_t>(taille));
        e.u32(static_cast<std::uint32_t>(largeur));
        e.u32(static_cast<std::uint32_t>(v.hautEnBas ? -hauteur : hauteur));
        e.u16(1);
        e.u16(static_cast<unsigned>(v.bits));
        e.u32(v.compression);
        e.u32(static_cast<std::uint32_t>(pixels.size()));
        e.u32(2835);
        e.u32(2835);
        e.u32(static_cast<std::uint32_t>(palette.size()));
        e.u32(0);
        // The masks follow a 40-byte header; the V4 and V5 headers hold them
        // at the same place.
        const bool dansLEntete = v.entete == Entete::V4_108 || v.entete == Entete::V5_124;
        if (v.compression == kChamps || v.compression == kChampsAlpha || dansLEntete) {
            const std::array<std::uint32_t, 4> m = v.compression == kRgb ? std::array<std::uint32_t, 4>{} : v.masques;
            const int nb = v.compression == kChamps && !dansLEntete ? 3 : 4;
            for (int i = 0; i < nb; ++i) e.u32(m[static_cast<std::size_t>(i)]);
        }
        while (e.s.size() < taille) e.u8(0);
    }
    for (const std::uint32_t c : palette) {
        e.u8(c & 0xFF);
        e.u8(c >> 8 & 0xFF);
        e.u8(c >> 16 & 0xFF);
        if (v.entete != Entete::Core12) e.u8(0);
    }
    Octets f;
    f.s = "BM";
    f.u32(static_cast<std::uint32_t>(14 + e.s.size() + pixels.size()));
    f.u32(0);
    f.u32(static_cast<std::uint32_t>(14 + e.s.size()));
    return f.s + e.s + pixels;
}

// The whole file of a picture.
inline std::string fichier(const Variante& v, const Dessin& d) {
    const std::vector<std::uint32_t> palette(d.palette.begin(),
                                             d.palette.begin() + static_cast<std::ptrdiff_t>(couleursEcrites(v, d)));
    return assembler(v, d.largeur, d.hauteur, palette, donnees(v, d));
}

// A black and white picture of 1 bit, all black, of any size: the pictures
// at the caps.
inline std::string noir1Bit(int largeur, int hauteur) {
    const std::size_t pas = (static_cast<std::size_t>(largeur) + 31) / 32 * 4;
    return assembler({"1 bit", 1}, largeur, hauteur, {0xFF000000, 0xFFFFFFFF},
                     std::string(pas * static_cast<std::size_t>(hauteur), '\0'));
}

// The two lying files that once made the reader allocate 128 MB for a
// picture of 5792 x 5792 that their bytes cannot hold: a 24-bit header
// followed by 10 bytes of pixels (64 bytes in all), and the first kilobyte
// of an RLE8 picture, rows of runs of 255 pixels, cut there.
inline constexpr int kCoteMenteur = 5792;
inline std::string enteteMenteur() {
    return assembler({"24 bits", 24}, kCoteMenteur, kCoteMenteur, {}, std::string(10, '\x55'));
}
inline std::string rleTronque() {
    const std::vector<std::uint32_t> palette = {0xFF000000, 0xFFFFFFFF};
    const std::size_t entete = 14 + 40 + 4 * palette.size();
    Octets o;
    for (int ligne = 0; o.s.size() + entete < 1024; ++ligne) {
        for (int x = 0; x < kCoteMenteur && o.s.size() + entete < 1024; x += 255) {
            o.u8(static_cast<unsigned>(std::min(255, kCoteMenteur - x)));
            o.u8(static_cast<unsigned>((x / 255 + ligne) % 2));
        }
        if (o.s.size() + entete < 1024) o.u16(0);  // end of line
    }
    return assembler({"RLE8", 8, Entete::Info40, kRle8}, kCoteMenteur, kCoteMenteur, palette, o.s);
}

// What a reader should show at (x, y) from the top, as 0xFFRRGGBB.
inline std::uint32_t attendu(const Variante& v, const Dessin& d, int x, int y) {
    if (v.bits <= 8) return d.palette[d.indices[d.a(x, y)] % couleursEcrites(v, d)] | 0xFF000000u;
    const std::uint32_t c = d.couleurs[d.a(x, y)];
    if (v.bits == 24) return c | 0xFF000000u;
    const std::array<std::uint32_t, 4> m = masquesDe(v);
    auto canal = [&](int decal, std::uint32_t masque) { return etendre(reduire(c >> decal & 0xFF, masque), masque); };
    return 0xFF000000u | canal(16, m[0]) << 16 | canal(8, m[1]) << 8 | canal(0, m[2]);
}

// The 24-bit file of a picture of 0xFFRRGGBB pixels, rows from the top.
inline std::string bmp24(int largeur, int hauteur, const std::vector<std::uint32_t>& pixels) {
    return fichier({"24 bits", 24}, Dessin{largeur, hauteur, {}, {}, pixels});
}

}  // namespace dov::fuzz::bitmaps
