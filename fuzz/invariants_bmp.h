#pragma once
// What the bitmap fuzz target checks, shared with the test that replays its
// inputs: returns "" when every invariant holds for one input, or the first
// one broken. The memory check needs the counting operators of
// allocations.cpp in the program.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "allocations.h"
#include "bitmaps.h"
#include "images/bmp.h"

namespace dov::fuzz {

// The most pixels that n bytes can stand for, from the file format alone: 8
// per byte for rows of 1 bit, 255 per 2 bytes of RLE codes; never more than
// the cap.
inline std::uint64_t pixelsPermis(std::string_view entree) {
    auto u32 = [&](std::size_t p) {
        std::uint32_t v = 0;
        for (std::size_t i = 4; i-- > 0;) v = v << 8 | static_cast<unsigned char>(entree[p + i]);
        return v;
    };
    const bool rle = entree.size() >= 34 && u32(14) >= 20 && (u32(30) == 1 || u32(30) == 2);
    const std::uint64_t n = entree.size();
    return std::min<std::uint64_t>(rle ? n / 2 * static_cast<std::uint64_t>(bmp::kPixelsParCodeRle) : 8 * n,
                                   static_cast<std::uint64_t>(bmp::kPixelsMax));
}

// Besides the pixels, the reader may allocate its colour table and little
// more.
inline constexpr std::uint64_t kOctetsEnPlus = 4096;

inline std::string decrire(const bmp::Image& i) {
    return std::to_string(i.largeur) + " x " + std::to_string(i.hauteur);
}

// The input is a whole .bmp file. The reader takes no more memory than the
// pixels that its bytes can stand for; a picture it accepts has largeur x
// hauteur opaque pixels within the caps, decodes the same twice, and its
// 24-bit rewrite decodes to the same pixels; a refused one leaves the image
// as it was. The reader is a parameter so that the test of these checks can
// hand them a faulty one.
using Lecteur = bool (*)(std::string_view, bmp::Image&);
inline std::string verifierBmp(std::string_view entree, Lecteur decoder = bmp::decoder) {
    const std::uint64_t permis = pixelsPermis(entree);
    bmp::Image image;
    image.largeur = -1;
    bool lue = false;
    std::uint64_t alloues = 0;
    {
        MesureAllocations m;
        lue = decoder(entree, image);
        alloues = m.octets();
    }
    if (alloues > 4 * permis + kOctetsEnPlus)
        return std::to_string(alloues) + " octets alloués pour " + std::to_string(entree.size()) + " octets lus";
    if (!lue) {
        if (image.largeur != -1 || image.hauteur != 0 || !image.pixels.empty()) return "un refus a changé l'image";
        return {};
    }

    if (image.largeur <= 0 || image.hauteur <= 0 || image.largeur > bmp::kCoteMax || image.hauteur > bmp::kCoteMax)
        return "dimensions hors des bornes : " + decrire(image);
    const std::uint64_t pixels = static_cast<std::uint64_t>(image.largeur) * static_cast<std::uint64_t>(image.hauteur);
    if (pixels > static_cast<std::uint64_t>(bmp::kPixelsMax)) return "plus de pixels que le plafond : " + decrire(image);
    if (pixels > permis)
        return decrire(image) + " pour " + std::to_string(entree.size()) + " octets : plus que ces octets ne décrivent";
    if (image.pixels.size() != pixels) return std::to_string(image.pixels.size()) + " pixels pour " + decrire(image);
    if (alloues < 4 * pixels) return "le compte des allocations ne voit pas les pixels : allocations.cpp manque";
    if (std::any_of(image.pixels.begin(), image.pixels.end(), [](std::uint32_t p) { return p >> 24 != 0xFF; }))
        return "un pixel n'est pas opaque";

    bmp::Image encore;
    if (!decoder(entree, encore) || encore.largeur != image.largeur || encore.hauteur != image.hauteur ||
        encore.pixels != image.pixels)
        return "deux lectures des mêmes octets diffèrent";

    bmp::Image relue;
    if (!decoder(bitmaps::bmp24(image.largeur, image.hauteur, image.pixels), relue))
        return "la réécriture en 24 bits est refusée";
    if (relue.largeur != image.largeur || relue.hauteur != image.hauteur || relue.pixels != image.pixels)
        return "la réécriture en 24 bits ne rend pas les mêmes pixels";
    return {};
}

}  // namespace dov::fuzz
