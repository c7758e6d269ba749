/*
 * Builds a complete bitmap in one string: a 54-byte header, then the rows from the last to the
 * first. All numbers go through two helpers that write the low byte first, whatever the machine's
 * own order.
 */
#include "images/bmp_ecriture.h"

#include <cstdint>

namespace dov::bmp {

namespace {
void ajouter16(std::string& s, std::uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
void ajouter32(std::string& s, std::uint32_t v) {
    ajouter16(s, v & 0xFFFF);
    ajouter16(s, v >> 16);
}
}  // namespace

std::string encoder24(const Image& image) {
    const std::int64_t l = image.largeur, h = image.hauteur;
    if (l < 1 || h < 1 || l > kCoteMax || h > kCoteMax || l * h > kPixelsMax) return {};
    // The pixel loop indexes by width and height alone, so a vector of another length must be
    // refused here.
    if (image.pixels.size() != static_cast<std::size_t>(l * h)) return {};
    // Each row is padded to a multiple of four bytes.
    const std::uint32_t ligne = static_cast<std::uint32_t>((l * 3 + 3) / 4 * 4);
    // Fits in 32 bits: kPixelsMax pixels of 3 bytes, plus at most 3 bytes per row, is about 101
    // million.
    const std::uint32_t taillePixels = ligne * static_cast<std::uint32_t>(h);
    std::string s;
    s.reserve(54 + taillePixels);
    s += "BM";
    ajouter32(s, 54 + taillePixels);
    ajouter32(s, 0);
    ajouter32(s, 54);
    ajouter32(s, 40);
    ajouter32(s, static_cast<std::uint32_t>(l));
    // A positive height announces rows from the bottom, which the loop below must match.
    ajouter32(s, static_cast<std::uint32_t>(h));
    ajouter16(s, 1);
    ajouter16(s, 24);
    ajouter32(s, 0);  // no compression
    ajouter32(s, taillePixels);
    ajouter32(s, 3780);  // 96 dpi
    ajouter32(s, 3780);
    ajouter32(s, 0);
    ajouter32(s, 0);
    for (std::int64_t y = h - 1; y >= 0; --y) {
        const std::size_t debut = s.size();
        for (std::int64_t x = 0; x < l; ++x) {
            const std::uint32_t p = image.pixels[static_cast<std::size_t>(y * l + x)];
            s += static_cast<char>(p & 0xFF);
            s += static_cast<char>((p >> 8) & 0xFF);
            s += static_cast<char>((p >> 16) & 0xFF);
        }
        // Adds 0 to 3 zero bytes: a width of 5 gives 15 bytes, padded to 16.
        s.append(ligne - (s.size() - debut), '\0');
    }
    return s;
}

}  // namespace dov::bmp
