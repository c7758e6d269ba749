/*
 * Turns the bytes of a bitmap file into 32-bit opaque pixels, refusing the file before any pixel
 * is allocated if its sizes or its data do not hold up. decoderVers does the work in a fixed
 * order: header, bit masks, size limits, colour table, amount of data, then one call to place and
 * the painting. An RLE stream is walked twice by parcourirRle, first with a painter that does
 * nothing, to measure the codes, then to paint. decoder wraps this with a vector of its own. No
 * state is kept between calls.
 */
#include "images/bmp.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace dov::bmp {

namespace {

// Low byte first. The bounds are the caller's to check, and the cast through unsigned char keeps a
// byte such as 0xFF from being sign-extended over the higher bits.
std::uint32_t lire16(std::string_view o, std::size_t p) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(o[p])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(o[p + 1])) << 8;
}
std::uint32_t lire32(std::string_view o, std::size_t p) { return lire16(o, p) | lire16(o, p + 2) << 16; }

enum Compression : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kChamps = 3, kChampsAlpha = 6 };

// One colour channel described by a bit mask, scaled to 0..255.
struct Canal {
    std::uint32_t masque = 0;
    int decalage = 0;
    std::uint32_t max = 0;
    // An empty mask must leave before the loop, which would otherwise never find a set bit. For
    // 0x03E0 the shift is 5 and max is 31.
    explicit Canal(std::uint32_t m = 0) : masque(m) {
        if (!masque) return;
        while (!((masque >> decalage) & 1u)) ++decalage;
        max = masque >> decalage;
    }
    std::uint32_t valeur(std::uint32_t v) const {
        if (!masque) return 0;
        // 64 bits, because a wide mask times 255 overflows 32.
        const std::uint64_t c = (v & masque) >> decalage;
        // Adding half of max rounds to the nearest: 16 out of 31 gives (4080 + 15) / 31 = 132. As
        // c never exceeds max, the result fits the 8 bits that opaque leaves each channel.
        return static_cast<std::uint32_t>((c * 255 + max / 2) / max);
    }
};

std::uint32_t opaque(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return 0xFF000000u | r << 16 | g << 8 | b; }

// Walks an RLE8 or RLE4 stream of a picture of w x h pixels, its rows from
// the bottom: poser(x, y, index) for each pixel painted inside the picture,
// y counted in file rows. Pixels painted past the end of a row are dropped.
// Returns the bytes of the codes read, up to the end-of-picture code, the
// end of the last row or the end of the data, whichever comes first.
template <class Poser>
std::size_t parcourirRle(std::string_view d, bool rle4, std::size_t w, std::size_t h, Poser&& poser) {
    auto octet = [&](std::size_t p) { return static_cast<unsigned>(static_cast<unsigned char>(d[p])); };
    // RLE4 packs two indices in a byte, high half first: a run with byte 0x12 paints 1, 2, 1, 2
    // and so on.
    auto indice = [&](unsigned c, unsigned k) { return !rle4 ? c : k % 2 == 0 ? c >> 4 : c & 0x0F; };
    std::size_t x = 0, y = 0, p = 0;
    // y changes only at an end of line or a delta, and is tested here before the next code, so
    // poser never gets a row outside the picture. A delta may push x past w, hence the x < w in
    // both painting loops.
    while (p + 1 < d.size() && y < h) {
        const unsigned n = octet(p), c = octet(p + 1);
        p += 2;
        if (n > 0) {
            for (unsigned k = 0; k < n && x < w; ++k, ++x) poser(x, y, indice(c, k));
        } else if (c == 0) {
            x = 0;
            ++y;
        } else if (c == 1) {
            break;
        } else if (c == 2) {
            if (p + 1 >= d.size()) break;
            x += octet(p);
            y += octet(p + 1);
            p += 2;
        } else {
            // Literal pixels: 5 of them take 3 bytes in RLE4, and a padding byte then brings p
            // back to an even count.
            const std::size_t octets = rle4 ? (c + 1) / 2 : c;
            if (p + octets > d.size()) break;
            for (unsigned k = 0; k < c && x < w; ++k, ++x) poser(x, y, indice(octet(p + (rle4 ? k / 2 : k)), k));
            p += octets + (octets % 2);
        }
    }
    // The padding of a last literal block may be absent, leaving p one past the end.
    return p < d.size() ? p : d.size();
}

}  // namespace

bool decoder(std::string_view o, Image& image) {
    std::vector<std::uint32_t> pixels;
    int largeur = 0, hauteur = 0;
    // The pixels go to a local vector, moved into image only on success, so a refusal leaves image
    // untouched.
    const bool bon = decoderVers(o, [&](int w, int h) {
        pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        largeur = w;
        hauteur = h;
        return pixels.data();
    });
    if (!bon) return false;
    image.largeur = largeur;
    image.hauteur = hauteur;
    image.pixels = std::move(pixels);
    return true;
}

bool decoderVers(std::string_view o, const std::function<std::uint32_t*(int largeur, int hauteur)>& place) {
    const std::size_t taille = o.size();
    if (taille < 14 + 12 || o[0] != 'B' || o[1] != 'M') return false;
    const std::uint32_t debutPixels = lire32(o, 10);
    const std::uint32_t tailleEntete = lire32(o, 14);
    // Summed in 64 bits, as a header size near 2^32 would wrap around and pass.
    if (tailleEntete < 12 || 14 + static_cast<std::uint64_t>(tailleEntete) > taille) return false;

    std::int64_t largeur = 0, hauteur = 0;
    std::uint32_t bits = 0, compression = kRgb, couleursUtilisees = 0;
    std::size_t tailleCouleur = 4;
    std::array<std::uint32_t, 4> masques{};
    bool avecMasques = false;
    std::size_t debutPalette = 14 + tailleEntete;

    if (tailleEntete == 12) {  // OS/2 1.x
        largeur = lire16(o, 18);
        hauteur = lire16(o, 20);
        bits = lire16(o, 24);
        tailleCouleur = 3;
    } else if (tailleEntete < 16) {
        return false;
    } else {
        // Signed, since a negative height marks rows stored from the top; held in 64 bits, even
        // the lowest value can be negated.
        largeur = static_cast<std::int32_t>(lire32(o, 18));
        hauteur = static_cast<std::int32_t>(lire32(o, 22));
        bits = lire16(o, 28);
        // Each optional field is read only if the header is long enough to contain it: this one
        // ends at byte 34, which is 14 + 20.
        if (tailleEntete >= 20) compression = lire32(o, 30);
        if (tailleEntete >= 36) couleursUtilisees = lire32(o, 46);
        const bool windows = tailleEntete == 40 || tailleEntete == 52 || tailleEntete == 56 || tailleEntete >= 108;
        if (!windows) {
            // OS/2 2.x: 3 is Huffman 1D and 4 is RLE24 there, neither read.
            if (compression != kRgb && compression != kRle8 && compression != kRle4) return false;
        } else if (compression == kChamps || compression == kChampsAlpha) {
            // The masks follow a 40-byte header; the later headers hold them.
            std::size_t n = compression == kChamps ? 3 : 4;
            const std::size_t p = 14 + 40;
            if (tailleEntete == 40) {
                if (p + 4 * n > taille) return false;
                // The masks sit between header and colour table: three of them move the table from
                // 54 to 66.
                debutPalette += 4 * n;
            } else if (n > (tailleEntete - 40) / 4) {
                // A 52-byte header has room for three masks, so the fourth stays 0.
                n = (tailleEntete - 40) / 4;
            }
            for (std::size_t i = 0; i < n; ++i) masques[i] = lire32(o, p + 4 * i);
            avecMasques = true;
        } else if (compression != kRgb && compression != kRle8 && compression != kRle4) {
            return false;
        }
    }

    const bool basEnHaut = hauteur > 0;
    if (hauteur < 0) hauteur = -hauteur;
    if (largeur <= 0 || hauteur <= 0 || largeur > kCoteMax || hauteur > kCoteMax || largeur * hauteur > kPixelsMax)
        return false;
    if (!(bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32)) return false;
    if (compression == kRle8 && (bits != 8 || !basEnHaut)) return false;
    if (compression == kRle4 && (bits != 4 || !basEnHaut)) return false;
    if (avecMasques && bits != 16 && bits != 32) return false;

    // The colour table.
    std::vector<std::uint32_t> palette;
    if (bits <= 8) {
        std::size_t n = std::size_t{1} << bits;
        if (couleursUtilisees && couleursUtilisees < n) n = couleursUtilisees;
        if (debutPixels > debutPalette) {
            // Pixels that start early shorten the table: with a 40-byte header and pixels at 118,
            // (118 - 54) / 4 leaves 16 colours.
            const std::size_t place = (debutPixels - debutPalette) / tailleCouleur;
            if (place < n) n = place;
        }
        if (debutPalette + n * tailleCouleur > taille || n == 0) return false;
        // Full size whatever the file supplies, padded with black, so that no index read from the
        // pixels can fall outside it.
        palette.resize(std::size_t{1} << bits, 0xFF000000u);
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t p = debutPalette + i * tailleCouleur;
            palette[i] = opaque(static_cast<unsigned char>(o[p + 2]), static_cast<unsigned char>(o[p + 1]),
                                static_cast<unsigned char>(o[p]));
        }
    }
    std::size_t debut = debutPixels;
    if (debut < debutPalette) debut = debutPalette + palette.size() * tailleCouleur;  // offset left at 0
    // substr throws when its start is past the end.
    if (debut > taille) return false;
    const std::string_view donnees = o.substr(debut);

    const auto w = static_cast<std::size_t>(largeur);
    const auto h = static_cast<std::size_t>(hauteur);
    auto ligne = [&](std::size_t y) { return basEnHaut ? h - 1 - y : y; };  // file row -> picture row
    const bool rle = compression == kRle8 || compression == kRle4;

    // Whatever the header claims, the bytes that follow must be able to hold
    // it before a pixel is allocated.
    const std::uint64_t utiles = (static_cast<std::uint64_t>(w) * bits + 7) / 8;
    // Rows are padded to 4 bytes: 5 pixels of 24 bits use 15 bytes and occupy 16. The last row may
    // lack its padding, so only its useful bytes are required below.
    const std::uint64_t pas = (static_cast<std::uint64_t>(w) * bits + 31) / 32 * 4;
    if (rle) {
        const std::size_t lus = parcourirRle(donnees, compression == kRle4, w, h, [](std::size_t, std::size_t, unsigned) {});
        // For 100 x 100 pixels, 39 codes allow 9945 and are refused; 40 allow 10200.
        if (static_cast<std::uint64_t>(w) * h > lus / 2 * static_cast<std::uint64_t>(kPixelsParCodeRle)) return false;
    } else if (pas * (h - 1) + utiles > donnees.size()) {
        return false;
    }

    std::uint32_t* const pixels = place(static_cast<int>(w), static_cast<int>(h));
    if (!pixels) return false;
    if (rle) {
        // The pixels that the codes pass over keep the first colour.
        std::fill_n(pixels, w * h, palette.empty() ? 0xFF000000u : palette[0]);
        parcourirRle(donnees, compression == kRle4, w, h,
                     [&](std::size_t x, std::size_t y, unsigned indice) { pixels[ligne(y) * w + x] = palette[indice]; });
    } else {
        if (!avecMasques) {
            // Without masks in the file, 16 bits means five per channel.
            if (bits == 16) masques = {0x7C00, 0x03E0, 0x001F, 0};
            if (bits == 32) masques = {0xFF0000, 0xFF00, 0xFF, 0};
        }
        const Canal rouge(masques[0]), vert(masques[1]), bleu(masques[2]);
        for (std::size_t y = 0; y < h; ++y) {
            const auto* s = reinterpret_cast<const unsigned char*>(donnees.data() + pas * y);
            std::uint32_t* d = &pixels[ligne(y) * w];
            for (std::size_t x = 0; x < w; ++x) {
                switch (bits) {
                // The leftmost pixel is the highest bit.
                case 1: d[x] = palette[(s[x / 8] >> (7 - x % 8)) & 1]; break;
                case 4: d[x] = palette[(s[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F]; break;
                case 8: d[x] = palette[s[x]]; break;
                case 24: d[x] = opaque(s[3 * x + 2], s[3 * x + 1], s[3 * x]); break;
                default: {
                    const std::uint32_t v = bits == 16 ? lire16(donnees, pas * y + 2 * x) : lire32(donnees, pas * y + 4 * x);
                    d[x] = opaque(rouge.valeur(v), vert.valeur(v), bleu.valeur(v));
                }
                }
            }
        }
    }
    return true;
}

}  // namespace dov::bmp
