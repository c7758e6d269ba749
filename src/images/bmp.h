#pragma once
// Our own reader of Windows and OS/2 bitmap files: every variant that the
// pictures of old catalogues come in (1, 4, 8, 16, 24 and 32 bits, RLE4 and
// RLE8, the 12-byte OS/2 1.x header and the OS/2 2.x header, top-down rows).
// Plain C++ on bytes, so that it can be fed anything: a lying header gives
// false, never a huge allocation or a read out of the buffer.
#include <cstdint>
#include <string_view>
#include <vector>

namespace dov::bmp {

// Largest picture taken: 32767 pixels a side, 2^25 pixels (128 MB) in all.
inline constexpr std::int64_t kCoteMax = 32767;
inline constexpr std::int64_t kPixelsMax = std::int64_t{1} << 25;

struct Image {
    int largeur = 0;
    int hauteur = 0;
    // 0xFFRRGGBB, rows from the top, largeur x hauteur.
    std::vector<std::uint32_t> pixels;
    std::uint32_t pixel(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(largeur) + static_cast<std::size_t>(x)];
    }
};

// The picture of a whole .bmp file; false when the bytes are not one.
bool decoder(std::string_view octets, Image& image);

}  // namespace dov::bmp
