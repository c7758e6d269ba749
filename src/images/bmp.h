#pragma once
// Our own reader of Windows and OS/2 bitmap files: every variant that the
// pictures of old catalogues come in (1, 4, 8, 16, 24 and 32 bits, bit
// fields, RLE4 and RLE8, the 12-byte OS/2 1.x header and the OS/2 2.x
// header, the V4 and V5 headers, top-down rows). Plain C++ on bytes, so that
// it can be fed anything: a lying header gives false, never a huge
// allocation or a read out of the buffer. Every check on the sizes is made
// before the pixels are allocated, so the memory a file costs is bounded by
// its own length (see kPixelsParCodeRle) as well as by the cap below.
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace dov::bmp {

// Largest picture taken: 32767 pixels a side (the coordinate range of the
// window system) and 2^25 pixels in all, a 33-megapixel photograph. That is
// 128 MB once decoded, and about three times as much while a picture box
// shows it (the decoded pixels, the toolkit's image, its pixmap), which a
// school computer still bears; a question picture is a few hundred pixels a
// side.
inline constexpr std::int64_t kCoteMax = 32767;
inline constexpr std::int64_t kPixelsMax = std::int64_t{1} << 25;

// An RLE picture may claim at most 255 pixels for every 2 bytes of its codes,
// counted up to its end-of-picture code: the most that run codes of that
// length can paint. The escapes that leave pixels unpainted (end of line,
// delta, an early end of picture, codes that stop before the last row) are
// taken, but the pixels they pass over count within that bound, so a small
// stream cannot stand for a huge picture. Every encoder paints each pixel
// with a code and stays well inside it.
inline constexpr std::int64_t kPixelsParCodeRle = 255;

struct Image {
    int largeur = 0;
    int hauteur = 0;
    // 0xFFRRGGBB, rows from the top, largeur x hauteur.
    std::vector<std::uint32_t> pixels;
    std::uint32_t pixel(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(largeur) + static_cast<std::size_t>(x)];
    }
};

// The picture of a whole .bmp file; false when the bytes are not one, or one
// beyond the caps above. On false the image is left as it was.
bool decoder(std::string_view octets, Image& image);

// The same, written where the caller keeps its pixels (a picture box's own
// image), so that no second copy is made: `place` is asked once, after every
// check on the file, for room for largeur x hauteur pixels (0xFFRRGGBB, rows
// from the top, each row largeur pixels right after the previous one), and
// every one of them is written. It may give nullptr (no memory left): false.
bool decoderVers(std::string_view octets, const std::function<std::uint32_t*(int largeur, int hauteur)>& place);

}  // namespace dov::bmp
