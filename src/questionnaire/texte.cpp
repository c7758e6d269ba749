/*
 * Converts text between one-byte Windows-1252 and UTF-8 by way of Unicode code points. depuisUtf8
 * decodes a sequence and hands the code point to depuisUnicode; enUtf8 goes back through
 * versUnicode and ajouterUtf8. Both directions read the same table, kHaut, which keeps them
 * inverse for each byte value. No error is reported: a character without a byte becomes '?'.
 */
#include "questionnaire/texte.h"

#include <array>

namespace dov {

namespace {
// 0x80..0x9F: the part of Windows-1252 that differs from Latin-1.
constexpr std::array<char32_t, 32> kHaut = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Takes the shortest form that holds c, high bits first: U+00E9 gives 0xC0 | 3 and 0x80 | 0x29,
// the bytes C3 A9.
void ajouterUtf8(std::string& s, char32_t c) {
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
}
}  // namespace

char32_t versUnicode(unsigned char b) {
    if (b >= 0x80 && b < 0xA0) return kHaut[b - 0x80];
    return b;
}

unsigned char depuisUnicode(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c < 0x100)) return static_cast<unsigned char>(c);
    // Searched by value, the index giving the byte: U+20AC at index 0 is 0x80, U+0153 at index 28
    // is 0x9C.
    for (std::size_t i = 0; i < kHaut.size(); ++i)
        if (kHaut[i] == c) return static_cast<unsigned char>(0x80 + i);
    return '?';
}

Texte Texte::depuisUtf8(std::string_view u) {
    std::string r;
    r.reserve(u.size());
    for (std::size_t i = 0; i < u.size();) {
        const unsigned char b = static_cast<unsigned char>(u[i]);
        char32_t c;
        std::size_t n;
        if (b < 0x80) { c = b; n = 1; }
        else if ((b & 0xE0) == 0xC0) { c = b & 0x1F; n = 2; }
        else if ((b & 0xF0) == 0xE0) { c = b & 0x0F; n = 3; }
        else if ((b & 0xF8) == 0xF0) { c = b & 0x07; n = 4; }
        else { r += '?'; ++i; continue; }
        // A sequence cut short by the end of the text gives one '?' and ends the conversion; past
        // this test u[i + k] is in range.
        if (i + n > u.size()) { r += '?'; break; }
        bool valide = true;
        for (std::size_t k = 1; k < n; ++k) {
            const unsigned char s = static_cast<unsigned char>(u[i + k]);
            if ((s & 0xC0) != 0x80) { valide = false; break; }
            c = (c << 6) | (s & 0x3F);
        }
        // Only the lead byte is given up, and the next one is read again as a possible start: C3
        // 41 gives '?' then 'A'.
        if (!valide) { r += '?'; ++i; continue; }
        r += static_cast<char>(depuisUnicode(c));
        i += n;
    }
    return Texte(std::move(r));
}

std::string Texte::enUtf8() const {
    std::string r;
    r.reserve(octets_.size());
    for (unsigned char b : octets_) ajouterUtf8(r, versUnicode(b));
    return r;
}

Texte enDecimal(long long n) { return Texte(std::to_string(n)); }

}  // namespace dov
